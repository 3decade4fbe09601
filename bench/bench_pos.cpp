// The point of sale's budgets:
//   Sale/SQLite, Sale/PostgreSQL  - a sale of 5 lines from the closing key to committed: number,
//                                   ticket, lines and stock in one transaction (goals: under 5 ms
//                                   on SQLite, under 20 ms on PostgreSQL);
//   Barcode/100000                - an article by barcode among 100,000 (goal: under 1 ms);
//   Browser/1000000               - the ticket browser opened on "any date" over 1,000,000 tickets,
//                                   to the rows of its first screen at the last ticket (goal: under
//                                   300 ms);
//   BrowserWindow/1000000         - the same through the sale window as the program builds it: F6,
//                                   then "any date", to its grid's first screen painted (goal: under
//                                   300 ms).
// PostgreSQL: the socket folder is the content of the file named by ORV_PG_STATE, or ORV_BENCH_PG.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>
#include <QSqlRecord>
#include <memory>
#include "BenchSupport.h"
#include "pos/browser/BrowserTickets.h"
#include "pos/sale/Catalogo.h"
#include "pos/sale/VentaTPV.h"
#include "pos/sale/ui/TFrmTPV.h"
#include "shared/options/Options.h"
#include "shared/db/Database.h"
#include "shared/tickets/TicketService.h"

using namespace orv;
using orv::bench::pgFolder;

namespace {

using bench::BenchDb;

void articulos(Database &db, int n)
{
    Transaction tx(db);
    Query q = db.query(QStringLiteral("INSERT INTO articulos (codigo, barcode, articulo, des, precio, idtax, stock, id_fam) "
                                      "VALUES (?, ?, ?, ?, ?, 1, 1000000, 1)"));
    for (int i = 0; i < n; ++i)
        q.bind(QStringLiteral("C%1").arg(i)).bind(QStringLiteral("84%1").arg(i, 11, 10, QChar(u'0')))
            .bind(QStringLiteral("Articulo %1").arg(i)).bind(QStringLiteral("A%1").arg(i % 1000))
            .bind(Dialect::moneyValue(Money::fromRaw(10000 + i))).exec();
    tx.commit();
}

void venta(benchmark::State &state, DbEngine engine)
{
    if (engine == DbEngine::PostgreSQL && pgFolder().isEmpty()) {
        state.SkipWithError("no PostgreSQL cluster (ORV_PG_STATE or ORV_BENCH_PG)");
        return;
    }
    try {
        BenchDb b(engine);
        articulos(b.db(), 50);
        TicketService s(b.db(), QStringLiteral("ADMIN"));
        Catalogo c(b.db());
        QList<ArticuloTPV> arts;
        for (int i = 1; i <= 5; ++i)
            arts << *c.porId(i * 7);
        VentaTPV v(s);
        for (auto _ : state) {
            state.PauseTiming();
            v.abrir();
            for (const ArticuloTPV &a : arts)
                v.anadirArticulo(a);
            state.ResumeTiming();
            benchmark::DoNotOptimize(v.cerrar());
        }
    } catch (const DbError &e) {
        state.SkipWithError(qPrintable(e.text()));
    }
}

void barcode(benchmark::State &state)
{
    BenchDb b(DbEngine::SQLite);
    articulos(b.db(), int(state.range(0)));
    Catalogo c(b.db());
    int i = 0;
    for (auto _ : state) {
        const auto a = c.porCodigoOBarras(QStringLiteral("84%1").arg((i++ * 7919) % state.range(0), 11, 10, QChar(u'0')));
        if (!a)
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(a);
    }
}

void tickets(Database &db, int n)
{
    Transaction tx(db);
    Query q = db.query(QStringLiteral("INSERT INTO ticket (num_ticket, fecha, hora, importe, npuesto, modo, conta, operador) "
                                      "VALUES (?, ?, ?, ?, 0, '', 1, 'ADMIN')"));
    const QDateTime t0(QDate(2024, 1, 1), QTime(9, 0));
    for (int i = 1; i <= n; ++i) {
        const QVariant f = db.dialect().dateTimeValue(t0.addSecs(i * 60));
        q.bind(QString::number(i)).bind(f).bind(f).bind(Dialect::moneyValue(Money::fromUnits(i % 50))).exec();
    }
    tx.commit();
}

void browser(benchmark::State &state)
{
    BenchDb b(DbEngine::SQLite);
    tickets(b.db(), int(state.range(0)));
    BrowserTickets br(b.db());
    for (auto _ : state) {
        ModeloTickets m;
        m.abrir(&br, BrowserTickets::Vista::Todas, QDate());
        // The first screen at the last ticket: its 30 rows painted.
        for (int r = m.rowCount() - 30; r < m.rowCount(); ++r)
            for (int c = 0; c < 4; ++c)
                benchmark::DoNotOptimize(m.data(m.index(r, c)));
    }
}

void browserVentana(benchmark::State &state)
{
    BenchDb b(DbEngine::SQLite);
    insertOptionsRow(b.db(), defaultOptions());
    b.db().exec(QStringLiteral("INSERT INTO operadores (nombre, pass, accesotpv) VALUES ('ADMIN', 'x', 1)"));
    b.db().exec(QStringLiteral("INSERT INTO udart_tpv (ud, art, imp, pre, entregado, cambio) VALUES (0, '', 0, 0, 0, 0)"));
    tickets(b.db(), int(state.range(0)));
    std::shared_ptr<Database> db(&b.db(), [](Database *) {});
    ConexionTPV c;
    c.login = [](bool) { return true; };
    c.operador = [] { return QStringLiteral("ADMIN"); };
    c.database = [db] { return db; };
    TFrmTPV frm(c);
    frm.resize(1180, 720);
    QEventLoop espera;
    bool ok = false;
    QObject::connect(&frm, &TFrmTPV::startFinished, &espera, [&](bool r) {
        ok = r;
        espera.quit();
    });
    QTimer::singleShot(10000, &espera, &QEventLoop::quit);
    frm.show();
    espera.exec();
    auto *vista = frm.findChild<QComboBox *>(QStringLiteral("cmbView_Tickets"));
    auto *grid = frm.findChild<QTableView *>(QStringLiteral("DBGrid"));
    if (!ok || !vista || !grid) {
        state.SkipWithError("the sale window did not start");
        return;
    }
    for (auto _ : state) {
        frm.BtnF6Click();             // the browser on today's tickets
        vista->setCurrentIndex(2);    // "any date": every ticket, the last one selected
        grid->viewport()->repaint();  // its first screen painted
        state.PauseTiming();
        if (grid->model()->rowCount() != state.range(0))
            state.SkipWithError("not every ticket listed");
        frm.mostrarPanel(PanelTPV::Botones);   // closes the list; the next F6 reads it again
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK_CAPTURE(venta, SQLite, DbEngine::SQLite)->Name("Sale/SQLite")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(venta, PostgreSQL, DbEngine::PostgreSQL)->Name("Sale/PostgreSQL")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(barcode)->Name("Barcode")->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(browser)->Name("Browser")->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(browserVentana)->Name("BrowserWindow")->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    // The window benchmark paints off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
