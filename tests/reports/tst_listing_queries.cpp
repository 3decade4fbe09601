// Every database listing on both engines as a table of cases on the small venue of
// ListingFixture.h: the rows each filter selects, their order and their totals, worked out by
// hand. Also: values with quotes are bound (they select, and change nothing else), tickets come in
// issue order (999 before 1000), the summaries summarise by day, whole days are half-open.
#include "ListingFixture.h"
#include "common/TestDb.h"
#include "reports/Catalogue.h"
#include "reports/ListingQueries.h"
#include <QtTest>
#include <functional>

using namespace orv;
using namespace orv::reports;
using listingfixture::at;

namespace {

struct Case {
    const char *name;
    int kind;
    std::function<void(Filters &)> set;
    int rows;
    const char *sumField;            // nullptr: no total checked
    double sum;                      // money in whole units, quantities as they are
    const char *orderField = nullptr;
    QStringList order = {};          // the field's texts, row by row
    const char *tpl = nullptr;       // the template's file name
};

Filters base()
{
    Filters f = Filters::defaults(QDate(2026, 3, 10), AllOperators);
    return f;
}

// Sums one field over all rows. Money fields hold integer units of 1/10000, so TOTAL 125000
// becomes 12.50. Other fields, such as CANT or SALDOTI_FIN_BONO, are added as they come. The money
// check upper-cases the name, so "Credito" and "SumadeIMPORTE" count as money too.
double total(const ListingRows &r, const QString &field)
{
    const bool money = QStringList{"IMPORTE", "TOTAL", "SUBTOTAL", "PRECIO", "SALDO_MOV", "SALDO_ANT", "SALDO_FIN",
                                   "CREDITO", "SUMADEIMPORTE"}.contains(field.toUpper());
    double s = 0;
    for (int i = 0; i < int(r.rows.size()); ++i) {
        const QVariant v = r.value(i, field);
        // A missing or null value converts to 0, so a field absent from every row totals 0.
        s += money ? double(v.toLongLong()) / 10000.0 : v.toDouble();
    }
    return s;
}

// Each builder below returns a closure that captures its arguments by value. The closure writes
// only its own kind's part of the filters, leaving the rest of base() as it is.
QList<Case> cases()
{
    const QDate d9(2026, 3, 9), d10(2026, 3, 10), d11(2026, 3, 11), d12(2026, 3, 12);
    // When from equals to, the cases expect the whole day: midnight to midnight, or 06:00 to 06:00
    // on the 11th. An earlier to than from is expected to run over midnight into the next day.
    auto caja = [](QDate day, QTime from, QTime to, QString op, bool details) {
        return [=](Filters &f) {
            f.caja.day = day;
            f.caja.from = from;
            f.caja.to = to;
            f.caja.operador = op;
            f.caja.details = details;
        };
    };
    auto tickets = [](QDate from, QDate to, QString op, bool details) {
        return [=](Filters &f) {
            f.tickets.from = from;
            f.tickets.to = to;
            f.tickets.operador = op;
            f.tickets.details = details;
        };
    };
    // The account is left empty unless a case names one; "zoe" in lower case still selects ZOE's
    // two movements.
    auto mov = [](QDate from, QDate to, MovimientosFilter::Movimiento m, std::optional<QString> acc = {}) {
        return [=](Filters &f) {
            f.movimientos.from = from;
            f.movimientos.to = to;
            f.movimientos.movimiento = m;
            f.movimientos.account = acc;
        };
    };
    // An empty ArticleScope is used for cases over every article; the scopes below narrow to one
    // article or one family.
    auto stock = [](StocksFilter::Movimiento m, QDate from, QDate to, ArticleScope s = {}) {
        return [=](Filters &f) {
            f.stocks.movimiento = m;
            f.stocks.from = from;
            f.stocks.to = to;
            f.stocks.scope = s;
        };
    };
    auto ventas = [](bool stats, QDate from, QDate to, ArticleScope s = {}) {
        return [=](Filters &f) {
            f.ventas.statistics = stats;
            f.ventas.from = from;
            f.ventas.to = to;
            f.ventas.scope = s;
        };
    };
    // The period is fixed to the 9th through the 12th, so only the statistics switch, the voucher,
    // the code and the description vary between cases.
    auto recargas = [](bool stats, RecargasFilter::Voucher v, QString code = {}, QString desc = {}) {
        return [=](Filters &f) {
            f.recargas.from = QDate(2026, 3, 9);
            f.recargas.to = QDate(2026, 3, 12);
            f.recargas.statistics = stats;
            f.recargas.voucher = v;
            f.recargas.code = code;
            f.recargas.description = desc;
        };
    };
    ArticleScope cafe{ArticleScope::Article, QStringLiteral("CAFE"), QStringLiteral("Café solo"), 0, {}};
    // The code T'E carries a quote, so the article cases also check that a quoted value is bound
    // and still selects its row.
    ArticleScope te{ArticleScope::Article, QStringLiteral("T'E"), QStringLiteral("Té verde"), 0, {}};
    ArticleScope fam1{ArticleScope::Family, {}, {}, 1, {}};
    ArticleScope fam2{ArticleScope::Family, {}, {}, 2, {}};
    const QTime midnight(0, 0);
    // The cases share one database in this order; none of them writes, so their order only matters
    // for the failure messages.
    return {
        // Daily cash: the whole day when from = to, ordered by issue.
        {"caja whole day", KindCajaDiaria, caja(d10, midnight, midnight, AllOperators, false), 2, "TOTAL", 17.50,
         "NUM_TICKET", {"999", "1000"}, "caja_01.rtm"},
        {"caja same times not midnight", KindCajaDiaria, caja(d11, QTime(6, 0), QTime(6, 0), AllOperators, false), 2, "TOTAL", 10.00},
        // A shift over midnight: 22:00 on the 10th to 06:00:00 on the 11th, 06:00:00.x included.
        {"caja night shift", KindCajaDiaria, caja(d10, QTime(22, 0), QTime(6, 0), AllOperators, false), 2, "TOTAL", 8.00,
         "NUM_TICKET", {"1000", "1001"}},
        {"caja night shift, operator with a quote", KindCajaDiaria, caja(d10, QTime(22, 0), QTime(6, 0), "O'Brien", false),
         1, "TOTAL", 5.00},
        {"caja to 05:59:59 takes 05:59:59.400", KindCajaDiaria, caja(d11, midnight, QTime(5, 59, 59), AllOperators, false),
         1, "TOTAL", 3.00},
        {"caja operator ignores case", KindCajaDiaria, caja(d11, midnight, midnight, "ANA", false), 2, "TOTAL", 10.00},
        {"caja details: lines", KindCajaDiaria, caja(d10, midnight, midnight, AllOperators, true), 3, "IMPORTE", 17.50,
         "ARTICULO", {"Café solo", "Sesión puesto 3", "Bono 1 hora"}, "caja_02.rtm"},
        {"caja nobody", KindCajaDiaria, caja(d10, midnight, midnight, "NADIE", false), 0, "TOTAL", 0},
        // Tickets between days: half-open days, issue order.
        {"tickets two days", KindTickets, tickets(d10, d11, AllOperators, false), 4, "TOTAL", 27.50, "NUM_TICKET",
         {"999", "1000", "1001", "1002"}, "tickets_01.rtm"},
        {"tickets day 9 to its last millisecond", KindTickets, tickets(d9, d9, AllOperators, false), 1, "TOTAL", 4.00},
        {"tickets day 12 from midnight", KindTickets, tickets(d12, d12, AllOperators, false), 1, "TOTAL", 1.00},
        {"tickets reversed dates", KindTickets, tickets(d11, d10, AllOperators, false), 0, "TOTAL", 0},
        {"tickets one operator", KindTickets, tickets(d9, d12, "O'Brien", false), 1, "SUBTOTAL", 5.00},
        {"tickets details", KindTickets, tickets(d9, d12, AllOperators, true), 7, "IMPORTE", 32.50, nullptr, {}, "tickets_02.rtm"},
        // Accounts: prepaid codes left out; the sort list decides the order.
        {"cuentas by login", KindCuentas, [](Filters &) {}, 2, "Credito", 15.00, "Login", {"ADA", "ZOE"}, "cuentas_01.rtm"},
        {"cuentas by credit", KindCuentas, [](Filters &f) {
             // Entries keep the "NN: label" form that sortColumn maps to a column. Credit comes
             // first, so ZOE sorts before ADA, the reverse of the order by login.
             f.cuentas.order = QStringList{"03: Crédito", "01: Cuenta"};
             f.cuentas.personal = true;
         }, 2, nullptr, 0, "Login", {"ZOE", "ADA"}, "cuentas_02.rtm"},
        // Movements: the kind decides the movement type; codes are left out.
        {"mov money all", KindMovMetalico, mov(d10, d10, MovimientosFilter::Todos), 2, "SALDO_MOV", -2.00, nullptr, {}, "movcuentas_01.rtm"},
        {"mov money charges", KindMovMetalico, mov(d10, d10, MovimientosFilter::Cargos), 1, "SALDO_MOV", -5.00},
        {"mov money credits", KindMovMetalico, mov(d9, d12, MovimientosFilter::Abonos), 1, "SALDO_FIN", 8.00},
        {"mov money other account", KindMovMetalico, mov(d9, d12, MovimientosFilter::Todos, QStringLiteral("ADA")), 0, nullptr, 0},
        {"mov money one account", KindMovMetalico, mov(d9, d12, MovimientosFilter::Todos, QStringLiteral("zoe")), 2, nullptr, 0},
        {"mov time charges", KindMovTiempo, mov(d9, d12, MovimientosFilter::Cargos), 1, "SALDOTI_FIN_BONO", 1800, nullptr, {}, "movcuentas_02.rtm"},
        {"mov time credits", KindMovTiempo, mov(d9, d12, MovimientosFilter::Abonos), 1, "SALDOTI_FIN_BONO", 5400},
        {"mov copies", KindMovCopias, mov(d11, d11, MovimientosFilter::Abonos), 1, "SALDOTI_FIN_BONO", 10, nullptr, {}, "movcuentas_03.rtm"},
        {"mov copies charges", KindMovCopias, mov(d11, d11, MovimientosFilter::Cargos), 1, "SALDOTI_FIN_BONO", 4},
        // Stock.
        {"stock now", KindStocks, stock(StocksFilter::EstadoActual, d10, d10), 2, "Stock", 25, "CODIGO", {"CAFE", "T'E"}, "stocks_01.rtm"},
        {"stock now one article by name", KindStocks, stock(StocksFilter::EstadoActual, d10, d10, te), 1, "Stock", 5},
        {"stock now family", KindStocks, stock(StocksFilter::EstadoActual, d10, d10, fam1), 1, "Stock", 20},
        {"stock entries", KindStocks, stock(StocksFilter::EntradasDetalladas, d10, d11), 3, "CANT", 18, "CODIGO",
         {"CAFE", "CAFE", "T'E"}, "stocks_02.rtm"},
        {"stock entries family", KindStocks, stock(StocksFilter::EntradasDetalladas, d10, d11, fam1), 2, "CANT", 15},
        {"stock entries one article with a quote", KindStocks, stock(StocksFilter::EntradasDetalladas, d10, d11, te), 1, "CANT", 3},
        {"stock exits", KindStocks, stock(StocksFilter::SalidasDetalladas, d10, d12), 3, "CANT", -5, "CODIGO",
         {"CAFE", "CAFE", "T'E"}, "stocks_02.rtm"},
        {"stock entries by day", KindStocks, stock(StocksFilter::EntradasResumidas, d10, d11), 2, "CANT", 18, "CANT",
         {"15", "3"}, "stocks_03.rtm"},
        {"stock exits by day", KindStocks, stock(StocksFilter::SalidasResumidas, d10, d12), 3, "CANT", -5, "CODIGO",
         {"CAFE", "CAFE", "T'E"}, "stocks_03.rtm"},
        // Article sales, joined by code.
        {"ventas detailed", KindVentasArticulos, ventas(false, d9, d12), 3, "IMPORTE", 6.50, "NUM_TICKET",
         {"999", "1001", "1003"}, "ventas_01.rtm"},
        {"ventas detailed one article", KindVentasArticulos, ventas(false, d9, d12, cafe), 2, "IMPORTE", 5.50},
        {"ventas statistics", KindVentasArticulos, ventas(true, d9, d12), 2, "SumaDeIMPORTE", 6.50, "CODIGO",
         {"CAFE", "T'E"}, "ventas_02.rtm"},
        {"ventas statistics family", KindVentasArticulos, ventas(true, d9, d12, fam2), 1, "SumaDeCANT", 1},
        // Counter and prepaid sessions.
        {"contador", KindVentasContador, [](Filters &f) {
             // The counter sales in the 10th to 11th period are tickets 999 and 1002, adding up to
             // 17.00.
             f.contador.from = QDate(2026, 3, 10);
             f.contador.to = QDate(2026, 3, 11);
         }, 2, "IMPORTE", 17.00, "NUM_TICKET", {"999", "1002"}, "ventas_03.rtm"},
        // Top-up sales.
        {"recargas detailed", KindVentasRecargas, recargas(false, RecargasFilter::Todos), 1, "IMPORTE", 5.00, nullptr, {}, "bonos_01.rtm"},
        {"recargas detailed other voucher", KindVentasRecargas, recargas(false, RecargasFilter::BonoTiempo, "B2H"), 0, nullptr, 0},
        {"recargas statistics", KindVentasRecargas, recargas(true, RecargasFilter::Todos), 1, "SumaDeIMPORTE", 5.00, nullptr, {}, "bonos_02.rtm"},
        {"recargas statistics one voucher", KindVentasRecargas,
         recargas(true, RecargasFilter::BonoTiempo, "B1H", "Bono 1 hora"), 1, "SumadeIMPORTE", 5.00},
        {"recargas statistics changed description", KindVentasRecargas,
         recargas(true, RecargasFilter::BonoTiempo, "B1H", "Bono de 1 hora"), 0, nullptr, 0},
    };
}

} // namespace

