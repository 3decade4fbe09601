// Loading the tariff cache and today's time bands from the database, on SQLite and PostgreSQL:
// table order, intervals, hourly prices by name, and the reload when the weekday changes.
#include <QtTest>
#include <QSqlRecord>
#include "common/TestDb.h"
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"
#include "shared/db/Database.h"

using namespace orv;

namespace {

int tarifa(Database &db, const QString &nom, int tipo, qint64 hora, qint64 minimo)
{
    return db.insertReturning(
                 QStringLiteral("INSERT INTO tarifas (nom, tipo, cos_hora, cos_min) VALUES (?, ?, ?, ?) RETURNING id_tar"),
                 {nom, tipo, Dialect::moneyValue(Money::fromRaw(hora)), Dialect::moneyValue(Money::fromRaw(minimo))},
                 QStringLiteral("id_tar"))
        .toInt();
}

void intervalo(Database &db, int idTarifa, int ini, int fin, qint64 precio)
{
    db.exec(QStringLiteral("INSERT INTO lintarifas (id_tarifa, franja_ini, franja_fin, precio) VALUES (?, ?, ?, ?)"),
            {idTarifa, ini, fin, Dialect::moneyValue(Money::fromRaw(precio))});
}

void franja(Database &db, int dia, QTime ini, QTime fin, const QString &tarifa)
{
    db.exec(QStringLiteral("INSERT INTO franjas (dia, franja_ini, franja_fin, tarifa) VALUES (?, ?, ?, ?)"),
            {dia, db.dialect().timeOfDayValue(ini), db.dialect().timeOfDayValue(fin), tarifa});
}

qint64 min(qint64 m, qint64 s = 0) { return (m * 60 + s) * 1000; }

} // namespace

class TstTarifasDb : public QObject {
    Q_OBJECT
private slots:
    void cargarTarifas_data() { orvtest::addEngineRows(); }
    void cargarTarifas();
    void costeHoraTarifa_data() { orvtest::addEngineRows(); }
    void costeHoraTarifa();
    void franjasYCambioDeDia_data() { orvtest::addEngineRows(); }
    void franjasYCambioDeDia();
};

void TstTarifasDb::cargarTarifas()
{
    ORV_TEST_DB(base);
    const int porTiempo = tarifa(base.db(), QStringLiteral("Por tiempo"), 1, 0, 0);
    tarifa(base.db(), QStringLiteral("Normal"), 0, 20000, 5000);
    tarifa(base.db(), QStringLiteral("Vacía"), 1, 0, 0);
    tarifa(base.db(), QStringLiteral("O'Brien"), 0, 30000, 0);
    tarifa(base.db(), QStringLiteral("Rara"), 2, 40000, 0);   // neither kind: not loaded
    // intervals stored out of order; another tariff's rows must not mix in
    intervalo(base.db(), porTiempo, 30, 60, 18000);
    intervalo(base.db(), porTiempo, 60, 120, 30000);
    intervalo(base.db(), porTiempo, 0, 30, 10000);
    intervalo(base.db(), porTiempo + 1000, 0, 10, 99999);

    TarifasCache c(&base.db());
    c.setPasoRedondeo(Money::fromRaw(500));
    c.CargarTarifas();

    QStringList nombres;
    for (const Ttarifas &t : c.ListaTarifas())
        nombres << t.Nombre;
    QCOMPARE(nombres, (QStringList{QStringLiteral("Normal"), QStringLiteral("O'Brien"), QStringLiteral("Por tiempo"),
                                   QStringLiteral("Vacía")}));

    const Ttarifas *normal = c.BuscarTarifa(QStringLiteral("Normal"));
    QVERIFY(normal && normal->esFija());
    QCOMPARE(normal->CosHora.raw(), qint64(20000));
    QCOMPARE(normal->CosMin.raw(), qint64(5000));

    const Ttarifas *pt = c.BuscarTarifa(QStringLiteral("Por tiempo"));
    QVERIFY(pt && !pt->esFija());
    QCOMPARE(pt->Intervalos.size(), 3);
    QCOMPARE(pt->Intervalos.at(0).franja_fin, 30);
    QCOMPARE(pt->Intervalos.at(1).franja_ini, 30);
    QCOMPARE(pt->Intervalos.at(2).precio.raw(), qint64(30000));
    QVERIFY(c.BuscarTarifa(QStringLiteral("Vacía"))->Intervalos.isEmpty());

    QCOMPARE(c.CosteSesion(0, min(29, 40), 100, QStringLiteral("Por tiempo"), QString()).raw(), qint64(18000));
    QCOMPARE(c.CosteSesion(0, min(10), 100, QStringLiteral("Normal"), QString()).raw(), qint64(5000));
    QCOMPARE(c.CosteSesion(0, min(20), 100, QStringLiteral("O'Brien"), QString()).raw(), qint64(10000));
    QCOMPARE(c.CosteSesion(0, min(20), 100, QStringLiteral("Vacía"), QString()).raw(), qint64(0));

    // loading again replaces the list rather than appending to it
    c.CargarTarifas();
    QCOMPARE(int(c.ListaTarifas().size()), 4);
}

