// The built console killed (SIGKILL) at each moment of a session's close and started again, on
// both engines: the session is charged exactly once and does not come back in session.
//
// The test build of the console kills itself at the moment ORV_CRASH_AT names ("antes": the close is
// kept on disk but its transaction not begun; "dentro": written but not committed; "despues":
// committed, still in the journal); "externo" is a kill from outside 0.6 s after the logout.
// The daily log holds the session's line exactly once whatever the moment. A session killed once it
// is saved as begun (long before any autosave) comes back and is charged at its logout. With the
// journal's disk slowed (ORV_DIARIO_LENTO_MS): a kill after a logout whose entry is not on disk
// yet ("cerrado") brings the session back, to be charged at its logout; a kill right after a
// second close of the station committed, the first one's entry still on disk ("despues:2"),
// charges nothing again.
// On SQLite, the console's main thread leaves the database's syncs to the journal's worker, which
// syncs the write-ahead log holding a close's commit before that close leaves the journal (a
// preloaded log of the console's syncs and removals shows the order).
#include "common/ConsolaProceso.h"
#include "common/TestDb.h"
#include "shared/stationlog/SessionLog.h"
#include <QtTest>

using namespace orv;
using namespace orvtest;

class TstConsoleCrash : public QObject {
    Q_OBJECT
private slots:
    void killedAroundTheClose_data();
    void killedAroundTheClose();
    void killedSoonAfterTheLogin_data();
    void killedSoonAfterTheLogin();
    void killedWhileTheDiskIsSlow_data();
    void killedWhileTheDiskIsSlow();
    void commitsSyncedBeforeLeavingTheJournal();
};

namespace {

// The "session ended" lines of a station in the venue's daily log of today.
int lineasFin(const Venue &venue, int puesto, const QString &cuenta)
{
    SessionLog log(nullptr, venue.home() + "/database");
    int n = 0;
    for (const SessionLogEntry &e : LeerLog(log.fileFor(QDate::currentDate())).entries)
        if (e.station == puesto && e.event == int(SessionLogEvent::SessionEnded) && e.login == cuenta)
            ++n;
    return n;
}

} // namespace

void TstConsoleCrash::killedAroundTheClose_data()
{
    QTest::addColumn<bool>("pg");
    QTest::addColumn<QString>("punto");
    for (bool pg : {false, true})
        for (const char *p : {"antes", "dentro", "despues", "externo"})
            QTest::newRow(qPrintable(QString(pg ? "postgres-" : "sqlite-") + p)) << pg << QString(p);
}

void TstConsoleCrash::killedAroundTheClose()
{
    QFETCH(bool, pg);
    QFETCH(QString, punto);
    ORV_VENUE_PROCESO(venue, pg);
    const auto db = venue.db();
    const auto credito = [&] { return Dialect::toMoney(venue.db()->scalar("SELECT credito FROM cuentas WHERE login = 'ANA'")); };
    const auto movimientos = [&] {
        return venue.db()->scalar("SELECT COUNT(*) FROM movcuentas WHERE cuenta = 'ANA' AND tipomov = 1").toInt();
    };
    const Money antes = credito();
    const int movAntes = movimientos();
    const quint16 port = freePort();
    QTemporaryDir scripts;

    {
        QMap<QString, QString> env;
        if (punto != "externo")
            env.insert("ORV_CRASH_AT", punto);
        Console console(venue, port, env);
        QVERIFY2(console.waitListening(), console.err().constData());
        // The logout once the station shows the session running.
        Station pc03(port, "PC03", "192.168.1.103");
        pc03.dice("login ANA ana1");
        QVERIFY2(pc03.waitFor(QRegularExpression("< PING \\| OCUPADO \\|[^\\n]*\\| ANA \\|"), 15000), qPrintable(pc03.heard()));
        pc03.dice("logout");
        if (punto == "externo") {
            // The logout is answered by a free line; the kill comes a moment after it.
            const qsizetype desde = pc03.heard().lastIndexOf("| ANA |");
            QVERIFY2(QTest::qWaitFor([&] { return pc03.heard().indexOf("< PING | LIBRE", desde) >= 0; }, 15000),
                     qPrintable(pc03.heard()));
            QTest::qWait(600);
            console.killHard();
        } else {
            QVERIFY2(console.p.waitForFinished(15000), "the console did not reach the crash point");
        }
        QCOMPARE(console.p.exitStatus(), QProcess::CrashExit);
    }

    // Started again: the close the crash interrupted is applied once, and ANA is free to log in
    // at another station (she is not in session anywhere).
    {
        Console console(venue, port);
        QVERIFY2(console.waitListening(), console.err().constData());
        Station pc04(port, "PC04", "192.168.1.104", "login ANA ana1\nwait 30000\n", scripts.path());
        Station pc03(port, "PC03", "192.168.1.103", "ack\nwait 30000\n", scripts.path());
        QVERIFY2(pc04.waitFor(QRegularExpression("< PING \\| OCUPADO \\|[^\\n]*\\| ANA \\|"), 15000), qPrintable(pc04.heard()));
        QVERIFY2(pc03.waitFor(QRegularExpression("< PING \\| LIBRE"), 15000), qPrintable(pc03.heard()));
        QVERIFY(console.terminate());
    }
    QCOMPARE(movimientos(), movAntes + 1);
    const auto mov = venue.db()->scalar("SELECT saldo_mov FROM movcuentas WHERE cuenta = 'ANA' AND tipomov = 1 "
                                        "ORDER BY id DESC");
    const Money cargo = Dialect::toMoney(mov);
    QVERIFY(cargo < Money());
    QCOMPARE(credito(), antes + cargo);
    QCOMPARE(db->scalar("SELECT cuenta FROM puestos WHERE npuesto = 3").toString(), QString());
    QCOMPARE(db->scalar("SELECT estado FROM puestos WHERE npuesto = 3").toInt() % 10, 1);
    // The journal is empty again.
    QCOMPARE(QDir(venue.home() + "/database/cierres").entryList({"*.cierre"}).size(), 0);
    // The session's line is in the daily log once, whether the crash came before or after it.
    QCOMPARE(lineasFin(venue, 3, "ANA"), 1);
}

