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
#include "platform/Clock.h"
#include <QDir>
#include <QProcess>
#include <QtTest>
#include <functional>

using namespace orv;
using namespace orv::reports;

namespace {

struct RenderCase {
    const char *name;
    int kind;
    std::function<void(Filters &)> set;
    const char *tpl;
    QStringList expected;   // texts on the page (blanks normalised)
};

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    QString t = QString::fromUtf8(p.readAllStandardOutput());
    t.replace(QChar(0xA0), QLatin1Char(' '));
    return t.simplified();
}

QList<RenderCase> renderCases()
{
    const QDate d9(2026, 3, 9), d10(2026, 3, 10), d11(2026, 3, 11), d12(2026, 3, 12);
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
    auto with = [=](std::function<void(Filters &)> more) {
        return [=](Filters &f) {
            period(d9, d12)(f);
            more(f);
        };
    };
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

class TstListingRender : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        const QString src = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/reports");
        QDir(home_.path()).mkpath(QStringLiteral("reports/templates"));
        QDir(home_.path()).mkpath(QStringLiteral("database"));
        for (const QString &sub : {QString(), QStringLiteral("/templates")})
            for (const QString &f : QDir(src + sub).entryList({QStringLiteral("*.rtm")}))
                QVERIFY(QFile::copy(src + sub + u'/' + f, home_.path() + QStringLiteral("/reports") + sub + u'/' + f));
        ProgramPaths::setHomeForTests(home_.path());
        // The station logs: the 10th only (the 11th of the estpuestos period is missing).
        const QString logs = home_.path() + QStringLiteral("/database");
        auto log = [&](QTime t, int station, const char *login, qint64 secs, qint64 copies, int mode, SessionLogEvent ev,
                       const char *ticket) {
            FakeClock clock(QDateTime(QDate(2026, 3, 10), t));
            QVERIFY(SessionLog(&clock, logs).EscribirLog(station, login, secs, copies, mode, "ANA", ev, ticket).ok);
        };
        log(QTime(10, 0), 7, "ZOE", 25 * 3600, 0, 1, SessionLogEvent::SessionEnded, "999");
        log(QTime(11, 0), 2, "ZOE", 0, 6, 0, SessionLogEvent::PrintJob, "HP");
        Q_UNUSED(log);
        // ADA's ten minutes and a session without an account are on the 10th too.
        FakeClock c2(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        SessionLog(&c2, logs).EscribirLog(4, "ADA", 600, 0, 2, "ANA", SessionLogEvent::SessionEnded, "1000");
        SessionLog(&c2, logs).EscribirLog(4, "", 90, 0, 1, "ANA", SessionLogEvent::SessionEnded, "1001");
    }
    void cleanupTestCase() { ProgramPaths::setHomeForTests({}); }

    void everyTemplate_data() { orvtest::addEngineRows(); }
    void everyTemplate()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        listingfixture::fill(t.db());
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
            if (c.kind == KindActividad)
                f.actividad.to = QDate(2026, 3, 10);
            if (c.kind == KindEstPuestos)
                f.estPuestos.to = QDate(2026, 3, 11);
            const BuiltListing b = buildListing(c.kind, f, t.db(), ctx);
            QVERIFY2(b.templatePath.contains(QLatin1String(c.tpl)), c.name);
            templates << b.templatePath;
            const report::Resolved r = report::openTemplate(b.templatePath);
            QVERIFY2(!r.builtIn, c.name);
            const report::Document doc = listingReport(b, r.tpl, QDateTime(QDate(2026, 3, 12), QTime(9, 0))).render();
            const QString pdf = out.filePath(QString::fromLatin1(c.name).replace(u' ', u'_') + QStringLiteral(".pdf"));
            report::exportPdf(doc, pdf);
            if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR") && t.engine() == DbEngine::SQLite)
                QFile::copy(pdf, qEnvironmentVariable("ORV_SCREENSHOT_DIR") + u'/' + QFileInfo(pdf).fileName());
            const QString text = pdfText(pdf);
            QStringList want = c.expected;
            want << QStringLiteral("Cibercafé El Puerto");
            for (const QString &w : want)
                QVERIFY2(text.contains(w), qPrintable(QStringLiteral("%1: no \"%2\" in: %3").arg(c.name, w, text)));
        }
        QCOMPARE(templates.size(), 21);
        // Each is also built into the program, for a programs' folder that lacks it.
        for (const QString &path : templates)
            QVERIFY2(!report::builtInTemplate(path).isEmpty(), qPrintable(path));
    }
};

QTEST_MAIN(TstListingRender)
#include "tst_listing_render.moc"
