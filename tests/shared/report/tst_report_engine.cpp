// The report engine: template files (strict loader, canonical writer, fallback to the built-in
// copy), layout on the page model (labels, groups and totals, page breaks, wrapping, page numbers)
// and PDF output checked with the poppler tools.
#include <QtTest>
#include <limits>
#include <QTemporaryDir>

#include "ReportTestTools.h"
#include "platform/ProgramPaths.h"
#include "shared/report/Report.h"
#include "shared/report/ViewerInput.h"
#include "shared/money/Money.h"

using namespace orv;
using namespace orv::report;

namespace {

// The template files the program ships, checked in `shippedTemplatesRoundTrip`.
const QStringList Shipped = {QStringLiteral("seasonlogin.rtm"), QStringLiteral("seasonticket.rtm"),
                             QStringLiteral("labels.rtm"), QStringLiteral("monitor.rtm"), QStringLiteral("barcode.rtm")};

// Wraps template items in the XML declaration and root element. The default page is A4 with no
// margin attributes given.
QByteArray wrapXml(const QByteArray &body, const QByteArray &page = "<page width=\"210\" height=\"297\"/>")
{
    return "<?xml version=\"1.0\"?>\n<report format=\"orvenda-report\" version=\"1\">" + page + body + "</report>";
}

// A listing: tickets grouped by operator, a sum per group and in the summary, page numbers.
Template listing()
{
    // Margins of 10 mm on every side. The group header's field is bound as "operador" in lower
    // case, matching the OPERADOR column regardless of case. `Running` and `TotOp` reset with
    // group Op, while `Total` in the summary runs over all rows.
    return Template::parse(wrapXml(R"(
<group name="Op" field="OPERADOR"/>
<band kind="title" height="12"><label name="Titulo" x="0" y="0" w="190" h="10" size="14">Caja</label></band>
<band kind="pageHeader" height="8"><label name="Cab" x="0" y="0" w="190" h="6">Cabecera</label></band>
<band kind="groupHeader" group="Op" height="8"><field name="OpName" x="0" y="0" w="100" h="6" field="operador"/></band>
<band kind="detail" height="6">
  <field name="Num" x="0" y="0" w="30" h="5" field="NUM_TICKET"/>
  <field name="Imp" x="100" y="0" w="40" h="5" field="IMPORTE" format="currency" align="right"/>
  <calc name="Running" x="150" y="0" w="40" h="5" field="IMPORTE" reset="Op" format="currency"/>
</band>
<band kind="groupFooter" group="Op" height="8"><calc name="TotOp" x="100" y="0" w="40" h="6" field="IMPORTE" reset="Op" format="currency"/>
  <calc name="CntOp" x="150" y="0" w="40" h="6" function="count" reset="Op"/></band>
<band kind="summary" height="8"><calc name="Total" x="100" y="0" w="40" h="6" field="IMPORTE" format="currency"/></band>
<band kind="pageFooter" height="8"><sysvar name="Pagina" x="120" y="1" w="70" h="6" var="pageOfPages" format="Página %1 de %2" align="right"/></band>
)", "<page width=\"210\" height=\"297\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>"), QStringLiteral("listing"));
}

// The first n/2 tickets (integer division) belong to ANA and the rest to LUIS. IMPORTE is i ×
// 12500 raw units, so with n = 3 only ticket 1 is ANA's.
RowSet tickets(int n)
{
    std::vector<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({i, i <= n / 2 ? QStringLiteral("ANA") : QStringLiteral("LUIS"), qlonglong(i) * 12500});
    return RowSet::fromRows({QStringLiteral("NUM_TICKET"), QStringLiteral("OPERADOR"), QStringLiteral("IMPORTE")}, std::move(rows));
}

// Collects the text of every Text primitive whose item name matches regardless of case, in page
// order and then in primitive order.
QStringList texts(const Document &d, const QString &item)
{
    QStringList out;
    for (const PageModel &p : d.pages)
        for (const Prim &pr : p.prims)
            if (pr.type == Prim::Type::Text && pr.item.compare(item, Qt::CaseInsensitive) == 0)
                out << pr.text;
    return out;
}

// Turns no-break spaces into plain spaces so expected amounts can be written with ordinary spaces.
// Only U+00A0 is handled, unlike `pdfText`, which also replaces U+202F.
QString nbsp(QString s) { return s.replace(QChar(0x00a0), u' '); }

} // namespace

// The tests run in order and share `dir_`, which is both the program home and the output folder.
// Tests that put template files there remove them at the end, so later `openTemplate` calls fall
// back to the built-in copies again.
class TstReportEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void shippedTemplatesRoundTrip();
    void loaderErrors_data();
    void loaderErrors();
    void missingFileFallsBackToBuiltIn();
    void brokenFileIsAnErrorAndStaysUntouched();
    void saveIsAtomicAndReloadsEqual();
    void namesIgnoreCase();
    void staticCardPrintsOnceWithFilledNames();
    void rendersInTheLocaleOfTheMoment();
    void labelSheetAcrossPages();
    void groupsTotalsAndPageBreaks();
    void pageTotalsCountThePageRowsOnly();
    void groupHeadersKeepWithTheirRows();
    void templateProblemsNameItemAndLine();
    void emptyRowSetPrintsOnePage();
    void rowsGiveBackWhatWasPut();
    void storedDateTimesPrintAsMade();
    void variables_data();
    void variables();
    void variableProblems();
    void dataRichTextKeepsItsRuns();
    void wrappingClipsToTheBox();
    void bandTallerThanPageIsCut();
    void formats_data();
    void formats();
    void viewerInput();
    void pdfHasTextPagesAndSize();
    void printDocumentTargets();

private:
    QTemporaryDir dir_{QStringLiteral("/tmp/rpt-XXXXXX")};
};

// Spanish is the default locale, because the expected texts such as "12,50 €" and "4/3/26" depend
// on it.
void TstReportEngine::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QVERIFY(dir_.isValid());
    ProgramPaths::setHome(dir_.path());
}

// Each shipped file must parse, serialize back to exactly its own bytes, equal its built-in copy
// and render without diagnostics. The source folder comes from the `ORV_SOURCE_DIR` environment
// variable.
void TstReportEngine::shippedTemplatesRoundTrip()
{
    const QString src = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/reports/");
    for (const QString &name : Shipped) {
        QFile f(src + name);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray bytes = f.readAll();
        const Template t = Template::parse(bytes, name);
        QCOMPARE(t.serialize(), bytes);                       // the shipped files are in canonical form
        QCOMPARE(builtInTemplate(QStringLiteral("reports/") + name), bytes);   // and built in as they are
        Report rep(t);
        QVERIFY2(rep.render().diagnostics.isEmpty(), qPrintable(rep.render().diagnostics.join(u'\n')));
        if (qEnvironmentVariableIsSet("ORV_SHOTS"))   // the defaults as they print, for a look
            pageImage(rep.render(), 0, 150).save(qEnvironmentVariable("ORV_SHOTS") + u'/' + name + QStringLiteral(".png"));
    }
    // Each holds the names its callers fill.
    const std::vector<std::pair<QString, QStringList>> needs = {
        {QStringLiteral("seasonlogin.rtm"), {"ppLogin", "ppPassword", "ppDateTime", "ppAmount"}},
        {QStringLiteral("seasonticket.rtm"), {"ppLogin", "ppPassword", "ppName", "ppAddress", "ppStart", "photo"}},
        {QStringLiteral("labels.rtm"), {"ppLogin", "ppPass", "ppName", "ppAddress", "ppCity", "ppZip", "ppState", "ppIdentity"}},
        {QStringLiteral("monitor.rtm"), {"ppDocumento0", "ppPaginas0", "ppCopias0", "ppImpresora0", "ppPuesto0", "ppGrupo0", "ppUsuario0", "ppFecha0", "ppHora0"}},
        {QStringLiteral("barcode.rtm"), {"ppRef", "ppItem", "ppPrice", "BarCode"}}};
    // Each name is looked up in the built-in copy, so removing or renaming an item that a caller
    // fills fails here.
    for (const auto &[file, names] : needs) {
        const Template t = Template::parse(builtInTemplate(QStringLiteral("reports/") + file), file);
        for (const QString &n : names)
            QVERIFY2(t.find(n), qPrintable(file + u' ' + n));
    }
}

