// A long run of the built console on a busy venue: ORV_BENCH_LONGRUN_STATIONS (default 200)
// stations of a station-sim process, each logging in to an account of its own once a minute and
// out again 40 s later, while this process sells at the point of sale through its own services
// (the sale, the catalogue and the ticket service, on a connection of its own) every
// ORV_BENCH_LONGRUN_SALE_MS (default 500 ms), for ORV_BENCH_LONGRUN_SECONDS (default 600).
// Arg 0: SQLite; arg 1: PostgreSQL (the cluster named by ORV_PG_STATE or ORV_BENCH_PG).
// Counters:
//   late, gap_max_ms, missing  - from station-sim: gaps over 1.5 s between two status lines of a
//                                station, the longest gap, lines that never came;
//   stalls, stall_max_ms       - the console's own log of main-thread holds over 200 ms (each
//                                one is also printed, with what held the thread);
//   sessions, logouts, billed  - logins answered with a session, logouts sent, and the account
//                                charges written (each session billed once: billed = the
//                                sessions closed);
//   login_answer_p99_ms        - from a login to its answer (it rides on the next line);
//   sales, sale_errors, sale_max_ms - the point of sale's sales recorded, refused, the slowest;
//   probe_max_ms               - the longest a thread of this process that only sleeps 20 ms at a
//                                time waited beyond that: what the machine alone costs a program
//                                (each wait over 500 ms is printed with its time, beside the
//                                stations' late lines by second and the console's own log).
//   load1                      - the machine's one-minute load average at the end.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include "BenchSupport.h"
#include "common/ConsolaProceso.h"
#include "pos/sale/Catalogo.h"
#include "pos/sale/VentaTPV.h"
#include "shared/db/Database.h"
#include "shared/tickets/TicketService.h"

using namespace orv;

namespace {

int envInt(const char *name, int def)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : def;
}

double campo(const QString &salida, const QString &nombre)
{
    const auto m = QRegularExpression(nombre + QStringLiteral(" (\\S+)")).match(salida);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

double carga1()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

// Station i (from 1) of station-sim: SIMi at 10.200.(i/256).(i%256), with the account SIMi.
void sembrar(Database &db, int estaciones)
{
    Transaction tx(db);
    Query p = db.query(QStringLiteral("INSERT INTO puestos (npuesto, ip, ip1, ip2, ip3, ip4, host, grupo, libre, estado, volumen) "
                                      "VALUES (?, ?, 10, 200, ?, ?, ?, 0, '0', 11, 50)"));
    Query c = db.query(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bloquear, desactivada, "
                                      "intropass, nomodpass, id_level) VALUES (?, 'x', '0', 'Normal', ?, 0, 0, 0, 0, 0, 3)"));
    for (int i = 1; i <= estaciones; ++i) {
        p.bind(100 + i).bind(QStringLiteral("10.200.%1.%2").arg(i / 256).arg(i % 256)).bind(i / 256).bind(i % 256)
            .bind(QStringLiteral("SIM%1").arg(i)).exec();
        c.bind(QStringLiteral("SIM%1").arg(i)).bind(Dialect::moneyValue(Money::fromUnits(100000))).exec();
    }
    tx.commit();
}

