// The built TPV program: started unattended with the shared login (its test build, the program's
// own main routine with the login answered), it traces its start, shows the sale window, ends with
// code 0 on SIGTERM; the console's menu finds the program as it ships beside itself.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "console/app/ProgramLauncher.h"

using namespace orv;

class TstTpvProgram : public QObject {
    Q_OBJECT
private slots:
    void startsAndEndsOnSigterm();
    void theConsoleFindsIt();
};

void TstTpvProgram::startsAndEndsOnSigterm()
{
    const QString bin = qEnvironmentVariable("ORV_BIN_DIR");
    // The test build lives beside this test binary, and venue-db in ORV_BIN_DIR. A missing one
    // skips the test.
    const QString tpvPrueba = QCoreApplication::applicationDirPath() + "/tpv_prueba";
    for (const QString &program : {tpvPrueba, bin + "/venue-db"})
        if (!QFileInfo(program).isExecutable())
            QSKIP(qPrintable(QFileInfo(program).fileName() + " is not built"));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QDir(home.path()).mkpath("database");
    QDir(home.path()).mkpath("language");
    const QString languages = qEnvironmentVariable("ORV_SOURCE_DIR") + "/resources/language/";
    for (const QString &f : QDir(languages).entryList({"*.sil"}))
        QFile::copy(languages + f, home.path() + "/language/" + f);
    // The SQLite file is created inside the temporary home, and config.ini below points the
    // program at that path.
    const QString dbFile = home.path() + "/database/venue.db";
    QProcess create;
    create.start(bin + "/venue-db", {"create", "--sqlite", dbFile, "--admin-password", "admin"});
    QVERIFY(create.waitForFinished(30000));
    QVERIFY2(create.exitCode() == 0, create.readAllStandardError().constData());
    {
        IniFile ini(home.path() + "/database/config.ini");
        ini.writeInt("CONNECTION", "TYPE", 0);
        ini.rewriteList("DBOFILES", {dbFile});
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVENDA_HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ORV_AUTOLOGIN", "ADMIN:admin");
    env.insert("ORV_STARTUP_TRACE", "1");
    QProcess tpv;
    tpv.setProcessEnvironment(env);
    tpv.start(tpvPrueba, {});
    QVERIFY(tpv.waitForStarted(5000));
    QByteArray err;
    // The wait stops at "login-ok" or at an early exit. "main-shown" is then checked in the same
    // captured text, so it must already have been written by the time "login-ok" is read.
    QVERIFY2(QTest::qWaitFor([&] {
        err += tpv.readAllStandardError();
        return err.contains("orv-trace login-ok") || tpv.state() != QProcess::Running;
    }, 20000), err.constData());
    QVERIFY2(err.contains("orv-trace main-shown"), err.constData());
    QVERIFY2(err.contains("orv-trace login-ok"), err.constData());
    // A short pause after login before the signal.
    QTest::qWait(300);
    QCOMPARE(::kill(pid_t(tpv.processId()), SIGTERM), 0);
    // Up to 15 s is allowed for the exit here; the SIGTERM test with the cut connection allows 5.
    QVERIFY(tpv.waitForFinished(15000));
    QCOMPARE(tpv.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tpv.exitCode(), 0);
}

void TstTpvProgram::theConsoleFindsIt()
{
    const QString bin = qEnvironmentVariable("ORV_BIN_DIR");
    if (!QFileInfo(bin + "/TPV").isExecutable())
        QSKIP("TPV is not built");
    // With home set to the build folder, programFile must resolve "TPV" to the file beside it. The
    // home is reset afterwards so later tests see the normal lookup.
    ProgramPaths::setHomeForTests(bin);
    QCOMPARE(ProgramPaths::programFile("TPV"), QDir(bin).filePath("TPV"));
    ProgramPaths::setHomeForTests({});
}

QTEST_GUILESS_MAIN(TstTpvProgram)
#include "tst_tpv_program.moc"