// The "message" column is a substring the error text must contain. The empty one for the binary
// input always matches, so that row checks only that the input is refused and that the text starts
// with the file name.
void TstReportEngine::loaderErrors_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    QTest::newRow("not xml") << QByteArray("garbage \x01\x02") << "line 1";
    QTest::newRow("foreign root") << QByteArray("<?xml version=\"1.0\"?><TppReport/>") << "not a report template of this system";
    QTest::newRow("binary") << QByteArray("TPF0\x0bTppReport\x07ppReport") << "";
    QTest::newRow("newer version") << QByteArray("<report format=\"orvenda-report\" version=\"2\"/>") << "version 2";
    QTest::newRow("unknown element") << wrapXml("<chart/>") << "unknown element <chart>";
    QTest::newRow("unknown attribute") << wrapXml("<band kind=\"detail\" height=\"5\"><label name=\"A\" x=\"0\" y=\"0\" w=\"1\" h=\"1\" colour=\"#000000\"/></band>") << "unknown attribute \"colour\"";
    QTest::newRow("attribute of another kind") << wrapXml("<band kind=\"detail\" height=\"5\"><line name=\"A\" x=\"0\" y=\"0\" w=\"1\" h=\"1\" bold=\"1\"/></band>") << "unknown attribute \"bold\"";
    // A decimal comma is refused even though the default locale is Spanish, so numbers in template
    // files always use a dot.
    QTest::newRow("bad number") << wrapXml("<band kind=\"detail\" height=\"5\"><label name=\"A\" x=\"1,5\" y=\"0\" w=\"1\" h=\"1\"/></band>") << "bad value \"1,5\"";
    QTest::newRow("huge size") << wrapXml("<band kind=\"detail\" height=\"5\"><label name=\"A\" x=\"0\" y=\"0\" w=\"1e9\" h=\"1\"/></band>") << "bad value";
    QTest::newRow("huge page") << wrapXml("", "<page width=\"99999\" height=\"297\"/>") << "bad value";
    QTest::newRow("duplicate name other case") << wrapXml("<band kind=\"detail\" height=\"5\"><label name=\"ppLogin\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/><label name=\"PPLOGIN\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></band>") << "duplicate item name";
    QTest::newRow("bad identifier") << wrapXml("<band kind=\"detail\" height=\"5\"><label name=\"1 a\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></band>") << "bad item name";
    QTest::newRow("two details") << wrapXml("<band kind=\"detail\" height=\"5\"/><band kind=\"detail\" height=\"5\"/>") << "a second detail band";
    QTest::newRow("undeclared group") << wrapXml("<band kind=\"groupHeader\" group=\"G\" height=\"5\"/>") << "undeclared group";
    QTest::newRow("bad colour") << wrapXml("<band kind=\"detail\" height=\"5\"><label name=\"A\" x=\"0\" y=\"0\" w=\"1\" h=\"1\" color=\"red\"/></band>") << "bad value \"red\"";
    // Left and right margins of 30 mm each exceed the 50 mm page width.
    QTest::newRow("margins eat the page") << wrapXml("", "<page width=\"50\" height=\"50\" left=\"30\" right=\"30\"/>") << "margins";
}

// Every loader error must start with the name passed to `parse`, so the user can tell which file
// is broken.
void TstReportEngine::loaderErrors()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    try {
        Template::parse(xml, QStringLiteral("/x/reports/bad.rtm"));
        QFAIL("accepted");
    } catch (const Error &e) {
        QVERIFY2(e.text().startsWith(QStringLiteral("/x/reports/bad.rtm")), qPrintable(e.text()));
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
    }
}

// With no file under the home folder, `openTemplate` uses the built-in copy and offers a save path
// under the home's "reports" folder.
void TstReportEngine::missingFileFallsBackToBuiltIn()
{
    const Resolved r = openTemplate(QStringLiteral("reports/seasonlogin.rtm"));
    QVERIFY(r.builtIn);
    QCOMPARE(r.pathToSave, dir_.path() + QStringLiteral("/reports/seasonlogin.rtm"));
    QVERIFY(r.tpl.find(u"PPLOGIN"));
    // Named "Monitor.rtm" under "Reports" (another case of the names): the same built-in file.
    QVERIFY(openTemplate(QStringLiteral("Reports/Monitor.rtm")).builtIn);
    // A name with no file and no built-in copy throws instead of giving an empty template.
    QVERIFY_THROWS_EXCEPTION(Error, openTemplate(QStringLiteral("reports/nosuch.rtm")));

    // A file in the programs' folder (any letter case) wins over the built-in copy.
    QDir(dir_.path()).mkpath(QStringLiteral("Reports"));
    // A copy of the built-in template with one text changed, saved under different letter cases in
    // both the folder and the file name.
    Template t = r.tpl;
    t.find(u"ppLogin")->text = QStringLiteral("DESDE DISCO");
    t.save(dir_.path() + QStringLiteral("/Reports/SeasonLogin.rtm"));
    const Resolved d = openTemplate(QStringLiteral("reports/seasonlogin.rtm"));
    QVERIFY(!d.builtIn);
    QCOMPARE(d.tpl.find(u"ppLogin")->text, QStringLiteral("DESDE DISCO"));
    // The save path is the file actually found, with its own letter case, so a later save goes
    // back to that file.
    QCOMPARE(d.pathToSave, dir_.path() + QStringLiteral("/Reports/SeasonLogin.rtm"));
    // The file is removed so later tests get the built-in copy again.
    QDir(dir_.path() + QStringLiteral("/Reports")).removeRecursively();
}

// A truncated file is an error naming its path, not a reason to fall back to the built-in copy.
// The file's bytes must be left exactly as they were.
void TstReportEngine::brokenFileIsAnErrorAndStaysUntouched()
{
    QDir(dir_.path()).mkpath(QStringLiteral("reports"));
    const QString path = dir_.path() + QStringLiteral("/reports/labels.rtm");
    const QByteArray junk = "<report format=\"orvenda-report\" version=\"1\"><band kind=\"detail\"";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    try {
        openTemplate(QStringLiteral("reports/labels.rtm"));
        QFAIL("a broken file was accepted");
    } catch (const Error &e) {
        QVERIFY(e.text().contains(path));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), junk);
    f.close();
    QFile::remove(path);
}

// The title holds characters that need escaping in XML, and `Imp` gets an invalid colour. Saving
// into folders that do not exist yet must still succeed, and loading must give an equal template.
void TstReportEngine::saveIsAtomicAndReloadsEqual()
{
    Template t = listing();
    t.find(u"Titulo")->text = QStringLiteral("Caja <diaria> & \"más\"");
    t.find(u"Titulo")->background = QColor(QStringLiteral("#ffeecc"));
    t.find(u"Imp")->color = QColor();
    const QString path = dir_.path() + QStringLiteral("/new/reports/listing.rtm");
    t.save(path);
    QCOMPARE(Template::load(path), t);
    // A folder in the way of the file: the save fails with the path, the old file stays.
    QDir().mkpath(dir_.path() + QStringLiteral("/blocked.rtm"));
    QVERIFY_THROWS_EXCEPTION(Error, t.save(dir_.path() + QStringLiteral("/blocked.rtm")));
    // `Template::load` of a missing file throws, unlike `openTemplate`, which falls back to a
    // built-in copy.
    QVERIFY_THROWS_EXCEPTION(Error, Template::load(dir_.path() + QStringLiteral("/none.rtm")));
}

