// The configuration program:
//   ProcessStartToLoggedIn - from starting Parametros to its links window usable after the login
//                            (the login is deferred 200 ms after the window shows, as designed);
//   LoginShownToLoggedIn   - from the login dialog on screen to the links window usable;
//   SaveOptionsPage        - saving one options page (checks, re-read, the page's columns), SQLite;
//   RewriteLanguageFiles   - adding a language to 66 language files (and removing it again, so
//                            every iteration rewrites the same amount), config.ini and setup.ini.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include "BenchSupport.h"
#include "config/languages/LanguageFiles.h"
#include "config/options/OpcionesPaginas.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"
#include "shared/options/Options.h"

using namespace orv;

namespace {

// Folder of the built programs, set in main before prepare(); it is both the source of the copied
// language file and the argument to the programs' folder preparation.
QString gBin;
// Created in prepare() and deleted only at the end of main, so the prepared folder and its
// database outlive every benchmark that reads gHome->path().
QTemporaryDir *gHome = nullptr;
QTemporaryDir *gRuntime = nullptr;
// The same password goes to the folder's preparation and to the started program's environment in
// startOnce.
const QString kPassword = QStringLiteral("bench-pw");

// Fails when the folder preparation returns an empty database path or config.ini cannot be
// written; main then exits with 1 before any benchmark runs.
bool prepare()
{
    gHome = new QTemporaryDir;
    gRuntime = new QTemporaryDir;
    const QString db = bench::prepararCarpetaProgramas(gHome->path(), gBin, kPassword);
    return !db.isEmpty()
           && bench::escribirConfigIni(gHome->path(), db, QStringLiteral("[Languages]\nEspañol=0\nEnglish=1\n"));
}

// Starts the test program and reads its merged output line by line; each line of exactly three
// space-separated fields beginning with "orv-trace" records the seconds since start under its
// second field, so "orv-trace login-ok x" stores the time the line was read and ignores x. Reading
// stops at process end, after 20 s, or once "login-ok" is seen; ok needs both "login-ok" and
// "login-shown".
std::map<std::string, double> startOnce(bool &ok)
{
    std::map<std::string, double> wall;
    QProcess p;
    p.setProcessEnvironment(bench::entornoDesatendido(gHome->path(), gRuntime->path(), kPassword));
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(orv::bench::programaDePrueba("parametros_prueba"), {});
    QByteArray buffer;
    while (p.state() != QProcess::NotRunning && clock.elapsed() < 20000 && !wall.count("login-ok")) {
        // Waiting at most 20 ms per pass keeps the 20 s limit and the exit check responsive even
        // when the program prints nothing.
        p.waitForReadyRead(20);
        buffer += p.readAll();
        // A line without its newline yet stays in the buffer until the rest arrives; a repeated
        // name overwrites the earlier time.
        while (buffer.contains('\n')) {
            const int nl = buffer.indexOf('\n');
            const QList<QByteArray> f = buffer.left(nl).split(' ');
            buffer.remove(0, nl + 1);
            if (f.size() == 3 && f[0] == "orv-trace")
                wall[f[1].toStdString()] = clock.nsecsElapsed() / 1e9;
        }
    }
    // The program keeps running after logging in, so it is killed and reaped here before the next
    // start.
    p.kill();
    p.waitForFinished(5000);
    ok = wall.count("login-ok") && wall.count("login-shown");
    return wall;
}

void ProcessStartToLoggedIn(benchmark::State &state)
{
    for (auto _ : state) {
        bool ok = false;
        const auto w = startOnce(ok);
        if (!ok) {
            state.SkipWithError("Parametros did not log in");
            break;
        }
        // Manual time in seconds from start() to the login-ok line, which includes the program's
        // deferred login.
        state.SetIterationTime(w.at("login-ok"));
    }
}

void LoginShownToLoggedIn(benchmark::State &state)
{
    for (auto _ : state) {
        bool ok = false;
        const auto w = startOnce(ok);
        if (!ok) {
            state.SkipWithError("Parametros did not log in");
            break;
        }
        // Both times share one clock, so the difference leaves out the process start and the time
        // before the dialog showed.
        state.SetIterationTime(w.at("login-ok") - w.at("login-shown"));
    }
}

// Saves the Cuentas page over the database prepared under gHome. Each iteration changes two fields
// so no save repeats the previous values: i=1 gives 1 and "CLAVE", i=2 gives 2 and an empty
// string, and the first field wraps to 0 at i=900.
void SaveOptionsPage(benchmark::State &state)
{
    ConnectionParams params;
    params.file = gHome->path() + "/database/bench.db";
    auto db = Database::open(params);
    Opciones o = loadOptions(*db);
    int i = 0;
    for (auto _ : state) {
        o.dias_cad_cue = (++i) % 900;
        o.pass_ini = (i % 2) ? QStringLiteral("CLAVE") : QString();
        const GuardarResultado r = guardarPagina(*db, OpcionesPagina::Cuentas, o, QString());
        if (r.rechazo) {
            state.SkipWithError("refused");
            break;
        }
    }
}

// Only the adding of Català is timed; the untimed call restores the two languages, so each timed
// call starts from the same files and does the same work.
void RewriteLanguageFiles(benchmark::State &state)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("language");
    // 66 files of the size of a real window's file.
    const QString source = gBin + "/language/FrmOpciones.sil";
    for (int i = 0; i < 66; ++i)
        QFile::copy(source, dir.path() + QStringLiteral("/language/Frm%1.sil").arg(i));
    const QString config = dir.path() + "/config.ini", setup = dir.path() + "/setup.ini";
    QList<Idioma> two{{QStringLiteral("Español"), 0, {}}, {QStringLiteral("English"), 1, {}}};
    QList<Idioma> three = two;
    three << Idioma{QStringLiteral("Català"), 12, {}};
    for (auto _ : state) {
        if (!aplicarIdiomas(dir.path() + "/language", three, config, setup).ok()) {
            state.SkipWithError("rewrite failed");
            break;
        }
        state.PauseTiming();
        aplicarIdiomas(dir.path() + "/language", two, config, setup);
        state.ResumeTiming();
    }
}

} // namespace

// One iteration per repetition makes each of the 10 repetitions a single program start timed by
// SetIterationTime.
BENCHMARK(ProcessStartToLoggedIn)->UseManualTime()->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(LoginShownToLoggedIn)->UseManualTime()->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveOptionsPage)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(RewriteLanguageFiles)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // ORV_BIN_DIR, when set, overrides the bin folder next to this executable.
    gBin = qEnvironmentVariable("ORV_BIN_DIR", QCoreApplication::applicationDirPath() + "/../bin");
    if (!prepare()) {
        std::fprintf(stderr, "cannot prepare the programs' folder\n");
        return 1;
    }
    // Initialize runs after prepare(), so a failed preparation exits without running any
    // benchmark.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete gHome;
    delete gRuntime;
    return 0;
}
