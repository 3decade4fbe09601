// The built console while its database misbehaves: another process holding SQLite's write lock,
// and a PostgreSQL server of the test's own stopped and started again, hanging (its processes
// stopped, so nothing answers and no connection ends), or whose commits wait for a synchronous
// standby that is down. Sessions that end meanwhile
// are charged exactly once when the database takes them, every station keeps getting its line
// each second (never more than 1.5 s apart), and SIGTERM with the server gone ends the console
// within seconds with the pending closes kept.
//
// ORV_TEST_LOCK_MS, ORV_TEST_PG_DOWN_MS, ORV_TEST_PG_HANG_MS and ORV_TEST_PG_COMMIT_WAIT_MS
// (default 6000 each) set how long the fault lasts.
#include "common/ConsolaProceso.h"
#include "common/TestDb.h"
#include "common/ClusterPropio.h"
#include "common/ProxyLento.h"
#include <QElapsedTimer>
#include <QtTest>

using namespace orv;
using namespace orvtest;

namespace {

int envMs(const char *name, int def)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : def;
}

int movimientos(const Venue &v, const QString &login)
{
    return v.db()->scalar("SELECT COUNT(*) FROM movcuentas WHERE cuenta = ? AND tipomov = 1", {login}).toInt();
}

using Cluster = ClusterPropio;

} // namespace

class TstConsoleFaults : public QObject {
    Q_OBJECT
private slots:
    void sqliteWriteLockHeldByAnotherProcess();
    void postgresStoppedAndStartedAgain();
    void postgresServerHangs();
    void postgresSlowToTakeConnectionsAtStart();
    void postgresCommitsWaitForAMissingStandby();
    void postgresRestartedWhileSlowToTakeConnections();
};

void TstConsoleFaults::sqliteWriteLockHeldByAnotherProcess()
{
    QString missing;
    if (!programsBuilt(&missing))
        QSKIP(qPrintable(missing));
    Venue venue;
    const QString made = venue.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const quint16 port = freePort();
    Console console(venue, port);
    QVERIFY2(console.waitListening(), console.err().constData());
    Oyente pc03(port, "PC03", "192.168.1.103"), pc04(port, "PC04", "192.168.1.104"), pc05(port, "PC05", "192.168.1.105");
    pc03.dice("CLI\tANA\tana1");
    pc04.dice("CLI\tPEDRO\tpedro1");
    QVERIFY(pc03.espera("\tANA\t", 10000));
    QVERIFY(pc04.espera("\tPEDRO\t", 10000));
    const int anaAntes = movimientos(venue, "ANA"), pedroAntes = movimientos(venue, "PEDRO");

    // This test process is the other program: it holds the write lock.
    const int lockMs = envMs("ORV_TEST_LOCK_MS", 6000);
    auto otra = venue.db();
    otra->exec("BEGIN IMMEDIATE");
    const qint64 desde = pc05.ahora();
    QTest::qWait(300);
    pc03.dice("CLINO\t");
    pc04.dice("CLINO\t");
    QVERIFY(pc03.espera("PING\tLIBRE", 5000));
    QVERIFY(pc04.espera("PING\tLIBRE", 5000));
    // Logins are still answered (reads go on beside the lock).
    pc05.dice("CLI\tELENA\telena1");
    QVERIFY(pc05.espera("\tELENA\t", 5000));
    QTest::qWait(std::max(0, lockMs - 300));
    otra->exec("ROLLBACK");
    QCOMPARE(movimientos(venue, "ANA"), anaAntes);

    // Applied within seconds of the lock's end, once.
    QVERIFY(QTest::qWaitFor([&] { return movimientos(venue, "ANA") == anaAntes + 1 && movimientos(venue, "PEDRO") == pedroAntes + 1; },
                            10000));
    QTest::qWait(2500);
    const qint64 hueco = std::max({pc03.mayorHueco(desde), pc04.mayorHueco(desde), pc05.mayorHueco(desde)});
    qInfo("longest gap between status lines while the lock was held: %lld ms", qint64(hueco));
    QVERIFY2(hueco <= 1500, qPrintable(QString::number(hueco)));
    QVERIFY(console.terminate());
    QCOMPARE(movimientos(venue, "ANA"), anaAntes + 1);
    QCOMPARE(movimientos(venue, "PEDRO"), pedroAntes + 1);
    QCOMPARE(venue.db()->scalar("SELECT cuenta FROM puestos WHERE npuesto = 3").toString(), QString());
    QCOMPARE(venue.db()->scalar("SELECT cuenta FROM puestos WHERE npuesto = 5").toString(), QStringLiteral("ELENA"));
}

