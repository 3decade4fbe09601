// The console's billing under database faults and floods, measured on the built programs:
//   GapUnderSqliteLock   - the longest time between two status lines of any of three stations
//                          while this process holds SQLite's write lock (ORV_BENCH_LOCK_MS,
//                          default 40 s) and two sessions end; goal under 1.5 s;
//   PgBackToApplied      - from a PostgreSQL server (a cluster of the benchmark's own) started
//                          again after ORV_BENCH_PG_DOWN_MS (default 30 s) down to the close that
//                          ended meanwhile being applied; goal under 10 s;
//   GapUnderPgHang       - the longest time between two status lines of any of three stations
//                          while every process of a PostgreSQL server (a cluster of the
//                          benchmark's own) is stopped with SIGSTOP for ORV_BENCH_PG_HANG_MS
//                          (default 30 s) and two sessions end; goal under 1.5 s, each close
//                          applied once after the server is resumed;
//   GapUnderCommitWait   - the longest time between two status lines of any of three stations
//                          while every commit on a PostgreSQL server (a cluster of the
//                          benchmark's own) waits for a synchronous standby that is down, for
//                          ORV_BENCH_COMMIT_WAIT_MS (default 25 s), and two sessions begin and
//                          end; goal under 1.5 s, each close applied once after the wait ends;
//   GapOperatorUnderSqliteLock - the same while this process holds SQLite's write lock
//                          (ORV_BENCH_LOCK_MS, default 40 s) and the operator saves a new account
//                          every two seconds; the console runs in this process, assembled as its
//                          main() does, so the operator's action runs on its thread; goal under
//                          1.5 s, the account saved once after the lock;
//   ChatFloodMemory      - the console's resident memory growth after ORV_BENCH_FLOOD_MS
//                          (default 120 s) of chat lines from one station as fast as it can send;
//                          goal under 100 MB.
// Each runs ORV_BENCH_REPS times (default 3); the medians are the figures to quote.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include "console/accounts/CuentasLogica.h"
#include "console/accounts/ServicioCuentas.h"
#include "console/app/ConsoleData.h"
#include "console/app/ui/TFrmMain.h"
#include "console/app/PuestosSubsystems.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "BenchSupport.h"
#include "common/ArranqueDesatendido.h"
#include "common/ConsolaProceso.h"
#include "shared/login/ui/ProgramLogin.h"

namespace {

// Folder of the built programs and their language files; set in main before any benchmark runs,
// and read by Sala.
QString gBin;

int envInt(const char *name, int def)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    // Falls back to def when the variable is missing, not a number, zero or negative, so
    // ORV_BENCH_LOCK_MS=0 still gives the default.
    return ok && v > 0 ? v : def;
}

