#pragma once
// The built console as a separate process, for tests that crash it, stop its database or watch
// its lines from outside: a venue made by venue-db (SQLite file or a database of a PostgreSQL
// cluster), config.ini pointing at it, and the console's test build (the program's own main
// routine) started with an automatic login on a free loopback port. Header-only.
#include "platform/IniFile.h"
#include "shared/db/Database.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <utility>

namespace orvtest {

inline QString binDir() { return qEnvironmentVariable("ORV_BIN_DIR"); }
// The console's test build (common/ArranqueDesatendido.h): beside the tests, and in <build>/tests
// for the benchmarks in <build>/bench.
inline QString consolaDePrueba()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + "/orvenda_prueba";
    return QFileInfo::exists(beside) ? beside : QDir::cleanPath(dir + "/../tests/orvenda_prueba");
}

inline bool programsBuilt(QString *missing)
{
    for (const QString &program : {consolaDePrueba(), binDir() + "/venue-db", binDir() + "/station-sim"})
        if (!QFileInfo(program).isExecutable()) {
            *missing = QFileInfo(program).fileName() + " is not built";
            return false;
        }
    return true;
}

// The ports the system hands out by itself (to every listen on port 0 and every outgoing
// connection of the machine): [first, last].
inline std::pair<int, int> puertosDelSistema()
{
    QFile f("/proc/sys/net/ipv4/ip_local_port_range");
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> p = f.readAll().simplified().split(' ');
        if (p.size() == 2 && p.at(0).toInt() > 0 && p.at(1).toInt() >= p.at(0).toInt())
            return {p.at(0).toInt(), p.at(1).toInt()};
    }
    return {32768, 60999};
}

// A port for a console started later. It is free now and lies outside the ports the system hands
// out by itself: one of those may be given to another program's listen or connection before the
// console binds it, and the console's start would end in a "port in use" box. Probed as the
// console listens (every address), so a port busy on another address is not taken either.
inline quint16 freePort()
{
    const auto [primero, ultimo] = puertosDelSistema();
    // The larger stretch outside that range, above the ports of well-known services.
    int desde = 10000, hasta = primero - 1;
    if (65535 - ultimo > hasta - desde) {
        desde = std::max(10000, ultimo + 1);
        hasta = 65535;
    }
    for (int i = 0; hasta - desde > 100 && i < 200; ++i) {
        const quint16 port = quint16(desde + QRandomGenerator::global()->bounded(hasta - desde + 1));
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, port))
            return port;
    }
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, 0))
        return 0;
    return probe.serverPort();
}

class Venue {
public:
    // pgSocket empty: an SQLite file in a temporary home. Otherwise a new database on that cluster
    // (user postgres, trust).
    explicit Venue(const QString &pgSocket = {}, const QString &pgName = {}) : pgSocket_(pgSocket), pgName_(pgName)
    {
        QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(home_.path()).mkpath("database");
        QDir(home_.path()).mkpath("language");
        const QString languages = qEnvironmentVariable("ORV_SOURCE_DIR") + "/resources/language/";
        for (const QString &f : QDir(languages).entryList({"*.sil"}))
            QFile::copy(languages + f, home_.path() + "/language/" + f);
        params_.engine = pgSocket.isEmpty() ? orv::DbEngine::SQLite : orv::DbEngine::PostgreSQL;
        if (pgSocket.isEmpty()) {
            params_.file = home_.path() + "/database/venue.db";
        } else {
            params_.server = pgSocket;
            params_.database = pgName;
            params_.systemAuth = false;
            params_.user = "postgres";
        }
    }
    ~Venue()
    {
        if (!pgSocket_.isEmpty() && made_) {
            try {
                orv::ConnectionParams p = params_;
                p.database = "postgres";
                orv::Database::open(p)->exec("DROP DATABASE IF EXISTS " + pgName_ + " WITH (FORCE)");
            } catch (...) {
            }
        }
    }