// `setText` and `setImageFile` return whether an item with that name was found. `RowSet::field`
// gives a column index matched regardless of case, or -1 when there is no match.
void TstReportEngine::namesIgnoreCase()
{
    Report rep(Template::parse(builtInTemplate(QStringLiteral("reports/barcode.rtm")), QStringLiteral("barcode")));
    QVERIFY(rep.setText(u"PPREF", QStringLiteral("R1")));
    QVERIFY(!rep.setText(u"ppNothing", QStringLiteral("x")));   // absent names are skipped
    QVERIFY(!rep.setImageFile(u"Photo", QStringLiteral("/none.png")));   // no image in this template
    const RowSet rows = RowSet::fromRows({QStringLiteral("SumadeIMPORTE"), QStringLiteral("ARTICULO"), QStringLiteral("articulo")},
                                         {{1, QStringLiteral("first"), QStringLiteral("second")}});
    QCOMPARE(rows.field(u"SumaDeImporte"), 0);
    QCOMPARE(rows.field(u"ARTICULO"), 1);   // the first of two equal names
    QCOMPARE(rows.field(u"none"), -1);
}

// With no rows set, the card prints on exactly one page with the filled texts. The item is named
// "pplogin" when set and "ppLogin" when read, regardless of case.
void TstReportEngine::staticCardPrintsOnceWithFilledNames()
{
    Report rep(openTemplate(QStringLiteral("reports/seasonlogin.rtm")).tpl);
    rep.setText(u"pplogin", QStringLiteral("QA0001"));
    rep.setText(u"ppPassword", QStringLiteral("7731"));
    const Document d = rep.render();
    QCOMPARE(d.pageCount(), 1);
    QCOMPARE(d.pages[0].textOf(u"ppLogin"), QStringLiteral("QA0001"));
    QCOMPARE(d.pages[0].textOf(u"ppPassword"), QStringLiteral("7731"));
    QVERIFY(d.diagnostics.isEmpty());
}

// A report made before the program's language changes renders in the language of the moment it
// is rendered; a locale set on it stays.
void TstReportEngine::rendersInTheLocaleOfTheMoment()
{
    Report rep(Template::parse(wrapXml("<band kind=\"detail\" height=\"6\"><field name=\"Imp\" x=\"0\" y=\"0\" w=\"40\" "
                                       "h=\"5\" field=\"IMPORTE\" format=\"currency\"/></band>"),
                               QStringLiteral("t")));
    // 125000 raw units are 12.50 in currency at 1/10000 per unit.
    std::vector<QVariantList> rows{{QVariant::fromValue<qlonglong>(125000)}};
    rep.setRows(RowSet::fromRows({QStringLiteral("IMPORTE")}, std::move(rows)));
    // The default locale changes after the report was built, and the render follows the new
    // default, giving the Irish form "€12.50".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Ireland));
    const QString switched = rep.render().pages[0].textOf(u"Imp");
    // A locale set on the report wins over the default. The default is switched again only to show
    // that it no longer matters.
    rep.setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Ireland));
    const QString set = rep.render().pages[0].textOf(u"Imp");
    // The Spanish default is restored before the comparisons, so a failure here cannot leave later
    // tests in the wrong locale.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QCOMPARE(switched, QStringLiteral("€12.50"));
    QCOMPARE(set, QStringLiteral("12,50\u00a0€"));
}

// The labels template lays out 3 × 8 labels, so 25 rows need two sheets. Columns start at 5, 75
// and 145 mm, and rows are 35 mm apart starting from a top of 36.5 mm.
void TstReportEngine::labelSheetAcrossPages()
{
    Report rep(openTemplate(QStringLiteral("reports/labels.rtm")).tpl);
    std::vector<QVariantList> rows;
    for (int i = 0; i < 25; ++i)
        rows.push_back({QStringLiteral("L%1").arg(i), QStringLiteral("Nombre %1").arg(i)});
    rep.setRows(RowSet::fromRows({QStringLiteral("Login"), QStringLiteral("Nombre")}, std::move(rows)));
    QVERIFY(rep.bindField(u"ppLogin", QStringLiteral("Login")));
    // The binding's column name is given in lower case and still finds the "Nombre" column.
    QVERIFY(rep.bindField(u"ppName", QStringLiteral("nombre")));
    const Document d = rep.render();
    QCOMPARE(d.pageCount(), 2);   // 3 x 8 labels per sheet
    // Finds the box of the `ppLogin` label with the given text on a page. When none is found it
    // returns an empty rectangle, whose left edge of 0 fails the compares below.
    auto boxOf = [&](int page, const QString &text) {
        for (const Prim &p : d.pages[size_t(page)].prims)
            if (p.item == QLatin1String("ppLogin") && p.text == text)
                return p.r;
        return QRectF();
    };
    QCOMPARE(boxOf(0, QStringLiteral("L0")).left(), 5.0);
    QCOMPARE(boxOf(0, QStringLiteral("L1")).left(), 75.0);      // across first
    QCOMPARE(boxOf(0, QStringLiteral("L3")).top(), 8.5 + 35 + 28);   // second row
    QCOMPARE(boxOf(0, QStringLiteral("L23")).left(), 145.0);
    QCOMPARE(boxOf(1, QStringLiteral("L24")).top(), 8.5 + 28);  // the 25th label opens sheet 2
    QCOMPARE(texts(d, QStringLiteral("ppName")).size(), 25);
    QVERIFY(d.diagnostics.isEmpty());
    // A slice: labels 10..14 only.
    Report part(openTemplate(QStringLiteral("reports/labels.rtm")).tpl);
    std::vector<QVariantList> more;
    for (int i = 0; i < 25; ++i)
        more.push_back({QStringLiteral("L%1").arg(i)});
    // `slice(10, 5)` keeps rows 10 to 14, and the labels print only those, in order.
    part.setRows(RowSet::fromRows({QStringLiteral("Login")}, std::move(more)).slice(10, 5));
    part.bindField(u"ppLogin", QStringLiteral("Login"));
    QCOMPARE(texts(part.render(), QStringLiteral("ppLogin")),
             (QStringList{"L10", "L11", "L12", "L13", "L14"}));
}

// 100 tickets split between two operators across several pages.
void TstReportEngine::groupsTotalsAndPageBreaks()
{
    Report rep(listing());
    rep.setRows(tickets(100));
    const Document d = rep.render();
    // 100 details of 6 mm plus headers on 297 mm sheets: several pages, numbered "i de n".
    QVERIFY(d.pageCount() >= 3);
    const QStringList pages = texts(d, QStringLiteral("Pagina"));
    QCOMPARE(pages.size(), d.pageCount());
    QCOMPARE(pages.first(), QStringLiteral("Página 1 de %1").arg(d.pageCount()));
    QCOMPARE(pages.last(), QStringLiteral("Página %1 de %1").arg(d.pageCount()));
    QCOMPARE(texts(d, QStringLiteral("Titulo")).size(), 1);          // title once
    QCOMPARE(texts(d, QStringLiteral("Cab")).size(), d.pageCount()); // page header on every page
    // A group's header on its first page and again on every page it runs on to.
    QStringList headers = texts(d, QStringLiteral("OpName"));
    // Each page shows the header of the group running on it, and the page where LUIS begins below
    // ANA's rows shows one header more.
    QCOMPARE(headers.size(), d.pageCount() + 1);
    headers.removeDuplicates();
    QCOMPARE(headers, (QStringList{"ANA", "LUIS"}));
    // 1,25 € a ticket number: ANA 1..50 = 1,25 * 1275; LUIS 51..100 = 1,25 * 3775
    QCOMPARE(nbsp(texts(d, QStringLiteral("TotOp")).join(u'|')), QStringLiteral("1593,75 €|4718,75 €"));
    QCOMPARE(texts(d, QStringLiteral("CntOp")), (QStringList{"50", "50"}));
    // The grand total is 1,25 € times 1 + 2 + … + 100 = 5050, which is 6312,50 €.
    QCOMPARE(nbsp(texts(d, QStringLiteral("Total")).join(u'|')), QStringLiteral("6312,50 €"));
    const QStringList running = texts(d, QStringLiteral("Running"));
    // The detail of ticket 2 shows 1 + 2 = 3 tickets' worth: 3 × 1,25 = 3,75 €. Index 50 is ticket
    // 51, the first of LUIS, so the reset leaves 51 × 1,25 = 63,75 €.
    QCOMPARE(nbsp(running.at(1)), QStringLiteral("3,75 €"));     // running sum in the detail
    QCOMPARE(nbsp(running.at(50)), QStringLiteral("63,75 €"));   // reset by the group: 51 alone
    // Order: the group footer of ANA comes before the header of LUIS, both after ticket 50.
    QStringList order;
    for (const PageModel &p : d.pages)
        for (const Prim &pr : p.prims)
            if (pr.item == QLatin1String("OpName") || pr.item == QLatin1String("TotOp")
                || (pr.item == QLatin1String("Num") && (pr.text == QLatin1String("50") || pr.text == QLatin1String("51"))))
                order << pr.item + u':' + nbsp(pr.text);
    // Only the first appearance of each text is kept, so the list shows the order in which bands
    // first print.
    order.removeDuplicates();   // the headers repeated on continuation pages
    QCOMPARE(order, (QStringList{"OpName:ANA", "Num:50", "TotOp:1593,75 €", "OpName:LUIS", "Num:51", "TotOp:4718,75 €"}));
    // No item ever crosses the page footer.
    for (const PageModel &p : d.pages)
        for (const Prim &pr : p.prims)
            if (pr.item != QLatin1String("Pagina"))
                QVERIFY(pr.r.bottom() <= 297 - 10 - 8 + 1e-6);
    QVERIFY(d.diagnostics.isEmpty());
}

