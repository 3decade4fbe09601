// The built program (its test build: the program's own main routine, its login answered through
// ORV_AUTOLOGIN): started unattended, it traces "login-ok" and "main-shown" and ends with code 0
// on SIGTERM; stopped while its login waits (a wrong password), it ends the same way.
#include "platform/IniFile.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace orv;

class TstReportsProgram : public QObject {
    Q_OBJECT
    QTemporaryDir home_, runtime_;
    QString bin_;

    // Starts the program with a private home and runtime directory, gathers its stderr until
    // `waitFor` appears or the program stops running (at most 20 s), then sends SIGTERM;
    // `exitCode` receives the program's own code only when it ended normally within 10 s,
    // otherwise -1.
    QByteArray run(const QString &autologin, const QByteArray &waitFor, int *exitCode)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVENDA_HOME", home_.path());
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ORV_AUTOLOGIN", autologin);
        env.insert("ORV_STARTUP_TRACE", "1");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + "/reports_prueba", {});
        // Returns before `exitCode` is written, so callers' -2 stays and their comparison with 0
        // fails.
        if (!p.waitForStarted(5000))
            return "not started";
        QByteArray err;
        (void)QTest::qWaitFor([&] {
            // Stderr is drained on every poll and accumulated, so trace lines written before the
            // signal reach the returned text.
            err += p.readAllStandardError();
            return err.contains(waitFor) || p.state() != QProcess::Running;
        }, 20000);
        QTest::qWait(300);
        ::kill(pid_t(p.processId()), SIGTERM);
        p.waitForFinished(10000);
        err += p.readAllStandardError();
        *exitCode = p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Kills a program that ignored SIGTERM so it does not outlive the test.
        if (p.state() != QProcess::NotRunning)
            p.kill();
        return err;
    }

private slots:
    void initTestCase()
    {
        bin_ = qEnvironmentVariable("ORV_BIN_DIR");
        // If either executable is absent, every test is skipped instead of failing.
        for (const QString &program : {QCoreApplication::applicationDirPath() + "/reports_prueba", bin_ + "/venue-db"})
            if (!QFileInfo(program).isExecutable())
                QSKIP(qPrintable(QFileInfo(program).fileName() + " is not built"));
        // The runtime directory is left readable, writable and searchable by its owner only.
        QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(home_.path()).mkpath("database");
        QDir(home_.path()).mkpath("language");
        const QString languages = qEnvironmentVariable("ORV_SOURCE_DIR") + "/resources/language/";
        for (const QString &f : QDir(languages).entryList({"*.sil"}))
            QFile::copy(languages + f, home_.path() + "/language/" + f);
        const QString dbFile = home_.path() + "/database/venue.db";
        QProcess p;
        // Creates the SQLite database with admin password "admin", the one the first test's
        // autologin gives.
        p.start(bin_ + "/venue-db", {"create", "--sqlite", dbFile, "--admin-password", "admin"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        IniFile ini(home_.path() + "/database/config.ini");
        // config.ini points the program at that file through CONNECTION TYPE 0 and the DBOFILES
        // list.
        ini.writeInt("CONNECTION", "TYPE", 0);
        ini.rewriteList("DBOFILES", {dbFile});
    }

    void startsAndEndsOnSigterm()
    {
        int code = -2;
        const QByteArray err = run("ADMIN:admin", "orv-trace login-ok", &code);
        QVERIFY2(err.contains("orv-trace main-shown"), err.constData());
        QVERIFY2(err.contains("orv-trace login-ok"), err.constData());
        QCOMPARE(code, 0);
    }

    void endsOnSigtermDuringTheLogin()
    {
        int code = -2;
        // Waits for the login to be shown, since the wrong password keeps it open.
        const QByteArray err = run("ADMIN:wrong", "orv-trace login-shown", &code);
        QVERIFY2(!err.contains("orv-trace login-ok"), err.constData());
        QCOMPARE(code, 0);
    }
};

QTEST_GUILESS_MAIN(TstReportsProgram)
#include "tst_reports_program.moc"