    // venue-db create + demo, one-second pings, config.ini. Empty on success, else the error.
    QString make()
    {
        const QStringList where = pgSocket_.isEmpty()
            ? QStringList{"--sqlite", params_.file}
            : QStringList{"--pg", pgSocket_, "--database", pgName_, "--user", "postgres", "--password", ""};
        for (QStringList args : {QStringList{"create"} + where + QStringList{"--admin-password", "admin"},
                                 QStringList{"demo"} + where}) {
            QProcess p;
            p.start(binDir() + "/venue-db", args);
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                return "venue-db " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError());
            made_ = true;
        }
        db()->exec("UPDATE opciones SET ping = 1");
        orv::IniFile ini(home_.path() + "/database/config.ini");
        if (pgSocket_.isEmpty()) {
            ini.writeInt("CONNECTION", "TYPE", 0);
            ini.rewriteList("DBOFILES", {params_.file});
        } else {
            ini.writeInt("CONNECTION", "TYPE", 1);
            ini.rewriteList("SERVERS", {pgSocket_});
            ini.rewriteList("DATABASES", {pgName_});
            ini.writeInt("AUTHENTICATION", "TYPE", 1);
            ini.rewriteList("USERS", {"postgres"});
        }
        return {};
    }

    std::unique_ptr<orv::Database> db() const { return orv::Database::open(params_); }
    const orv::ConnectionParams &params() const { return params_; }
    QString home() const { return home_.path(); }
    QString runtime() const { return runtime_.path(); }
    QString dbFile() const { return params_.file; }

private:
    QTemporaryDir home_, runtime_;
    QString pgSocket_, pgName_;
    orv::ConnectionParams params_;
    bool made_ = false;
};

