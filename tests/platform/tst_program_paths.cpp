/*
 * Checks how ProgramPaths finds the program's folder and maps relative names onto what is really
 * on disk, ignoring case and slash style. initTestCase builds one small tree in a temporary folder
 * and points ORVENDA_HOME at it. Every later test reads that same tree, so it must exist before
 * they run. cleanupTestCase removes the variable again.
 */
#include "platform/ProgramPaths.h"

#include <QtTest>
#include <QTemporaryDir>

using namespace orv;

class TstProgramPaths : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Creates an empty file at rel under the temporary folder, making its parent folders first.
    // With executable set it adds the owner's execute bit, which programFile checks for.
    void touch(const QString &rel, bool executable = false)
    {
        const QString p = dir_.filePath(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
    }

private slots:
    void initTestCase()
    {
        touch("Database/Config.INI");
        touch("language/FrmMain.sil");
        // Two names that differ only in case, so resolve has to prefer the exact match over a
        // case-insensitive one.
        touch("Reports/monitor.rtm");
        touch("Reports/Monitor.rtm");
        touch("Parametros", true);
        touch("tpv", true);
        // Named like a program plus an extension; programFile("Reports") must not take it.
        touch("Reports.txt");
        // No execute bit, so programFile must refuse it even though the name matches.
        touch("kestrow");   // not executable
        QDir().mkpath(dir_.filePath("reportsdir"));
        // The trailing slash is added on purpose; home() is expected to come back without it.
        qputenv("ORVENDA_HOME", dir_.path().toUtf8() + "/");
    }
    void cleanupTestCase() { qunsetenv("ORVENDA_HOME"); }

    void homeComesFromTheEnvironment()
    {
        QCOMPARE(ProgramPaths::home(), dir_.path());
        // setHome overrides the environment, and an empty value goes back to ORVENDA_HOME.
        ProgramPaths::setHome("/elsewhere");
        QCOMPARE(ProgramPaths::home(), QString("/elsewhere"));
        ProgramPaths::setHome({});
        QCOMPARE(ProgramPaths::home(), dir_.path());
    }

    void resolveIgnoresCase_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file and folder") << "database/config.ini" << "Database/Config.INI";
        QTest::newRow("backslashes") << "\\DATABASE\\CONFIG.ini" << "Database/Config.INI";
        QTest::newRow("exact match wins") << "Reports/Monitor.rtm" << "Reports/Monitor.rtm";
        QTest::newRow("exact match wins 2") << "reports/monitor.rtm" << "Reports/monitor.rtm";
        // The existing folder takes its on-disk spelling; the missing file name is kept exactly as
        // written.
        QTest::newRow("new file kept as given") << "database/sql_qv_2008.mdf" << "Database/sql_qv_2008.mdf";
        // Once one part is missing, every part below it is kept as given.
        QTest::newRow("unknown below unknown") << "help/Sub/qv.chm" << "help/Sub/qv.chm";
        // A leading "./" is dropped and the rest is matched ignoring case.
        QTest::newRow("dot") << "./language/frmmain.SIL" << "language/FrmMain.sil";
    }
    void resolveIgnoresCase()
    {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        QCOMPARE(ProgramPaths::resolve(relative), dir_.path() + "/" + expected);
    }

    void namedFiles()
    {
        QCOMPARE(ProgramPaths::configIni(), dir_.filePath("Database/Config.INI"));
        QCOMPARE(ProgramPaths::databaseDir(), dir_.filePath("Database"));
        QCOMPARE(ProgramPaths::languageFile("FRMMAIN"), dir_.filePath("language/FrmMain.sil"));
        // No FrmTPV.sil exists, so the name is built as given inside the real language folder.
        QCOMPARE(ProgramPaths::languageFile("FrmTPV"), dir_.filePath("language/FrmTPV.sil"));
        QCOMPARE(ProgramPaths::resolveIn("/", "/tmp"), QString("/tmp"));
    }

    void programFileFindsExecutablesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << "Parametros" << "Parametros";
        QTest::newRow("other case") << "TPV" << "tpv";
        QTest::newRow("not executable") << "Kestrow" << "";
        QTest::newRow("only with extension") << "Reports" << "";
        QTest::newRow("folder") << "reportsdir" << "";
    }
    void programFileFindsExecutablesOnly()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // An empty expected value means programFile must return a null string.
        QCOMPARE(ProgramPaths::programFile(name), expected.isEmpty() ? QString() : dir_.filePath(expected));
    }
};

QTEST_GUILESS_MAIN(TstProgramPaths)
#include "tst_program_paths.moc"