void TstConsoleFaults::postgresStoppedAndStartedAgain()
{
    QString missing;
    if (!programsBuilt(&missing))
        QSKIP(qPrintable(missing));
    Cluster cluster;
    if (!cluster.ok())
        QSKIP(qPrintable("No PostgreSQL cluster of the test's own could be made: " + cluster.error));
    Venue venue(cluster.socket(), "orv_faults");
    const QString made = venue.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const quint16 port = freePort();
    const int downMs = envMs("ORV_TEST_PG_DOWN_MS", 6000);
    int anaAntes = 0;
    {
        Console console(venue, port);
        QVERIFY2(console.waitListening(), console.err().constData());
        Oyente pc03(port, "PC03", "192.168.1.103"), pc04(port, "PC04", "192.168.1.104");
        pc03.dice("CLI\tANA\tana1");
        QVERIFY(pc03.espera("\tANA\t", 10000));
        anaAntes = movimientos(venue, "ANA");

        QVERIFY2(cluster.stop(), qPrintable(cluster.error));
        const qint64 desde = pc04.ahora();
        QTest::qWait(500);
        pc03.dice("CLINO\t");
        QVERIFY(pc03.espera("PING\tLIBRE", 5000));
        pc04.dice("CLI\tPEDRO\tpedro1");   // no answer possible, but no harm
        QTest::qWait(downMs);
        QVERIFY2(cluster.start(), qPrintable(cluster.error));
        QElapsedTimer back;
        back.start();
        // Reconnected by itself; the close is applied, once, well within 10 s.
        QVERIFY(QTest::qWaitFor([&] { return movimientos(venue, "ANA") == anaAntes + 1; }, 15000));
        qInfo("pending close applied %lld ms after the server was back", qint64(back.elapsed()));
        QVERIFY(back.elapsed() < 10000);
        // Logins are answered again.
        pc04.dice("CLI\tPEDRO\tpedro1");
        QVERIFY(pc04.espera("\tPEDRO\t", 10000));
        const qint64 hueco = std::max(pc03.mayorHueco(desde), pc04.mayorHueco(desde));
        qInfo("longest gap between status lines around the stop: %lld ms", qint64(hueco));
        QVERIFY2(hueco <= 1500, qPrintable(QString::number(hueco)));

        // SIGTERM with the server gone again: ended within seconds, the new close kept on disk.
        pc04.dice("CLINO\t");
        QVERIFY(pc04.espera("PING\tLIBRE", 5000));
        QTest::qWait(300);
        QVERIFY(QTest::qWaitFor([&] { return movimientos(venue, "PEDRO") >= 1; }, 5000));
        pc04.dice("CLI\tPEDRO\tpedro1");   // running when the console is stopped
        QVERIFY(pc04.espera("\tPEDRO\t", 10000));
        pc03.dice("CLI\tANA\tana1");
        QVERIFY(pc03.espera("\tANA\t", 10000));
        QVERIFY2(cluster.stop(), qPrintable(cluster.error));
        pc03.dice("CLINO\t");
        QVERIFY(pc03.espera("PING\tLIBRE", 5000));
        QElapsedTimer fin;
        fin.start();
        QVERIFY(console.terminate(10000));
        qInfo("SIGTERM with the server gone took %lld ms", qint64(fin.elapsed()));
        QVERIFY(fin.elapsed() < 5000);
        QCOMPARE(QDir(venue.home() + "/database/cierres").entryList({"*.cierre"}).size(), 1);
    }
    // Next start with the server back: the kept close is applied once.
    QVERIFY2(cluster.start(), qPrintable(cluster.error));
    {
        Console console(venue, port);
        QVERIFY2(console.waitListening(), console.err().constData());
        QVERIFY(console.terminate());
    }
    QCOMPARE(movimientos(venue, "ANA"), anaAntes + 2);
    // The session running at the stop was kept on this computer and is in PUESTOS again.
    QCOMPARE(venue.db()->scalar("SELECT cuenta FROM puestos WHERE npuesto = 4").toString(), QStringLiteral("PEDRO"));
    QCOMPARE(venue.db()->scalar("SELECT cuenta FROM puestos WHERE npuesto = 3").toString(), QString());
    QCOMPARE(QDir(venue.home() + "/database/cierres").entryList({"*.cierre"}).size(), 0);
}