// One run of the console.
class Console {
public:
    // enHijo: run in the child before the console starts (limits of its own).
    Console(const Venue &v, quint16 port, const QMap<QString, QString> &extraEnv = {},
            std::function<void()> enHijo = {})
    {
        if (enHijo)
            p.setChildProcessModifier(enHijo);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVENDA_HOME", v.home());
        env.insert("XDG_RUNTIME_DIR", v.runtime());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ORV_CONSOLE_PORT", QString::number(port));
        env.insert("ORV_AUTOLOGIN", "ADMIN:admin");
        env.insert("ORV_STARTUP_TRACE", "1");
        for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
            env.insert(it.key(), it.value());
        p.setProcessEnvironment(env);
        p.start(consolaDePrueba(), {});
        p.waitForStarted(10000);
    }
    ~Console()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    // Waits until the console listens; false (err() says why) when it ended or took too long.
    bool waitListening(int ms = 30000)
    {
        const bool done = QTest::qWaitFor([&] {
            err_ += p.readAllStandardError();
            return err_.contains("orv-trace listening") || p.state() != QProcess::Running;
        }, ms);
        return done && err_.contains("orv-trace listening");
    }
    QByteArray err()
    {
        err_ += p.readAllStandardError();
        return err_;
    }
    bool terminate(int ms = 15000)
    {
        if (::kill(pid_t(p.processId()), SIGTERM) != 0)
            return false;
        return p.waitForFinished(ms) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    void killHard()
    {
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(5000);
    }
    QProcess p;

private:
    QByteArray err_;
};

// station-sim running a script, or taking its commands from the test (dice) as the test sees
// what they wait for; heard() collects what it printed.
class Station {
public:
    Station(quint16 port, const QString &name, const QString &ip)
    {
        p.start(binDir() + "/station-sim", {"--port", QString::number(port), "--name", name, "--ip", ip});
        p.waitForStarted(10000);
    }
    Station(quint16 port, const QString &name, const QString &ip, const QString &script, const QString &folder)
    {
        const QString path = folder + "/" + name + "-" + QString::number(++counter()) + ".txt";
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(script.toUtf8());
        f.close();
        p.start(binDir() + "/station-sim", {"--port", QString::number(port), "--name", name, "--ip", ip, "--script", path});
        p.waitForStarted(10000);
    }
    ~Station()
    {
        p.kill();
        p.waitForFinished(3000);
    }
    QString heard()
    {
        heard_ += QString::fromUtf8(p.readAllStandardOutput());
        return heard_;
    }
    bool waitFor(const QRegularExpression &re, int ms)
    {
        return QTest::qWaitFor([&] { return heard().contains(re); }, ms);
    }
    // One command or several, one a line ("logout", "wait 300"), run in order. Written before it
    // returns: a test may next block on another process rather than run the event loop.
    void dice(const QString &comandos)
    {
        p.write(comandos.toUtf8() + '\n');
        p.waitForBytesWritten(5000);
    }
    QProcess p;

private:
    static int &counter()
    {
        static int c = 0;
        return c;
    }
    QString heard_;
};

// A station client that notes when each line arrives.
class Oyente {
public:
    Oyente(quint16 port, QString name, QString ip) : name_(std::move(name)), ip_(std::move(ip))
    {
        reloj_.start();
        s_.connectToHost(QHostAddress::LocalHost, port);
        s_.waitForConnected(3000);
        QObject::connect(&s_, &QTcpSocket::readyRead, [this] {
            buf_ += s_.readAll();
            qsizetype i;
            while ((i = buf_.indexOf('\r')) >= 0) {
                lineas_ << QString::fromLatin1(buf_.left(i));
                momentos_ << reloj_.elapsed();
                buf_.remove(0, i + 1);
            }
        });
    }
    void dice(const QString &linea)
    {
        s_.write((name_ + '\t' + ip_ + '\t' + linea + '\r').toLatin1());
        s_.flush();
    }
    bool espera(const QString &contiene, int ms)
    {
        const qsizetype desde = lineas_.size();
        return QTest::qWaitFor([&] {
            for (qsizetype i = desde; i < lineas_.size(); ++i)
                if (lineas_.at(i).contains(contiene))
                    return true;
            return false;
        }, ms);
    }
    // The longest time between two lines received after `desde` ms.
    qint64 mayorHueco(qint64 desde) const
    {
        qint64 mayor = 0, previo = -1;
        for (qint64 m : momentos_) {
            if (m < desde)
                continue;
            if (previo >= 0)
                mayor = std::max(mayor, m - previo);
            previo = m;
        }
        return mayor;
    }
    // The same, also counting from `desde` to the first line and from the last one to now, so
    // that a console saying nothing at all shows its whole silence.
    qint64 mayorSilencio(qint64 desde) const
    {
        qint64 mayor = 0, previo = desde;
        for (qint64 m : momentos_) {
            if (m < desde)
                continue;
            mayor = std::max(mayor, m - previo);
            previo = m;
        }
        return std::max(mayor, ahora() - previo);
    }
    qint64 ahora() const { return reloj_.elapsed(); }
    qsizetype cuenta() const { return lineas_.size(); }

private:
    QString name_, ip_;
    QTcpSocket s_;
    QByteArray buf_;
    QStringList lineas_;
    QList<qint64> momentos_;
    QElapsedTimer reloj_;
};

} // namespace orvtest

// Declares `orvtest::Venue var` made by venue-db, on the test cluster when pg holds (its socket
// folder and a new name come from common/TestDb.h, which the test includes). Skips the test when
// the programs or the cluster are missing; fails it when the venue cannot be made.
#define ORV_VENUE_PROCESO(var, pg)                                                                  \
    QString var##_falta;                                                                           \
    if (!orvtest::programsBuilt(&var##_falta))                                                     \
        QSKIP(qPrintable(var##_falta));                                                            \
    if ((pg) && orvtest::pgSocketFolder().isEmpty())                                               \
        QSKIP("No PostgreSQL test cluster");                                                       \
    orvtest::Venue var((pg) ? orvtest::pgSocketFolder() : QString(), (pg) ? orvtest::uniqueDbName() : QString()); \
    {                                                                                              \
        const QString var##_error = var.make();                                                    \
        QVERIFY2(var##_error.isEmpty(), qPrintable(var##_error));                                  \
    }
