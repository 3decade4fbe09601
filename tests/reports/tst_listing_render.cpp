// Every listing template rendered to PDF offscreen with the rows of its statement (or of the daily
// logs) on both engines, and read back with pdftotext: the title, the venue's name and the total
// worked out by hand from ListingFixture.h are on the page.
#include "ListingFixture.h"
#include "common/TestDb.h"
#include "platform/ProgramPaths.h"
#include "reports/Catalogue.h"
#include "reports/ListadosData.h"
#include "reports/ListingBuild.h"
#include "reports/ListingReport.h"
#include "shared/report/Output.h"
#include "shared/stationlog/SessionLog.h"
#include "common/FakeClock.h"
#include <QDir>
#include <QProcess>
#include <QtTest>
#include <functional>

using namespace orv;
using namespace orv::reports;

namespace {

// One rendering case. Its filters are built fresh from the defaults of the 10th, then changed by
// set, and the tpl name must appear in the chosen template's path.
struct RenderCase {
    const char *name;
    int kind;
    std::function<void(Filters &)> set;
    const char *tpl;
    QStringList expected;   // texts on the page (blanks normalised)
};

// Runs pdftotext with layout to standard output and waits at most 20 seconds. Non-breaking spaces
// become plain spaces and runs of blanks collapse to one, so expected texts can be written with
// single spaces.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    QString t = QString::fromUtf8(p.readAllStandardOutput());
    t.replace(QChar(0xA0), QLatin1Char(' '));
    return t.simplified();
}

// Where a text line really is on the page: its box narrowed to the text's width by its alignment.
QRectF inkOf(const report::Prim &p)
{
    // A 1×1 reference image at 47244 dots per metre, which is 1200 / 0.0254, gives font metrics at
    // 1200 dpi. It is made once and reused for every call.
    static QImage ref = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(47244);   // 1200 dpi, as the layout measures
        i.setDotsPerMeterY(47244);
        return i;
    }();
    // The advance is in 1200-dpi pixels, so 25.4 / 1200 turns it into millimetres: 600 pixels is
    // 12.7 mm. The result is capped at the box width.
    const double w = std::min(p.r.width(), QFontMetricsF(p.font, &ref).horizontalAdvance(p.text) * 25.4 / 1200);
    double x = p.r.left();
    // Right-aligned text ends at the box's right edge, centred text sits around the box's centre,
    // and any other text starts at the left edge.
    if (p.align & Qt::AlignRight)
        x = p.r.right() - w;
    else if (p.align & Qt::AlignHCenter)
        x = p.r.center().x() - w / 2;
    return QRectF(x, p.r.top(), w, p.r.height());
}

// Texts of one line that run into each other (less than 1.5 mm apart), on any page.
QStringList crowded(const report::Document &doc)
{
    // Checks every pair of non-blank text primitives on each page, comparing where their ink
    // actually lies rather than where their boxes are.
    QStringList out;
    for (const report::PageModel &page : doc.pages) {
        std::vector<const report::Prim *> texts;
        for (const report::Prim &p : page.prims)
            if (p.type == report::Prim::Type::Text && !p.text.trimmed().isEmpty())
                texts.push_back(&p);
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const QRectF a = inkOf(*texts[i]), b = inkOf(*texts[j]);
                // Pairs from the same item are skipped, and so are pairs whose vertical overlap is
                // 0.5 mm or less, meaning they sit on different lines.
                if (texts[i]->item == texts[j]->item || a.bottom() <= b.top() + 0.5 || b.bottom() <= a.top() + 0.5)
                    continue;
                // Widening one ink box by 1.5 mm on each side means any horizontal gap under 1.5
                // mm counts as touching.
                if (a.adjusted(-1.5, 0, 1.5, 0).intersects(b))
                    out << texts[i]->text + QStringLiteral(" | ") + texts[j]->text;
            }
    }
    // The same pair repeats on every page or row where it occurs, so duplicates are dropped to
    // keep the message short.
    out.removeDuplicates();
    return out;
}

// Every total of a column stands under it: a sum outside the detail band ends where the detail
// item of its field ends.
QStringList misplacedTotals(const report::Template &t)
{
    // If there is no detail band there are no columns to compare against, so nothing is reported.
    QStringList out;
    const report::Band *detail = t.band(report::BandKind::Detail);
    if (!detail)
        return out;
    for (const report::Band &b : t.bands) {
        if (&b == detail)
            continue;
        // Only Calc items with a field are totals. Each one is compared with the detail's DataText
        // items of the same field, ignoring case. Right edges more than 0.5 mm apart report the
        // total's name.
        for (const report::Item &it : b.items) {
            if (it.kind != report::ItemKind::Calc || it.field.isEmpty())
                continue;
            for (const report::Item &col : detail->items)
                if (col.kind == report::ItemKind::DataText && col.field.compare(it.field, Qt::CaseInsensitive) == 0
                    && qAbs(col.box.right() - it.box.right()) > 0.5)
                    out << it.name;
        }
    }
    return out;
}