void TstConsoleFaults::postgresServerHangs()
{
    QString missing;
    if (!programsBuilt(&missing))
        QSKIP(qPrintable(missing));
    Cluster cluster;
    if (!cluster.ok())
        QSKIP(qPrintable("No PostgreSQL cluster of the test's own could be made: " + cluster.error));
    Venue venue(cluster.socket(), "orv_hang");
    const QString made = venue.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const quint16 port = freePort();
    const int hangMs = envMs("ORV_TEST_PG_HANG_MS", 6000);
    Console console(venue, port);
    QVERIFY2(console.waitListening(), console.err().constData());
    Oyente pc03(port, "PC03", "192.168.1.103"), pc04(port, "PC04", "192.168.1.104"), pc05(port, "PC05", "192.168.1.105");
    pc03.dice("CLI\tANA\tana1");
    pc04.dice("CLI\tPEDRO\tpedro1");
    QVERIFY(pc03.espera("\tANA\t", 10000));
    QVERIFY(pc04.espera("\tPEDRO\t", 10000));
    const int anaAntes = movimientos(venue, "ANA"), pedroAntes = movimientos(venue, "PEDRO");
    pc05.dice("ACK\t");

    QVERIFY(cluster.detener());
    const qint64 desde = pc05.ahora();
    QTest::qWait(300);
    // Two sessions end while the server hangs: the stations are freed at once.
    pc03.dice("CLINO\t");
    QVERIFY(pc03.espera("PING\tLIBRE", 3000));
    QTest::qWait(hangMs / 2);
    pc04.dice("CLINO\t");
    QVERIFY(pc04.espera("PING\tLIBRE", 3000));
    QTest::qWait(std::max(0, hangMs - hangMs / 2 - 300));
    const qint64 hueco = std::max({pc03.mayorHueco(desde), pc04.mayorHueco(desde), pc05.mayorHueco(desde)});
    QVERIFY(cluster.continuar());

    // Applied once each after the server answers again.
    QVERIFY(QTest::qWaitFor([&] { return movimientos(venue, "ANA") == anaAntes + 1 && movimientos(venue, "PEDRO") == pedroAntes + 1; },
                            15000));
    // And logins are answered again.
    pc05.dice("CLI\tELENA\telena1");
    QVERIFY(pc05.espera("\tELENA\t", 10000));
    qInfo("longest gap between status lines while the server hung: %lld ms", qint64(hueco));
    QVERIFY2(hueco <= 1500, qPrintable(QString::number(hueco)));
    QTest::qWait(2500);
    QVERIFY(console.terminate());
    QCOMPARE(movimientos(venue, "ANA"), anaAntes + 1);
    QCOMPARE(movimientos(venue, "PEDRO"), pedroAntes + 1);
    QCOMPARE(QDir(venue.home() + "/database/cierres").entryList({"*.cierre"}).size(), 0);
}

void TstConsoleFaults::postgresSlowToTakeConnectionsAtStart()
{
    QString missing;
    if (!programsBuilt(&missing))
        QSKIP(qPrintable(missing));
    Cluster cluster;
    if (!cluster.ok())
        QSKIP(qPrintable("No PostgreSQL cluster of the test's own could be made: " + cluster.error));
    Venue venue(cluster.socket(), "orv_lento");
    const QString made = venue.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));
    // Another desk holds the ticket counter's row, so the start's write check waits on it (a
    // second at most) and passes the metering's answer deadline.
    const auto otra = venue.db();
    otra->begin();
    otra->exec("UPDATE contador SET num_ticket = num_ticket");
    const quint16 port = freePort();
    Console console(venue, port);
    QVERIFY2(QTest::qWaitFor([&] { return console.err().contains("orv-trace login-ok"); }, 30000), console.err().constData());
    // From the login on, the server is too loaded to take a new connection (the check that it
    // answers) while the console's own connection keeps answering: the start goes on.
    QVERIFY(cluster.detenerPostmaster());
    const bool escucha = console.waitListening();
    QVERIFY(cluster.continuar());
    otra->rollback();
    QVERIFY2(escucha, console.err().constData());
    QVERIFY2(!console.err().contains("orv-trace box"), console.err().constData());

    // The start's patience ends with it: a close while the server hangs holds the station lines
    // for the metering's short deadline (within a second of silence between pings), not the
    // start's two seconds and more.
    Oyente pc03(port, "PC03", "192.168.1.103"), pc05(port, "PC05", "192.168.1.105");
    pc03.dice("CLI\tANA\tana1");
    QVERIFY(pc03.espera("\tANA\t", 10000));
    pc05.dice("ACK\t");
    QVERIFY(cluster.detener());
    const qint64 desde = pc05.ahora();
    QTest::qWait(300);
    pc03.dice("CLINO\t");
    QVERIFY(pc03.espera("PING\tLIBRE", 5000));
    QTest::qWait(2500);
    const qint64 hueco = std::max(pc03.mayorSilencio(desde), pc05.mayorSilencio(desde));
    QVERIFY(cluster.continuar());
    qInfo("longest silence of the stations while the server hung: %lld ms", qint64(hueco));
    QVERIFY2(hueco <= 2000, qPrintable(QString::number(hueco)));
    QVERIFY(console.terminate());
}