// Runs every listing statement against the fixture venue, checks its field spellings and value
// types, inspects query plans for index use, and tests the mapping of sort labels.
class TstListingQueries : public QObject {
    Q_OBJECT
private slots:
    // Each test in this class runs once for each engine row added here.
    void everyCase_data() { orvtest::addEngineRows(); }
    void everyCase()
    {
        // t holds the seeded database, and fill adds the small venue whose rows the expected
        // counts and totals were worked out from.
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        listingfixture::fill(t.db());
        // The ticket count is taken before any listing runs and compared at the end. A quoted
        // value that had been pasted into the SQL instead of bound could have altered the data.
        const int ticketsBefore = t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt();
        for (const Case &c : cases()) {
            Filters f = base();
            c.set(f);
            // The statement is built for the engine's dialect, so the same case checks both kinds
            // of generated SQL.
            const Statement s = buildStatement(c.kind, f, t.db().dialect());
            // The check fails only if the SQL contains a quote and also contains "O'". That means
            // O'Brien must reach the database as a bound parameter, never as literal text.
            QVERIFY2(!s.sql.contains(QLatin1Char('\'')) || !s.sql.contains(QStringLiteral("O'")), c.name);
            ListingRows r;
            // A database error is reported as a failure that names the case and shows the error
            // together with the SQL, instead of escaping the loop.
            try {
                r = runStatement(t.db(), s);
            } catch (const DbError &e) {
                QFAIL(qPrintable(QString::fromLatin1(c.name) + ": " + e.text() + "\n" + s.sql));
            }
            QVERIFY2(int(r.rows.size()) == c.rows,
                     qPrintable(QStringLiteral("%1: %2 rows, expected %3").arg(c.name).arg(r.rows.size()).arg(c.rows)));
            if (c.sumField) {
                // The total field must exist in the result. An empty result may lack it, and its
                // total is then 0.
                QVERIFY2(r.field(QString::fromLatin1(c.sumField)) >= 0 || c.rows == 0, c.name);
                const double got = total(r, QString::fromLatin1(c.sumField));
                // The tolerance absorbs the rounding left by dividing money units by 10000.
                QVERIFY2(qAbs(got - c.sum) < 1e-6,
                         qPrintable(QStringLiteral("%1: total %2, expected %3").arg(c.name).arg(got).arg(c.sum)));
            }
            // The order is compared as text, row by row. "999" must come before "1000", which is
            // issue order; text order would put "1000" first.
            if (c.orderField) {
                QStringList got;
                for (int i = 0; i < int(r.rows.size()); ++i)
                    got << r.value(i, QString::fromLatin1(c.orderField)).toString();
                QVERIFY2(got == c.order, qPrintable(QString::fromLatin1(c.name) + ": " + got.join(",")));
            }
            // Only the end of the template path is compared, so the check does not depend on the
            // folder the program was installed in.
            if (c.tpl)
                QVERIFY2(s.templatePath.endsWith(QLatin1String(c.tpl)), c.name);
        }
        // Nothing a listing binds changes the data.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), ticketsBefore);
    }