QList<RenderCase> renderCases()
{
    const QDate d9(2026, 3, 9), d10(2026, 3, 10), d11(2026, 3, 11), d12(2026, 3, 12);
    // Sets the same from and to on every filter that has a period, and all operators for tickets
    // and the daily cash. The cash day stays at the default, the 10th.
    auto period = [=](QDate from, QDate to) {
        return [=](Filters &f) {
            for (auto *p : {&f.tickets.from, &f.actividad.from, &f.movimientos.from, &f.stocks.from, &f.ventas.from,
                            &f.contador.from, &f.recargas.from, &f.estClientes.from, &f.estPuestos.from})
                *p = from;
            for (auto *p : {&f.tickets.to, &f.actividad.to, &f.movimientos.to, &f.stocks.to, &f.ventas.to, &f.contador.to,
                            &f.recargas.to, &f.estClientes.to, &f.estPuestos.to})
                *p = to;
            f.tickets.operador = AllOperators;
            f.caja.operador = AllOperators;
        };
    };
    // Starts from the period of the 9th through the 12th, then applies the case's extra changes on
    // top.
    auto with = [=](std::function<void(Filters &)> more) {
        return [=](Filters &f) {
            period(d9, d12)(f);
            more(f);
        };
    };
    // 23 cases over 21 templates. Time movements with time charges, and stock entries with stock
    // exits, share a template.
    return {
        {"caja totals", KindCajaDiaria, period(d10, d10), "caja_01", {"Caja diaria (totales)", "Total: 17,50 €", "Día: 10/3/26"}},
        {"caja details", KindCajaDiaria, with([](Filters &f) { f.caja.details = true; }), "caja_02",
         {"Total ticket: 12,50 €", "Total: 17,50 €", "Café solo"}},
        {"tickets totals", KindTickets, period(d10, d11), "tickets_01", {"Registros: 4", "Total: 27,50 €", "O'Brien"}},
        {"tickets details", KindTickets, with([](Filters &f) { f.tickets.details = true; }), "tickets_02", {"Total: 32,50 €"}},
        {"activity", KindActividad, period(d10, d10), "actividad_01", {"Fin de sesión", "Trabajo impreso", "Registros: 4"}},
        {"accounts credit", KindCuentas, period(d10, d10), "cuentas_01", {"Total: 15,00 €", "1:00:00", "Holder ZOE"}},
        {"accounts personal", KindCuentas, with([](Filters &f) { f.cuentas.personal = true; }), "cuentas_02", {"Holder ADA", "Registros: 2"}},
        {"money movements", KindMovMetalico, period(d10, d10), "movcuentas_01", {"Total: -2,00 €", "10,00 €", "Desde: 10/3/26"}},
        // Each row's signed change; the credits, the charges and the net change below.
        {"time movements", KindMovTiempo, period(d9, d12), "movcuentas_02",
         {"1:00:00 -0:30:00 0:30:00", "0:30:00 1:00:00 1:30:00", "Abonos: 1:00:00 Cargos: -0:30:00 Total: 0:30:00",
          "Registros: 2"}},
        {"time charges", KindMovTiempo, with([](Filters &f) { f.movimientos.movimiento = MovimientosFilter::Cargos; }),
         "movcuentas_02", {"1:00:00 -0:30:00 0:30:00", "Abonos: 0:00:00 Cargos: -0:30:00 Total: -0:30:00", "Registros: 1"}},
        {"copy movements", KindMovCopias, period(d11, d11), "movcuentas_03",
         {"0 10 10", "10 -6 4", "Abonos: 10 Cargos: -6 Total: 4", "Registros: 2"}},
        {"stock now", KindStocks, period(d10, d10), "stocks_01", {"Café solo", "Total: 25"}},
        {"stock entries", KindStocks, with([](Filters &f) { f.stocks.movimiento = StocksFilter::EntradasDetalladas; }),
         "stocks_02", {"Ajuste STOCKS", "Total artículo: 15", "Total: 18"}},
        {"stock exits", KindStocks, with([](Filters &f) { f.stocks.movimiento = StocksFilter::SalidasDetalladas; }),
         "stocks_02", {"Venta TPV", "Total: -5"}},
        {"stock entries by day", KindStocks, with([](Filters &f) { f.stocks.movimiento = StocksFilter::EntradasResumidas; }),
         "stocks_03", {"Registros: 2", "Total: 18"}},
        {"sales detailed", KindVentasArticulos, period(d9, d12), "ventas_01", {"Total artículo: 5,50 €", "Total: 6,50 €"}},
        {"sales statistics", KindVentasArticulos, with([](Filters &f) { f.ventas.statistics = true; }), "ventas_02",
         {"Unidades: 5", "Total: 6,50 €"}},
        {"counter sales", KindVentasContador, period(d10, d11), "ventas_03", {"Total: 17,00 €", "Sesión puesto 4"}},
        {"top-ups detailed", KindVentasRecargas, period(d9, d12), "bonos_01", {"Bono 1 hora", "Total: 5,00 €"}},
        {"top-ups statistics", KindVentasRecargas, with([](Filters &f) {
             f.recargas.statistics = true;
             f.recargas.voucher = RecargasFilter::BonoTiempo;
             f.recargas.code = QStringLiteral("B1H");
             f.recargas.description = QStringLiteral("Bono 1 hora");
         }), "bonos_02", {"Total: 5,00 €", "Unidades: 1"}},
        {"user time", KindEstClientes, period(d10, d10), "estclientes_02", {"25 Horas 0 Min. 0 Seg.", "Total: 25 Horas 10 Min. 0 Seg."}},
        {"user copies", KindEstClientes, with([](Filters &f) { f.estClientes.copies = true; }), "estclientes_03", {"Total: 6"}},
        {"station time", KindEstPuestos, period(d10, d10), "estpuestos_01", {"Total: 25 Horas 11 Min. 30 Seg.", "1 día(s) sin registro"}},
    };
}

} // namespace