void TstConsoleFaults::postgresCommitsWaitForAMissingStandby()
{
    QString missing;
    if (!programsBuilt(&missing))
        QSKIP(qPrintable(missing));
    Cluster cluster;
    if (!cluster.ok())
        QSKIP(qPrintable("No PostgreSQL cluster of the test's own could be made: " + cluster.error));
    Venue venue(cluster.socket(), "orv_espera");
    const QString made = venue.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const int anaAntes = movimientos(venue, "ANA"), pedroAntes = movimientos(venue, "PEDRO");
    // Every commit in the venue's database waits for a synchronous standby that never connects.
    QVERIFY2(cluster.standbyAusente("orv_espera", true), qPrintable(cluster.error));
    const int esperaMs = envMs("ORV_TEST_PG_COMMIT_WAIT_MS", 6000);
    const quint16 port = freePort();
    Console console(venue, port);
    QVERIFY2(console.waitListening(), console.err().constData());
    Oyente pc03(port, "PC03", "192.168.1.103"), pc04(port, "PC04", "192.168.1.104"), pc05(port, "PC05", "192.168.1.105");
    pc05.dice("ACK\t");
    QVERIFY(pc05.espera("PING", 3000));
    const qint64 desde03 = pc03.ahora(), desde04 = pc04.ahora(), desde05 = pc05.ahora();
    // Two sessions begin and end while every commit waits: the logins are answered, the stations
    // freed at once, and every station keeps its line each second.
    pc03.dice("CLI\tANA\tana1");
    pc04.dice("CLI\tPEDRO\tpedro1");
    QVERIFY(pc03.espera("\tANA\t", 3000));
    QVERIFY(pc04.espera("\tPEDRO\t", 3000));
    QTest::qWait(esperaMs / 3);
    pc03.dice("CLINO\t");
    QVERIFY(pc03.espera("PING\tLIBRE", 3000));
    pc04.dice("CLINO\t");
    QVERIFY(pc04.espera("PING\tLIBRE", 3000));
    QTest::qWait(esperaMs / 3);
    const qint64 hueco = std::max({pc03.mayorSilencio(desde03), pc04.mayorSilencio(desde04), pc05.mayorSilencio(desde05)});
    // SIGTERM while commits still wait: the console ends as usual.
    QVERIFY(console.terminate());
    QVERIFY2(cluster.standbyAusente("orv_espera", false), qPrintable(cluster.error));
    qInfo("longest gap between status lines while commits waited: %lld ms", qint64(hueco));
    QVERIFY2(hueco <= 1500, qPrintable(QString::number(hueco)));
    // Each close applied once, nothing left in the journal.
    QCOMPARE(movimientos(venue, "ANA"), anaAntes + 1);
    QCOMPARE(movimientos(venue, "PEDRO"), pedroAntes + 1);
    QCOMPARE(QDir(venue.home() + "/database/cierres").entryList({"*.cierre"}).size(), 0);
}

void TstConsoleFaults::postgresRestartedWhileSlowToTakeConnections()
{
    QString missing;
    if (!programsBuilt(&missing))
        QSKIP(qPrintable(missing));
    Cluster cluster;
    if (!cluster.ok())
        QSKIP(qPrintable("No PostgreSQL cluster of the test's own could be made: " + cluster.error));
    Venue venue(cluster.socket(), "orv_lenta");
    const QString made = venue.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));
    // The console reaches the server through a port that takes a second to take each connection.
    ProxyLento proxy(cluster.socket().toUtf8() + "/.s.PGSQL.5432", 1000);
    IniFile(venue.home() + "/database/config.ini").rewriteList("SERVERS", {proxy.servidor()});
    const quint16 port = freePort();
    Console console(venue, port);
    QVERIFY2(console.waitListening(60000), console.err().constData());
    Oyente pc03(port, "PC03", "192.168.1.103"), pc05(port, "PC05", "192.168.1.105");
    pc03.dice("CLI\tANA\tana1");
    QVERIFY(pc03.espera("\tANA\t", 10000));
    const int anaAntes = movimientos(venue, "ANA");

    // Restarted: the console finds it again however long a connection takes, closes the session
    // that ended meanwhile once, and answers the next login.
    QVERIFY2(cluster.restart(), qPrintable(cluster.error));
    pc03.dice("CLINO\t");
    QVERIFY(pc03.espera("PING\tLIBRE", 5000));
    QVERIFY(QTest::qWaitFor([&] { return movimientos(venue, "ANA") == anaAntes + 1; }, 20000));
    pc05.dice("CLI\tPEDRO\tpedro1");
    QVERIFY(pc05.espera("\tPEDRO\t", 10000));
    QVERIFY2(!console.err().contains("orv-trace box"), console.err().constData());
    QVERIFY(console.terminate());
    QCOMPARE(movimientos(venue, "ANA"), anaAntes + 1);
}

QTEST_GUILESS_MAIN(TstConsoleFaults)
#include "tst_console_faults.moc"
