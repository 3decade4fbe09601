// One console per user: the built program started twice; the second ends at once with code 0 and
// the first keeps running.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstConsoleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondStartEndsAtOnce()
    {
        const QString exe = qEnvironmentVariable("ORV_BIN_DIR") + "/Orvenda";
        if (!QFile::exists(exe))
            QSKIP("Orvenda is not built");
        QTemporaryDir home, runtime;
        QVERIFY(home.isValid() && runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(home.path()).mkpath("database");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVENDA_HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(exe, {});
        QVERIFY(first.waitForStarted(5000));
        // The first holds its lock once it is up (it then waits in the login dialog).
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(runtime.path()).entryList({"Tavrel*"}, QDir::Files | QDir::Hidden).isEmpty(), 10000);

        QProcess second;
        second.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        second.start(exe, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(second.readAllStandardOutput().isEmpty());

        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        QVERIFY(first.waitForFinished(5000));

        // The lock of a killed console is stale: the next start takes it over.
        QProcess third;
        third.setProcessEnvironment(env);
        third.start(exe, {});
        QVERIFY(third.waitForStarted(5000));
        QTest::qWait(1500);
        QCOMPARE(third.state(), QProcess::Running);
        third.kill();
        third.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TstConsoleInstance)
#include "tst_console_instance.moc"
