// Barcodes: each symbology rendered to a PDF and read back with zbarimg; the automatic choice;
// codes a symbology cannot carry leave the box blank with a diagnostic naming the code; a whole
// sheet of article labels decodes label by label.
#include <QtTest>
#include <QTemporaryDir>

#include "ReportTestTools.h"
#include "platform/ProgramPaths.h"
#include "shared/report/Barcode.h"
#include "shared/report/Report.h"

using namespace orv;
using namespace orv::report;

namespace {

// One detail band on a 100 × 50 page with no margins, holding a single barcode item "B" in an 80 ×
// 30 box. The symbology and the data are put into the XML text by `arg` without escaping, so the
// data given must not contain XML markup characters.
Template oneBarcode(const QString &symbology, const QString &data)
{
    const QString xml = QStringLiteral(R"(<report format="orvenda-report" version="1"><page width="100" height="50" left="0" top="0" right="0" bottom="0"/>
<band kind="detail" height="50"><barcode name="B" x="10" y="10" w="80" h="30" symbology="%1">%2</barcode></band></report>)").arg(symbology, data);
    return Template::parse(xml.toUtf8(), QStringLiteral("one"));
}

// Counts Bar primitives over all pages: each comparison adds 1 when true and 0 when false. The
// `refused` test uses this to show that no bars were drawn.
int bars(const Document &d)
{
    int n = 0;
    for (const PageModel &p : d.pages)
        for (const Prim &pr : p.prims)
            n += pr.type == Prim::Type::Bar;
    return n;
}

} // namespace

// `dir_` holds the exported PDFs and page images, and `initTestCase` also makes it the program
// home.
class TstReportBarcode : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void decodes_data();
    void decodes();
    void autoChoice_data();
    void autoChoice();
    void refused_data();
    void refused();
    void labelSheetDecodes();

private:
    QTemporaryDir dir_;
};

// The Spanish locale is fixed before anything renders. A `QSKIP` in `initTestCase` skips every
// test of the class, so without zbarimg none of them runs.
void TstReportBarcode::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    ProgramPaths::setHome(dir_.path());
    if (reporttest::run(QStringLiteral("zbarimg"), {QStringLiteral("--version")}).code != 0)
        QSKIP("zbarimg is not installed (zbar-tools)");
}

// The "decoded" column is what zbarimg prints, which is not always the data given. A 12-digit
// EAN-13 gains its check digit, UPC-A is read with a leading zero, and code39 text comes back
// upper-cased.
void TstReportBarcode::decodes_data()
{
    QTest::addColumn<QString>("symbology");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("decoded");
    // The twelve digits given are completed with check digit 7, making the same code as the next
    // row.
    QTest::newRow("ean13 check appended") << "ean13" << "590123412345" << "5901234123457";
    QTest::newRow("ean13 full") << "ean13" << "5901234123457" << "5901234123457";
    QTest::newRow("ean8") << "ean8" << "96385074" << "96385074";
    QTest::newRow("upca") << "upca" << "036000291452" << "0036000291452";   // zbar reads UPC-A as EAN-13
    QTest::newRow("code128") << "code128" << "ART-0042/x" << "ART-0042/x";
    QTest::newRow("code39 upper-cased") << "code39" << "code39-7" << "CODE39-7";
    QTest::newRow("auto ean13") << "auto" << "8412345678905" << "8412345678905";
    QTest::newRow("auto code128") << "auto" << "A-77" << "A-77";
}

// Renders one barcode, requires no diagnostics, exports a PDF and expects zbarimg to find exactly
// that one code and nothing else.
void TstReportBarcode::decodes()
{
    QFETCH(QString, symbology);
    QFETCH(QString, data);
    QFETCH(QString, decoded);
    const Document d = Report(oneBarcode(symbology, data)).render();
    QVERIFY2(d.diagnostics.isEmpty(), qPrintable(d.diagnostics.join(u'\n')));
    // The file is named after the data tag with spaces turned to underscores, so each row writes
    // its own PDF in the shared folder.
    const QString pdf = dir_.path() + QStringLiteral("/%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    exportPdf(d, pdf);
    QCOMPARE(reporttest::decodeBarcodes(pdf, dir_.path()), QStringList{decoded});
}

// The automatic choice picks EAN-13 only for 13 digits with a correct check digit, or 12 digits
// that form a correct UPC check. Everything else becomes Code 128, even the 8 digits that
// `decodes_data` prints as a valid EAN-8.
void TstReportBarcode::autoChoice_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("expected");
    QTest::newRow("13 digits valid") << "5901234123457" << int(Symbology::Ean13);
    QTest::newRow("13 digits bad check") << "5901234123450" << int(Symbology::Code128);
    QTest::newRow("12 digits valid upc") << "036000291452" << int(Symbology::Ean13);
    QTest::newRow("12 digits bad check") << "036000291453" << int(Symbology::Code128);
    QTest::newRow("8 digits") << "96385074" << int(Symbology::Code128);
    QTest::newRow("5 digits") << "12345" << int(Symbology::Code128);
    QTest::newRow("letters") << "ABC123" << int(Symbology::Code128);
}

void TstReportBarcode::autoChoice()
{
    QFETCH(QString, data);
    QFETCH(int, expected);
    QCOMPARE(int(resolveAuto(data)), expected);
}