// A calculation reset on every page, in the page footer: each footer sums exactly the rows shown
// above it, also the row that opens the next page.
void TstReportEngine::pageTotalsCountThePageRowsOnly()
{
    // 60 mm of sheet: 10 top, 10 bottom, a footer of 10; detail bands of 9 mm: 3 rows a page.
    const Template t = Template::parse(wrapXml(R"(
<band kind="detail" height="9"><field name="V" x="0" y="0" w="30" h="5" field="V"/></band>
<band kind="pageFooter" height="10">
  <calc name="PageSum" x="0" y="0" w="40" h="5" field="V" reset="page"/>
  <calc name="PageCount" x="50" y="0" w="20" h="5" function="count" reset="page"/>
  <calc name="Running" x="80" y="0" w="40" h="5" field="V"/>
</band>)", "<page width=\"100\" height=\"60\" left=\"5\" top=\"10\" right=\"5\" bottom=\"10\"/>"), QStringLiteral("pages"));
    // Powers of two make each page's sum unique to the rows on it. Pages of 3, 3 and 1 rows give
    // 1+2+4 = 7, 8+16+32 = 56 and 64.
    std::vector<QVariantList> rows;
    for (int v : {1, 2, 4, 8, 16, 32, 64})
        rows.push_back({v});
    Report rep(t);
    rep.setRows(RowSet::fromRows({QStringLiteral("V")}, std::move(rows)));
    const Document d = rep.render();
    QCOMPARE(d.pageCount(), 3);
    QStringList shown, sums, counts, running;
    for (const PageModel &p : d.pages) {
        int pageSum = 0;
        // `textOf` returns the texts of every primitive of an item on the page joined by newlines,
        // which this split relies on.
        for (const QString &v : p.textOf(u"V").split(u'\n'))
            pageSum += v.toInt();
        shown << QString::number(pageSum);
        sums << p.textOf(u"PageSum");
        counts << p.textOf(u"PageCount");
        running << p.textOf(u"Running");
    }
    QCOMPARE(shown, (QStringList{"7", "56", "64"}));
    QCOMPARE(sums, shown);
    QCOMPARE(counts, (QStringList{"3", "3", "1"}));
    // The running sum is 7, then 7 + 56 = 63, then 63 + 64 = 127.
    QCOMPARE(running, (QStringList{"7", "63", "127"}));   // a report-wide sum up to the page's last row
}

// A group header never stands alone at a page's foot, and a group that runs on to another page
// shows its header again at the top of it; its footer comes under that header.
void TstReportEngine::groupHeadersKeepWithTheirRows()
{
    // Body from y 10 to y 70 (80 mm sheet, 10 bottom margin): 60 mm.
    const Template t = Template::parse(wrapXml(R"(
<group name="G" field="G"/>
<band kind="groupHeader" group="G" height="10"><field name="H" x="0" y="0" w="30" h="5" field="G"/></band>
<band kind="detail" height="10"><field name="V" x="0" y="0" w="30" h="5" field="V"/></band>
<band kind="groupFooter" group="G" height="10"><calc name="F" x="0" y="0" w="30" h="5" field="V" reset="G"/></band>
)", "<page width=\"100\" height=\"80\" left=\"5\" top=\"10\" right=\"5\" bottom=\"10\"/>"), QStringLiteral("groups"));
    // A: 3 rows (header, 3 rows, footer = 50 mm), then B's header would take the last 10 mm alone.
    // B: 6 rows, running on to the next pages.
    std::vector<QVariantList> rows;
    // Group A is three rows with values 1 to 3, and group B six rows with values 10 to 60. B's
    // footer sum is 10 + 20 + … + 60 = 210.
    for (int i = 1; i <= 3; ++i)
        rows.push_back({QStringLiteral("A"), i});
    for (int i = 1; i <= 6; ++i)
        rows.push_back({QStringLiteral("B"), 10 * i});
    Report rep(t);
    rep.setRows(RowSet::fromRows({QStringLiteral("G"), QStringLiteral("V")}, std::move(rows)));
    const Document d = rep.render();
    QStringList pages;
    for (const PageModel &p : d.pages) {
        QStringList items;
        for (const Prim &pr : p.prims)
            items << pr.item + u':' + pr.text;
        pages << items.join(u' ');
    }
    // Page 1 holds A's header, three rows and footer, 50 mm, and leaves B's header to the next
    // page. Page 2 fills all 60 mm with B's header and five rows. Page 3 repeats the header above
    // the last row and the footer.
    QCOMPARE(pages, (QStringList{
        "H:A V:1 V:2 V:3 F:6",
        "H:B V:10 V:20 V:30 V:40 V:50",
        "H:B V:60 F:210",
    }));
    QVERIFY(d.diagnostics.isEmpty());
}