void TstConsoleCrash::killedSoonAfterTheLogin_data()
{
    QTest::addColumn<bool>("pg");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgres") << true;
}

void TstConsoleCrash::killedSoonAfterTheLogin()
{
    QFETCH(bool, pg);
    ORV_VENUE_PROCESO(venue, pg);
    const auto credito = [&] { return Dialect::toMoney(venue.db()->scalar("SELECT credito FROM cuentas WHERE login = 'ANA'")); };
    const auto movimientos = [&] {
        return venue.db()->scalar("SELECT COUNT(*) FROM movcuentas WHERE cuenta = 'ANA' AND tipomov = 1").toInt();
    };
    const Money antes = credito();
    const int movAntes = movimientos();
    const quint16 port = freePort();
    QTemporaryDir scripts;
    const QString cierres = venue.home() + "/database/cierres";

    {
        Console console(venue, port);
        QVERIFY2(console.waitListening(), console.err().constData());
        Station pc03(port, "PC03", "192.168.1.103", "login ANA ana1\nwait 30000\n", scripts.path());
        QVERIFY2(pc03.waitFor(QRegularExpression("< PING \\| OCUPADO \\|[^\\n]*\\| ANA \\|"), 15000), qPrintable(pc03.heard()));
        // Killed once the session is saved as begun: what a restart finds it by.
        QVERIFY(QTest::qWaitFor([&] { return venue.db()->scalar("SELECT cuenta FROM puestos WHERE npuesto = 3").toString() == "ANA"; },
                                15000));
        console.killHard();
        QCOMPARE(console.p.exitStatus(), QProcess::CrashExit);
    }
    // A close a crash left half written in the journal: never begun, it is cleared at the start.
    QDir().mkpath(cierres);
    {
        QFile tmp(cierres + "/0000000A0000.cierre.tmp");
        QVERIFY(tmp.open(QIODevice::WriteOnly));
        tmp.write("{\"id\":\"0000000A");
    }

    {
        Console console(venue, port);
        QVERIFY2(console.waitListening(), console.err().constData());
        QCOMPARE(QDir(cierres).entryList({"*.tmp"}).size(), 0);
        // The session is back at its station, ANA still in it.
        Station pc03(port, "PC03", "192.168.1.103");
        pc03.dice("ack");
        QVERIFY2(pc03.waitFor(QRegularExpression("< PING \\| OCUPADO \\|[^\\n]*\\| ANA \\|"), 15000), qPrintable(pc03.heard()));
        pc03.dice("logout");
        const qsizetype desde = pc03.heard().lastIndexOf("| ANA |");
        QVERIFY2(QTest::qWaitFor([&] { return pc03.heard().indexOf("< PING | LIBRE", desde) >= 0; }, 15000),
                 qPrintable(pc03.heard()));
        QVERIFY(console.terminate());
    }
    // Charged once, at least the tariff's minimum.
    QCOMPARE(movimientos(), movAntes + 1);
    const Money cargo = Dialect::toMoney(venue.db()->scalar(
        "SELECT saldo_mov FROM movcuentas WHERE cuenta = 'ANA' AND tipomov = 1 ORDER BY id DESC"));
    QVERIFY(cargo < Money());
    QCOMPARE(credito(), antes + cargo);
    QCOMPARE(lineasFin(venue, 3, "ANA"), 1);
}

