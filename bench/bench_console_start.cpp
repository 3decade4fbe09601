// Start-up of the console, measured on the built program:
//   ProcessStartToWindow - from starting the process to the main window shown;
//   ProcessStartToLogin  - from starting the process to the login dialog on screen (the start
//                          timer of the main window waits 500 ms before it shows the dialog);
//   LoginToListening     - from the operator's login to the station socket listening, with 500
//                          stations in PUESTOS (the whole start sequence), on SQLite.
// The programs' folder is a temporary one with a database made by venue-db; the console is its test
// build (the program's own main routine), whose login is answered (ORV_AUTOLOGIN) and whose
// moments come from its start trace (ORV_STARTUP_TRACE).
#include <benchmark/benchmark.h>
#include "BenchSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

QString gBin;
QTemporaryDir *gHome = nullptr;
QTemporaryDir *gRuntime = nullptr;
const QString kPassword = QStringLiteral("bench-pw");
const int kStations = 500;

bool prepare()
{
    gHome = new QTemporaryDir;
    gRuntime = new QTemporaryDir;
    const QString db = orv::bench::prepararCarpetaProgramas(gHome->path(), gBin, kPassword);
    if (db.isEmpty())
        return false;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "bench");
        c.setDatabaseName(db);
        if (!c.open())
            return false;
        QSqlQuery q(c);
        q.exec("DELETE FROM puestos");
        c.transaction();
        q.prepare("INSERT INTO puestos (npuesto, ip, host, estado) VALUES (?, ?, ?, ?)");
        for (int i = 1; i <= kStations; ++i) {
            q.addBindValue(i);
            q.addBindValue(QString("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1));
            q.addBindValue(QString("PC%1").arg(i));
            q.addBindValue(i % 10 == 0 ? 3 : 0);
            if (!q.exec()) {
                std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
                return false;
            }
        }
        c.commit();
    }
    QSqlDatabase::removeDatabase("bench");
    return orv::bench::escribirConfigIni(gHome->path(), db);
}

// How long one start may take before the run counts as failed (never as a figure).
const int kDeadlineMs = 20000;

// One start of the console: the trace moments (the program's own clock) and when each line
// reached this process (wall clock from the process start), in seconds.
struct Start {
    std::map<std::string, double> marks;
    std::map<std::string, double> wall;
    bool timedOut = false;
    QByteArray otherOutput;   // the program's messages other than the trace, for the error text
};

// Starts the console, logs in, waits until it listens (or the deadline passes, or it exits).
Start startOnce()
{
    Start s;
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess p;
    QProcessEnvironment env = orv::bench::entornoDesatendido(gHome->path(), gRuntime->path(), kPassword);
    env.insert("ORV_CONSOLE_PORT", QString::number(port));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(gHome->path());
    // The trace comes on stderr; merged, so that waitForReadyRead wakes for it (it waits on the
    // current read channel only, and would otherwise sleep its whole timeout).
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer wall;
    wall.start();
    p.start(orv::bench::programaDePrueba("orvenda_prueba"), {});
    QByteArray buffer;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        p.waitForReadyRead(50);
        buffer += p.readAll();
        const double now = wall.nsecsElapsed() / 1e9;
        while (buffer.contains('\n')) {
            const int nl = buffer.indexOf('\n');
            const QByteArray line = buffer.left(nl);
            buffer.remove(0, nl + 1);
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 3 && f[0] == "orv-trace") {
                s.marks[f[1].toStdString()] = f[2].toDouble() / 1e6;
                s.wall[f[1].toStdString()] = now;
            } else {
                s.otherOutput += line + '\n';
            }
        }
        if (s.marks.count("listening"))
            break;
        if (wall.elapsed() > kDeadlineMs) {
            s.timedOut = true;
            break;
        }
    }
    p.kill();
    p.waitForFinished(5000);
    return s;
}

// Stops the benchmark with the reason when the start did not reach `mark` in time.
bool reached(benchmark::State &state, const Start &s, const char *mark)
{
    // A line read after the deadline is no figure: it measures the wait, not the console.
    if (s.wall.count(mark) && s.wall.at(mark) * 1000 <= kDeadlineMs)
        return true;
    std::string why = s.timedOut ? std::string("no '") + mark + "' within " + std::to_string(kDeadlineMs) + " ms"
                                 : std::string("the console ended before '") + mark + "'";
    const QByteArray tail = s.otherOutput.right(300).simplified();
    if (!tail.isEmpty())
        why += "; it said: " + tail.toStdString();
    state.SkipWithError(why.c_str());
    return false;
}

void ProcessStartToWindow(benchmark::State &state)
{
    for (auto _ : state) {
        const Start s = startOnce();
        if (!reached(state, s, "main-shown"))
            break;
        state.SetIterationTime(s.wall.at("main-shown"));
    }
}

void ProcessStartToLogin(benchmark::State &state)
{
    for (auto _ : state) {
        const Start s = startOnce();
        if (!reached(state, s, "login-shown"))
            break;
        state.SetIterationTime(s.wall.at("login-shown"));
    }
}

void LoginToListening(benchmark::State &state)
{
    for (auto _ : state) {
        const Start s = startOnce();
        if (!reached(state, s, "login-ok") || !reached(state, s, "listening"))
            break;
        state.SetIterationTime(s.marks.at("listening") - s.marks.at("login-ok"));
    }
}

} // namespace

BENCHMARK(ProcessStartToWindow)->UseManualTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(ProcessStartToLogin)->UseManualTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(LoginToListening)->UseManualTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The programs: ORV_BIN_DIR (set by the bench runner), else <build>/bin beside <build>/bench.
    gBin = qEnvironmentVariable("ORV_BIN_DIR", QCoreApplication::applicationDirPath() + "/../bin");
    if (!QFile::exists(orv::bench::programaDePrueba("orvenda_prueba")) || !prepare()) {
        std::fprintf(stderr, "needs orvenda_prueba beside the benchmarks and venue-db in %s\n", qPrintable(gBin));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete gHome;
    delete gRuntime;
    return 0;
}