void BM_LongRun(benchmark::State &state)
{
    const bool pg = state.range(0) == 1;
    if (pg && bench::pgFolder().isEmpty()) {
        state.SkipWithError("no PostgreSQL cluster (ORV_PG_STATE or ORV_BENCH_PG)");
        return;
    }
    const int estaciones = envInt("ORV_BENCH_LONGRUN_STATIONS", 200);
    const int segundos = envInt("ORV_BENCH_LONGRUN_SECONDS", 600);
    const int ventaMs = envInt("ORV_BENCH_LONGRUN_SALE_MS", 500);
    for (auto _ : state) {
        orvtest::Venue venue(pg ? bench::pgFolder() : QString(),
                             QStringLiteral("orv_longrun_%1").arg(QCoreApplication::applicationPid()));
        if (const QString e = venue.make(); !e.isEmpty()) {
            state.SkipWithError(qPrintable(e));
            return;
        }
        std::unique_ptr<Database> db = venue.db();
        sembrar(*db, estaciones);
        const quint16 puerto = orvtest::freePort();
        orvtest::Console consola(venue, puerto);
        if (!consola.waitListening(120000)) {
            state.SkipWithError(qPrintable(QStringLiteral("the console did not start: ") + QString::fromLocal8Bit(consola.err())));
            return;
        }

        // The point of sale: three articles a sale, each sale recorded as F2 records it.
        TicketService tickets(*db, QStringLiteral("ADMIN"));
        Catalogo catalogo(*db);
        const QList<ArticuloTPV> articulos = catalogo.articulosBotones(0);
        VentaTPV venta(tickets);
        int ventas = 0, erroresVenta = 0, k = 0;
        qint64 ventaMaxNs = 0;
        QTimer tpv;
        QObject::connect(&tpv, &QTimer::timeout, [&] {
            QElapsedTimer t;
            t.start();
            try {
                venta.abrir();
                for (int j = 0; j < 3 && !articulos.isEmpty(); ++j)
                    venta.anadirArticulo(articulos.at(k++ % articulos.size()));
                venta.cerrar();
                ++ventas;
            } catch (const DbError &e) {
                ++erroresVenta;
                venta.cancelar();
                std::fprintf(stderr, "sale refused: %s\n", qPrintable(e.text()));
            }
            ventaMaxNs = std::max(ventaMaxNs, t.nsecsElapsed());
        });

        // The machine's own share: how late a sleeping thread wakes up.
        std::atomic<bool> fin{false};
        std::mutex mutex;
        QStringList tardes;
        qint64 sondaMaxMs = 0;
        std::thread sonda([&] {
            while (!fin) {
                QElapsedTimer t;
                t.start();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const qint64 tarde = t.elapsed() - 20;
                std::lock_guard<std::mutex> l(mutex);
                sondaMaxMs = std::max(sondaMaxMs, tarde);
                if (tarde > 500)
                    tardes << QStringLiteral("%1 probe woke %2 ms late")
                                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"))).arg(tarde);
            }
        });

        QProcess sim;
        QEventLoop loop;
        QObject::connect(&sim, &QProcess::finished, &loop, &QEventLoop::quit);
        sim.start(orvtest::binDir() + QStringLiteral("/station-sim"),
                  {"--port", QString::number(puerto), "--stations", QString::number(estaciones),
                   "--seconds", QString::number(segundos), "--interval-ms", "1000", "--login-every", "60",
                   "--login", "SIM", "--password", "x", "--account-per-station", "--logout-after", "40"});
        if (!sim.waitForStarted()) {
            state.SkipWithError("station-sim did not start");
            return;
        }
        tpv.start(ventaMs);
        // The console's log read as it comes, so its pipe never fills.
        QTimer lector;
        QObject::connect(&lector, &QTimer::timeout, [&] { consola.err(); });
        lector.start(1000);
        QTimer::singleShot((segundos + 120) * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        tpv.stop();
        fin = true;
        sonda.join();
        for (const QString &l : tardes)
            std::fprintf(stderr, "%s\n", qPrintable(l));
        const QString salida = QString::fromUtf8(sim.readAllStandardOutput());
        if (sim.state() != QProcess::NotRunning || sim.exitCode() != 0) {
            sim.kill();
            sim.waitForFinished();
            state.SkipWithError("station-sim did not finish");
            return;
        }
        // The last sessions' closes are written within a few ticks.
        QElapsedTimer espera;
        espera.start();
        while (espera.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::fprintf(stderr, "%s", qPrintable(salida));

        int paradas = 0;
        double paradaMax = 0;
        static const QRegularExpression parada(QStringLiteral("main thread held for (\\d+) ms"));
        for (const QString &l : QString::fromLocal8Bit(consola.err()).split(u'\n')) {
            if (l.isEmpty() || l.startsWith(QStringLiteral("orv-trace")))
                continue;
            std::fprintf(stderr, "console: %s\n", qPrintable(l));
            const auto m = parada.match(l);
            if (!m.hasMatch())
                continue;
            ++paradas;
            paradaMax = std::max(paradaMax, m.captured(1).toDouble());
        }
        state.counters["late"] = campo(salida, QStringLiteral("late"));
        state.counters["missing"] = campo(salida, QStringLiteral("missing"));
        state.counters["gap_max_ms"] = campo(salida, QStringLiteral("gap-max-ms"));
        state.counters["connected"] = campo(salida, QStringLiteral("connected"));
        state.counters["sessions"] = campo(salida, QStringLiteral("sessions"));
        state.counters["logouts"] = campo(salida, QStringLiteral("logouts"));
        state.counters["login_answer_p99_ms"] = campo(salida, QStringLiteral("answer-p99-ms"));
        state.counters["billed"] = db->scalar(QStringLiteral("SELECT COUNT(*) FROM movcuentas WHERE cuenta LIKE 'SIM%' AND tipomov = 1")).toDouble();
        state.counters["stalls"] = paradas;
        state.counters["stall_max_ms"] = paradaMax;
        state.counters["sales"] = ventas;
        state.counters["sale_errors"] = erroresVenta;
        state.counters["sale_max_ms"] = double(ventaMaxNs) / 1e6;
        state.counters["probe_max_ms"] = double(sondaMaxMs);
        state.counters["load1"] = carga1();
        consola.terminate();
    }
}
BENCHMARK(BM_LongRun)->Arg(0)->Arg(1)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("ORV_BIN_DIR"))
        qputenv("ORV_BIN_DIR", (QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).toLocal8Bit());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
