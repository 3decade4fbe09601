/*
 * Shows a laid-out document in a QPrintPreviewWidget that draws onto the viewer's own
 * high-resolution QPrinter, with a label of the template's problems below it. setDocument keeps
 * the document as a shared, read-only value, gives its page layout to that printer and asks the
 * preview to repaint, which calls paint through paintRequested. Paint and navigation read only
 * doc_, so clear() and a new document change everything shown. Each page or zoom change ends in
 * emitState, which emits the page and the zoom percent. Printing uses a separate QPrinter, through
 * print or printWithDialog.
 */
#include "shared/report/ui/ReportViewer.h"

#include "shared/report/Output.h"
#include "platform/Translator.h"

#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include "platform/RawPrinter.h"
#include <QVBoxLayout>

namespace orv::report {

ReportViewer::ReportViewer(QWidget *parent)
    : QWidget(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("Viewer"));
    // Full-page mode measures positions from the paper's edge rather than from the printable area,
    // so the millimetre offsets used in paint land where the template puts them.
    printer_->setFullPage(true);
    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setObjectName(QStringLiteral("PreviewWidget"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(preview_, 1);
    problems_ = new QLabel(this);
    problems_->setObjectName(QStringLiteral("TemplateProblems"));
    problems_->setWordWrap(true);
    problems_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problems_->setStyleSheet(QStringLiteral("QLabel { color: #a00000; background: #fff4e0; padding: 3px; }"));
    problems_->setVisible(false);
    lay->addWidget(problems_);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &ReportViewer::paint);
    // Scrolling changes the page too.
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &ReportViewer::emitState);
    // Hidden until setDocument; clear hides it again.
    preview_->setVisible(false);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setDocument(Document d)
{
    doc_ = std::make_shared<const Document>(std::move(d));
    printer_->setPageLayout(pageLayout(doc_->page));
    printer_->setDocName(doc_->title);
    preview_->setVisible(true);
    // Repaints first, so the pages exist before the zoom is fitted and page 1 is chosen; Percent
    // mode keeps the factor the preview already has.
    preview_->updatePreview();
    // A new document opens in the zoom the viewer is set to: whole page, page width, or the
    // percentage last chosen.
    if (mode_ == ZoomMode::WholePage)
        preview_->fitInView();
    else if (mode_ == ZoomMode::PageWidth)
        preview_->fitToWidth();
    preview_->setCurrentPage(1);
    showProblems();
    emitState();
}

void ReportViewer::setLanguage(int oneBased)
{
    language_ = oneBased;
    showProblems();
}

QString ReportViewer::problemsShown() const { return problems_->isHidden() ? QString() : problems_->text(); }

void ReportViewer::showProblems()
{
    // With no document, or a document without problems, the label is emptied and hidden, so
    // problemsShown returns "".
    if (!doc_ || doc_->problems.isEmpty()) {
        problems_->clear();
        problems_->setVisible(false);
        return;
    }
    // Built on each call, so a language set later applies the next time the list is shown.
    Translator tr(QStringLiteral("FrmPreview"));
    tr.setLanguage(language_);
    // A long list would push the pages away: the first ten, then how many more.
    constexpr int Shown = 10;
    QStringList lines{problemsHeading(&tr)};
    for (int i = 0; i < doc_->problems.size() && i < Shown; ++i)
        lines << QStringLiteral("  ") + problemText(doc_->problems.at(i), &tr);
    if (doc_->problems.size() > Shown)
        lines << QStringLiteral("  (+%1)").arg(doc_->problems.size() - Shown);
    problems_->setText(lines.join(u'\n'));
    problems_->setVisible(true);
}

void ReportViewer::clear()
{
    // Reset before the repaint, so paint returns at once and the hidden preview holds no stale
    // pages.
    doc_.reset();
    showProblems();
    preview_->updatePreview();
    preview_->setVisible(false);
    emitState();
}

int ReportViewer::pageCount() const { return doc_ ? doc_->pageCount() : 0; }

// Clamped to 1..pageCount, so the result stays in the document's page range.
int ReportViewer::currentPage() const { return doc_ ? std::clamp(preview_->currentPage(), 1, pageCount()) : 0; }

void ReportViewer::setCurrentPage(int page)
{
    if (!doc_)
        return;
    // Out-of-range pages are clamped: 0 goes to 1 and 99 in a 5-page document goes to 5, so
    // nextPage on the last page stays there.
    preview_->setCurrentPage(std::clamp(page, 1, pageCount()));
    emitState();
}

void ReportViewer::setZoomMode(ZoomMode m)
{
    mode_ = m;
    if (m == ZoomMode::WholePage)
        preview_->fitInView();
    else if (m == ZoomMode::PageWidth)
        preview_->fitToWidth();
    else
        preview_->setZoomFactor(1.0);
    emitState();
}

void ReportViewer::setZoomPercent(int percent)
{
    mode_ = ZoomMode::Percent;
    // 5 becomes 10% (factor 0.1), and 1500 becomes 999% (9.99).
    preview_->setZoomFactor(std::clamp(percent, 10, 999) / 100.0);
    emitState();
}

// Rounded, not truncated: a factor of 1.235 reports 124.
int ReportViewer::zoomPercent() const { return int(std::lround(preview_->zoomFactor() * 100)); }

void ReportViewer::paint(QPrinter *printer)
{
    // Called more than once by the preview: paint only, no side effects.
    if (!doc_)
        return;
    QPainter p(printer);
    // Device pixels per millimetre; at 1200 dpi that is 1200 / 25.4 ≈ 47.24.
    const double k = printer->resolution() / 25.4;
    for (int i = 0; i < doc_->pageCount(); ++i) {
        // A new page goes between pages, never before the first.
        if (i > 0)
            printer->newPage();
        paintPage(p, doc_->pages[size_t(i)], k);
    }
}

void ReportViewer::emitState()
{
    emit pageChanged(currentPage());
    emit zoomChanged(zoomPercent());
}

bool ReportViewer::print(QPrinter &printer, int fromPage, int toPage) const
{
    return doc_ && printTo(printer, *doc_, fromPage, toPage);
}

bool ReportViewer::printWithDialog(QWidget *parent)
{
    if (!doc_)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // The template's printer is preselected only when it is installed; otherwise the system
    // default stays.
    if (!doc_->page.printer.isEmpty() && RawPrinter::installedPrinters().contains(doc_->page.printer))
        printer.setPrinterName(doc_->page.printer);
    printer.setDocName(doc_->title);
    printer.setPageLayout(pageLayout(doc_->page));
    printer.setFromTo(1, pageCount());
    QPrintDialog dlg(&printer, parent);
    dlg.setMinMax(1, pageCount());
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // All pages by default; a page range from the dialog, or the page the viewer shows for
    // CurrentPage, narrows it.
    int from = 1, to = pageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = currentPage();
    }
    return print(printer, from, to);
}

} // namespace orv::report