void TstConsoleCrash::killedWhileTheDiskIsSlow_data()
{
    QTest::addColumn<bool>("pg");
    QTest::addColumn<QString>("punto");
    for (bool pg : {false, true})
        for (const char *p : {"cerrado", "despues:2"})
            QTest::newRow(qPrintable(QString(pg ? "postgres-" : "sqlite-") + QString(p).replace(':', '-'))) << pg << QString(p);
}

void TstConsoleCrash::killedWhileTheDiskIsSlow()
{
    QFETCH(bool, pg);
    QFETCH(QString, punto);
    ORV_VENUE_PROCESO(venue, pg);
    const auto credito = [&] { return Dialect::toMoney(venue.db()->scalar("SELECT credito FROM cuentas WHERE login = 'ANA'")); };
    const auto movimientos = [&] {
        return venue.db()->scalar("SELECT COUNT(*) FROM movcuentas WHERE cuenta = 'ANA' AND tipomov = 1").toInt();
    };
    const Money antes = credito();
    const int movAntes = movimientos();
    const quint16 port = freePort();
    QTemporaryDir scripts;
    const bool dos = punto == "despues:2";

    {
        // Each batch of the journal's disk work waits 3 s: a second session at the station ends
        // while the first one's close is still on its way.
        QMap<QString, QString> env{{"ORV_CRASH_AT", punto}, {"ORV_DIARIO_LENTO_MS", "3000"}};
        Console console(venue, port, env);
        QVERIFY2(console.waitListening(), console.err().constData());
        // The first logout once the station shows the session running.
        Station pc03(port, "PC03", "192.168.1.103");
        pc03.dice("login ANA ana1");
        QVERIFY2(pc03.waitFor(QRegularExpression("< PING \\| OCUPADO \\|[^\\n]*\\| ANA \\|"), 15000), qPrintable(pc03.heard()));
        pc03.dice(dos ? "logout\nwait 300\nlogin ANA ana1\nwait 1200\nlogout" : "logout");
        QVERIFY2(console.p.waitForFinished(30000), "the console did not reach the crash point");
        QCOMPARE(console.p.exitStatus(), QProcess::CrashExit);
        // Charged at the crash: nothing at "cerrado"; both closes at "despues:2".
        QCOMPARE(movimientos(), movAntes + (dos ? 2 : 0));
    }

    {
        Console console(venue, port);
        QVERIFY2(console.waitListening(), console.err().constData());
        if (dos) {
            // Both closes made: the station is free and ANA can log in elsewhere.
            Station pc03(port, "PC03", "192.168.1.103", "ack\nwait 30000\n", scripts.path());
            Station pc04(port, "PC04", "192.168.1.104", "login ANA ana1\nwait 30000\n", scripts.path());
            QVERIFY2(pc03.waitFor(QRegularExpression("< PING \\| LIBRE"), 15000), qPrintable(pc03.heard()));
            QVERIFY2(pc04.waitFor(QRegularExpression("< PING \\| OCUPADO \\|[^\\n]*\\| ANA \\|"), 15000),
                     qPrintable(pc04.heard()));
        } else {
            // The entry never reached the disk: the session is back at its station, and its
            // logout charges it.
            Station pc03(port, "PC03", "192.168.1.103");
            pc03.dice("ack");
            QVERIFY2(pc03.waitFor(QRegularExpression("< PING \\| OCUPADO \\|[^\\n]*\\| ANA \\|"), 15000),
                     qPrintable(pc03.heard()));
            pc03.dice("logout");
            const qsizetype desde = pc03.heard().lastIndexOf("| ANA |");
            QVERIFY2(QTest::qWaitFor([&] { return pc03.heard().indexOf("< PING | LIBRE", desde) >= 0; }, 15000),
                     qPrintable(pc03.heard()));
        }
        QVERIFY(console.terminate());
    }
    QCOMPARE(movimientos(), movAntes + (dos ? 2 : 1));
    const Money cargos = Dialect::toMoney(venue.db()->scalar(
        "SELECT SUM(saldo_mov) FROM movcuentas WHERE cuenta = 'ANA' AND tipomov = 1"));
    QVERIFY(cargos < Money());
    QCOMPARE(credito(), antes + cargos);
    QCOMPARE(venue.db()->scalar("SELECT cuenta FROM puestos WHERE npuesto = 3").toString(), QString());
    QCOMPARE(QDir(venue.home() + "/database/cierres").entryList({"*.cierre"}).size(), 0);
    QCOMPARE(lineasFin(venue, 3, "ANA"), dos ? 2 : 1);
}

