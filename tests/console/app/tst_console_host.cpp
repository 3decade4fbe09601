// Host mode across a restart, on both engines: a session begun from one address is still that
// address's after the console was killed (SIGKILL, before any autosave) and started again. Another
// host naming the station can neither end it nor read its status; the session's own host goes on
// and ends it, charged once.
#include "common/ConsolaProceso.h"
#include "common/StationClient.h"
#include "common/TestDb.h"
#include <QtTest>

using namespace orv;
using namespace orvtest;

class TstConsoleHost : public QObject {
    Q_OBJECT
private slots:
    void sesionDeSuDireccionTrasReiniciar_data()
    {
        QTest::addColumn<bool>("pg");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgres") << true;
    }
    void sesionDeSuDireccionTrasReiniciar();
};

void TstConsoleHost::sesionDeSuDireccionTrasReiniciar()
{
    QFETCH(bool, pg);
    ORV_VENUE_PROCESO(venue, pg);
    venue.db()->exec("UPDATE opciones SET Host = 1");
    const auto movimientos = [&] {
        return venue.db()->scalar("SELECT COUNT(*) FROM movcuentas WHERE cuenta = 'ANA' AND tipomov = 1").toInt();
    };
    const int movAntes = movimientos();
    const quint16 port = freePort();
    auto oye = [](StationClient &c, const QString &texto) {
        return QTest::qWaitFor([&] {
            for (const QString &l : c.lineas())
                if (l.contains(texto))
                    return true;
            return false;
        }, 15000);
    };

    {
        Console console(venue, port);
        QVERIFY2(console.waitListening(), console.err().constData());
        StationClient duena("PC03", "192.168.1.103", port, "127.0.0.2");
        QVERIFY(duena.conectado());
        duena.dice("CLI\tANA\tana1");
        QVERIFY2(oye(duena, "\tANA\t"), qPrintable(duena.lineas().join('\n')));
        // Killed once the session is saved as begun: what the restart finds it by.
        QVERIFY(QTest::qWaitFor([&] { return venue.db()->scalar("SELECT cuenta FROM puestos WHERE npuesto = 3").toString() == "ANA"; },
                                15000));
        console.killHard();
    }

    {
        Console console(venue, port);
        QVERIFY2(console.waitListening(), console.err().constData());
        // The other host speaks first: it is not answered and cannot end the session.
        StationClient otra("PC03", "192.168.1.103", port, "127.0.0.3");
        QVERIFY(otra.conectado());
        otra.dice("ACK\t");
        otra.dice("CLINO\t");
        // Then the session's own host: by its second line the console has had a station tick
        // and more to answer the other one or end the session, and did neither.
        StationClient duena("PC03", "192.168.1.103", port, "127.0.0.2");
        QVERIFY(duena.conectado());
        duena.dice("ACK\t");
        QVERIFY2(oye(duena, "OCUPADO\t"), qPrintable(duena.lineas().join('\n')));
        QVERIFY2(oye(duena, "\tANA\t"), qPrintable(duena.lineas().join('\n')));
        QVERIFY(QTest::qWaitFor([&] { return duena.lineas().size() >= 2; }, 15000));
        QVERIFY2(duena.lineas().last().contains("\tANA\t"), qPrintable(duena.lineas().join('\n')));
        QCOMPARE(otra.lineas().size(), 0);
        duena.lineas().clear();
        duena.dice("CLINO\t");
        QVERIFY2(oye(duena, "LIBRE"), qPrintable(duena.lineas().join('\n')));
        QVERIFY(console.terminate());
    }
    QCOMPARE(movimientos(), movAntes + 1);
    QCOMPARE(venue.db()->scalar("SELECT cuenta FROM puestos WHERE npuesto = 3").toString(), QString());
}

QTEST_GUILESS_MAIN(TstConsoleHost)
#include "tst_console_host.moc"
