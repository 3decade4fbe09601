// The built console stopped by the system (SIGTERM, as at shutdown) closes as the operator's close
// does: the session a station opened a moment ago is in PUESTOS afterwards, long before any
// autosave, and the program ends with code 0. It runs the console's test build, the program's
// own main routine with its login answered and a free port.
#include "platform/IniFile.h"
#include "shared/db/Database.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include "common/ConsolaProceso.h"
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace orv;

class TstConsoleTermination : public QObject {
    Q_OBJECT
private slots:
    void sigtermSavesTheStations();
};

void TstConsoleTermination::sigtermSavesTheStations()
{
    const QString bin = qEnvironmentVariable("ORV_BIN_DIR");
    QString missing;
    if (!orvtest::programsBuilt(&missing))
        QSKIP(qPrintable(missing));

    QTemporaryDir home, runtime;
    QVERIFY(home.isValid() && runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(home.path()).mkpath("database");
    QDir(home.path()).mkpath("language");
    const QString languages = qEnvironmentVariable("ORV_SOURCE_DIR") + "/resources/language/";
    for (const QString &f : QDir(languages).entryList({"*.sil"}))
        QFile::copy(languages + f, home.path() + "/language/" + f);
    const QString dbFile = home.path() + "/database/venue.db";
    for (const QStringList &args : {QStringList{"create", "--sqlite", dbFile, "--admin-password", "admin"},
                                    QStringList{"demo", "--sqlite", dbFile}}) {
        QProcess p;
        p.start(bin + "/venue-db", args);
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }
    ConnectionParams params;
    params.file = dbFile;
    // Pings every second, so the station hears the answer to its login soon.
    Database::open(params)->exec("UPDATE opciones SET ping = 1");
    {
        IniFile ini(home.path() + "/database/config.ini");
        ini.writeInt("CONNECTION", "TYPE", 0);
        ini.rewriteList("DBOFILES", {dbFile});
    }
    // Outside the ports the system hands out by itself, so nothing takes it before the console binds it.
    const quint16 port = orvtest::freePort();
    QVERIFY(port != 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVENDA_HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ORV_CONSOLE_PORT", QString::number(port));
    env.insert("ORV_AUTOLOGIN", "ADMIN:admin");
    env.insert("ORV_STARTUP_TRACE", "1");
    QProcess console;
    console.setProcessEnvironment(env);
    console.start(orvtest::consolaDePrueba(), {});
    QVERIFY(console.waitForStarted(5000));
    QByteArray consoleErr;
    QVERIFY2(QTest::qWaitFor([&] {
        consoleErr += console.readAllStandardError();
        return consoleErr.contains("orv-trace listening") || console.state() != QProcess::Running;
    }, 20000), consoleErr.constData());
    QVERIFY2(consoleErr.contains("orv-trace listening"), consoleErr.constData());

    // Station 3 of the demo venue logs ANA in over loopback.
    const QString script = home.filePath("station.txt");
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("login ANA ana1\nwait 30000\n");
    }
    QProcess station;
    station.start(bin + "/station-sim", {"--port", QString::number(port), "--name", "PC03",
                                         "--ip", "192.168.1.103", "--script", script});
    QVERIFY(station.waitForStarted(5000));
    QString heard;
    QVERIFY2(QTest::qWaitFor([&] {
        heard += QString::fromUtf8(station.readAllStandardOutput());
        return heard.contains(QRegularExpression("< PING \\| \\w+ \\|[^\\n]*\\| ANA \\|"));
    }, 15000), qPrintable(heard));
    // The session was saved when it began; the time it ran since is saved by the close.
    QTest::qWait(4000);

    QCOMPARE(::kill(pid_t(console.processId()), SIGTERM), 0);
    QVERIFY(console.waitForFinished(15000));
    QCOMPARE(console.exitStatus(), QProcess::NormalExit);
    QCOMPARE(console.exitCode(), 0);
    station.kill();
    station.waitForFinished(3000);

    QCOMPARE(Database::open(params)->scalar("SELECT cuenta FROM puestos WHERE npuesto = 3").toString(), QStringLiteral("ANA"));
    QVERIFY(Database::open(params)->scalar("SELECT tiempo FROM puestos WHERE npuesto = 3").toInt() >= 2);
    // the layout is written too, as on the operator's close
    QVERIFY(IniFile(home.path() + "/database/config.ini").hasSection("FrmMain"));
}

QTEST_GUILESS_MAIN(TstConsoleTermination)
#include "tst_console_termination.moc"
