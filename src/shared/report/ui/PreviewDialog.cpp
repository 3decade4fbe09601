/*
 * Shows a rendered Document in a modal dialog: a ReportViewer below a tool bar with print,
 * navigation and zoom buttons, plus editable page and zoom boxes. Typed text goes through
 * pageFromText and zoomFromText before it reaches the viewer. refreshBoxes() rewrites both boxes
 * and the page count from the viewer's state; it runs after typed input and whenever the viewer
 * reports a page or zoom change, so the boxes always show what the viewer really holds.
 */
#include "shared/report/ui/PreviewDialog.h"

#include "shared/report/ViewerInput.h"
#include "shared/report/ui/ReportViewer.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QIntValidator>

namespace orv::report {

PreviewDialog::PreviewDialog(Document doc, int language, QWidget *parent)
    : QDialog(parent), lenguaje_(QStringLiteral("FrmPreview"))
{
    setObjectName(QStringLiteral("FrmPreview"));
    setWindowTitle(QStringLiteral("Vista previa"));
    setModal(true);
    // A page at a readable size, within the screen it opens on.
    QSize size(820, 640);
    if (QScreen *sc = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(sc->availableGeometry().size() * 0.94);
    resize(size);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    lay->addWidget(bar);
    viewer_ = new ReportViewer(this);
    lay->addWidget(viewer_, 1);

    // Tool buttons take no focus, so a click leaves the keyboard focus where it was, for example
    // in a page or zoom box.
    auto button = [&](const char *name, const QString &text, auto slot) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button("BtnPrint", QStringLiteral("&Imprimir"), [this] { viewer_->printWithDialog(this); });
    bar->addSeparator();
    button("BtnFirst", QStringLiteral("|<"), [this] { viewer_->firstPage(); });
    button("BtnPrevious", QStringLiteral("<"), [this] { viewer_->previousPage(); });
    page_ = new QLineEdit(bar);
    page_->setObjectName(QStringLiteral("mskPreviewPage"));
    // Five characters are enough for page numbers up to 99999 and for zoom text such as "999 %".
    page_->setMaxLength(5);
    page_->setFixedWidth(50);
    page_->setAlignment(Qt::AlignCenter);
    bar->addWidget(page_);
    auto *of = new QLabel(bar);
    of->setObjectName(QStringLiteral("LblPages"));
    bar->addWidget(of);
    button("BtnNext", QStringLiteral(">"), [this] { viewer_->nextPage(); });
    button("BtnLast", QStringLiteral(">|"), [this] { viewer_->lastPage(); });
    bar->addSeparator();
    button("BtnWhole", QStringLiteral("Toda la página"), [this] { viewer_->setZoomMode(ReportViewer::ZoomMode::WholePage); });
    button("BtnWidth", QStringLiteral("Ancho de página"), [this] { viewer_->setZoomMode(ReportViewer::ZoomMode::PageWidth); });
    button("Btn100", QStringLiteral("100 %"), [this] { viewer_->setZoomPercent(100); });
    zoom_ = new QLineEdit(bar);
    zoom_->setObjectName(QStringLiteral("mskPreviewPercentage"));
    zoom_->setMaxLength(5);
    zoom_->setFixedWidth(60);
    zoom_->setAlignment(Qt::AlignCenter);
    bar->addWidget(zoom_);
    bar->addSeparator();
    button("BtnClose", QStringLiteral("&Cerrar"), [this] { reject(); });

    connect(page_, &QLineEdit::returnPressed, this, [this] {
        // Text that is not a number leaves the page unchanged, and a number outside the range is
        // clamped: "99" with 12 pages shows page 12. Either way refreshBoxes puts the real page
        // back in the box.
        if (auto p = pageFromText(page_->text(), viewer_->pageCount()))
            viewer_->setCurrentPage(*p);
        refreshBoxes();
    });
    connect(zoom_, &QLineEdit::returnPressed, this, [this] {
        // "150 %" gives 150, "5" gives 10 and "abc" gives 100.
        viewer_->setZoomPercent(zoomFromText(zoom_->text()));
        refreshBoxes();
    });
    connect(viewer_, &ReportViewer::pageChanged, this, &PreviewDialog::refreshBoxes);
    connect(viewer_, &ReportViewer::zoomChanged, this, &PreviewDialog::refreshBoxes);

    // The language is applied only once every named widget exists.
    lenguaje_.setLanguage(language);
    lenguaje_.apply(this);
    // The document title is added after the language step, so it is appended to whatever title
    // that step leaves.
    if (!doc.title.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + doc.title);
    viewer_->setLanguage(language);
    viewer_->setDocument(std::move(doc));
    refreshBoxes();
}

void PreviewDialog::refreshBoxes()
{
    page_->setText(QString::number(viewer_->currentPage()));
    zoom_->setText(QStringLiteral("%1 %").arg(viewer_->zoomPercent()));
    // The label is looked up by object name each time, because it is not kept in a member.
    if (auto *of = findChild<QLabel *>(QStringLiteral("LblPages")))
        of->setText(QStringLiteral(" / %1 ").arg(viewer_->pageCount()));
}

void PreviewDialog::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    // Page keys work anywhere in the dialog, even while a box has focus.
    case Qt::Key_PageUp: viewer_->previousPage(); return;
    case Qt::Key_PageDown: viewer_->nextPage(); return;
    case Qt::Key_Home: viewer_->firstPage(); return;
    case Qt::Key_End: viewer_->lastPage(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;   // Enter belongs to the page and zoom boxes, never closes the preview
    default:
        QDialog::keyPressEvent(e);
    }
}

} // namespace orv::report
