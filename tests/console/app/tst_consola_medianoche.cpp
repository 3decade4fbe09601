// A counter session charged by the time bands, through the console as main.cpp assembles it with
// a fake clock: opened at 23:53 on a Monday under a band whose tariff has a 1.00 minimum, it runs
// past midnight into Tuesday's cheaper band. The part before midnight keeps Monday's price and the
// amount shown never goes down from one tick to the next. On both engines.
#include "common/CajaInesperada.h"
#include "common/ConsolaMontada.h"
#include "console/sessions/SesionTickets.h"
#include "shared/tariffs/Tarifas.h"
#include "platform/MessageBox.h"

using namespace orv;

namespace {

void franja(Database &db, int dia, QTime ini, QTime fin, const QString &tarifa)
{
    db.exec(QStringLiteral("INSERT INTO franjas (dia, franja_ini, franja_fin, tarifa) VALUES (?, ?, ?, ?)"),
            {dia, db.dialect().timeOfDayValue(ini), db.dialect().timeOfDayValue(fin), tarifa});
}

} // namespace

class TstConsolaMedianoche : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        orvtest::fallarConCajas();
    }
    void cleanupTestCase() { MessageBox::setHook({}); }
    void sesionPorFranjasCruzaMedianoche_data() { orvtest::addEngineRows(); }
    void sesionPorFranjasCruzaMedianoche();
};

void TstConsolaMedianoche::sesionPorFranjasCruzaMedianoche()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Database &db = b.db();
    db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (1, '10.0.0.1', 'PC1', 0, 11, 0)"));
    // Monday all day: 3.00 an hour, at least 1.00; Tuesday all day: 1.00 an hour, at least 0.50.
    db.exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Noche', ?, ?, 0)"),
            {Dialect::moneyValue(Money::fromUnits(3)), Dialect::moneyValue(Money::fromUnits(1))});
    db.exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Dia', ?, ?, 0)"),
            {Dialect::moneyValue(Money::fromUnits(1)), Dialect::moneyValue(Money::fromRaw(5000))});
    franja(db, 0, QTime(0, 0), QTime(0, 0), QStringLiteral("Noche"));
    franja(db, 1, QTime(0, 0), QTime(0, 0), QStringLiteral("Dia"));
    db.exec(QStringLiteral("UPDATE opciones SET redondeo = ?"), {Dialect::moneyValue(Money::fromRaw(100))});

    orvtest::ConsolaMontada c(b);
    c.clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(23, 53)));   // a Monday
    QVERIFY(c.arrancar());
    QString tarifa;
    QVERIFY(c.subs.puestos().tarifas().TarifaFranjaActual(tarifa));
    QCOMPARE(tarifa, QStringLiteral("Noche"));
    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{1, -1, 100, 0, Money()}}, 1, tarifa, true, Money());
    TTareaCliente *t = c.puesto(1);
    QCOMPARE(t->Estado, StationState::Contador);

    // one tick every 30 s (both of the console's timers, as they run each second) up to 01:10
    Money antes;
    Money alCambiarDeDia;
    for (int i = 0; i < 154; ++i) {
        c.clock.advanceMs(30000);
        c.subs.timerFranjas();
        c.subs.timerPuestos();
        QVERIFY2(t->Coste >= antes, qPrintable(QStringLiteral("%1: %2 after %3").arg(c.clock.now().toString(),
                                                                                    t->Coste.toString(2), antes.toString(2))));
        antes = t->Coste;
        if (c.clock.now().time() == QTime(0, 0, 30))
            alCambiarDeDia = t->Coste;
    }
    QCOMPARE(c.subs.puestos().tarifas().DiaFranjas(), 1);
    // 23:53 - 00:00:30 is 7.5 min: Monday's minimum 1.00 still
    QCOMPARE(alCambiarDeDia, Money::fromUnits(1));
    // at 01:10 the counter has run 76.5 min (the first tick starts it): 6.5 min of Monday (0.325,
    // 0.32 by halves to even) and 70 min of Tuesday (1.1667 -> 1.17); Tuesday's price for the
    // whole would be 1.28
    QCOMPARE(c.clock.now().time(), QTime(1, 10));
    QCOMPARE(t->Tiempo, qint64(76.5 * 60000));
    QCOMPARE(t->Coste.toString(4), Money::fromRaw(14900).toString(4));
}

QTEST_MAIN(TstConsolaMedianoche)
#include "tst_consola_medianoche.moc"
