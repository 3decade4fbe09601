#pragma once
// Painting a laid-out document: one routine for PDF files, printers and the preview.
#include "shared/report/PageModel.h"

#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPainter;
class QPrinter;

namespace orv::report {

// The page layout of a template's sheet (orientation from width > height; no margins: items are
// placed from the sheet's corner).
QPageLayout pageLayout(const PageSetup &p);

void paintPage(QPainter &painter, const PageModel &page, double pxPerMm);
void exportPdf(const Document &d, const QString &path);         // throws Error
QImage pageImage(const Document &d, int index, double dpi);     // white page; null when out of range
// Pages from..to (1-based, 0 = last) on an open printer; false when the printer cannot be opened.
bool printTo(QPrinter &printer, const Document &d, int fromPage = 1, int toPage = 0);

struct PrintOutcome {
    enum Result { Printed, NoPrinterChosen, NoPrinterInstalled, PrinterNotFound, Failed };
    Result result = Failed;
    QString error;
    bool ok() const { return result == Printed; }
};
// Prints without any dialog. An empty name or "NoPrinter" is no choice; a name starting with "/"
// is a file path (an existing folder gets a new PDF per job, named after the document); any other
// name must be an installed printer.
PrintOutcome printDocument(const Document &d, const QString &printerName, const QString &docName, int copies = 1);

} // namespace orv::report
