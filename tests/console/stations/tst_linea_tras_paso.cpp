// A login's answer never reaches the station before its session was started, through the console
// as main.cpp assembles it and a station client on a real socket: a logout sent the moment the
// account shows is billed, whichever of the station timer and the station's ping comes first.
#include "common/CajaInesperada.h"
#include "common/ConsolaMontada.h"
#include "common/StationClient.h"
#include "console/app/ConsoleStartup.h"
#include "console/protocol/ServidorPuestos.h"
#include "shared/db/Database.h"

using namespace orv;

class TstLineaTrasPaso : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { orvtest::fallarConCajas(); }
    void logoutAlInstanteSeCobra_data();
    void logoutAlInstanteSeCobra();
};

void TstLineaTrasPaso::logoutAlInstanteSeCobra_data()
{
    QTest::addColumn<DbEngine>("engine");
    QTest::addColumn<bool>("timerParado");   // the station timer held back: the ping always comes first
    for (const auto &[nombre, engine] : {std::pair{"sqlite", DbEngine::SQLite}, std::pair{"postgresql", DbEngine::PostgreSQL}}) {
        QTest::addRow("%s ping first", nombre) << engine << true;
        QTest::addRow("%s both timers running", nombre) << engine << false;
    }
}

void TstLineaTrasPaso::logoutAlInstanteSeCobra()
{
    QFETCH(bool, timerParado);
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Database &db = b.db();
    db.exec(QStringLiteral("UPDATE opciones SET ping = 1"));
    db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, ip1, ip2, ip3, ip4, host, grupo, libre, estado, volumen) "
                           "VALUES (1, '10.0.0.1', 10, 0, 0, 1, 'PC1', 0, '0', 11, 50)"));
    db.exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', ?, 0, 0)"),
            {Dialect::moneyValue(Money::fromUnits(6))});
    db.exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bloquear, desactivada, "
                           "intropass, nomodpass, id_level) VALUES ('ANA', 'SECRET', '0', 'Fija', 50000, 0, 0, 0, 0, 0, 3)"));
    auto movimientos = [&db] {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM movcuentas WHERE cuenta = 'ANA'")).toInt();
    };

    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    orvtest::StationClient pc(QStringLiteral("PC1"), QStringLiteral("10.0.0.1"), c.w->startup().server()->serverPort());
    QVERIFY(pc.conectado());
    pc.dice(QStringLiteral("ACK\t"));
    QVERIFY(QTest::qWaitFor([&] { return !pc.lineas().isEmpty(); }, 5000));

    const int vueltas = 3;
    for (int i = 1; i <= vueltas; ++i) {
        if (timerParado)
            c.w->startup().timerPuestos()->stop();
        pc.lineas().clear();
        pc.dice(QStringLiteral("CLI\tana\tsecret"));
        QVERIFY2(QTest::qWaitFor([&] { return !pc.lineas().isEmpty() && pc.lineas().last().contains(u"\tANA\t", Qt::CaseInsensitive); }, 5000),
                 qPrintable(pc.lineas().join(u'|')));
        c.clock.advanceMs(20000);
        pc.dice(QStringLiteral("CLINO\t"));
        QVERIFY(QTest::qWaitFor([&] { return pc.lineas().last().startsWith(u"PING\tLIBRE"); }, 5000));
        if (timerParado)
            c.w->startup().timerPuestos()->start();
        QVERIFY2(QTest::qWaitFor([&] { return movimientos() == i; }, 5000), qPrintable(QString::number(movimientos())));
    }
    // Each session once, nothing more a second later.
    QTest::qWait(1200);
    QCOMPARE(movimientos(), vueltas);
    QVERIFY(c.puesto(1)->Cuenta.isEmpty());
}

QTEST_MAIN(TstLineaTrasPaso)
#include "tst_linea_tras_paso.moc"
