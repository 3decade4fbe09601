// The daily station log is appended from the console's main thread (the station timer, the
// dispatcher, the print monitor), opening, locking and closing the file for every line; a line
// must cost little enough that a tick closing many sessions at once does not stall the window.
// BM_EscribirLog10k appends 10,000 lines to one day's file and reports the median and the 99th
// percentile of a single append; the other two show where the time goes (cipher alone) and
// what the listings program pays to read a day back.
#include <benchmark/benchmark.h>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <vector>
#include "shared/stationlog/SessionLog.h"
#include "BenchSupport.h"
#include "common/FakeClock.h"

using namespace orv;

namespace {

constexpr int Lines = 10000;

void BM_EscribirLog10k(benchmark::State &state)
{
    std::vector<qint64> perLine;
    perLine.reserve(Lines);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        // A venue's database folder after a year: a file per day.
        for (int d = 1; d <= state.range(0); ++d) {
            QFile f(dir.filePath(SessionLog::FechaLog(QDate(2025, 1, 4).addDays(d)) + QStringLiteral(".log")));
            f.open(QIODevice::WriteOnly);
        }
        FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
        SessionLog log(&clock, dir.path());
        perLine.clear();
        state.ResumeTiming();
        QElapsedTimer t;
        for (int i = 0; i < Lines; ++i) {
            t.start();
            const SessionLogWrite w = log.EscribirLog(i % 60 + 1, QStringLiteral("CUENTA%1").arg(i % 500), 3600 + i, 0,
                                                      1 + i % 2, QStringLiteral("ADMIN"),
                                                      SessionLogEvent::SessionEnded, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            perLine.push_back(t.nsecsElapsed());
            if (!w.ok) {
                state.SkipWithError("append failed");
                return;
            }
            clock.advanceMs(1000);
        }
    }
    state.counters["median_us_per_line"] = bench::percentileMs(perLine, 0.5) * 1000.0;
    state.counters["p99_us_per_line"] = bench::percentileMs(perLine, 0.99) * 1000.0;
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_EscribirLog10k)->Arg(0)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CifrarLinea(benchmark::State &state)
{
    const QString plain = SessionLog::plainLine(QDateTime(QDate(2026, 1, 5), QTime(9, 0)), 12, QStringLiteral("CUENTA12"),
                                                3600, 0, 1, QStringLiteral("ADMIN"), SessionLogEvent::SessionEnded,
                                                QStringLiteral("000123"));
    for (auto _ : state)
        benchmark::DoNotOptimize(CifrarLinea(plain));
}
BENCHMARK(BM_CifrarLinea)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LeerLog10k(benchmark::State &state)
{
    QTemporaryDir dir;
    FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    SessionLog log(&clock, dir.path());
    for (int i = 0; i < Lines; ++i)
        log.EscribirLog(i % 60 + 1, QStringLiteral("CUENTA%1").arg(i % 500), 3600 + i, 0, 1, QStringLiteral("ADMIN"),
                        SessionLogEvent::SessionEnded, QString::number(i));
    const QString path = log.fileFor(clock.now().date());
    for (auto _ : state) {
        const SessionLogContents c = LeerLog(path);
        if (c.entries.size() != Lines)
            state.SkipWithError("lines missing");
        benchmark::DoNotOptimize(c.entries.size());
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_LeerLog10k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