    // The fields carry the templates' spellings and value kinds on both engines.
    void fieldsAndValues_data() { orvtest::addEngineRows(); }
    // Tickets for the 10th only. The field list must match exactly, in order, because templates
    // bind fields by these spellings.
    void fieldsAndValues()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        listingfixture::fill(t.db());
        Filters f = base();
        f.tickets.from = QDate(2026, 3, 10);
        f.tickets.to = QDate(2026, 3, 10);
        ListingRows r = runStatement(t.db(), buildStatement(KindTickets, f, t.db().dialect()));
        QCOMPARE(r.fields, (QStringList{"ID_TICK", "NUM_TICKET", "FECHA", "HORA", "SUBTOTAL", "TOTAL", "OPERADOR",
                                        "OBSERVACIONES"}));
        // FECHA must arrive as a QDate on both engines, not as text or as a date-time.
        QCOMPARE(r.value(0, u"FECHA").metaType().id(), QMetaType::QDate);
        QCOMPARE(r.value(0, u"FECHA").toDate(), QDate(2026, 3, 10));
        QCOMPARE(r.value(0, u"HORA").toDateTime(), at(10, 9, 15, 0));
        // TOTAL stays in raw units: 125000 is 12.50.
        QCOMPARE(r.value(0, u"TOTAL").toLongLong(), 125000);