// An item bound to a field the rows lack or to a format no one provides prints blank or the raw
// value; the document names each such item with what it lacks and its line in the file.
void TstReportEngine::templateProblemsNameItemAndLine()
{
    const Template t = Template::parse(wrapXml(R"(
<group name="G" field="OPERADOR"/>
<group name="H" field="TURNO"/>
<band kind="groupHeader" group="G" height="8"><field name="Op" x="0" y="0" w="30" h="5" field="operador"/></band>
<band kind="detail" height="6">
  <field name="Num" x="0" y="0" w="30" h="5" field="NUM_TICKET" format="number:0"/>
  <field name="Mal" x="40" y="0" w="30" h="5" field="IMPORT"/>
  <field name="Fmt" x="80" y="0" w="30" h="5" field="IMPORTE" format="moneda"/>
  <calc name="Sum" x="120" y="0" w="30" h="5" field="IMPORTE" reset="Turno" format="currency"/>
  <sysvar name="Pag" x="160" y="0" w="30" h="5" var="page" format="Pág. %1"/>
  <field name="Vacio" x="0" y="6" w="30" h="5"/>
  <calc name="Cuenta" x="40" y="6" w="30" h="5" function="count"/>
</band>
)"), QStringLiteral("problems"));
    Report rep(t);
    rep.setRows(tickets(3));
    // One warning is expected for each of the five problems, in order. The first and the last are
    // matched by their text, and the three between are matched by any text.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("item \"Mal\" \\(line 8\\): no field \"IMPORT\"")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("item \"Vacio\" \\(line 12\\): bound to no field")));
    const Document d = rep.render();
    using P = TemplateProblem;
    QCOMPARE(d.problems, (QList<P>{{P::NoGroupField, "H", "TURNO", 4},
                                   {P::NoField, "Mal", "IMPORT", 8},
                                   {P::NoFormat, "Fmt", "moneda", 9},
                                   {P::NoResetGroup, "Sum", "Turno", 10},
                                   {P::NoBinding, "Vacio", "", 12}}));
    // A data text bound to nothing prints blank: it is named too (a count needs no field).
    QCOMPARE(problemText(d.problems.at(4)), QStringLiteral("Vacio (línea 12): no tiene campo asignado"));
    QCOMPARE(problemText(d.problems.at(1)), QStringLiteral("Mal (línea 8): no existe el campo \"IMPORT\""));
    QCOMPARE(problemText(d.problems.at(0)), QStringLiteral("grupo \"H\" (línea 4): no existe el campo \"TURNO\""));
    // Without rows (a card) fields are not asked for; with every binding right, nothing.
    QCOMPARE(checkTemplate(t, nullptr, Formatters::builtins().names()).size(), 2);
    QVERIFY(Report(listing()).render().problems.isEmpty());
}

// A variable's expression over each row (value) or summed over the report, as a number or as money
// in 1/10000 units: quantities times prices rounded to the unit, an empty field as 0, a division
// by zero blank.
void TstReportEngine::variables_data()
{
    // The three rows have NUM 1, 2, 3, CANT 2.0, 0.125, 1.0, and PRECIO 12500, 12345 and null. The
    // summary band shows the value after the last row: the last row's value, the total, or the
    // largest.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("summary");
    QTest::newRow("arithmetic") << "NUM * 2 + 1" << "number" << "value" << "3|5|7" << "7";
    QTest::newRow("unary minus and parentheses") << "-(num - 4) * 3" << "number" << "value" << "9|6|3" << "3";
    // 2 × 12500 = 25000 gives 2,50 €. 0.125 × 12345 = 1543.125 rounds to 1543, which prints as
    // 0,15 €. The null price counts as 0.
    QTest::newRow("quantity by price") << "CANT * PRECIO" << "money" << "value" << "2,50 €|0,15 €|0,00 €" << "0,00 €";
    // The running sum is 25000, then 25000 + 1543 = 26543, printed as 2,65 €. The null row adds
    // nothing.
    QTest::newRow("summed amounts") << "CANT * PRECIO" << "money" << "sum" << "2,50 €|2,65 €|2,65 €" << "2,65 €";
    // Row 1 divides by zero and prints blank, row 2 gives 100 / 1 and row 3 gives 100 / 2.
    QTest::newRow("division") << "100 / (NUM - 1)" << "number" << "value" << "|100|50" << "50";
    QTest::newRow("largest") << "NUM * 10" << "number" << "max" << "10|20|30" << "30";
}

void TstReportEngine::variables()
{
    QFETCH(QString, expression);
    QFETCH(QString, type);
    QFETCH(QString, function);
    const QByteArray attrs = QStringLiteral("type=\"%1\" function=\"%2\"").arg(type, function).toUtf8();
    // The expression is escaped for XML so characters such as `<` or `&` survive. The detail
    // variable V and the summary variable S get the same attributes and the same expression.
    const QByteArray xml = "<band kind=\"detail\" height=\"6\"><variable name=\"V\" x=\"0\" y=\"0\" w=\"40\" h=\"5\" " + attrs + ">"
        + expression.toHtmlEscaped().toUtf8() + "</variable></band>"
        "<band kind=\"summary\" height=\"6\"><variable name=\"S\" x=\"0\" y=\"0\" w=\"40\" h=\"5\" " + attrs + ">"
        + expression.toHtmlEscaped().toUtf8() + "</variable></band>";
    const Template t = Template::parse(wrapXml(xml), QStringLiteral("variables"));
    // Serializing and parsing again must give an equal template, so the variable's type, function
    // and expression all survive a save.
    QCOMPARE(Template::parse(t.serialize(), QStringLiteral("again")), t);
    Report rep(t);
    rep.setRows(RowSet::fromRows({QStringLiteral("NUM"), QStringLiteral("CANT"), QStringLiteral("PRECIO")},
                                 {{1, 2.0, qlonglong(12500)}, {2, 0.125, qlonglong(12345)}, {3, 1.0, QVariant()}}));
    const Document d = rep.render();
    QFETCH(QString, detail);
    QFETCH(QString, summary);
    QCOMPARE(nbsp(texts(d, QStringLiteral("V")).join(u'|')), detail);
    QCOMPARE(nbsp(texts(d, QStringLiteral("S")).join(u'|')), summary);
    QVERIFY2(d.problems.isEmpty(), qPrintable(problemLogText(d.problems.value(0))));
}

// A variable whose expression cannot be read, or reads a field the rows lack, is listed among the
// template's problems and prints blank.
void TstReportEngine::variableProblems()
{
    const Template t = Template::parse(wrapXml(R"(<band kind="detail" height="6">
<variable name="Roto" x="0" y="0" w="40" h="5" function="value">CANT *</variable>
<variable name="Falta" x="50" y="0" w="40" h="5" function="value">CANTIDAD * 2</variable></band>)"), QStringLiteral("bad"));
    Report rep(t);
    rep.setRows(RowSet::fromRows({QStringLiteral("CANT")}, {{2}}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Roto.*expression cannot be read")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Falta.*no field \"CANTIDAD\"")));
    const Document d = rep.render();
    using P = TemplateProblem;
    QCOMPARE(d.problems, (QList<P>{{P::BadExpression, "Roto", "CANT *", 3}, {P::NoField, "Falta", "CANTIDAD", 4}}));
    QCOMPARE(problemText(d.problems.at(0)), QStringLiteral("Roto (línea 3): no se puede leer la expresión \"CANT *\""));
    QVERIFY(texts(d, QStringLiteral("Roto")).join(QString()).isEmpty());
    // A function a variable has but a calculation has not is refused by the loader.
    QVERIFY_THROWS_EXCEPTION(Error, Template::parse(wrapXml(R"(<band kind="detail" height="6">
<calc name="C" x="0" y="0" w="40" h="5" function="value" field="CANT"/></band>)"), QStringLiteral("calc")));
}

// A data rich text prints the field's markup as runs of their own font and colour on one line,
// wraps at its box and, when it grows, makes its band as tall as its lines.
void TstReportEngine::dataRichTextKeepsItsRuns()
{
    const Template t = Template::parse(wrapXml(R"(<band kind="detail" height="6">
<dbrichtext name="R" x="0" y="0" w="120" h="6" field="NOTA"/>
<dbrichtext name="G" x="130" y="0" w="30" h="6" field="LARGA" grow="1"/>
<label name="Next" x="0" y="5" w="10" h="1">.</label></band>)"), QStringLiteral("rich"));
    QCOMPARE(Template::parse(t.serialize(), QStringLiteral("again")), t);
    Report rep(t);
    const QString larga = QStringLiteral("uno dos tres cuatro cinco seis siete ocho nueve diez once doce");
    rep.setRows(RowSet::fromRows({QStringLiteral("NOTA"), QStringLiteral("LARGA")},
                                 {{QStringLiteral("<b>Bono</b> de <i>1 hora</i> <span style=\"color:#ff0000\">pagado</span>"), larga},
                                  {QStringLiteral("sin marcas"), QString()}}));
    const Document d = rep.render();
    std::vector<Prim> runs;
    for (const Prim &pr : d.pages.front().prims)
        if (pr.item == QLatin1String("R"))
            runs.push_back(pr);
    // The first row's markup gives four runs, and the plain second row gives one.
    QCOMPARE(runs.size(), size_t(5));   // four runs on the first row, one on the second
    QCOMPARE(runs[0].text, QStringLiteral("Bono"));
    QVERIFY(runs[0].font.bold() && !runs[1].font.bold() && runs[2].font.italic());
    QCOMPARE(runs[2].text, QStringLiteral("1 hora"));
    QCOMPARE(runs[3].color, QColor(0xff, 0, 0));
    QVERIFY(runs[1].r.left() > runs[0].r.left() && runs[2].r.left() > runs[1].r.left());
    QCOMPARE(runs[0].r.top(), runs[3].r.top());
    QCOMPARE(runs[3].text, QStringLiteral("pagado"));
    QCOMPARE(runs[4].text, QStringLiteral("sin marcas"));
    // The grown text shows every word, and the next row starts below it.
    const QStringList g = texts(d, QStringLiteral("G"));
    QVERIFY(g.size() > 3);
    QCOMPARE(g.join(u' ').simplified(), larga);
    double lastG = 0, secondRow = 0;
    for (const Prim &pr : d.pages.front().prims) {
        if (pr.item == QLatin1String("G"))
            lastG = std::max(lastG, pr.r.bottom());
        if (pr.item == QLatin1String("R") && pr.text == QLatin1String("sin marcas"))
            secondRow = pr.r.top();
    }
    // The second row starts no higher than the bottom of the grown text's last line, so the band
    // grew to hold it.
    QVERIFY(secondRow >= lastG - 1e-6);
    QVERIFY(d.diagnostics.isEmpty());
}

// Rows keep each value in its own type and give back the very QVariant put in (type, null-ness,
// value), whether added as a list or value by value; a local date-time is made on its first read.
void TstReportEngine::rowsGiveBackWhatWasPut()
{
    const QDateTime stamp(QDate(2026, 3, 10), QTime(8, 15, 0, 250));
    const QVariantList values{1, QVariant::fromValue<qlonglong>(-12345678901234), 2.5, QDate(2026, 3, 10), QDate(),
                              QStringLiteral("Ñandú"), QVariant(QMetaType::fromType<QString>()),
                              QVariant(QMetaType::fromType<int>()), QVariant(), true, stamp,
                              QVariant::fromValue<qlonglong>(0)};
    // Compares type, null-ness and validity as well as value, because QVariant `==` alone can
    // accept a value of another type.
    const auto same = [](const QVariant &a, const QVariant &b) {
        return a.metaType() == b.metaType() && a.isNull() == b.isNull() && a.isValid() == b.isValid() && a == b;
    };
    Table listed;
    listed.push_back(values);
    // A row shorter than the first. Reads past the end of any row, or past the last row, give an
    // invalid QVariant.
    listed.push_back({QStringLiteral("short")});   // reads as invalid past its end
    QCOMPARE(listed.size(), size_t(2));
    for (int c = 0; c < values.size(); ++c) {
        QVERIFY2(same(listed.value(0, c), values.at(c)), qPrintable(QString::number(c)));
        // Column 0 of the short row holds "short", so the check starts one column later.
        QVERIFY(!listed.value(1, c + 1).isValid());
    }
    QVERIFY(!listed.value(0, int(values.size())).isValid());
    QVERIFY(!listed.value(2, 0).isValid());

    // Eight columns, filled value by value in column order: a typed null, an int, a qlonglong, a
    // real, a local date-time, a plain value, UTF-8 bytes and empty UTF-8 bytes.
    Table typed;
    typed.setColumnCount(8);
    typed.reserve(2);   // fewer rows announced than come: the rest still find their room
    const QVariant null(QMetaType::fromType<QString>());
    const auto utf8 = [](int r) { return QStringLiteral("Ñandú %1 €").arg(r).toUtf8(); };
    for (int r = 0; r < 3; ++r) {
        typed.addNull(null);
        // The second argument chooses the type: true gives an int and false a qlonglong, as the
        // compares below expect.
        typed.addInteger(r, true);
        // Shifted past 32 bits: for r = 2 this is 2199023255552.
        typed.addInteger(qlonglong(r) << 40, false);
        typed.addReal(r / 4.0);
        // Each row's time is one hour earlier than the last, so row 2 is 06:15:00.250.
        typed.addLocalDateTime(stamp.date(), stamp.time().addSecs(-3600 * r));
        typed.addValue(QStringLiteral("T%1").arg(r));
        const QByteArray bytes = utf8(r);
        typed.addUtf8(bytes.constData(), int(bytes.size()));
        typed.addUtf8("", 0);
    }
    QCOMPARE(typed.size(), size_t(3));
    // The copy is taken before any read, so its texts and date-times are first read only after the
    // widen, sort and slice below.
    Table unread = typed;   // its texts are read only once it was widened, sorted and sliced
    for (int r = 0; r < 3; ++r) {
        // Texts handed over as bytes read as the QString::fromUtf8() of them, the empty one too
        // (empty, not null), and the same on a second read.
        QVERIFY(same(typed.value(size_t(r), 6), QVariant(QString::fromUtf8(utf8(r)))));
        QVERIFY(same(typed.value(size_t(r), 6), QVariant(QString::fromUtf8(utf8(r)))));
        QVERIFY(same(typed.value(size_t(r), 7), QVariant(QString::fromUtf8("", 0))));
        QVERIFY(!typed.value(size_t(r), 7).toString().isNull());
        QVERIFY(same(typed.value(size_t(r), 0), null));
        QVERIFY(same(typed.value(size_t(r), 1), QVariant(r)));
        QVERIFY(same(typed.value(size_t(r), 2), QVariant::fromValue<qlonglong>(qlonglong(r) << 40)));
        QVERIFY(same(typed.value(size_t(r), 3), QVariant(r / 4.0)));
        QVERIFY(same(typed.value(size_t(r), 4), QVariant(stamp.addSecs(-3600 * r))));
        QVERIFY(same(typed.value(size_t(r), 4), QVariant(stamp.addSecs(-3600 * r))));   // kept once made
        QVERIFY(same(typed.value(size_t(r), 5), QVariant(QStringLiteral("T%1").arg(r))));
    }
    // Two values for three rows: row 1 gets "b", and row 2 reads as invalid in the new column.
    typed.addColumn({QStringLiteral("a"), QStringLiteral("b")});   // a value per row, the last row none
    QCOMPARE(typed.columnCount(), 9);
    QCOMPARE(typed.value(1, 8).toString(), QStringLiteral("b"));
    QVERIFY(!typed.value(2, 8).isValid());
    unread.addColumn({QStringLiteral("a")});
    RowSet texts = RowSet::fromTable({"N", "I", "L", "R", "WHEN", "T", "U", "E", "X"}, unread);
    // A true flag sorts descending here: row 0 afterwards is the row added with I = 2, and the "a"
    // given to the first row ends up at index 2.
    texts.sort({SortKey{QStringLiteral("i"), true}});
    QCOMPARE(texts.slice(1, 1).value(0, texts.field(u"U")).toString(), QString::fromUtf8(utf8(1)));
    QCOMPARE(texts.value(0, texts.field(u"U")).toString(), QString::fromUtf8(utf8(2)));
    QCOMPARE(texts.value(2, texts.field(u"X")).toString(), QStringLiteral("a"));

    // Sorted by the date-times (made in the sort) and sliced, the rows keep their values together.
    RowSet rows = RowSet::fromTable({"N", "I", "L", "R", "WHEN", "T", "U", "E", "X"}, typed);
    // A false flag sorts ascending by date-time, so the earliest row (T2, at 06:15) comes first.
    // It had no value in the added column.
    rows.sort({SortKey{QStringLiteral("when"), false}});
    QCOMPARE(rows.value(0, rows.field(u"T")).toString(), QStringLiteral("T2"));
    QCOMPARE(rows.value(0, rows.field(u"WHEN")).toDateTime(), stamp.addSecs(-7200));
    QVERIFY(!rows.value(0, rows.field(u"X")).isValid());
    QCOMPARE(rows.value(2, rows.field(u"X")).toString(), QStringLiteral("a"));
    // The slice starts at row 1 and asks for 5 rows. Only 2 remain, so the count is cut to the
    // rows left.
    const RowSet part = rows.slice(1, 5);
    QCOMPARE(part.size(), 2);
    QCOMPARE(part.value(0, 1), QVariant(1));
    QCOMPARE(part.value(1, 4).toDateTime(), stamp);
    QCOMPARE(part.value(1, 6).toString(), QString::fromUtf8(utf8(0)));
    QVERIFY(!part.value(2, 0).isValid());
}

// A local date-time kept as day and time prints as the QDateTime made of them, by every date
// format, by the default text and by a program's own formatter (which still gets the QDateTime),
// also where the program replaced a built-in date format.
void TstReportEngine::storedDateTimesPrintAsMade()
{
    // "" is the default text, "kind" and "mine" are formatters this test adds, and "TIME" later
    // replaces the built-in "time".
    const QStringList formats{"", "time", "shortdate", "longtime", "datetime", "date:dd/MM/yyyy HH:mm:ss.zzz", "kind", "mine"};
    QString fields;
    for (int i = 0; i < formats.size(); ++i)
        fields += QStringLiteral("<field name=\"F%1\" x=\"0\" y=\"%2\" w=\"150\" h=\"5\" field=\"WHEN\" format=\"%3\"/>")
                      .arg(i).arg(i * 6).arg(formats.at(i));
    // A plain QDate printed with a date format and with a time format.
    fields += QStringLiteral("<field name=\"Day\" x=\"0\" y=\"48\" w=\"60\" h=\"5\" field=\"DAY\" format=\"shortdate\"/>"
                             "<field name=\"DayTime\" x=\"80\" y=\"48\" w=\"60\" h=\"5\" field=\"DAY\" format=\"time\"/>");
    const Template t = Template::parse(wrapXml(QStringLiteral("<band kind=\"detail\" height=\"54\">%1</band>").arg(fields).toUtf8(),
                                               "<page width=\"210\" height=\"297\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>"),
                                       QStringLiteral("stamps"));
    const std::vector<std::pair<QDate, QTime>> stamps{
        {QDate(2026, 3, 10), QTime(8, 15, 0, 250)}, {QDate(2026, 3, 10), QTime(0, 0)},
        {QDate(2025, 12, 31), QTime(23, 59, 59, 999)}, {QDate(2026, 7, 1), QTime(13, 5, 9)}};
    Table stored, made;
    stored.setColumnCount(2);
    made.setColumnCount(2);
    for (const auto &[day, time] : stamps) {
        stored.addLocalDateTime(day, time);
        stored.addValue(day);
        made.addValue(QDateTime(day, time));
        made.addValue(day);
    }
    // Builds and renders the report with the program's formatters. `replaced` swaps in a handler
    // for "TIME", which must take the place of the built-in "time" because format names match
    // regardless of case.
    const auto render = [&](Table rows, bool replaced) {
        Formatters f = Formatters::builtins();
        f.add(QStringLiteral("kind"), [](const FormatArgs &a) { return std::optional<QString>(a.value.typeName()); });
        f.add(QStringLiteral("mine"), [](const FormatArgs &a) {
            return std::optional<QString>(a.value.toDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        });
        if (replaced)
            f.add(QStringLiteral("TIME"), [](const FormatArgs &a) { return std::optional<QString>(u'@' + a.value.toDateTime().time().toString()); });
        Report rep(t);
        rep.setRows(RowSet::fromTable({QStringLiteral("WHEN"), QStringLiteral("DAY")}, std::move(rows)));
        rep.setFormatters(f);
        return rep.render();
    };
    for (bool replaced : {false, true}) {
        // The same stamps stored as day and time, and as QDateTime values made beforehand, must
        // print the same text item by item.
        const Document a = render(stored, replaced), b = render(made, replaced);
        QStringList items{"Day", "DayTime"};
        for (int i = 0; i < formats.size(); ++i)
            items << QStringLiteral("F%1").arg(i);
        for (const QString &item : items) {
            const QStringList got = texts(a, item);
            QCOMPARE(got.size(), int(stamps.size()));
            QCOMPARE(got, texts(b, item));
        }
        QCOMPARE(texts(a, QStringLiteral("F1")).first(), replaced ? QStringLiteral("@08:15:00") : QStringLiteral("08:15:00"));
        // The "kind" formatter prints the type name it receives, which shows a day and time stored
        // apart reach formatters as a QDateTime.
        QCOMPARE(texts(a, QStringLiteral("F6")).first(), QStringLiteral("QDateTime"));
        // The last stamp is 2026-07-01 13:05:09.
        QCOMPARE(texts(a, QStringLiteral("F7")).last(), QStringLiteral("20260701-130509"));
        QCOMPARE(nbsp(texts(a, QStringLiteral("F0")).first()), nbsp(defaultText(QDateTime(stamps[0].first, stamps[0].second), QLocale())));
    }
}

// No rows still print one page: no detail lines, and a summary total of 0,00 €.
void TstReportEngine::emptyRowSetPrintsOnePage()
{
    Report rep(listing());
    rep.setRows(tickets(0));
    const Document d = rep.render();
    QCOMPARE(d.pageCount(), 1);
    QVERIFY(texts(d, QStringLiteral("Num")).isEmpty());
    QCOMPARE(nbsp(texts(d, QStringLiteral("Total")).join(u'|')), QStringLiteral("0,00 €"));
}

// `M` is a 9 mm box that wraps and drops lines below it. `G` grows to show every line. `L` is a
// label wider than its box, kept to one clipped line.
void TstReportEngine::wrappingClipsToTheBox()
{
    Template t = Template::parse(wrapXml(R"(<band kind="detail" height="30">
<memo name="M" x="0" y="0" w="40" h="9">uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce</memo>
<memo name="G" x="50" y="0" w="40" h="5" grow="1">uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce</memo>
<label name="L" x="100" y="0" w="10" h="5">una etiqueta larguísima</label></band>)"), QStringLiteral("wrap"));
    const Document d = Report(t).render();
    const QStringList m = texts(d, QStringLiteral("M")), g = texts(d, QStringLiteral("G"));
    QVERIFY(m.size() >= 2);
    QVERIFY(g.size() > m.size());                  // the growing memo shows every line
    QCOMPARE(g.join(u' '), QStringLiteral("uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce"));
    for (const PageModel &p : d.pages)
        for (const Prim &pr : p.prims) {
            if (pr.item == QLatin1String("M"))
                QVERIFY(pr.r.bottom() <= 9 + 10 + 1e-6);   // lines below the box are dropped
            if (pr.item == QLatin1String("L"))
                QVERIFY(pr.clip);                          // one line wider than its box is clipped
        }
}

// A 400 mm band cannot fit a 297 mm page. Each row gets a page of its own, cut at the page's end,
// and a diagnostic reports the band as taller than the page.
void TstReportEngine::bandTallerThanPageIsCut()
{
    Template t = Template::parse(wrapXml(R"(<band kind="detail" height="400"><label name="L" x="0" y="0" w="10" h="5">x</label></band>)"),
                                 QStringLiteral("tall"));
    Report rep(t);
    rep.setRows(RowSet::fromRows({QStringLiteral("a")}, {{1}, {2}, {3}}));
    const Document d = rep.render();
    QCOMPARE(d.pageCount(), 3);   // one per row, no endless loop
    QVERIFY(d.diagnostics.join(u'\n').contains(QStringLiteral("taller than the page")));
}

void TstReportEngine::formats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // Integers are raw 1/10000 units: 123450000 is 12.345,00 €. A text of digits counts the same
    // way, so "12500" is 1,25 €.
    QTest::newRow("currency units") << QVariant(qlonglong(123450000)) << "currency" << "12.345,00 €";
    QTest::newRow("currency text units") << QVariant(QStringLiteral("12500")) << "currency" << "1,25 €";
    // A double is taken as whole currency units, not raw units.
    QTest::newRow("currency double") << QVariant(2.5) << "currency" << "2,50 €";
    // Seconds printed as hours that can pass 24: 90000 s is 25:00:00, and 3725 s is 1:02:05.
    QTest::newRow("hms") << QVariant(90000) << "hms" << "25:00:00";
    QTest::newRow("hms minutes") << QVariant(3725) << "hms" << "1:02:05";
    QTest::newRow("hms negative") << QVariant(-5) << "hms" << "-0:00:05";
    // The most negative qlonglong, 9223372036854775808 s, is 2562047788015215 h plus 1808 s, which
    // is 30:08. The sign is printed in front.
    QTest::newRow("hms most negative") << QVariant(std::numeric_limits<qlonglong>::min()) << "hms"
                                       << "-2562047788015215:30:08";
    // A text in SQLite date form is read as a date and printed in the Spanish short form.
    QTest::newRow("sqlite date text") << QVariant(QStringLiteral("2026-03-04 10:11:12.000")) << "shortdate" << "4/3/26";
    QTest::newRow("time") << QVariant(QStringLiteral("1900-01-01 09:05:01.000")) << "time" << "09:05:01";
    QTest::newRow("long time no zone") << QVariant(QDateTime(QDate(2026, 1, 1), QTime(9, 5, 1))) << "longtime" << "9:05:01";
    QTest::newRow("number:2") << QVariant(3.14159) << "number:2" << "3,14";
    QTest::newRow("date pattern") << QVariant(QDate(2026, 3, 4)) << "date:dd/MM/yyyy" << "04/03/2026";
    QTest::newRow("no format double") << QVariant(1.5) << "" << "1,5";
    // An unknown format name gives the default text of the value.
    QTest::newRow("unknown keeps default") << QVariant(7) << "nosuch" << "7";
    // A text that is not a number is printed as it is, even with the currency format.
    QTest::newRow("currency of text") << QVariant(QStringLiteral("abc")) << "currency" << "abc";
}

void TstReportEngine::formats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    Formatters f = Formatters::builtins();
    QCOMPARE(nbsp(f.apply(format, value, QLocale())), expected);
    // A handler that throws leaves the default text.
    f.add(QStringLiteral("boom"), [](const FormatArgs &) -> std::optional<QString> { throw std::runtime_error("x"); });
    // Registered as "boom" and applied as "BOOM", so format names match regardless of case. The
    // exception is caught and the default text "5" is printed.
    QCOMPARE(f.apply(u"BOOM", QVariant(5), QLocale()), QStringLiteral("5"));
}

void TstReportEngine::viewerInput()
{
    // The page number is kept between 1 and the page count (99 becomes 5, 0 becomes 1), and text
    // that is empty or not a number gives no page.
    QCOMPARE(pageFromText(QStringLiteral("3"), 5), std::optional<int>(3));
    QCOMPARE(pageFromText(QStringLiteral("99"), 5), std::optional<int>(5));
    QCOMPARE(pageFromText(QStringLiteral("0"), 5), std::optional<int>(1));
    QCOMPARE(pageFromText(QStringLiteral(""), 5), std::nullopt);
    QCOMPARE(pageFromText(QStringLiteral("x"), 5), std::nullopt);
    // Zoom text that is empty or not a number gives 100. Other values are kept between 10 and 999,
    // and a trailing " %" is accepted.
    QCOMPARE(zoomFromText(QStringLiteral("")), 100);
    QCOMPARE(zoomFromText(QStringLiteral("abc")), 100);
    QCOMPARE(zoomFromText(QStringLiteral("0 %")), 10);
    QCOMPARE(zoomFromText(QStringLiteral("1000")), 999);
    QCOMPARE(zoomFromText(QStringLiteral("150 %")), 150);
}

void TstReportEngine::pdfHasTextPagesAndSize()
{
    // A card PDF read back with the poppler tools: the page count, the page size in points, and
    // the filled texts, including a non-ASCII login and a currency amount.
    Report card(openTemplate(QStringLiteral("reports/seasonlogin.rtm")).tpl);
    card.setText(u"ppLogin", QStringLiteral("QAÑ01"));
    card.setText(u"ppAmount", Money::fromUnits(12).toCurrencyString());
    const QString cardPdf = dir_.path() + QStringLiteral("/card.pdf");
    exportPdf(card.render(), cardPdf);
    QCOMPARE(reporttest::pdfPages(cardPdf), 1);
    QVERIFY2(reporttest::pdfInfo(cardPdf, QStringLiteral("Page size")).startsWith(QStringLiteral("243 x 153")),
             qPrintable(reporttest::pdfInfo(cardPdf, QStringLiteral("Page size"))));   // 85.6 x 54 mm, landscape
    const QString text = reporttest::pdfText(cardPdf);
    QVERIFY2(text.contains(QStringLiteral("QAÑ01")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("12,00 €")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Contraseña")));

    Report rep(listing());
    rep.setRows(tickets(100));
    const Document d = rep.render();
    const QString pdf = dir_.path() + QStringLiteral("/listing.pdf");
    exportPdf(d, pdf);
    QCOMPARE(reporttest::pdfPages(pdf), d.pageCount());
    // 595 points is the 210 mm width of A4.
    QVERIFY2(reporttest::pdfInfo(pdf, QStringLiteral("Page size")).startsWith(QStringLiteral("595")), qPrintable(pdf));
    const QString lt = reporttest::pdfText(pdf);
    QVERIFY(lt.contains(QStringLiteral("Página 2 de %1").arg(d.pageCount())));
    QVERIFY(lt.contains(QStringLiteral("6312,50 €")));
    QVERIFY(!pageImage(d, 0, 50).isNull());
    // A page index past the end gives a null image rather than an error.
    QVERIFY(pageImage(d, 99, 50).isNull());
}

void TstReportEngine::printDocumentTargets()
{
    Report rep(openTemplate(QStringLiteral("reports/monitor.rtm")).tpl);
    const Document d = rep.render();
    // An empty printer name and "NoPrinter" both mean no printer was chosen.
    QCOMPARE(printDocument(d, QString(), QStringLiteral("x")).result, PrintOutcome::NoPrinterChosen);
    QCOMPARE(printDocument(d, QStringLiteral("NoPrinter"), QStringLiteral("x")).result, PrintOutcome::NoPrinterChosen);
    const PrintOutcome gone = printDocument(d, QStringLiteral("NoSuchQueue"), QStringLiteral("x"));
    // Either outcome is accepted, depending on whether the machine running the test has any
    // printer installed. Both must come with an error text.
    QVERIFY(gone.result == PrintOutcome::PrinterNotFound || gone.result == PrintOutcome::NoPrinterInstalled);
    QVERIFY(!gone.error.isEmpty());
    // A file path as the printer, and a folder that takes one file per job.
    const QString file = dir_.path() + QStringLiteral("/printed.pdf");
    // A path to a file prints the document as a PDF there, and the job name becomes the PDF title.
    QVERIFY(printDocument(d, file, QStringLiteral("Resumen ID 7")).ok());
    QCOMPARE(reporttest::pdfInfo(file, QStringLiteral("Title")), QStringLiteral("Resumen ID 7"));
    const QString folder = dir_.path() + QStringLiteral("/jobs");
    QDir().mkpath(folder);
    QVERIFY(printDocument(d, folder, QStringLiteral("Season login")).ok());
    QVERIFY(printDocument(d, folder, QStringLiteral("Season login")).ok());
    // Two jobs with the same name into a folder give two files, so the second job does not
    // overwrite the first.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    const PrintOutcome bad = printDocument(d, QStringLiteral("/nonexistent/folder/x.pdf"), QStringLiteral("x"));
    QCOMPARE(bad.result, PrintOutcome::Failed);
    // A file path under a folder that does not exist fails, and the error names the path.
    QVERIFY(bad.error.contains(QStringLiteral("/nonexistent/folder/x.pdf")));
}

QTEST_MAIN(TstReportEngine)
#include "tst_report_engine.moc"