// Each row holds data the named symbology cannot carry. `refused` expects no bars, one diagnostic
// and the data quoted in it.
void TstReportBarcode::refused_data()
{
    QTest::addColumn<QString>("symbology");
    QTest::addColumn<QString>("data");
    QTest::newRow("ean13 five digits") << "ean13" << "12345";
    QTest::newRow("ean13 letters") << "ean13" << "59012341234AB";
    QTest::newRow("ean13 bad check") << "ean13" << "5901234123450";
    QTest::newRow("ean8 six digits") << "ean8" << "123456";
    QTest::newRow("upca 13 digits") << "upca" << "0360002914521";
    QTest::newRow("code39 lower symbol") << "code39" << "A_B";
    // The euro sign lies outside Latin-1, so Code 128 cannot encode it.
    QTest::newRow("code128 beyond latin1") << "code128" << "€uro";
    // 80 characters of Code 128 cannot fit the 80 mm box, so the refusal comes from width rather
    // than from the characters.
    QTest::newRow("too long for the box") << "code128" << QString(80, u'X');
}

void TstReportBarcode::refused()
{
    QFETCH(QString, symbology);
    QFETCH(QString, data);
    const Document d = Report(oneBarcode(symbology, data)).render();
    QCOMPARE(bars(d), 0);
    QCOMPARE(d.diagnostics.size(), 1);
    QVERIFY2(d.diagnostics.first().contains(data), qPrintable(d.diagnostics.first()));
}

// The row values are bound to the template's items by name. `bindAllBarcodes` returns how many
// barcode items it bound, and one item here serves every label on the sheet.
void TstReportBarcode::labelSheetDecodes()
{
    // The shipped article labels: 3 x 8 on A4, every barcode from the row's BarCode.
    Report rep(openTemplate(QStringLiteral("reports/barcode.rtm")).tpl);
    std::vector<QVariantList> rows;
    QStringList expected;
    for (int i = 0; i < 24; ++i) {
        // Twelve digits: "84123456" followed by the label number padded to four digits, so label 0
        // gives 841234560000.
        const QString twelve = QStringLiteral("84123456%1").arg(i, 4, 10, QChar(u'0'));
        int sum = 0;
        // EAN weights start at 3 on the rightmost digit and alternate with 1, since `w = 4 - w`
        // flips 3 and 1. For label 0 the sum is 0+0+0+0+18+5+12+3+6+1+12+8 = 65.
        for (int j = 11, w = 3; j >= 0; --j, w = 4 - w)
            sum += (twelve[j].unicode() - u'0') * w;
        // The outer `% 10` turns a remainder of 0 into check digit 0 rather than 10. For a sum of
        // 65 the check digit is (10 - 5) % 10 = 5, giving 8412345600005.
        const QString code = twelve + QString::number((10 - sum % 10) % 10);
        expected << code;
        // Prices are raw amounts stepping by 10000 from 12500, one per label.
        rows.push_back({QStringLiteral("REF%1").arg(i), code, QStringLiteral("Artículo %1").arg(i), qlonglong(12500 + i * 10000)});
    }
    rep.setRows(RowSet::fromRows({QStringLiteral("CODIGO"), QStringLiteral("BarCode"), QStringLiteral("ARTICULO"), QStringLiteral("PRECIO")}, std::move(rows)));
    rep.bindField(u"ppRef", QStringLiteral("CODIGO"));
    rep.bindField(u"ppItem", QStringLiteral("ARTICULO"));
    rep.bindField(u"ppPrice", QStringLiteral("PRECIO"), QStringLiteral("currency"));
    QCOMPARE(rep.bindAllBarcodes(QStringLiteral("BarCode")), 1);
    const Document d = rep.render();
    QVERIFY2(d.diagnostics.isEmpty(), qPrintable(d.diagnostics.join(u'\n')));
    // All 24 labels must fit on one A4 page.
    QCOMPARE(d.pageCount(), 1);
    const QString pdf = dir_.path() + QStringLiteral("/sheet.pdf");
    exportPdf(d, pdf);
    // Each label cut out of the page image and decoded alone: all 24, in order.
    const QImage page = pageImage(d, 0, 300);
    QStringList found;
    const double k = 300 / 25.4;
    for (int i = 0; i < 24; ++i) {
        // Labels run across first, in three 70 mm columns and 37 mm rows starting 0.5 mm down.
        // Label 4, for example, is column 1 and row 1, a cell from x 70 mm (826 px) and y 37.5 mm
        // (442 px).
        const QRect cell(int((i % 3) * 70 * k), int((0.5 + (i / 3) * 37) * k), int(70 * k), int(37 * k));
        const QString png = dir_.path() + QStringLiteral("/cell.png");
        // The same PNG file is overwritten for each label.
        page.copy(cell).save(png);
        const auto r = reporttest::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
        // An empty string is kept when nothing is decoded, so the final compare shows which label
        // failed.
        found << r.out.trimmed();
    }
    QCOMPARE(found, expected);
    // The text of the last label is checked in the exported PDF.
    QVERIFY(reporttest::pdfText(pdf).contains(QStringLiteral("Artículo 23")));
}

QTEST_MAIN(TstReportBarcode)
#include "tst_report_barcode.moc"
