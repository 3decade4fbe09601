// The database layer's budgets:
//   OpenAndCheck/SQLite      - open a database file and check the whole schema (goal < 50 ms);
//   OpenAndCheck/PostgreSQL  - the same on a local server (goal < 150 ms);
//   TicketsInOneTransaction  - 10,000 tickets, each with two lines, inserted with bound values in
//                              one transaction on SQLite (goal < 200 ms).
// PostgreSQL: the socket folder is the content of the file named by ORV_PG_STATE (as the tests
// use it; scripts/run-bench.sh starts such a cluster), or the folder in ORV_BENCH_PG.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include "BenchSupport.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"

using namespace orv;
using orv::bench::pgFolder;

namespace {

void BM_OpenAndCheckSqlite(benchmark::State &state)
{
    QTemporaryDir dir;
    ConnectionParams p;
    p.file = dir.filePath(QStringLiteral("bench.db"));
    p.createFile = true;
    createSchema(*Database::open(p));
    // Cleared so that the timed opens below use the file made just above instead of being asked to
    // create one.
    p.createFile = false;
    for (auto _ : state) {
        // Each iteration's connection goes out of scope at the end of the round, so every round
        // opens and checks afresh.
        auto db = Database::open(p);
        db->checkSchema();
    }
}
BENCHMARK(BM_OpenAndCheckSqlite)->Name("OpenAndCheck/SQLite")->Unit(benchmark::kMillisecond);

void BM_OpenAndCheckPostgres(benchmark::State &state)
{
    // Without a cluster's socket folder the benchmark is reported as skipped instead of failing.
    if (pgFolder().isEmpty()) {
        state.SkipWithError("no PostgreSQL cluster (ORV_PG_STATE or ORV_BENCH_PG)");
        return;
    }
    // A database error from making the scratch database, creating the schema or any timed open
    // becomes the benchmark's skip reason.
    try {
        // The scratch database lives through the whole try block, so the schema creation and every
        // timed open use the same one.
        const bench::PgScratchDb scratch;
        createSchema(*Database::open(scratch.params()));
        for (auto _ : state) {
            auto db = Database::open(scratch.params());
            db->checkSchema();
        }
    } catch (const DbError &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_OpenAndCheckPostgres)->Name("OpenAndCheck/PostgreSQL")->Unit(benchmark::kMillisecond);

void BM_TicketsInOneTransaction(benchmark::State &state)
{
    // 10,000 tickets of two lines each; the check below expects 20,000 rows in lintick.
    const int tickets = 10000;
    for (auto _ : state) {
        // A fresh file and schema each round, not timed, so every round inserts into empty tables.
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        ConnectionParams p;
        p.file = dir->filePath(QStringLiteral("bench.db"));
        p.createFile = true;
        auto db = Database::open(p);
        createSchema(*db);
        state.ResumeTiming();

        // All 10,000 tickets and their 20,000 lines go in one transaction, committed once after
        // the loop.
        Transaction tx(*db);
        const Dialect &d = db->dialect();
        // d.now() fills both %1, the date and the time column, so each ticket binds only the five
        // ? values.
        Query ticket(*db, QStringLiteral("INSERT INTO ticket (NUM_TICKET, FECHA, HORA, IMPORTE, NPUESTO, MODO, CONTA, OPERADOR) "
                                         "VALUES (?, %1, %1, ?, ?, ?, 0, ?) RETURNING ID_TICK").arg(d.now()));
        Query line(*db, QStringLiteral("INSERT INTO lintick (ID_TICK, ID_ART, IMPORTE, CANT, PRECIO, ARTICULO, CODIGO, BONO, IDTAX) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= tickets; ++i) {
            // i % 40 spreads the tickets over stations 0 to 39.
            ticket.bind(QString::number(i)).bind(Dialect::moneyValue(Money::fromRaw(35000))).bind(i % 40)
                .bind(QStringLiteral("CONTADOR")).bind(QStringLiteral("ADMIN")).exec();
            // The RETURNING row must be stepped onto before value(0) gives the new ticket's id,
            // which both of its lines bind.
            ticket.next();
            const QVariant id = ticket.value(0);
            line.bind(id).bind(-1).bind(Dialect::moneyValue(Money::fromRaw(25000))).bind(1.0)
                .bind(Dialect::moneyValue(Money::fromRaw(25000))).bind(QStringLiteral("Tiempo puesto")).bind(QString())
                .bind(0).bind(1).exec();
            line.bind(id).bind(7).bind(Dialect::moneyValue(Money::fromRaw(10000))).bind(2.0)
                .bind(Dialect::moneyValue(Money::fromRaw(5000))).bind(QStringLiteral("Refresco")).bind(QStringLiteral("REF"))
                .bind(0).bind(1).exec();
        }
        tx.commit();

        // The database is released before its folder, so the file is closed before the temporary
        // folder is removed; all of this is untimed.
        state.PauseTiming();
        if (db->scalar(QStringLiteral("SELECT count(*) FROM lintick")).toInt() != 2 * tickets)
            state.SkipWithError("lines missing");
        db.reset();
        dir.reset();
        state.ResumeTiming();
    }
    // Items are tickets, so the reported rate is tickets per second over all iterations.
    state.SetItemsProcessed(state.iterations() * tickets);
}
BENCHMARK(BM_TicketsInOneTransaction)->Name("TicketsInOneTransaction/SQLite")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The Qt application object is made first and outlives every benchmark run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