void TstConsoleCrash::commitsSyncedBeforeLeavingTheJournal()
{
    // SQLite's own file: a PostgreSQL server keeps its commits itself.
    ORV_VENUE_PROCESO(venue, false);
    const QString preload = QFileInfo(consolaDePrueba()).absolutePath() + "/traza_disco.so";
    QVERIFY2(QFileInfo::exists(preload), qPrintable(preload));
    const auto movimientos = [&] {
        return venue.db()->scalar("SELECT COUNT(*) FROM movcuentas WHERE cuenta = 'ANA' AND tipomov = 1").toInt();
    };
    const int movAntes = movimientos();
    const QString cierres = venue.home() + "/database/cierres";
    const QString base = QFileInfo(venue.params().file).canonicalFilePath();
    const QString log = base + "-wal";
    QTemporaryDir dir;
    const QString traza = dir.path() + "/traza";
    const quint16 port = freePort();
    qint64 escucha = 0;

    {
        Console console(venue, port, {{"LD_PRELOAD", preload}, {"ORV_TRAZA_DISCO", traza}});
        QVERIFY2(console.waitListening(), console.err().constData());
        escucha = QDeadlineTimer::current().deadline();
        // Two sessions at one station, the second ended while the first one's entry may still be
        // on its way out of the journal.
        Station pc03(port, "PC03", "192.168.1.103");
        pc03.dice("login ANA ana1");
        QVERIFY2(pc03.waitFor(QRegularExpression("< PING \\| OCUPADO \\|[^\\n]*\\| ANA \\|"), 15000), qPrintable(pc03.heard()));
        pc03.dice("logout\nwait 300\nlogin ANA ana1\nwait 1200\nlogout");
        QVERIFY2(QTest::qWaitFor([&] {
                     return movimientos() == movAntes + 2 && QDir(cierres).entryList({"*.cierre"}).isEmpty();
                 }, 20000),
                 qPrintable(pc03.heard()));
        console.killHard();
    }
    // Killed right after: nothing is charged again at the restart.
    {
        Console console(venue, port);
        QVERIFY2(console.waitListening(), console.err().constData());
        QVERIFY(console.terminate());
    }
    QCOMPARE(movimientos(), movAntes + 2);

    QFile f(traza);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lineas = QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
    int quitadas = 0, sincronias = 0, cabeceras = 0;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        // A path may hold blanks (a deleted file's ends in " (deleted)").
        const QStringList c = lineas[i].section(' ', 0, 2).split(' ') << lineas[i].section(' ', 3);
        QVERIFY2(c.size() == 4 && !c[3].isEmpty(), qPrintable(lineas[i]));
        const bool sync = c[2] == "fsync" || c[2] == "fdatasync";
        if (sync && (c[3] == base || c[3] == log)) {
            // Once running, the main thread waits for the database's disk only when the log
            // starts over: SQLite syncs its new header before the first commit in it.
            if (c[1] == "M" && c[0].toLongLong() >= escucha) {
                QVERIFY2(c[3] == log && i > 0 && lineas[i - 1].endsWith(" M pwrite-header " + log),
                         qPrintable(lineas.mid(std::max<qsizetype>(i - 3, 0), 4).join('\n')));
                ++cabeceras;
            }
            if (c[1] == "W" && c[3] == log)
                ++sincronias;
        }
        if (c[2] != "unlink" || !c[3].startsWith(cierres) || !c[3].endsWith(".cierre"))
            continue;
        // The close's commit came at its last "despues"; the log was synced after it.
        ++quitadas;
        bool sincronizado = false;
        qsizetype j = i - 1;
        for (; j >= 0 && !lineas[j].endsWith(" punto despues"); --j)
            sincronizado = sincronizado || lineas[j].endsWith(" W fdatasync " + log);
        QVERIFY2(j >= 0, qPrintable(lineas[i]));
        QVERIFY2(sincronizado, qPrintable(lineas.mid(j, i - j + 1).join('\n')));
    }
    QCOMPARE(quitadas, 2);
    QVERIFY(sincronias >= 2);
    // The log was new at the start (the last program to close the file removed it); not again in
    // a run this short.
    QVERIFY(cabeceras <= 1);
}

QTEST_GUILESS_MAIN(TstConsoleCrash)
#include "tst_console_crash.moc"
