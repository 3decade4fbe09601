/*
 * Draws laid-out pages, whose primitives are in millimetres, onto any QPainter target by scaling
 * with k device units per millimetre. paintPage is shared by three outputs: a PDF at 1200 dpi, a
 * white raster of one page at a chosen dpi, and a QPrinter over a page range. printDocument
 * chooses among them for a printer name. A name starting with '/' is a path that receives a PDF.
 * Otherwise platform availability and QPrinter's own name check decide. Failures come back as a
 * PrintOutcome with an English message instead of being thrown.
 */
#include "shared/report/Output.h"
#include "platform/RawPrinter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace orv::report {

QPageLayout pageLayout(const PageSetup &p)
{
    // QPageLayout takes a size as portrait and turns it for landscape.
    const QSizeF portrait(std::min(p.width, p.height), std::max(p.width, p.height));
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    // Orientation follows the longer side, so a 297 by 210 setup becomes a 210 by 297 portrait
    // size turned landscape.
    return QPageLayout(size, p.width > p.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintPage(QPainter &painter, const PageModel &page, double k)
{
    // With k = 1200 / 25.4 ≈ 47.24, a 10 mm wide box becomes about 472 device units.
    auto px = [k](const QRectF &r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    painter.save();
    const QFont *lastFont = nullptr;
    QFontMetricsF fm(painter.font());
    for (const Prim &p : page.prims) {
        switch (p.type) {
        case Prim::Type::Text: {
            // Font and metrics are reset only when the font differs from the last text's, so
            // consecutive texts in one font reuse the metrics.
            if (!lastFont || !lastFont->isCopyOf(p.font)) {
                painter.setFont(p.font);
                fm = painter.fontMetrics();
                lastFont = &p.font;
            }
            painter.setPen(p.color);
            const QRectF r = px(p.r);
            if (p.clip) {
                // Clipped text takes the boxed call, which cuts it to the rectangle.
                painter.drawText(r, p.align | Qt::TextSingleLine, p.text);
                break;
            }
            // A line that fits its box is placed by its baseline: much cheaper than the boxed
            // call, which matters on listings of thousands of lines.
            double x = r.left();
            if (p.align & (Qt::AlignHCenter | Qt::AlignRight)) {
                const double w = fm.horizontalAdvance(p.text);
                // Right alignment ends the text at the right edge, and centring splits the spare
                // width: a 30 unit text centred in a 100 unit box starts 35 in.
                x = (p.align & Qt::AlignRight) ? r.right() - w : r.left() + (r.width() - w) / 2;
            }
            // Bottom alignment rests the descent on the box's bottom; otherwise the line's full
            // height is centred and the baseline sits one ascent below its top.
            const double y = (p.align & Qt::AlignBottom) ? r.bottom() - fm.descent()
                                                         : r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
            painter.drawText(QPointF(x, y), p.text);
            break;
        }
        case Prim::Type::Bar:
            painter.setRenderHint(QPainter::Antialiasing, false);
            // Bars are filled without antialiasing and default to black when no fill is set.
            painter.fillRect(px(p.r), p.fill.isValid() ? p.fill : QColor(Qt::black));
            break;
        case Prim::Type::Rect:
        case Prim::Type::RoundRect:
        case Prim::Type::Ellipse: {
            // Only rounded shapes are antialiased, so plain rectangles keep sharp edges; the pen
            // width is in millimetres and scaled by k.
            painter.setRenderHint(QPainter::Antialiasing, p.type != Prim::Type::Rect);
            QPen pen(p.color.isValid() && p.pen > 0 ? QPen(p.color, p.pen * k) : QPen(Qt::NoPen));
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(p.fill.isValid() ? QBrush(p.fill) : QBrush(Qt::NoBrush));
            if (p.type == Prim::Type::Rect)
                painter.drawRect(px(p.r));
            else if (p.type == Prim::Type::Ellipse)
                painter.drawEllipse(px(p.r));
            else
                painter.drawRoundedRect(px(p.r), p.radius * k, p.radius * k);
            // The brush is cleared so that later primitives are not filled with it.
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case Prim::Type::Line:
            // A line with no width or colour is skipped; its start is the rectangle's left/top and
            // its end its right/bottom.
            if (p.pen <= 0 || !p.color.isValid())
                break;
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(p.color, p.pen * k, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(p.r.left() * k, p.r.top() * k), QPointF(p.r.right() * k, p.r.bottom() * k));
            break;
        case Prim::Type::Image:
            if (p.image) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter.drawImage(px(p.r), *p.image);
            }
            break;
        }
    }
    painter.restore();
}

void exportPdf(const Document &d, const QString &path)
{
    QPdfWriter w(path);
    // 1200 dpi matches the FontBook reference; k below is then about 47.24 units per millimetre.
    w.setResolution(1200);
    w.setPageLayout(pageLayout(d.page));
    w.setTitle(d.title);
    w.setCreator(QStringLiteral("Orvenda"));
    QPainter p;
    if (!p.begin(&w))
        throw Error(path, loaderText("FicheroNoEscrito", "cannot be written"));
    const double k = w.resolution() / 25.4;
    // A new page is started before every page but the first, as the writer begins with one open.
    for (size_t i = 0; i < d.pages.size(); ++i) {
        if (i > 0)
            w.newPage();
        paintPage(p, d.pages[i], k);
    }
    // end() reports whether the file was actually written, and a failure there is thrown like a
    // failed begin.
    if (!p.end())
        throw Error(path, loaderText("FicheroNoEscrito", "cannot be written"));
}

QImage pageImage(const Document &d, int index, double dpi)
{
    // An index outside the document gives a null image.
    if (index < 0 || index >= d.pageCount())
        return {};
    const double k = dpi / 25.4;
    // Pixel size rounds up: a 210 mm width at 96 dpi is 793.7 and becomes 794.
    QImage img(int(std::ceil(d.page.width * k)), int(std::ceil(d.page.height * k)), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, d.pages[size_t(index)], k);
    return img;
}

bool printTo(QPrinter &printer, const Document &d, int fromPage, int toPage)
{
    const int n = d.pageCount();
    // Pages count from 1. A toPage of 0, a negative one or one past the end means the last page,
    // and a fromPage below 1 is raised to 1.
    if (toPage <= 0 || toPage > n)
        toPage = n;
    fromPage = std::max(1, fromPage);
    // Full-page mode with zero margins puts the painter's origin at the paper's corner, matching
    // the layout's coordinates.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(d.page));
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const double k = printer.resolution() / 25.4;
    for (int i = fromPage; i <= toPage; ++i) {
        if (i > fromPage)
            printer.newPage();
        // i is 1-based, hence index i - 1.
        paintPage(p, d.pages[size_t(i - 1)], k);
    }
    return p.end();
}

PrintOutcome printDocument(const Document &d, const QString &printerName, const QString &docName, int copies)
{
    PrintOutcome out;
    const QString name = printerName.trimmed();
    const RawPrinter::Availability available = RawPrinter::availability(name);
    if (available == RawPrinter::Availability::NotChosen) {
        out.result = PrintOutcome::NoPrinterChosen;
        out.error = QStringLiteral("no printer chosen");
        return out;
    }
    // The path case comes before the installed-printer checks, so a PDF can be written when no
    // printer is present.
    if (name.startsWith(u'/')) {
        // A file path as the printer: the job becomes a PDF there.
        QString path = name;
        if (QFileInfo(name).isDir()) {
            // Every character of the document name other than a letter, digit, '-' or '_' becomes
            // '_', and an empty name becomes report.
            QString base = docName;
            for (QChar &c : base)
                if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
                    c = u'_';
            if (base.isEmpty())
                base = QStringLiteral("report");
            // The first unused three-digit number is taken, e.g. Sales-001.pdf, then Sales-002.pdf
            // if that file exists.
            for (int i = 1;; ++i) {
                path = QDir(name).filePath(QStringLiteral("%1-%2.pdf").arg(base).arg(i, 3, 10, QChar(u'0')));
                if (!QFileInfo::exists(path))
                    break;
            }
        }
        try {
            // A copy carries docName as the PDF title without changing the caller's document.
            Document copy = d;
            copy.title = docName;
            exportPdf(copy, path);
        } catch (const Error &e) {
            out.result = PrintOutcome::Failed;
            out.error = e.text();
            return out;
        }
        out.result = PrintOutcome::Printed;
        return out;
    }
    if (available == RawPrinter::Availability::NoneInstalled) {
        out.result = PrintOutcome::NoPrinterInstalled;
        out.error = QStringLiteral("no printer is installed");
        return out;
    }
    if (available == RawPrinter::Availability::NotInstalled) {
        out.result = PrintOutcome::PrinterNotFound;
        out.error = QStringLiteral("the printer \"%1\" does not exist").arg(name);
        return out;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    // A name that QPrinter did not keep as given is treated as not found.
    if (printer.printerName() != name) {
        out.result = PrintOutcome::PrinterNotFound;
        out.error = QStringLiteral("the printer \"%1\" does not exist").arg(name);
        return out;
    }
    printer.setDocName(docName);
    // At least one copy is requested, even when copies is zero or negative.
    printer.setCopyCount(std::max(1, copies));
    if (!printTo(printer, d)) {
        out.result = PrintOutcome::Failed;
        out.error = QStringLiteral("the printer \"%1\" cannot be opened").arg(name);
        return out;
    }
    out.result = PrintOutcome::Printed;
    return out;
}

} // namespace orv::report
