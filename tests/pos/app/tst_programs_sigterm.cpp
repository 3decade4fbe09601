// The point of sale, the configuration and the listings programs ended by the system (SIGTERM)
// after their PostgreSQL connection was cut (a server restart): whatever the close has to report
// goes to the standard error instead of a box nobody will answer, and each program ends within
// five seconds with code 0. Each runs its test build: the program's own main routine with the
// login answered.
#include "common/TestDb.h"
#include "platform/IniFile.h"
#include "shared/db/Database.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace orv;

class TstProgramsSigterm : public QObject {
    Q_OBJECT
private slots:
    void endsAfterTheServerWentAway_data();
    void endsAfterTheServerWentAway();
};

void TstProgramsSigterm::endsAfterTheServerWentAway_data()
{
    QTest::addColumn<QString>("programa");
    for (const char *p : {"tpv_prueba", "parametros_prueba", "reports_prueba"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

void TstProgramsSigterm::endsAfterTheServerWentAway()
{
    QFETCH(QString, programa);
    const QString bin = qEnvironmentVariable("ORV_BIN_DIR");
    // The test build of the program under test sits beside this test binary. If it or venue-db is
    // missing, the row is skipped rather than failed.
    const QString exe = QCoreApplication::applicationDirPath() + "/" + programa;
    for (const QString &p : {exe, bin + "/venue-db"})
        if (!QFileInfo(p).isExecutable())
            QSKIP(qPrintable(QFileInfo(p).fileName() + " is not built"));
    // An empty socket folder means no PostgreSQL test cluster is reachable, so the row skips.
    const QString socket = orvtest::pgSocketFolder();
    if (socket.isEmpty())
        QSKIP("No PostgreSQL test cluster");
    // A fresh database name for each row, so rows and parallel runs never share a database.
    const QString nombre = orvtest::uniqueDbName();
    QTemporaryDir home;
    QDir(home.path()).mkpath("database");
    QDir(home.path()).mkpath("language");
    const QString languages = qEnvironmentVariable("ORV_SOURCE_DIR") + "/resources/language/";
    // The language files go into the temporary home, where the program looks for its texts.
    for (const QString &f : QDir(languages).entryList({"*.sil"}))
        QFile::copy(languages + f, home.path() + "/language/" + f);
    QProcess create;
    // The admin password given here is the one ORV_AUTOLOGIN sends below as ADMIN:admin.
    create.start(bin + "/venue-db", {"create", "--pg", socket, "--database", nombre, "--user", "postgres",
                                     "--password", "", "--admin-password", "admin"});
    QVERIFY(create.waitForFinished(60000));
    QVERIFY2(create.exitCode() == 0, create.readAllStandardError().constData());
    ConnectionParams params;
    params.engine = DbEngine::PostgreSQL;
    params.server = socket;
    params.database = nombre;
    params.systemAuth = false;
    params.user = QStringLiteral("postgres");
    // Borrar's destructor drops the database on every way out of the test, including a failed
    // QVERIFY that returns early. It connects to the "postgres" database because the one being
    // dropped cannot be the current one. WITH (FORCE) ends any sessions still open, and any
    // exception is swallowed because the destructor must not throw.
    struct Borrar {
        ConnectionParams p;
        ~Borrar()
        {
            try {
                ConnectionParams q = p;
                q.database = QStringLiteral("postgres");
                Database::open(q)->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + p.database + QStringLiteral(" WITH (FORCE)"));
            } catch (...) {
            }
        }
    } borrar{params};
    {
        // The braces end the IniFile's life before the program is started.
        IniFile ini(home.path() + "/database/config.ini");
        ini.writeInt("CONNECTION", "TYPE", 1);
        ini.rewriteList("SERVERS", {socket});
        ini.rewriteList("DATABASES", {nombre});
        ini.writeInt("AUTHENTICATION", "TYPE", 1);
        ini.rewriteList("USERS", {"postgres"});
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVENDA_HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ORV_AUTOLOGIN", "ADMIN:admin");
    // With the trace on, the program writes "orv-trace" lines to the standard error, and the wait
    // below reads them there.
    env.insert("ORV_STARTUP_TRACE", "1");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(exe, {});
    QVERIFY(p.waitForStarted(5000));
    QByteArray err;
    // readAllStandardError drains what it returns, so each poll appends to err. The wait also
    // stops if the program exits early, so the failure shows everything it wrote.
    QVERIFY2(QTest::qWaitFor([&] {
        err += p.readAllStandardError();
        return err.contains("orv-trace login-ok") || p.state() != QProcess::Running;
    }, 30000), err.constData());
    QVERIFY2(err.contains("orv-trace login-ok"), err.constData());
    QTest::qWait(500);

    // The server drops every connection of the program, as a restart does.
    Database::open(params)->exec(QStringLiteral(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
        "AND pid <> pg_backend_pid()"));
    QTest::qWait(300);
    QElapsedTimer reloj;
    reloj.start();
    // The signal is sent straight to the child's pid. A result of 0 only means it was delivered.
    QCOMPARE(::kill(pid_t(p.processId()), SIGTERM), 0);
    const bool terminado = p.waitForFinished(5000);
    err += p.readAllStandardError();
    // A program still running after 5 s is killed so it does not outlive the test. terminado stays
    // false, so the check below fails and prints its standard error.
    if (!terminado) {
        p.kill();
        p.waitForFinished(3000);
    }
    QVERIFY2(terminado, err.constData());
    // The time taken is logged even when it is well under the limit.
    qInfo("%s ended %lld ms after SIGTERM", qPrintable(programa), reloj.elapsed());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstProgramsSigterm)
#include "tst_programs_sigterm.moc"