// home_ is the program home for the whole class. It holds the copied templates and the station
// logs written in initTestCase.
class TstListingRender : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
private slots:
    void initTestCase()
    {
        // The Spanish locale gives the expected texts their form, such as "17,50 €" and "10/3/26".
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        // Templates are copied from the source tree's reports folder and its templates subfolder
        // into the same layout under the temporary home. Any copy that fails stops the test case.
        const QString src = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/reports");
        QDir(home_.path()).mkpath(QStringLiteral("reports/templates"));
        QDir(home_.path()).mkpath(QStringLiteral("database"));
        for (const QString &sub : {QString(), QStringLiteral("/templates")})
            for (const QString &f : QDir(src + sub).entryList({QStringLiteral("*.rtm")}))
                QVERIFY(QFile::copy(src + sub + u'/' + f, home_.path() + QStringLiteral("/reports") + sub + u'/' + f));
        // Pointing the program home here makes openTemplate find the copied files rather than
        // built-in ones.
        ProgramPaths::setHome(home_.path());
        // The station logs: the 10th only (the 11th of the estpuestos period is missing).
        const QString logs = home_.path() + QStringLiteral("/database");
        // Each entry is written through a fake clock set on the 10th at the given time, so the
        // logs land on that day whatever the real date.
        auto log = [&](QTime t, int station, const char *login, qint64 secs, qint64 copies, int mode, SessionLogEvent ev,
                       const char *ticket) {
            FakeClock clock(QDateTime(QDate(2026, 3, 10), t));
            QVERIFY(SessionLog(&clock, logs).EscribirLog(station, login, secs, copies, mode, "ANA", ev, ticket).ok);
        };
        // ZOE's 25 hours on station 7 and her 6 printed copies on station 2 are what the user-time
        // and user-copies cases expect.
        log(QTime(10, 0), 7, "ZOE", 25 * 3600, 0, 1, SessionLogEvent::SessionEnded, "999");
        log(QTime(11, 0), 2, "ZOE", 0, 6, 0, SessionLogEvent::PrintJob, "HP");
        Q_UNUSED(log);
        // ADA's ten minutes and a session without an account are on the 10th too.
        FakeClock c2(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        // ADA's 600 seconds and the 90 seconds with no account make the station total 25 h 11 min
        // 30 s. The user total is expected to be 25 h 10 min, leaving out the session without an
        // account.
        SessionLog(&c2, logs).EscribirLog(4, "ADA", 600, 0, 2, "ANA", SessionLogEvent::SessionEnded, "1000");
        SessionLog(&c2, logs).EscribirLog(4, "", 90, 0, 1, "ANA", SessionLogEvent::SessionEnded, "1001");
    }
    // The home is cleared so later code does not keep pointing at the deleted temporary folder.
    void cleanupTestCase() { ProgramPaths::setHome({}); }

    void everyTemplate_data() { orvtest::addEngineRows(); }
    // Builds, renders and exports every case on both engines. It checks template problems,
    // clipping, crowding, the placement of totals, the page texts and the PDF title.
    void everyTemplate()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        listingfixture::fill(t.db());
        // The venue text spans two lines, and the listing is expected to use only the first as the
        // venue's name.
        t.db().exec(QStringLiteral("UPDATE opciones SET TXTCIBER_INI = ?"), {QStringLiteral("Cibercafé El Puerto\nCalle Mayor 1")});
        const FilterLists lists = loadFilterLists(t.db());
        QCOMPARE(lists.venue, QStringLiteral("Cibercafé El Puerto"));
        ListingContext ctx;
        ctx.locale = QLocale();
        ctx.venue = lists.venue;
        ctx.logFolder = home_.path() + QStringLiteral("/database");
        // The activity filter reads the 10th and 11th; the logs of this test are all on the 10th.
        QTemporaryDir out;
        QSet<QString> templates;
        for (const RenderCase &c : renderCases()) {
            Filters f = Filters::defaults(QDate(2026, 3, 10), AllOperators);
            c.set(f);
            // The activity is narrowed to the 10th. The station statistics are widened to the
            // 11th, which has no log and so gives "1 día(s) sin registro".
            if (c.kind == KindActividad)
                f.actividad.to = QDate(2026, 3, 10);
            if (c.kind == KindEstPuestos)
                f.estPuestos.to = QDate(2026, 3, 11);
            const BuiltListing b = buildListing(c.kind, f, t.db(), ctx);
            QVERIFY2(b.templatePath.contains(QLatin1String(c.tpl)), c.name);
            templates << b.templatePath;
            // builtIn must be false, showing the copied file was opened and not the template built
            // into the program.
            const report::Resolved r = report::openTemplate(b.templatePath);
            QVERIFY2(!r.builtIn, c.name);
            // The print time is fixed on the 12th, so the page texts do not depend on when the
            // test runs.
            const report::Document doc = listingReport(b, r.tpl, QDateTime(QDate(2026, 3, 12), QTime(9, 0))).render();
            // Every field and format a shipped template binds is delivered for its kind.
            QStringList problems;
            for (const report::TemplateProblem &p : doc.problems)
                problems << report::problemLogText(p);
            QVERIFY2(problems.isEmpty(), qPrintable(QString::fromLatin1(c.name) + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
            // No heading or value is wider than its box (page numbers are sized once known).
            QStringList clipped;
            // Any text cut off at its box is reported, except system variables such as page
            // numbers, whose width is known only once the pages are counted.
            for (const report::PageModel &page : doc.pages)
                for (const report::Prim &p : page.prims) {
                    const report::Item *it = r.tpl.find(p.item);
                    if (p.type == report::Prim::Type::Text && p.clip && it && it->kind != report::ItemKind::SysVar)
                        clipped << p.item + QStringLiteral(" \"") + p.text + u'"';
                }
            clipped.removeDuplicates();
            const QStringList touching = crowded(doc);
            QVERIFY2(touching.isEmpty(), qPrintable(QString::fromLatin1(c.name) + QStringLiteral(": ") + touching.join(QStringLiteral(", "))));
            const QStringList misplaced = misplacedTotals(r.tpl);
            QVERIFY2(misplaced.isEmpty(), qPrintable(QString::fromLatin1(c.name) + QStringLiteral(": ") + misplaced.join(QStringLiteral(", "))));
            // A ticket's total stands under the lines' amounts ("Importe"), not under their prices.
            if (const report::Item *total = r.tpl.find(u"G_TOTAL"))
                QCOMPARE(total->box.right(), r.tpl.find(u"D_IMPORTE_4")->box.right());
            // The document carries the listing's heading as its title.
            QCOMPARE(doc.title, r.tpl.find(u"Titulo")->text);
            QVERIFY2(clipped.isEmpty(), qPrintable(QString::fromLatin1(c.name) + QStringLiteral(": ") + clipped.join(QStringLiteral(", "))));
            // The PDF is named after the case with spaces turned into underscores, in a folder
            // removed after the test.
            const QString pdf = out.filePath(QString::fromLatin1(c.name).replace(u' ', u'_') + QStringLiteral(".pdf"));
            report::exportPdf(doc, pdf);
            // Copies are kept only from the SQLite run, so each case leaves one PDF in the
            // screenshot folder.
            if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR") && t.engine() == DbEngine::SQLite)
                QFile::copy(pdf, qEnvironmentVariable("ORV_SCREENSHOT_DIR") + u'/' + QFileInfo(pdf).fileName());
            const QString text = pdfText(pdf);
            QStringList want = c.expected;
            // The venue's first line must appear on every listing's page.
            want << QStringLiteral("Cibercafé El Puerto");
            for (const QString &w : want)
                QVERIFY2(text.contains(w), qPrintable(QStringLiteral("%1: no \"%2\" in: %3").arg(c.name, w, text)));
            // The current stock has no period to show.
            if (QLatin1String(c.tpl) == QLatin1String("stocks_01"))
                QVERIFY2(!text.contains(QStringLiteral("10/3/26")), qPrintable(text));
            // pdfinfo reads back the PDF's Title line, which must equal the document title taken
            // from the template's Titulo item.
            QProcess info;
            info.start(QStringLiteral("pdfinfo"), {pdf});
            info.waitForFinished(20000);
            QString pdfTitle;
            for (const QString &l : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n'))
                if (l.startsWith(QLatin1String("Title:")))
                    pdfTitle = l.mid(6).trimmed();
            QCOMPARE(pdfTitle, doc.title);
        }
        // The set holds full paths, so 21 means each distinct template name across the cases
        // resolved to its own file.
        QCOMPARE(templates.size(), 21);
        // Each is also built into the program, for a programs' folder that lacks it.
        for (const QString &path : templates)
            QVERIFY2(!report::builtInTemplate(path).isEmpty(), qPrintable(path));
    }

    // A ticket whose lines run over a page: the next page opens with the ticket's header again,
    // and no page ends on a ticket's header without one of its lines.
    void longTicketRunsOn_data() { orvtest::addEngineRows(); }
    // Ticket 2000 has 70 lines of 1.00, 10000 units each, adding up to 70.00, which forces the
    // detailed daily cash for the 13th onto more than one page. Ticket 2001 with a single line
    // follows it.
    void longTicketRunsOn()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        using listingfixture::at;
        const qint64 first = listingfixture::ticket(t.db(), QStringLiteral("2000"), at(13, 10, 0, 0), 700000, QStringLiteral("ANA"));
        for (int i = 1; i <= 70; ++i)
            listingfixture::line(t.db(), first, -1, 1, 10000, 10000, QStringLiteral("Sesión %1").arg(i), QString(), 0);
        const qint64 second = listingfixture::ticket(t.db(), QStringLiteral("2001"), at(13, 11, 0, 0), 10000, QStringLiteral("ANA"));
        listingfixture::line(t.db(), second, -1, 1, 10000, 10000, QStringLiteral("Sesión final"), QString(), 0);
        Filters f = Filters::defaults(QDate(2026, 3, 13), AllOperators);
        f.caja.details = true;
        ListingContext ctx;
        ctx.locale = QLocale();
        const BuiltListing b = buildListing(KindCajaDiaria, f, t.db(), ctx);
        const report::Document doc = listingReport(b, report::openTemplate(b.templatePath).tpl, at(13, 12, 0, 0)).render();
        QVERIFY(doc.pageCount() >= 2);
        for (int i = 0; i < doc.pageCount(); ++i) {
            // A header is recorded as "#" plus the ticket number, and a line as "line", keeping
            // their order on the page.
            QStringList body;   // headers (the ticket's number) and lines, in their order on the page
            for (const report::Prim &p : doc.pages[size_t(i)].prims)
                if (p.item == QLatin1String("G_NUM_TICKET") || p.item == QLatin1String("D_ARTICULO_1"))
                    body << (p.item == QLatin1String("G_NUM_TICKET") ? QStringLiteral("#") + p.text : QStringLiteral("line"));
            // Every page must open with a ticket header and must not end on one, so no header is
            // left without a line under it. The second page must repeat ticket 2000's header.
            QVERIFY2(!body.isEmpty() && body.first().startsWith(u'#'), qPrintable(body.join(u' ')));
            QVERIFY2(!body.last().startsWith(u'#'), qPrintable(body.join(u' ')));
            if (i == 1)
                QCOMPARE(body.first(), QStringLiteral("#2000"));
        }
    }
};

QTEST_MAIN(TstListingRender)
#include "tst_listing_render.moc"
