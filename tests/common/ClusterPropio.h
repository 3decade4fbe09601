#pragma once
// A throw-away PostgreSQL cluster of the test's own (unix socket only, trust, user postgres), so
// stopping, restarting or hanging it disturbs no other test. Header-only.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace orvtest {

class ClusterPropio {
public:
    ClusterPropio()
    {
        const QStringList bins = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (bins.isEmpty()) {
            error = "no PostgreSQL server binaries";
            return;
        }
        bin_ = "/usr/lib/postgresql/" + bins.last() + "/bin/";
        dir_ = std::make_unique<QTemporaryDir>("/tmp/orv-pgf-XXXXXX");
        QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        if (::geteuid() == 0)
            QProcess::execute("chown", {"postgres:postgres", dir_->path()});
        ok_ = run("initdb", {"-D", dir_->path() + "/data", "-U", "postgres", "-A", "trust", "--no-sync", "-E", "UTF8",
                             "--locale=C.UTF-8"})
            && start();
    }
    ~ClusterPropio()
    {
        if (!ok_)
            return;
        continuar();
        run("pg_ctl", {"-D", dir_->path() + "/data", "-m", "immediate", "-w", "stop"});
    }
    bool ok() const { return ok_; }
    QString socket() const { return dir_->path(); }
    bool start()
    {
        return run("pg_ctl", {"-D", dir_->path() + "/data", "-l", dir_->path() + "/server.log", "-w", "-t", "30", "-o",
                              "-c listen_addresses='' -c unix_socket_directories='" + dir_->path()
                                  + "' -c fsync=off -c synchronous_commit=off",
                              "start"});
    }
    bool stop() { return run("pg_ctl", {"-D", dir_->path() + "/data", "-m", "fast", "-w", "stop"}); }
    bool restart() { return stop() && start(); }

    // Every process of this cluster (its postmaster and the postmaster's children) stopped, as a
    // server that hangs: connections stay open and nothing answers. continuar() resumes them.
    bool detener() { return senal(SIGSTOP); }
    bool continuar() { return senal(SIGCONT); }
    // Only the postmaster stopped, as a server too loaded to take a connection: the open ones
    // still answer, a new one is neither taken nor refused. continuar() resumes it.
    bool detenerPostmaster()
    {
        const QList<pid_t> p = procesos();
        return !p.isEmpty() && ::kill(p.first(), SIGSTOP) == 0;
    }

    // Commits in that database wait for a synchronous standby that never connects (true), as on
    // a server whose standby is down, or no longer (false). True once the server applies it.
    bool standbyAusente(const QString &database, bool ausente)
    {
        const bool hecho = psql("postgres", "ALTER DATABASE " + database + " SET synchronous_commit = on")
            && psql("postgres", ausente ? "ALTER SYSTEM SET synchronous_standby_names = 'ausente'"
                                        : "ALTER SYSTEM RESET synchronous_standby_names")
            && psql("postgres", "SELECT pg_reload_conf()");
        QString visto;
        for (int i = 0; hecho && i < 50; ++i) {
            if (psql(database, "SHOW synchronous_standby_names", &visto) && visto == (ausente ? "ausente" : ""))
                return true;
            ::usleep(100000);
        }
        return false;
    }

    QString error;

private:
    // One statement through psql on the cluster's socket; *salida gets what it printed.
    bool psql(const QString &database, const QString &sql, QString *salida = nullptr)
    {
        QProcess p;
        p.start(bin_ + "psql", {"-X", "-q", "-t", "-A", "-h", dir_->path(), "-U", "postgres", "-d", database, "-c", sql});
        const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (salida)
            *salida = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        if (!ok)
            error = QString::fromLocal8Bit(p.readAllStandardError());
        return ok;
    }

    QList<pid_t> procesos() const
    {
        QList<pid_t> r;
        QFile f(dir_->path() + "/data/postmaster.pid");
        if (!f.open(QIODevice::ReadOnly))
            return r;
        const pid_t postmaster = pid_t(f.readLine().trimmed().toInt());
        if (postmaster <= 0)
            return r;
        r << postmaster;
        for (const QString &d : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile st("/proc/" + d + "/stat");
            if (!st.open(QIODevice::ReadOnly))
                continue;
            // pid (comm) state ppid ...: the name may hold blanks, so read after its ")".
            const QByteArray s = st.readAll();
            const QList<QByteArray> campos = s.mid(s.lastIndexOf(')') + 2).split(' ');
            if (campos.size() > 1 && campos.at(1).toInt() == postmaster)
                r << pid_t(d.toInt());
        }
        return r;
    }
    bool senal(int s)
    {
        const QList<pid_t> p = procesos();
        for (pid_t pid : p)
            ::kill(pid, s);
        return !p.isEmpty();
    }
    bool run(const QString &program, const QStringList &args)
    {
        QProcess p;
        if (::geteuid() == 0)
            p.start("runuser", QStringList{"-u", "postgres", "--", bin_ + program} + args);
        else
            p.start(bin_ + program, args);
        const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok)
            error = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
        return ok;
    }
    QString bin_;
    std::unique_ptr<QTemporaryDir> dir_;
    bool ok_ = false;
};

} // namespace orvtest