        // f is reused; only the top-up filter changes here, and the ticket settings above do not
        // affect this kind.
        f.recargas.from = QDate(2026, 3, 9);
        f.recargas.to = QDate(2026, 3, 12);
        f.recargas.statistics = true;
        f.recargas.voucher = RecargasFilter::BonoTiempo;
        f.recargas.code = QStringLiteral("B1H");
        f.recargas.description = QStringLiteral("Bono 1 hora");
        r = runStatement(t.db(), buildStatement(KindVentasRecargas, f, t.db().dialect()));
        QCOMPARE(r.fields, (QStringList{"CODIGO", "ARTICULO", "SumadeCANT", "SumadeIMPORTE"}));
        // 50000 units is 5.00, the same total the "recargas statistics one voucher" case expects.
        QCOMPARE(r.value(0, u"SumadeIMPORTE").toLongLong(), 50000);

        // The daily stock summary must also yield a date-typed FECHA; its first row is the 10th.
        f.stocks.movimiento = StocksFilter::EntradasResumidas;
        f.stocks.from = QDate(2026, 3, 10);
        f.stocks.to = QDate(2026, 3, 11);
        r = runStatement(t.db(), buildStatement(KindStocks, f, t.db().dialect()));
        QCOMPARE(r.value(0, u"FECHA").toDate(), QDate(2026, 3, 10));
    }

    // The day ranges are answered from the schema's indexes, not by reading every ticket; the
    // sales statistics find a ticket's lines, and what they add up, in an index.
    void rangesUseTheIndexes_data() { orvtest::addEngineRows(); }
    // For each kind, builds the statement, asks the engine for its plan, and requires the expected
    // index name somewhere in the plan text.
    void rangesUseTheIndexes()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        listingfixture::fill(t.db());
        Filters f = base();
        // Statistics are switched on so the article and top-up kinds use their statistics
        // statements, which are the ones checked against lintick_venta.
        f.ventas.statistics = f.recargas.statistics = true;
        const bool lite = t.engine() == DbEngine::SQLite;
        // On SQLite the plan must report a covering index, meaning the lines and their amounts
        // come from the index alone without reading the table.
        const QString lines = lite ? QStringLiteral("COVERING INDEX lintick_venta") : QStringLiteral("lintick_venta");
        // Ticket ranges are checked against ticket_fecha, movements against movcuentas_fecha, and
        // both sales statistics against the line index.
        const QList<QPair<int, QString>> kinds{{KindTickets, "ticket_fecha"}, {KindMovMetalico, "movcuentas_fecha"},
                                               {KindVentasContador, "ticket_fecha"}, {KindVentasArticulos, lines},
                                               {KindVentasRecargas, lines}};
        for (const auto &[kind, index] : kinds) {
            const Statement s = buildStatement(kind, f, t.db().dialect());
            QString plan;
            // With sequential scans disabled, PostgreSQL picks a usable index even on tables this
            // small. A plan without the index then shows the index cannot serve the query.
            if (t.engine() == DbEngine::PostgreSQL)
                t.db().exec(QStringLiteral("SET enable_seqscan = off"));
            // PostgreSQL prepares no EXPLAIN: the test's own values go in as literals there.
            QString sql = s.sql;
            // Each pass replaces the first remaining "?" with the next parameter in single quotes,
            // so the parameters are consumed in order.
            if (t.engine() == DbEngine::PostgreSQL)
                for (const QVariant &p : s.params)
                    sql.replace(sql.indexOf(u'?'), 1, QStringLiteral("'%1'").arg(p.toString()));
            // SQLite uses EXPLAIN QUERY PLAN and takes the parameters as bindings; PostgreSQL gets
            // a plain EXPLAIN of the text with literals.
            Query q(t.db(), (t.engine() == DbEngine::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql);
            if (t.engine() == DbEngine::SQLite)
                for (const QVariant &p : s.params)
                    q.bind(p);
            q.exec();
            // The last column holds the plan text on both engines: the detail on SQLite and the
            // single plan column on PostgreSQL. Each row becomes one line of plan.
            while (q.next())
                plan += q.value(q.record().count() - 1).toString() + u'\n';
            QVERIFY2(plan.contains(index), qPrintable(plan));
        }
    }

    // Sort labels map to columns only by their number: "01" gives Login and "07" gives Ultima. An
    // unknown number or any other text gives an empty string, so nothing from the list reaches the
    // ORDER BY.
    void sortColumns()
    {
        QCOMPARE(sortColumn(QStringLiteral("01: Cuenta")), QStringLiteral("Login"));
        QCOMPARE(sortColumn(QStringLiteral("07: Ultima visita")), QStringLiteral("Ultima"));
        QCOMPARE(sortColumn(QStringLiteral("08: x")), QString());
        QCOMPARE(sortColumn(QStringLiteral("Login; DROP TABLE cuentas")), QString());
        // buildStatement throws invalid_argument for the activity kind, even with default filters.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 buildStatement(KindActividad, Filters{}, Dialect(DbEngine::SQLite)));
    }
};

// The tests draw nothing on screen, so they run without a GUI application.
QTEST_GUILESS_MAIN(TstListingQueries)
#include "tst_listing_queries.moc"