void TstTarifasDb::costeHoraTarifa()
{
    ORV_TEST_DB(base);
    tarifa(base.db(), QStringLiteral("Normal"), 0, 20000, 5000);
    tarifa(base.db(), QStringLiteral("O'Brien"), 0, 30000, 0);
    TarifasCache c(&base.db());
    c.CargarTarifas();

    QCOMPARE(c.CosteHoraTarifa(QStringLiteral("Normal")).raw(), qint64(20000));
    QCOMPARE(c.CosteHoraTarifa(QStringLiteral("O'Brien")).raw(), qint64(30000));   // bound, not spliced
    QCOMPARE(c.CosteHoraTarifa(QStringLiteral("x' OR '1'='1")).raw(), qint64(-10000));
    QCOMPARE(c.CosteHoraTarifa(QStringLiteral("Ninguna")).raw(), qint64(-10000));
    // names are compared by the database's collation, ignoring case
    QCOMPARE(c.CosteHoraTarifa(QStringLiteral("NORMAL")).raw(), qint64(20000));

    // read once, then remembered until the tariffs are loaded again
    base.db().exec(QStringLiteral("UPDATE tarifas SET cos_hora = ? WHERE nom = ?"),
                   {Dialect::moneyValue(Money::fromRaw(25000)), QStringLiteral("Normal")});
    QCOMPARE(c.CosteHoraTarifa(QStringLiteral("Normal")).raw(), qint64(20000));
    c.CargarTarifas();
    QCOMPARE(c.CosteHoraTarifa(QStringLiteral("Normal")).raw(), qint64(25000));
}

void TstTarifasDb::franjasYCambioDeDia()
{
    ORV_TEST_DB(base);
    tarifa(base.db(), QStringLiteral("N"), 0, 20000, 0);
    tarifa(base.db(), QStringLiteral("M"), 0, 10000, 5000);
    tarifa(base.db(), QStringLiteral("T"), 0, 15000, 0);
    // Monday (0), inserted out of order; Tuesday (1) one band all day
    franja(base.db(), 0, QTime(8, 0), QTime(14, 0), QStringLiteral("M"));
    franja(base.db(), 0, QTime(22, 0), QTime(8, 0), QStringLiteral("N"));
    franja(base.db(), 0, QTime(14, 0), QTime(22, 0), QStringLiteral("T"));
    franja(base.db(), 1, QTime(0, 0), QTime(0, 0), QStringLiteral("T"));

    FakeClock reloj(QDateTime(QDate(2026, 1, 5), QTime(23, 59, 59)));   // a Monday
    TarifasCache c(&base.db(), &reloj);
    c.setPasoRedondeo(Money::fromRaw(500));
    c.CargarFranjasHoy();
    c.CargarTarifas();   // as the start sequence: bands first, then tariffs

    QCOMPARE(c.DiaFranjas(), 0);
    QCOMPARE(c.FranjasHoy().size(), 3);
    QCOMPARE(c.FranjasHoy().at(0).tarifa, QStringLiteral("N"));   // ordered by end time
    QCOMPARE(c.FranjasHoy().at(0).franja_ini, QTime(22, 0));
    QCOMPARE(c.FranjasHoy().at(0).franja_fin, QTime(8, 0));
    QCOMPARE(c.FranjasHoy().at(2).tarifa, QStringLiteral("T"));
    QString t;
    QVERIFY(c.TarifaFranjaActual(t));
    QCOMPARE(t, QStringLiteral("N"));
    QVERIFY(!c.comprobarDia());   // same weekday: nothing to do
    // 21:59:59 - 23:59:59 on Monday: 1 s of T (0.00), then 1:59:59 of N (3.9994 -> 4.00)
    QCOMPARE(c.CostePorFranjas(0, min(120), QString(), false, 100).raw(), qint64(40000));

    // two seconds later it is Tuesday: the next tick loads Tuesday's bands
    reloj.advanceMs(2000);
    QVERIFY(c.comprobarDia());
    QCOMPARE(c.DiaFranjas(), 1);
    QCOMPARE(c.FranjasHoy().size(), 1);
    QVERIFY(c.TarifaFranjaActual(t));
    QCOMPARE(t, QStringLiteral("T"));
    // the part before midnight keeps Monday's price: 22:00:01 - 24:00 of N (3.9994 -> 4.00), then
    // 1 s of T (0.00); never Tuesday's 3.00 for the whole two hours
    QCOMPARE(c.CostePorFranjas(0, min(120), QString(), false, 100).raw(), qint64(40000));
    // a session that began after midnight is Tuesday's alone
    QCOMPARE(c.CostePorFranjas(0, 1000, QString(), false, 100).raw(), qint64(0));
    QCOMPARE(c.TiempoParaCredito(1, QString(), Money::fromRaw(30000), 100), qint64(833));   // 2 h

    // a failed reload keeps the bands in use, is reported, and is retried a minute later
    base.db().exec(QStringLiteral("DROP TABLE franjas"));
    reloj.setNow(QDateTime(QDate(2026, 1, 7), QTime(0, 0, 1)));
    QVERIFY_THROWS_EXCEPTION(DbError, c.comprobarDia());
    QCOMPARE(c.DiaFranjas(), 1);
    QCOMPARE(c.FranjasHoy().size(), 1);
    QVERIFY(!c.comprobarDia());
    reloj.advanceMs(30000);
    QVERIFY(!c.comprobarDia());
    reloj.advanceMs(31000);
    QVERIFY_THROWS_EXCEPTION(DbError, c.comprobarDia());
    // Wednesday with Tuesday's bands still in memory: they price the whole session
    QCOMPARE(c.CostePorFranjas(0, min(120), QString(), false, 100).raw(), qint64(30000));
}

QTEST_GUILESS_MAIN(TstTarifasDb)
#include "tst_tarifas_db.moc"
