// The station protocol under load: 1,000 and 5,000 stations connected from a station-sim process
// (each from its own loopback address, so the console's per-address limit stays as it is), the
// real station model and protocol in this process with a ping interval of 1 s and the station
// timer running, for 60 s (ORV_BENCH_PROTOCOL_SECONDS to change). Reported as counters:
//   connected                             - stations connected (all of them, or the figures
//                                           describe part of the load);
//   lines, late, missing, faulty_stations - from station-sim: every station should get its line
//                                           every second;
//   gap_max_ms, gap_p99_ms                - the longest gap between two lines of a station;
//   console_cpu_pct                       - this process's CPU time over the run's wall time
//                                           (one core = 100);
//   console_cpu_steady_pct                - the same over the run's middle third, every station
//                                           connected: without the connecting and closing of
//                                           thousands of connections;
//   login_proc_p50_ms, login_proc_p99_ms,
//   login_proc_max_ms                     - the console's handling of a read carrying a login
//                                           (the check against the database included);
//   login_answer_p99_ms                   - from the station's login to its answer, which rides
//                                           on the station's next line (so up to one interval).
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include "common/AltaPuestos.h"
#include "console/stations/StationModel.h"
#include "console/protocol/ServidorPuestos.h"
#include "console/protocol/StationProtocol.h"
#include "shared/tariffs/Tarifas.h"
#include "shared/options/Options.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"

using namespace orv;

namespace {

QString gBin;

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p / 100.0 * double(v.size() - 1) + 0.5))];
}

double campo(const QString &salida, const QString &nombre)
{
    const auto m = QRegularExpression(nombre + QStringLiteral(" (\\S+)")).match(salida);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

void BM_ProtocolStations(benchmark::State &state)
{
    const int estaciones = int(state.range(0));
    const int segundos = qEnvironmentVariableIntValue("ORV_BENCH_PROTOCOL_SECONDS") > 0
        ? qEnvironmentVariableIntValue("ORV_BENCH_PROTOCOL_SECONDS") : 60;
    for (auto _ : state) {
        QTemporaryDir dir;
        ConnectionParams p;
        p.file = dir.filePath(QStringLiteral("bench.db"));
        p.createFile = true;
        std::unique_ptr<Database> db = Database::open(p);
        createSchema(*db);
        insertOptionsRow(*db, defaultOptions());
        TarifasCache tarifas(db.get());
        StationModel model([&] { return db.get(); }, tarifas);
        model.CrearLista();
        model.setIntervaloPing([] { return 1000; });
        StationProtocol proto(model);
        model.setLink(&proto);
        ElevarLimiteDescriptores();   // as the console does when it installs the protocol
        orvtest::altaPuestos(model, estaciones, [](int i) {
            return orvtest::DatosPuesto{.clave = QStringLiteral("10.200.%1.%2").arg(i / 256).arg(i % 256)};
        });

        // Each read of a connection carrying a login is timed around the protocol's own reader.
        ServidorPuestos server;
        server.setListenBacklogSize(2 * estaciones);
        server.listen(QHostAddress::LocalHost, 0);
        std::vector<double> loginMs;
        QElapsedTimer reloj;
        reloj.start();
        QObject::connect(&server, &ServidorPuestos::conexionNueva, [&](ConexionPuesto *c) {
            proto.aceptar(c);
            std::function<void(QByteArrayView)> lector = c->lector();
            if (!lector)
                return;
            c->setLector([lector, &reloj, &loginMs](QByteArrayView datos) {
                const qint64 inicio = datos.contains("\tCLI\t") ? reloj.nsecsElapsed() : -1;
                lector(datos);
                if (inicio >= 0)
                    loginMs.push_back(double(reloj.nsecsElapsed() - inicio) / 1e6);
            });
        });
        for (const auto &t : model.ListaTareas())
            t->Resume();
        QTimer timerPuestos;
        QObject::connect(&timerPuestos, &QTimer::timeout, [&] { model.TimerPuestosTimer(); });
        timerPuestos.start(1000);

        QProcess sim;
        sim.setProcessChannelMode(QProcess::SeparateChannels);
        QEventLoop loop;
        QObject::connect(&sim, &QProcess::finished, &loop, &QEventLoop::quit);
        const double cpu0 = cpuSeconds();
        reloj.restart();
        sim.start(gBin + QStringLiteral("/station-sim"),
                  {"--port", QString::number(server.serverPort()), "--stations", QString::number(estaciones),
                   "--seconds", QString::number(segundos), "--interval-ms", "1000", "--login-every", "30"});
        if (!sim.waitForStarted()) {
            state.SkipWithError("station-sim did not start");
            return;
        }
        QTimer::singleShot((segundos + 60) * 1000, &loop, &QEventLoop::quit);
        double cpuTercio[2] = {-1, -1}, paredTercio[2] = {0, 0};
        for (int i = 0; i < 2; ++i)
            QTimer::singleShot(segundos * 1000 * (i + 1) / 3, &loop, [&, i] {
                cpuTercio[i] = cpuSeconds();
                paredTercio[i] = double(reloj.elapsed()) / 1000.0;
            });
        loop.exec();
        const double cpu = cpuSeconds() - cpu0;
        const double pared = double(reloj.elapsed()) / 1000.0;
        const QString salida = QString::fromUtf8(sim.readAllStandardOutput());
        std::fprintf(stderr, "%s", qPrintable(salida));
        if (sim.state() != QProcess::NotRunning || sim.exitCode() != 0) {
            sim.kill();
            sim.waitForFinished();
            state.SkipWithError("station-sim did not finish");
            return;
        }
        state.counters["lines"] = campo(salida, QStringLiteral("lines"));
        state.counters["late"] = campo(salida, QStringLiteral("late"));
        state.counters["missing"] = campo(salida, QStringLiteral("missing"));
        state.counters["faulty_stations"] = campo(salida, QStringLiteral("stations-with-late-or-missing"));
        state.counters["connected"] = campo(salida, QStringLiteral("connected"));
        state.counters["gap_max_ms"] = campo(salida, QStringLiteral("gap-max-ms"));
        state.counters["gap_p99_ms"] = campo(salida, QStringLiteral("gap-p99-ms"));
        state.counters["console_cpu_pct"] = 100.0 * cpu / pared;
        state.counters["console_cpu_steady_pct"] = cpuTercio[1] < 0 || paredTercio[1] <= paredTercio[0]
            ? -1 : 100.0 * (cpuTercio[1] - cpuTercio[0]) / (paredTercio[1] - paredTercio[0]);
        state.counters["logins_handled"] = double(loginMs.size());
        state.counters["login_proc_p50_ms"] = percentile(loginMs, 50);
        state.counters["login_proc_p99_ms"] = percentile(loginMs, 99);
        state.counters["login_proc_max_ms"] = loginMs.empty() ? 0 : *std::max_element(loginMs.begin(), loginMs.end());
        state.counters["login_answer_p99_ms"] = campo(salida, QStringLiteral("answer-p99-ms"));
    }
}
BENCHMARK(BM_ProtocolStations)->Arg(1000)->Arg(5000)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_NO_GLIB", "1");   // the console's event loop (console/main.cpp)
    QCoreApplication app(argc, argv);
    gBin = qEnvironmentVariable("ORV_BIN_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
