// The ticket service's budgets:
//   Tickets/SQLite            - a ticket with three lines written through the service, each in its
//                               own transaction with its number drawn (goal: over 500 a second);
//   Tickets/PostgreSQL        - the same on a local server;
//   TwoProcesses/SQLite       - two programs writing 1,000 such tickets each at once on one file:
//                               the total time until both are done;
//   TwoProcesses/PostgreSQL   - the same on one database of a local server.
// The two-process runs start tests/ticket_writer of the same build. PostgreSQL: the socket folder
// is the content of the file named by ORV_PG_STATE (scripts/run-bench.sh starts such a cluster),
// or the folder in ORV_BENCH_PG.
#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlRecord>
#include <memory>
#include "shared/tickets/TicketService.h"
#include "BenchSupport.h"
#include "shared/db/Database.h"

using namespace orv;
using orv::bench::pgFolder;

namespace {

using bench::BenchDb;

QList<LineaTicket> tresLineas()
{
    QList<LineaTicket> l;
    for (int i = 0; i < 3; ++i) {
        LineaTicket x;
        x.idArt = 0;
        x.importe = Money::fromRaw(15000);
        x.precio = x.importe;
        x.articulo = QStringLiteral("Puesto %1 0:30:00").arg(i + 1);
        x.idTax = 1;
        l << x;
    }
    return l;
}

void ticketsCon(benchmark::State &state, DbEngine engine)
{
    if (engine == DbEngine::PostgreSQL && pgFolder().isEmpty()) {
        state.SkipWithError("no PostgreSQL cluster (ORV_PG_STATE or ORV_BENCH_PG)");
        return;
    }
    try {
        BenchDb b(engine);
        TicketService s(b.db(), QStringLiteral("ADMIN"));
        const QList<LineaTicket> lineas = tresLineas();
        for (auto _ : state)
            benchmark::DoNotOptimize(s.EmitirTicket(Money::fromRaw(45000), 1, ModoContador, false, lineas));
        state.SetItemsProcessed(state.iterations());
    } catch (const DbError &e) {
        state.SkipWithError(e.what());
    }
}

void BM_TicketsSqlite(benchmark::State &state) { ticketsCon(state, DbEngine::SQLite); }
void BM_TicketsPostgres(benchmark::State &state) { ticketsCon(state, DbEngine::PostgreSQL); }
BENCHMARK(BM_TicketsSqlite)->Name("Tickets/SQLite")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TicketsPostgres)->Name("Tickets/PostgreSQL")->UseRealTime()->Unit(benchmark::kMicrosecond);

void dosProcesos(benchmark::State &state, DbEngine engine)
{
    if (engine == DbEngine::PostgreSQL && pgFolder().isEmpty()) {
        state.SkipWithError("no PostgreSQL cluster (ORV_PG_STATE or ORV_BENCH_PG)");
        return;
    }
    const QString exe = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath()
        + QStringLiteral("/../tests/ticket_writer");
    if (!QFileInfo::exists(exe)) {
        state.SkipWithError("tests/ticket_writer of this build is missing");
        return;
    }
    const int n = 1000;
    for (auto _ : state) {
        try {
            BenchDb b(engine);
            auto args = [&](const QString &tag) {
                const ConnectionParams &p = b.params();
                if (engine == DbEngine::SQLite)
                    return QStringList{QStringLiteral("sqlite"), p.file, QString::number(n), tag};
                return QStringList{QStringLiteral("postgres"), p.server, p.database, QString::number(n), tag};
            };
            QProcess a, c;
            QElapsedTimer reloj;
            reloj.start();
            a.start(exe, args(QStringLiteral("A")));
            c.start(exe, args(QStringLiteral("B")));
            const bool ok = a.waitForFinished(300000) && c.waitForFinished(300000) && a.exitCode() == 0
                && c.exitCode() == 0;
            state.SetIterationTime(double(reloj.nsecsElapsed()) / 1e9);
            if (!ok) {
                state.SkipWithError("a ticket writer failed");
                return;
            }
            if (b.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT num_ticket) FROM ticket")).toInt() != 2 * n) {
                state.SkipWithError("ticket numbers were shared");
                return;
            }
        } catch (const DbError &e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}

void BM_TwoProcessesSqlite(benchmark::State &state) { dosProcesos(state, DbEngine::SQLite); }
void BM_TwoProcessesPostgres(benchmark::State &state) { dosProcesos(state, DbEngine::PostgreSQL); }
BENCHMARK(BM_TwoProcessesSqlite)->Name("TwoProcesses/SQLite")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoProcessesPostgres)->Name("TwoProcesses/PostgreSQL")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
