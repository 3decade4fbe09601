// The listings window's viewer: its toolbar (zoom and pages), the preview or the designer of the
// chosen listing, and the line under the page that counts its rows.
#include "reports/ui/TFrmlistados.h"
#include "reports/ui/ControlesListados.h"
#include "reports/Catalogue.h"
#include "reports/ListingReport.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "shared/db/Database.h"
#include "shared/db/MensajesBD.h"
#include "shared/report/ViewerInput.h"
#include "shared/report/ui/ReportDesigner.h"
#include "shared/report/ui/ReportViewer.h"
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace orv::reports {

using namespace controles;

// The viewer and its toolbar: zoom, zoom percentage and the page navigator.
QVBoxLayout *TFrmlistados::buildViewer()
{
    // Builds the right-hand column: the toolbar on top, then an area holding the viewer, which
    // takes the stretch, with the status line under it. The caller places the returned layout.
    auto *right = new QVBoxLayout;
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    spbPreviewWhole = toolButton(QStringLiteral("spbPreviewWhole"), QStringLiteral("Zoom"), bar);
    // The menu is a child of the button, so it goes with it, and InstantPopup opens the menu on
    // any press of the button.
    auto *menu = new QMenu(spbPreviewWhole);
    menu->setObjectName(QStringLiteral("PopupMenu"));
    menu->addAction(QStringLiteral("&Toda la página"))->setObjectName(QStringLiteral("Todalapagina"));
    menu->addAction(QStringLiteral("Ancho de página"))->setObjectName(QStringLiteral("Anchodepagina"));
    menu->addAction(QStringLiteral("100 %"))->setObjectName(QStringLiteral("N100"));
    spbPreviewWhole->setMenu(menu);
    spbPreviewWhole->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(spbPreviewWhole);
    mskPreviewPercentage = new QLineEdit(bar);
    mskPreviewPercentage->setObjectName(QStringLiteral("mskPreviewPercentage"));
    // Five characters hold the text showZoom writes for zooms up to three digits, such as "250 %".
    mskPreviewPercentage->setMaxLength(5);
    mskPreviewPercentage->setFixedWidth(52);
    bar->addWidget(mskPreviewPercentage);
    BtnFirst = toolButton(QStringLiteral("BtnFirst"), QStringLiteral("|<"), bar);
    BtnPrevious = toolButton(QStringLiteral("BtnPrevious"), QStringLiteral("<"), bar);
    mskPreviewPage = new QLineEdit(bar);
    mskPreviewPage->setObjectName(QStringLiteral("mskPreviewPage"));
    mskPreviewPage->setMaxLength(5);
    mskPreviewPage->setFixedWidth(48);
    BtnNext = toolButton(QStringLiteral("BtnNext"), QStringLiteral(">"), bar);
    BtnLast = toolButton(QStringLiteral("BtnLast"), QStringLiteral(">|"), bar);
    // The page box is created between the buttons but added here, so the bar reads |< < page > >|.
    bar->addWidget(BtnFirst);
    bar->addWidget(BtnPrevious);
    bar->addWidget(mskPreviewPage);
    bar->addWidget(BtnNext);
    bar->addWidget(BtnLast);
    right->addWidget(bar);
    viewerArea_ = new QWidget(this);
    viewerArea_->setObjectName(QStringLiteral("ViewerArea"));
    auto *va = new QVBoxLayout(viewerArea_);
    va->setContentsMargins(0, 0, 0, 0);
    Viewer = new report::ReportViewer(viewerArea_);
    Viewer->setObjectName(QStringLiteral("Viewer"));
    // A listing opens at its printed size, its lines readable: a whole page, or a landscape page's
    // width, is half that beside the filters on a counter's screen.
    Viewer->setZoomPercent(100);
    va->addWidget(Viewer, 1);
    status_ = label(QStringLiteral("ViewerStatus"), QString(), viewerArea_);
    va->addWidget(status_);
    right->addWidget(viewerArea_, 1);

    connect(BtnFirst, &QToolButton::clicked, Viewer, &report::ReportViewer::firstPage);
    connect(BtnPrevious, &QToolButton::clicked, Viewer, &report::ReportViewer::previousPage);
    connect(BtnNext, &QToolButton::clicked, Viewer, &report::ReportViewer::nextPage);
    connect(BtnLast, &QToolButton::clicked, Viewer, &report::ReportViewer::lastPage);
    // actions().at(0), at(1) and at(2) follow the addAction order above.
    connect(menu->actions().at(0), &QAction::triggered, this, [this] {
        Viewer->setZoomMode(report::ReportViewer::ZoomMode::WholePage);
        showZoom();
    });
    connect(menu->actions().at(1), &QAction::triggered, this, [this] {
        Viewer->setZoomMode(report::ReportViewer::ZoomMode::PageWidth);
        showZoom();
    });
    connect(menu->actions().at(2), &QAction::triggered, this, [this] {
        Viewer->setZoomPercent(100);
        showZoom();
    });
    // Enter in the page box goes to the page typed; anything else than a number is ignored.
    connect(mskPreviewPage, &QLineEdit::returnPressed, this, [this] {
        // pageFromText is given the page count; text it rejects gives no page and the viewer stays
        // where it is.
        if (const auto page = report::pageFromText(mskPreviewPage->text(), Viewer->pageCount()))
            Viewer->setCurrentPage(*page);
        // The box is rewritten with the viewer's page either way, so rejected text is replaced,
        // and page 0 shows as empty.
        mskPreviewPage->setText(Viewer->currentPage() > 0 ? QString::number(Viewer->currentPage()) : QString());
    });
    connect(mskPreviewPercentage, &QLineEdit::returnPressed, this, [this] {
        // showZoom then shows the percentage the viewer actually took.
        Viewer->setZoomPercent(report::zoomFromText(mskPreviewPercentage->text()));
        showZoom();
    });
    // Keeps the page box and zoom text in step when the buttons or the viewer itself change the
    // page.
    connect(Viewer, &report::ReportViewer::pageChanged, this, [this](int page) {
        mskPreviewPage->setText(page > 0 ? QString::number(page) : QString());
        showZoom();
    });
    connect(Viewer, &report::ReportViewer::zoomChanged, this, [this] { showZoom(); });
    return right;
}

void TFrmlistados::clearViewer()
{
    // shown_ drops first, so a preview that fails later reports nothing shown.
    shown_ = false;
    Viewer->clear();
    mskPreviewPage->clear();
    status_->clear();
}

void TFrmlistados::BtnPreviewClick(bool design)
{
    // Steps in order: clear, build the rows, open the template, check the right, then design or
    // render. Each failure shows its message and returns with the viewer empty, while last_ keeps
    // the rows once built.
    clearViewer();
    last_.reset();
    if (!db_)
        return;
    const int kind = currentKind();
    ListingContext ctx;
    ctx.tr = &lenguaje_;
    ctx.locale = QLocale();
    ctx.venue = lists_.venue;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        last_ = buildListing(kind, currentFilters(), *db_, ctx);
        // The cursor is restored both after the build and in the handler, so a database error does
        // not leave the wait cursor.
        QApplication::restoreOverrideCursor();
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        MessageBox::error(this, mensajeBD(e), tr_(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        return;
    }
    // The template is read, like the rows, before the right is checked; a refusal shows nothing.
    std::optional<report::Resolved> tpl;
    try {
        tpl = report::openTemplate(last_->templatePath);
    } catch (const report::Error &e) {
        MessageBox::error(this, e.text(), tr_(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        return;
    }
    // Designing checks RightDesign for every kind, and previewing checks the kind's own right.
    const int number = design ? RightDesign : kindInfo(kind).right;
    PermisoInforme p;
    try {
        p = decidirPermisoInforme(*db_, operador_, number, &lenguaje_);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), tr_(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        return;
    }
    if (!p.allowed) {
        // A refusal can pass in silence when showRefusal is false.
        if (p.showRefusal)
            MessageBox::warning(this, p.message, p.caption);
        return;
    }
    if (design) {
        // The designer shows the template with the listing's field names, never its rows.
        report::DesignerOptions o;
        o.caption = QStringLiteral("Template");
        o.palette = {report::ItemKind::Label, report::ItemKind::Calc, report::ItemKind::Image, report::ItemKind::Shape,
                     report::ItemKind::Line, report::ItemKind::DataText, report::ItemKind::DataMemo,
                     report::ItemKind::DataRichText, report::ItemKind::SysVar, report::ItemKind::Variable};
        o.editBands = true;
        o.fields = last_->rows.fields;
        o.formats = listingFormatters(kind).names();
        QStringList labels;
        for (const auto &l : last_->labels)
            labels << l.first;
        o.namesOffered[report::ItemKind::Label] = labels;
        o.language = lenguaje_.language();
        o.printTexts = &lenguaje_;   // the headings as the preview prints them
        o.printTextsPrefix = listingTextsPrefix();
        // The dialog is given the path to save to and runs modally; the viewer stays cleared
        // afterwards.
        report::ReportDesigner designer(tpl->pathToSave, tpl->tpl, o, this);
        designer.exec();
        return;
    }
    // tpl->tpl is moved into the report, so tpl holds no template after this.
    report::Report rep = listingReport(*last_, std::move(tpl->tpl), Clock::instance().now(), std::nullopt, &lenguaje_);
    report::Document doc = rep.render();
    Viewer->setDocument(std::move(doc));
    showStatus(*last_);
    showZoom();
    // shown_ turns true only once a document has been rendered and handed to the viewer.
    shown_ = true;
}

void TFrmlistados::showZoom()
{
    mskPreviewPercentage->setText(QStringLiteral("%1 %").arg(Viewer->zoomPercent()));
}

void TFrmlistados::showStatus(const BuiltListing &b)
{
    // 42 rows gives "42 filas", and a non-empty reading is added in parentheses after it.
    QString text = QStringLiteral("%1 %2").arg(b.rows.rows.size()).arg(tr_(QStringLiteral("Filas"), QStringLiteral("filas")));
    if (b.reading) {
        const QString r = readingText(*b.reading, &lenguaje_);
        if (!r.isEmpty())
            text += QStringLiteral(" (") + r + QStringLiteral(")");
    }
    status_->setText(text);
    // Runs after setDocument, so the page box shows the page the new document opened on.
    mskPreviewPage->setText(Viewer->currentPage() > 0 ? QString::number(Viewer->currentPage()) : QString());
}

} // namespace orv::reports