// Waits while still handling this thread's Qt events, so sockets, timers and the in-process
// console keep working; a plain sleep would freeze them.
void esperar(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

// Polls f about every 2 ms while handling events, with one last check after the deadline so a
// condition met during the final slice still counts.
template <typename F>
bool esperarA(F f, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (f())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return f();
}

// Runs a program to its end, up to 120 s; a timeout or nonzero exit prints the command and its
// standard error and gives false.
bool run(const QString &exe, const QStringList &args)
{
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(exe), qPrintable(args.join(' ')),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Listening on port 0 makes the system pick a free port; s releases it on return, and the number
// is handed to the console to listen on.
quint16 puertoLibre()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A venue made by venue-db in a temporary programs' folder (SQLite, or a database of a cluster).
struct Sala {
    // home is the programs' folder and runtime a private XDG_RUNTIME_DIR; both are removed with
    // the Sala.
    QTemporaryDir home, runtime;
    QString db, pgSocket;
    bool ok = false;
    explicit Sala(const QString &socket = {}) : pgSocket(socket)
    {
        QDir(home.path()).mkpath("database");
        QDir(home.path()).mkpath("language");
        // Mode 0700, as the XDG runtime-directory rules ask.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString &f : QDir(gBin + "/language").entryList(QDir::Files))
            QFile::copy(gBin + "/language/" + f, home.path() + "/language/" + f);
        db = home.path() + "/database/venue.db";
        // An empty socket means SQLite with venue.db in the folder; otherwise the orv_bench
        // database on the cluster whose socket folder is given, as postgres with an empty
        // password.
        const QStringList donde = socket.isEmpty() ? QStringList{"--sqlite", db}
                                                   : QStringList{"--pg", socket, "--database", "orv_bench", "--user",
                                                                 "postgres", "--password", ""};
        // Creates the venue with ADMIN's password admin, adds the demo data, then sets
        // opciones.ping to 1; the chain stops at the first failure, leaving ok false.
        ok = run(gBin + "/venue-db", QStringList{"create"} + donde + QStringList{"--admin-password", "admin"})
            && run(gBin + "/venue-db", QStringList{"demo"} + donde) && exec("UPDATE opciones SET ping = 1");
        QFile ini(home.path() + "/database/config.ini");
        ini.open(QIODevice::WriteOnly);
        // The ini tells the console which database to use: TYPE=0 with the SQLite file, or TYPE=1
        // with server, database and user on PostgreSQL.
        if (socket.isEmpty())
            QTextStream(&ini) << "[CONNECTION]\nTYPE=0\n[DBOFILES]\n" << db << "=\n";
        else
            QTextStream(&ini) << "[CONNECTION]\nTYPE=1\n[SERVERS]\n" << socket << "=\n[DATABASES]\norv_bench=\n"
                              << "[AUTHENTICATION]\nTYPE=1\n[USERS]\npostgres=\n";
    }
    QSqlDatabase abrir(const QString &nombre)
    {
        // Registers a named Qt connection; the handle must be gone before removeDatabase with that
        // name, which is why exec and movimientos open it inside an inner block.
        QSqlDatabase c = QSqlDatabase::addDatabase(pgSocket.isEmpty() ? "QSQLITE" : "QPSQL", nombre);
        if (pgSocket.isEmpty()) {
            c.setDatabaseName(db);
        } else {
            c.setHostName(pgSocket);
            c.setDatabaseName("orv_bench");
            c.setUserName("postgres");
        }
        // A connection that did not open makes later queries fail, so callers see false or -1.
        c.open();
        return c;
    }
    bool exec(const QString &sql)
    {
        bool r = false;
        {
            QSqlDatabase c = abrir("bench_exec");
            r = QSqlQuery(c).exec(sql);
        }
        QSqlDatabase::removeDatabase("bench_exec");
        return r;
    }
    // Counts the account's movcuentas rows with tipomov 1, or -1 when the query fails; the
    // benchmarks take a rise by one as that session's close being applied.
    int movimientos(const QString &login)
    {
        int n = -1;
        {
            QSqlDatabase c = abrir("bench_mov");
            QSqlQuery q(c);
            q.prepare("SELECT COUNT(*) FROM movcuentas WHERE cuenta = ? AND tipomov = 1");
            q.addBindValue(login);
            if (q.exec() && q.next())
                n = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase("bench_mov");
        return n;
    }
};

// Runs the console's test build as a child process on a free port, with the unattended environment
// of the given Sala.
struct Consola {
    QProcess p;
    // Picked when the object is built, before the constructor body passes it in ORV_CONSOLE_PORT.
    quint16 port = puertoLibre();
    Consola(Sala &s)
    {
        QProcessEnvironment env = orv::bench::entornoDesatendido(s.home.path(), s.runtime.path(), QStringLiteral("admin"));
        env.insert("ORV_CONSOLE_PORT", QString::number(port));
        p.setProcessEnvironment(env);
        p.start(orv::bench::programaDePrueba("orvenda_prueba"), {});
        // Waits only for the process to start; escuchando tells when it serves.
        p.waitForStarted(10000);
    }
    bool escuchando()
    {
        QByteArray err;
        // Waits up to 60 s for the start trace to print orv-trace listening; the text accumulates
        // across reads because a line may arrive in pieces.
        return esperarA([&] {
            err += p.readAllStandardError();
            return err.contains("orv-trace listening");
        }, 60000);
    }
    qint64 rssKb()
    {
        // Reads VmRSS in kB from /proc/<pid>/status: the line 'VmRSS:   123456 kB' gives 123456;
        // -1 when the file or the line is missing.
        QFile f(QStringLiteral("/proc/%1/status").arg(p.processId()));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &l : f.readAll().split('\n'))
            if (l.startsWith("VmRSS:"))
                return l.mid(6).trimmed().split(' ').first().toLongLong();
        return -1;
    }
    ~Consola()
    {
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

// A station client that notes when its lines arrive.
using Cliente = orvtest::Oyente;

// A and B log in as ANA and PEDRO and C sends only ACK; then this process holds SQLite's write
// lock for lockMs, A and B end their sessions a quarter of the way in, and the result is the
// longest silence any station saw from desde.
void GapUnderSqliteLock(benchmark::State &state)
{
    const int lockMs = envInt("ORV_BENCH_LOCK_MS", 40000);
    for (auto _ : state) {
        Sala sala;
        if (!sala.ok)
            return state.SkipWithError("venue-db failed");
        Consola consola(sala);
        if (!consola.escuchando())
            return state.SkipWithError("the console did not start");
        Cliente a(consola.port, "PC03", "192.168.1.103"), b(consola.port, "PC04", "192.168.1.104"),
            c(consola.port, "PC05", "192.168.1.105");
        a.dice("CLI\tANA\tana1");
        b.dice("CLI\tPEDRO\tpedro1");
        c.dice("ACK\t");
        if (!a.espera("\tANA\t", 10000) || !b.espera("\tPEDRO\t", 10000))
            return state.SkipWithError("no login");
        QSqlDatabase otra = sala.abrir("bench_lock");
        // BEGIN IMMEDIATE takes SQLite's write lock at once and keeps it until the ROLLBACK, so
        // every write the console tries meanwhile meets a busy database.
        QSqlQuery(otra).exec("BEGIN IMMEDIATE");
        const qint64 desde = c.ahora();
        // With the default 40 s, the sessions end 10 s into the lock, which then lasts 30 s more.
        esperar(lockMs / 4);
        a.dice("CLINO\t");
        b.dice("CLINO\t");
        esperar(lockMs - lockMs / 4);
        QSqlQuery(otra).exec("ROLLBACK");
        otra.close();
        // Three seconds after the lock for the delayed closes to be written before they are
        // counted.
        esperar(3000);
        const qint64 hueco = std::max({a.mayorHueco(desde), b.mayorHueco(desde), c.mayorHueco(desde)});
        // Manual time in seconds from hueco in milliseconds, so the reported time is the gap.
        state.SetIterationTime(double(hueco) / 1000.0);
        state.counters["max_gap_ms"] = double(hueco);
        // 1 only when ANA and PEDRO each have exactly one tipomov 1 row, so a close that is lost
        // or written twice both give 0.
        state.counters["applied"] = sala.movimientos("ANA") == 1 && sala.movimientos("PEDRO") == 1 ? 1 : 0;
    }
    QSqlDatabase::removeDatabase("bench_lock");
}

// A PostgreSQL cluster of the benchmark's own, so stopping it disturbs nobody.
struct Cluster {
    QString bin;
    std::unique_ptr<QTemporaryDir> dir;
    bool ok = false;
    // Takes the last version folder in name order; with none installed, ok stays false.
    Cluster()
    {
        const QStringList v = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (v.isEmpty())
            return;
        bin = "/usr/lib/postgresql/" + v.last() + "/bin/";
        dir = std::make_unique<QTemporaryDir>("/tmp/orv-pgb-XXXXXX");
        QFile::setPermissions(dir->path(), QFileDevice::Permissions(0x7755));
        // PostgreSQL refuses to run as root, so as root the folder is handed to postgres and pg
        // runs each tool through runuser.
        if (::geteuid() == 0)
            QProcess::execute("chown", {"postgres:postgres", dir->path()});
        // Trust authentication for user postgres, no sync at initdb, UTF-8 with the C locale; ok
        // only when initdb and the first start both succeed.
        ok = pg("initdb", {"-D", dir->path() + "/data", "-U", "postgres", "-A", "trust", "--no-sync", "-E", "UTF8",
                           "--locale=C.UTF-8"})
            && start();
    }
    ~Cluster()
    {
        // Immediate stop without a checkpoint, since the data goes with the temporary folder.
        if (ok)
            pg("pg_ctl", {"-D", dir->path() + "/data", "-m", "immediate", "-w", "stop"});
    }
    bool pg(const QString &program, const QStringList &args)
    {
        return ::geteuid() == 0 ? run("runuser", QStringList{"-u", "postgres", "--", bin + program} + args)
                                : run(bin + program, args);
    }
    bool start()
    {
        // No TCP address, only a Unix socket in the cluster folder, which is the socket folder
        // Sala gets; fsync off; -w waits up to 30 s for the server to accept connections.
        return pg("pg_ctl", {"-D", dir->path() + "/data", "-l", dir->path() + "/server.log", "-w", "-t", "30", "-o",
                             "-c listen_addresses='' -c unix_socket_directories='" + dir->path() + "' -c fsync=off",
                             "start"});
    }
    // Fast stop ends the sessions and shuts the server down cleanly, so start can bring it back on
    // the same data.
    bool stop() { return pg("pg_ctl", {"-D", dir->path() + "/data", "-m", "fast", "-w", "stop"}); }
    // Every process of this cluster (the postmaster and its children) stopped or resumed.
    bool senal(int s)
    {
        QFile f(dir->path() + "/data/postmaster.pid");
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // The first line of postmaster.pid is the postmaster's PID.
        const int postmaster = f.readLine().trimmed().toInt();
        if (postmaster <= 0)
            return false;
        ::kill(postmaster, s);
        for (const QString &d : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile st("/proc/" + d + "/stat");
            if (!st.open(QIODevice::ReadOnly))
                continue;
            const QByteArray t = st.readAll();
            // In each stat file the fields after the command name, which ends at the last ')', are
            // the state and then the parent PID: '123 (postgres) S 100 ...' gives campos S, 100,
            // so campos[1] is the parent.
            const QList<QByteArray> campos = t.mid(t.lastIndexOf(')') + 2).split(' ');
            // Signals only the postmaster's direct children.
            if (campos.size() > 1 && campos.at(1).toInt() == postmaster)
                ::kill(pid_t(d.toInt()), s);
        }
        return true;
    }
};

// Stops the cluster half a second before ANA's session ends and keeps it down downMs; the time is
// measured from the restart until ANA's count of tipomov 1 rows has risen by one, giving up after
// 60 s.
void PgBackToApplied(benchmark::State &state)
{
    const int downMs = envInt("ORV_BENCH_PG_DOWN_MS", 30000);
    for (auto _ : state) {
        Cluster cluster;
        if (!cluster.ok)
            return state.SkipWithError("no PostgreSQL cluster of its own");
        Sala sala(cluster.dir->path());
        if (!sala.ok)
            return state.SkipWithError("venue-db failed");
        {
            // The console lives in this inner block, so it is terminated before bench_mov is
            // removed and before sala and cluster go.
            Consola consola(sala);
            if (!consola.escuchando())
                return state.SkipWithError("the console did not start");
            Cliente a(consola.port, "PC03", "192.168.1.103");
            a.dice("CLI\tANA\tana1");
            if (!a.espera("\tANA\t", 10000))
                return state.SkipWithError("no login");
            // Read while the server is up; the target is this plus one.
            const int antes = sala.movimientos("ANA");
            cluster.stop();
            esperar(500);
            a.dice("CLINO\t");
            esperar(downMs);
            cluster.start();
            QElapsedTimer t;
            t.start();
            // Each poll opens a fresh connection through movimientos; while the server is still
            // coming up it gives -1, and the wait goes on.
            const bool hecho = esperarA([&] { return sala.movimientos("ANA") == antes + 1; }, 60000);
            const double s = double(t.elapsed()) / 1000.0;
            state.SetIterationTime(s);
            state.counters["back_to_applied_ms"] = s * 1000;
            state.counters["applied"] = hecho ? 1 : 0;
        }
        sala.exec("SELECT 1");
        QSqlDatabase::removeDatabase("bench_mov");
    }
}

// SIGSTOP freezes every server process so the console's queries hang instead of failing; two
// sessions end a quarter of the way in, and the gap is read before SIGCONT, so only the frozen
// span counts.
void GapUnderPgHang(benchmark::State &state)
{
    const int hangMs = envInt("ORV_BENCH_PG_HANG_MS", 30000);
    for (auto _ : state) {
        Cluster cluster;
        if (!cluster.ok)
            return state.SkipWithError("no PostgreSQL cluster of its own");
        Sala sala(cluster.dir->path());
        if (!sala.ok)
            return state.SkipWithError("venue-db failed");
        {
            Consola consola(sala);
            if (!consola.escuchando())
                return state.SkipWithError("the console did not start");
            Cliente a(consola.port, "PC03", "192.168.1.103"), b(consola.port, "PC04", "192.168.1.104"),
                c(consola.port, "PC05", "192.168.1.105");
            a.dice("CLI\tANA\tana1");
            b.dice("CLI\tPEDRO\tpedro1");
            c.dice("ACK\t");
            if (!a.espera("\tANA\t", 10000) || !b.espera("\tPEDRO\t", 10000))
                return state.SkipWithError("no login");
            const int anaAntes = sala.movimientos("ANA"), pedroAntes = sala.movimientos("PEDRO");
            cluster.senal(SIGSTOP);
            const qint64 desde = c.ahora();
            esperar(hangMs / 4);
            a.dice("CLINO\t");
            b.dice("CLINO\t");
            esperar(hangMs - hangMs / 4);
            const qint64 hueco = std::max({a.mayorHueco(desde), b.mayorHueco(desde), c.mayorHueco(desde)});
            cluster.senal(SIGCONT);
            // After SIGCONT, up to 30 s for both closes to land, then 3 s more so a close written
            // twice would show in the final count.
            const bool aplicados = esperarA([&] {
                return sala.movimientos("ANA") == anaAntes + 1 && sala.movimientos("PEDRO") == pedroAntes + 1;
            }, 30000);
            esperar(3000);
            state.SetIterationTime(double(hueco) / 1000.0);
            state.counters["max_gap_ms"] = double(hueco);
            // 1 only when both counts rose and are still exactly one more after the extra 3 s.
            state.counters["applied_once"] = aplicados && sala.movimientos("ANA") == anaAntes + 1
                    && sala.movimientos("PEDRO") == pedroAntes + 1 ? 1 : 0;
        }
        QSqlDatabase::removeDatabase("bench_mov");
    }
}

// Each commit waits for a synchronous standby that never connects; the counts are read before
// that, and the console starts under the wait, so its logins and closes all meet waiting commits.
void GapUnderCommitWait(benchmark::State &state)
{
    const int waitMs = envInt("ORV_BENCH_COMMIT_WAIT_MS", 25000);
    for (auto _ : state) {
        Cluster cluster;
        if (!cluster.ok)
            return state.SkipWithError("no PostgreSQL cluster of its own");
        Sala sala(cluster.dir->path());
        if (!sala.ok)
            return state.SkipWithError("venue-db failed");
        // ALTER SYSTEM only writes the setting; pg_reload_conf makes the server take it, and the
        // 500 ms give it time.
        const auto standby = [&](bool ausente) {
            sala.exec(ausente ? "ALTER SYSTEM SET synchronous_standby_names = 'ausente'"
                              : "ALTER SYSTEM RESET synchronous_standby_names");
            sala.exec("SELECT pg_reload_conf()");
            esperar(500);
        };
        {
            const int anaAntes = sala.movimientos("ANA"), pedroAntes = sala.movimientos("PEDRO");
            standby(true);
            Consola consola(sala);
            if (!consola.escuchando())
                return state.SkipWithError("the console did not start");
            Cliente a(consola.port, "PC03", "192.168.1.103"), b(consola.port, "PC04", "192.168.1.104"),
                c(consola.port, "PC05", "192.168.1.105");
            c.dice("ACK\t");
            // 1.5 s for c's first lines before the gap window opens.
            esperar(1500);
            // The window opens before the logins, so their waiting commits count too; the closes
            // come a third in, at about 8.3 s with the default 25 s.
            const qint64 desde = c.ahora();
            a.dice("CLI\tANA\tana1");
            b.dice("CLI\tPEDRO\tpedro1");
            if (!a.espera("\tANA\t", 10000) || !b.espera("\tPEDRO\t", 10000))
                return state.SkipWithError("no login");
            esperar(waitMs / 3);
            a.dice("CLINO\t");
            b.dice("CLINO\t");
            esperar(waitMs - waitMs / 3);
            const qint64 hueco = std::max({a.mayorHueco(desde), b.mayorHueco(desde), c.mayorHueco(desde)});
            // Resetting the setting releases the waiting commits.
            standby(false);
            const bool aplicados = esperarA([&] {
                return sala.movimientos("ANA") == anaAntes + 1 && sala.movimientos("PEDRO") == pedroAntes + 1;
            }, 30000);
            esperar(3000);
            state.SetIterationTime(double(hueco) / 1000.0);
            state.counters["max_gap_ms"] = double(hueco);
            state.counters["applied_once"] = aplicados && sala.movimientos("ANA") == anaAntes + 1
                    && sala.movimientos("PEDRO") == pedroAntes + 1 ? 1 : 0;
        }
        QSqlDatabase::removeDatabase("bench_mov");
    }
}

// The console's login, answered by the automatic login as main() installs it.
struct LoginDiferido : orv::ProgramLogin {
    // Filled in after TFrmMain is built, because AccesoLogin needs the language frmMain provides
    // while TFrmMain already takes this login; until then each call gives false, empty or null.
    std::unique_ptr<orv::AccesoLogin> impl;
    bool exec(bool soloOperador) override { return impl && impl->exec(soloOperador); }
    QString operatorName() const override { return impl ? impl->operatorName() : QString(); }
    std::shared_ptr<orv::Database> database() const override { return impl ? impl->database() : nullptr; }
    void setLanguage(int n) override { if (impl) impl->setLanguage(n); }
    QDialog *dialog() override { return impl ? impl->dialog() : nullptr; }
};

// The console runs in this process on this thread, so the loop below both handles its events and
// calls the account save itself; a save blocked by the lock holds up the console's status lines
// directly.
void GapOperatorUnderSqliteLock(benchmark::State &state)
{
    using namespace orv;
    const int lockMs = envInt("ORV_BENCH_LOCK_MS", 40000);
    // Every message box answers Ok at once, so no dialog waits for a user; the hook is reset after
    // the loop.
    MessageBox::setHook([](const MessageBox::Request &) { return MessageBox::Answer::Ok; });
    for (auto _ : state) {
        Sala sala;
        if (!sala.ok)
            return state.SkipWithError("venue-db failed");
        // Points the in-process console at this venue's folder; cleared at the end of the
        // iteration.
        ProgramPaths::setHome(sala.home.path());
        const quint16 port = puertoLibre();
        double hueco = -1, accionMasLarga = 0;
        int acciones = 0, guardada = 0;
        {
            // As main() assembles the console.
            LoginDiferido login;
            // Asked anew on each call, so the data and subsystems use whatever connection the
            // login holds at that moment.
            auto database = [&login]() -> Database * { return login.database().get(); };
            SqlConsoleData data(database);
            PuestosSubsystems subsystems(database);
            subsystems.setOperador([&login] { return login.operatorName(); });
            TFrmMain frmMain(subsystems, data, login);
            frmMain.startup().setPort(port);
            bool arrancada = false;
            // Only Result::Started counts as started.
            QObject::connect(&frmMain, &TFrmMain::startFinished, [&](int r) {
                arrancada = r == int(ConsoleStartup::Result::Started);
            });
            login.impl = std::make_unique<AccesoLogin>(AccessRight::Console, frmMain.lenguaje().language());
            // Answers the login dialog as ADMIN with password admin, as the unattended start does.
            new orvtest::AutoLogin(login.dialog(), QStringLiteral("ADMIN"), QStringLiteral("admin"));
            frmMain.show();
            if (!esperarA([&] { return arrancada; }, 60000))
                return state.SkipWithError("the console did not start");
            Cliente a(port, "PC03", "192.168.1.103"), b(port, "PC04", "192.168.1.104"), c(port, "PC05", "192.168.1.105");
            a.dice("CLI\tANA\tana1");
            b.dice("CLI\tPEDRO\tpedro1");
            c.dice("ACK\t");
            if (!a.espera("\tANA\t", 10000) || !b.espera("\tPEDRO\t", 10000))
                return state.SkipWithError("no login");

            // What the account editor's OK does, on the console's own connection and thread.
            ServicioCuentas servicio(database, subsystems.cuentas());
            // Saves the new account BENCH1 as the editor's OK would, timing each try; a DbError
            // counts as a failed try, and the longest try and the number of tries are kept.
            const auto nuevaCuenta = [&] {
                FormCuenta f;
                f.esNueva = true;
                f.login = QStringLiteral("BENCH1");
                f.pass1 = f.pass2 = QStringLiteral("bench1");
                f.chkDinero = true;
                f.tarifa = 0;
                f.fechaNac = QDate(1990, 1, 1);
                f.alta = f.ultima = QDate::currentDate();
                QElapsedTimer t;
                t.start();
                bool ok = false;
                try {
                    ok = servicio.guardarCuenta(planCuenta(f, 1), true).ok;
                } catch (const DbError &) {
                }
                accionMasLarga = std::max(accionMasLarga, double(t.elapsed()));
                ++acciones;
                return ok;
            };

            QSqlDatabase otra = sala.abrir("bench_lock");
            QSqlQuery(otra).exec("BEGIN IMMEDIATE");
            const qint64 desde = c.ahora();
            QElapsedTimer t;
            t.start();
            // First save at 0.5 s, then every 2 s: with the default 40 s, about 20 tries under the
            // lock.
            int siguiente = 500;
            while (t.elapsed() < lockMs) {
                if (t.elapsed() >= siguiente) {
                    nuevaCuenta();
                    siguiente += 2000;
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(2);
            }
            // Read before the ROLLBACK, so only the locked span counts.
            hueco = double(std::max({a.mayorHueco(desde), b.mayorHueco(desde), c.mayorHueco(desde)}));
            QSqlQuery(otra).exec("ROLLBACK");
            otra.close();
            esperar(500);
            // One more save after the lock; saved_once then tells whether BENCH1 exists exactly
            // once, whatever the earlier tries did.
            nuevaCuenta();
            // Closing the window and leaving the block destroys the console before bench_lock is
            // removed and the count is read.
            frmMain.close();
            esperar(500);
        }
        QSqlDatabase::removeDatabase("bench_lock");
        {
            // Read on a fresh connection once the console is gone.
            QSqlDatabase c = sala.abrir("bench_cuenta");
            QSqlQuery q(c);
            if (q.exec("SELECT COUNT(*) FROM cuentas WHERE login = 'BENCH1'") && q.next())
                guardada = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase("bench_cuenta");
        ProgramPaths::setHome({});
        state.SetIterationTime(hueco / 1000.0);
        state.counters["max_gap_ms"] = hueco;
        state.counters["actions"] = acciones;
        state.counters["longest_action_ms"] = accionMasLarga;
        state.counters["saved_once"] = guardada == 1 ? 1 : 0;
    }
    MessageBox::setHook({});
}

// Takes the console's resident memory before and after a flood of chat lines from PC03 over a raw
// socket, and how long station PC04 went without a line meanwhile.
void ChatFloodMemory(benchmark::State &state)
{
    const int floodMs = envInt("ORV_BENCH_FLOOD_MS", 120000);
    for (auto _ : state) {
        Sala sala;
        if (!sala.ok)
            return state.SkipWithError("venue-db failed");
        Consola consola(sala);
        if (!consola.escuchando())
            return state.SkipWithError("the console did not start");
        Cliente buena(consola.port, "PC04", "192.168.1.104");
        buena.dice("ACK\t");
        esperar(2000);
        const qint64 antes = consola.rssKb();
        QTcpSocket flood;
        flood.connectToHost(QHostAddress::LocalHost, consola.port);
        flood.waitForConnected(3000);
        // Station, address, MSG and 1000 x's, ended by a carriage return: 23 + 1000 + 1 = 1024
        // bytes, so a block of 32 lines is 32 KiB.
        const QByteArray linea = "PC03\t192.168.1.103\tMSG\t" + QByteArray(1000, 'x') + "\r";
        QByteArray bloque;
        for (int i = 0; i < 32; ++i)
            bloque += linea;
        const qint64 desde = buena.ahora();
        QElapsedTimer t;
        t.start();
        qint64 enviados = 0;
        while (t.elapsed() < floodMs) {
            // Writes only while under 1 MiB is queued, so a console that reads slowly does not
            // swell this process's buffer; enviados counts bytes queued, not bytes the console
            // read.
            if (flood.bytesToWrite() < 1 << 20) {
                flood.write(bloque);
                enviados += bloque.size();
            }
            // Short event slices keep the socket flushing.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        esperar(2000);
        const qint64 despues = consola.rssKb();
        // kB to MB: 51200 kB more gives 50.
        state.SetIterationTime(double(despues - antes) / 1024.0);
        state.counters["rss_growth_mb"] = double(despues - antes) / 1024.0;
        state.counters["sent_mb"] = double(enviados) / (1 << 20);
        state.counters["max_gap_ms_other_station"] = double(buena.mayorHueco(desde));
    }
}

} // namespace

// One iteration per repetition with manual time: each run is one long scenario, repeated
// ORV_BENCH_REPS times; envInt is read here during static initialization, before main.
BENCHMARK(GapUnderSqliteLock)->UseManualTime()->Iterations(1)->Repetitions(envInt("ORV_BENCH_REPS", 3))->Unit(benchmark::kMillisecond);
BENCHMARK(PgBackToApplied)->UseManualTime()->Iterations(1)->Repetitions(envInt("ORV_BENCH_REPS", 3))->Unit(benchmark::kMillisecond);
BENCHMARK(GapUnderPgHang)->UseManualTime()->Iterations(1)->Repetitions(envInt("ORV_BENCH_REPS", 3))->Unit(benchmark::kMillisecond);
BENCHMARK(GapUnderCommitWait)->UseManualTime()->Iterations(1)->Repetitions(envInt("ORV_BENCH_REPS", 3))->Unit(benchmark::kMillisecond);
BENCHMARK(GapOperatorUnderSqliteLock)->UseManualTime()->Iterations(1)->Repetitions(envInt("ORV_BENCH_REPS", 3))->Unit(benchmark::kMillisecond);
BENCHMARK(ChatFloodMemory)->UseManualTime()->Iterations(1)->Repetitions(envInt("ORV_BENCH_REPS", 3))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The console of GapOperatorUnderSqliteLock runs in this process: its windows stay offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication rather than QCoreApplication, because the in-process console shows widgets.
    QApplication app(argc, argv);
    // The programs: ORV_BIN_DIR (set by the bench runner), else <build>/bin beside <build>/bench.
    gBin = qEnvironmentVariable("ORV_BIN_DIR", QCoreApplication::applicationDirPath() + "/../bin");
    // gBin is already set, since Sala reads it during the benchmarks.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
