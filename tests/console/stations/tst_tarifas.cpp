// Session cost arithmetic, band geometry and the time that money buys, without a database.
#include <QtTest>
#include "common/StationVenue.h"
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"

using namespace orv;
using orvtest::fija;
using orvtest::variable;

namespace {

Money raw(qint64 v) { return Money::fromRaw(v); }
int hm(int h, int m, int s = 0) { return (h * 3600 + m * 60 + s) * 1000; }
qint64 min(qint64 m, qint64 s = 0) { return (m * 60 + s) * 1000; }

Tfranjas franja(int hIni, int hFin, const QString &tarifa, int mIni = 0, int mFin = 0)
{
    return Tfranjas{0, QTime(hIni, mIni), QTime(hFin, mFin), tarifa};
}

// The venue used by most band cases: A 08:00-20:00 at 1.00/h, B 20:00-08:00 at 2.00/h.
void dosFranjas(TarifasCache &c, qint64 minimoA = 0)
{
    c.CargarTarifa(fija("A", 10000, minimoA));
    c.CargarTarifa(fija("B", 20000, 0));
    // ordered by end time, as loaded
    c.setFranjasHoy(0, {franja(20, 8, "B"), franja(8, 20, "A")});
}

// Night 22-08 at 2.00/h, morning 08-14 at 1.00/h with minimum 0.50, afternoon 14-22 at 1.50/h.
void tresFranjas(TarifasCache &c)
{
    c.CargarTarifa(fija("N", 20000, 0));
    c.CargarTarifa(fija("M", 10000, 5000));
    c.CargarTarifa(fija("T", 15000, 0));
    c.setFranjasHoy(0, {franja(22, 8, "N"), franja(8, 14, "M"), franja(14, 22, "T")});
}

} // namespace

class TstTarifas : public QObject {
    Q_OBJECT
private slots:
    void costeRedondeado_data();
    void costeRedondeado();
    void costeSesionFija_data();
    void costeSesionFija();
    void costeSesionVariable_data();
    void costeSesionVariable();
    void buscarTarifa();
    void franjaGeometria_data();
    void franjaGeometria();
    void indiceFranjaPrimeraGana();
    void costePorFranjas_data();
    void costePorFranjas();
    void costePorFranjasCasosLimite();
    void costePorFranjasVariasVueltas();
    void costePorFranjasUsaElReloj();
    void tiempoParaCredito_data();
    void tiempoParaCredito();
    void tiempoParaCreditoRecorridoTermina();
    void tiempoYCosteConcuerdan_data();
    void tiempoYCosteConcuerdan();
    void tiempoParaImporte();
    void tarifaFranjaActual();
    void formatoHoraMinutos_data();
    void formatoHoraMinutos();
    void msDeFraccionDia();
};

// --- Rounding --------------------------------------------------------------------------------

void TstTarifas::costeRedondeado_data()
{
    QTest::addColumn<bool>("cuenta");
    QTest::addColumn<qint64>("precio");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("paso");
    QTest::addColumn<qint64>("esperado");
    // 2.00/h, step 0.05
    QTest::newRow("10 min 0.3333 -> 0.35") << false << qint64(20000) << min(10) << qint64(500) << qint64(3500);
    QTest::newRow("20 min 0.6667 -> 0.65") << false << qint64(20000) << min(20) << qint64(500) << qint64(6500);
    QTest::newRow("37 min 1.2333 -> 1.25") << false << qint64(20000) << min(37) << qint64(500) << qint64(12500);
    QTest::newRow("account 20 min 0.6667") << true << qint64(20000) << min(20) << qint64(500) << qint64(6667);
    QTest::newRow("account 10 min 0.3333") << true << qint64(20000) << min(10) << qint64(500) << qint64(3333);
    // 1.20/h, step 0.10: exact halves go to the even number of steps
    QTest::newRow("0.25 -> 0.20") << false << qint64(12000) << min(12, 30) << qint64(1000) << qint64(2000);
    QTest::newRow("0.35 -> 0.40") << false << qint64(12000) << min(17, 30) << qint64(1000) << qint64(4000);
    QTest::newRow("0.45 -> 0.40") << false << qint64(12000) << min(22, 30) << qint64(1000) << qint64(4000);
    // with an account, half a raw unit goes to even too: 0.9/h for 1 s = 0.00025 -> 0.0002
    QTest::newRow("account half unit") << true << qint64(9000) << qint64(1000) << qint64(500) << qint64(2);
    QTest::newRow("account 3 half units") << true << qint64(27000) << qint64(1000) << qint64(500) << qint64(8);
    // a step not above zero counts as 0.01
    QTest::newRow("step 0 -> 0.01") << false << qint64(20000) << min(10) << qint64(0) << qint64(3300);
    QTest::newRow("step negative -> 0.01") << false << qint64(20000) << min(20) << qint64(-500) << qint64(6700);
    QTest::newRow("no time") << false << qint64(20000) << qint64(0) << qint64(500) << qint64(0);
    // large values stay exact: 999.99/h for 40 days
    QTest::newRow("large") << true << qint64(9999900) << qint64(40) * MsPorDia << qint64(500)
                           << qint64(9999900) * 24 * 40;
}

void TstTarifas::costeRedondeado()
{
    QFETCH(bool, cuenta);
    QFETCH(qint64, precio);
    QFETCH(qint64, ms);
    QFETCH(qint64, paso);
    QFETCH(qint64, esperado);
    QCOMPARE(CosteRedondeado(cuenta, raw(precio), ms, raw(paso)).raw(), esperado);

    TarifasCache c;
    c.setPasoRedondeo(raw(paso));
    QCOMPARE(c.CosteRedondeado(cuenta ? QStringLiteral("1234") : QString(), raw(precio), ms).raw(), esperado);
}

// --- Session cost by a named tariff ------------------------------------------------------------

void TstTarifas::costeSesionFija_data()
{
    QTest::addColumn<QString>("cuenta");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("porcentaje");
    QTest::addColumn<qint64>("esperado");
    // 2.00/h, minimum 0.50, step 0.05
    QTest::newRow("10 min below minimum") << QString() << min(10) << 100 << qint64(5000);
    QTest::newRow("20 min") << QString() << min(20) << 100 << qint64(6500);
    QTest::newRow("45 min") << QString() << min(45) << 100 << qint64(15000);
    QTest::newRow("no time costs the minimum") << QString() << qint64(0) << 100 << qint64(5000);
    QTest::newRow("negative time as none") << QString() << qint64(-5000) << 100 << qint64(5000);
    QTest::newRow("account 20 min exact") << QStringLiteral("C1") << min(20) << 100 << qint64(6667);
    QTest::newRow("account 10 min minimum") << QStringLiteral("C1") << min(10) << 100 << qint64(5000);
    QTest::newRow("account 37 min") << QStringLiteral("C1") << min(37) << 100 << qint64(12333);
    QTest::newRow("half price factor") << QStringLiteral("C1") << min(60) << 50 << qint64(10000);
}

void TstTarifas::costeSesionFija()
{
    QFETCH(QString, cuenta);
    QFETCH(qint64, ms);
    QFETCH(int, porcentaje);
    QFETCH(qint64, esperado);
    TarifasCache c;
    c.setPasoRedondeo(raw(500));
    const Ttarifas &t = c.CargarTarifa(fija("Normal", 20000, 5000));
    QCOMPARE(c.CosteSesion(0, ms, porcentaje, QStringLiteral("Normal"), cuenta).raw(), esperado);
    QCOMPARE(c.CosteSesion(0, ms, porcentaje, &t, cuenta).raw(), esperado);
}

void TstTarifas::costeSesionVariable_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("esperado");
    // intervals ending at 30, 60, 120 minutes priced 1.00, 1.80, 3.00
    QTest::newRow("0") << qint64(0) << qint64(10000);
    QTest::newRow("29:29 is 29 min") << min(29, 29) << qint64(10000);
    QTest::newRow("29:30 rounds to 30 (even)") << min(29, 30) << qint64(18000);
    QTest::newRow("29:40 rounds to 30") << min(29, 40) << qint64(18000);
    QTest::newRow("30:30 rounds to 30 (even)") << min(30, 30) << qint64(18000);
    QTest::newRow("59:40 rounds to 60") << min(59, 40) << qint64(30000);
    QTest::newRow("150 min takes the last price") << min(150) << qint64(30000);
}

void TstTarifas::costeSesionVariable()
{
    QFETCH(qint64, ms);
    QFETCH(qint64, esperado);
    TarifasCache c;
    c.setPasoRedondeo(raw(500));
    c.CargarTarifa(variable("V", {{0, 30, raw(10000)}, {30, 60, raw(18000)}, {60, 120, raw(30000)}}));
    // interval prices are never rounded to the step, with or without an account
    QCOMPARE(c.CosteSesion(0, ms, 100, QStringLiteral("V"), QString()).raw(), esperado);
    QCOMPARE(c.CosteSesion(0, ms, 100, QStringLiteral("V"), QStringLiteral("C1")).raw(), esperado);
}

void TstTarifas::buscarTarifa()
{
    TarifasCache c;
    c.setPasoRedondeo(raw(500));
    c.CargarTarifa(fija("Normal", 20000, 0));
    c.CargarTarifa(fija("Normal", 90000, 0));    // the first record with a name wins
    c.CargarTarifa(variable("Uno", {{0, 30, raw(12345)}}));
    c.CargarTarifa(variable("Nada", {}));

    QVERIFY(c.BuscarTarifa(QStringLiteral("Normal")) == &c.ListaTarifas().front());
    QVERIFY(!c.BuscarTarifa(QStringLiteral("normal")));   // exact, case-sensitive
    QCOMPARE(c.CosteSesion(0, min(60), 100, QStringLiteral("Normal"), QString()).raw(), qint64(20000));
    QCOMPARE(c.CosteSesion(0, min(60), 100, QStringLiteral("Otra"), QString()).raw(), qint64(0));
    // one interval: its price whatever the time; none: nothing
    QCOMPARE(c.CosteSesion(0, min(500), 100, QStringLiteral("Uno"), QString()).raw(), qint64(12345));
    QCOMPARE(c.CosteSesion(0, min(5), 100, QStringLiteral("Nada"), QString()).raw(), qint64(0));

    // records keep their address while more are appended (stations hold pointers to them)
    const Ttarifas *primero = c.BuscarTarifa(QStringLiteral("Normal"));
    for (int i = 0; i < 200; ++i)
        c.CargarTarifa(fija(QStringLiteral("T%1").arg(i), 100, 0));
    QVERIFY(c.BuscarTarifa(QStringLiteral("Normal")) == primero);
    QCOMPARE(c.BuscarTarifa(QStringLiteral("T150"))->CosHora.raw(), qint64(100));
}

// --- Band geometry -----------------------------------------------------------------------------

void TstTarifas::franjaGeometria_data()
{
    QTest::addColumn<int>("ini");
    QTest::addColumn<int>("fin");
    QTest::addColumn<int>("t");
    QTest::addColumn<bool>("dentro");
    // normal band 08:00-20:00
    QTest::newRow("normal start") << hm(8, 0) << hm(20, 0) << hm(8, 0) << true;
    QTest::newRow("normal inside") << hm(8, 0) << hm(20, 0) << hm(19, 30) << true;
    QTest::newRow("normal end") << hm(8, 0) << hm(20, 0) << hm(20, 0) << true;
    QTest::newRow("normal after") << hm(8, 0) << hm(20, 0) << hm(20, 0) + 1 << false;
    QTest::newRow("normal before") << hm(8, 0) << hm(20, 0) << hm(7, 59, 59) << false;
    // crossing midnight 20:00-08:00
    QTest::newRow("cross start") << hm(20, 0) << hm(8, 0) << hm(20, 0) << true;
    QTest::newRow("cross before midnight") << hm(20, 0) << hm(8, 0) << hm(23, 30) << true;
    QTest::newRow("cross midnight") << hm(20, 0) << hm(8, 0) << 0 << true;
    QTest::newRow("cross after midnight") << hm(20, 0) << hm(8, 0) << hm(7, 0) << true;
    QTest::newRow("cross end") << hm(20, 0) << hm(8, 0) << hm(8, 0) << true;
    QTest::newRow("cross outside") << hm(20, 0) << hm(8, 0) << hm(12, 0) << false;
    // start == end: the whole day
    QTest::newRow("all day before end") << hm(6, 0) << hm(6, 0) << hm(5, 0) << true;
    QTest::newRow("all day after end") << hm(6, 0) << hm(6, 0) << hm(7, 0) << true;
    QTest::newRow("all day at end") << hm(6, 0) << hm(6, 0) << hm(6, 0) << true;
    QTest::newRow("midnight to midnight") << 0 << 0 << hm(23, 59, 59) << true;
}

void TstTarifas::franjaGeometria()
{
    QFETCH(int, ini);
    QFETCH(int, fin);
    QFETCH(int, t);
    QFETCH(bool, dentro);
    // The band alone in the day: found at that time exactly when it holds it.
    TarifasCache c;
    c.setFranjasHoy(0, {Tfranjas{0, QTime::fromMSecsSinceStartOfDay(ini), QTime::fromMSecsSinceStartOfDay(fin), QStringLiteral("A")}});
    QCOMPARE(c.IndiceFranja(t), dentro ? 0 : -1);
}

void TstTarifas::indiceFranjaPrimeraGana()
{
    TarifasCache c;
    tresFranjas(c);
    // at a shared boundary the band that comes first (the one ending there) wins
    QCOMPARE(c.IndiceFranja(hm(8, 0)), 0);
    QCOMPARE(c.IndiceFranja(hm(8, 0) + 1), 1);
    QCOMPARE(c.IndiceFranja(hm(14, 0)), 1);
    QCOMPARE(c.IndiceFranja(hm(22, 0)), 0);   // N's start, T's end: N comes first
    QCOMPARE(c.IndiceFranja(hm(21, 59, 59)), 2);
    QCOMPARE(c.IndiceFranja(hm(23, 0)), 0);
    // bands that leave a gap: no band
    c.setFranjasHoy(0, {franja(8, 12, "M"), franja(14, 20, "T")});
    QCOMPARE(c.IndiceFranja(hm(13, 0)), -1);
    c.setFranjasHoy(0, {});
    QCOMPARE(c.IndiceFranja(hm(13, 0)), -1);
}

// --- Cost by the bands -----------------------------------------------------------------------

void TstTarifas::costePorFranjas_data()
{
    QTest::addColumn<int>("venue");     // 2: A/B, 3: N/M/T
    QTest::addColumn<qint64>("minimoA");
    QTest::addColumn<QString>("cuenta");
    QTest::addColumn<int>("ahora");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<bool>("desdeAhora");
    QTest::addColumn<qint64>("esperado");
    const QString sin;
    const QString con = QStringLiteral("C1");
    // 19:30-20:30 across A (1.00/h) and B (2.00/h): 0.50 + 1.00
    QTest::newRow("A to B") << 2 << qint64(0) << sin << hm(20, 30) << min(60) << false << qint64(15000);
    QTest::newRow("A to B from now") << 2 << qint64(0) << sin << hm(19, 30) << min(60) << true << qint64(15000);
    // A's cost of the whole hour (1.00) is below A's minimum 1.20: the minimum is the cost
    QTest::newRow("A minimum applies") << 2 << qint64(12000) << sin << hm(20, 30) << min(60) << false << qint64(12000);
    QTest::newRow("A minimum not reached") << 2 << qint64(9000) << sin << hm(20, 30) << min(60) << false << qint64(15000);
    // inside one band
    QTest::newRow("inside A") << 2 << qint64(0) << sin << hm(12, 0) << min(90) << false << qint64(15000);
    QTest::newRow("ends at the band's end") << 2 << qint64(0) << sin << hm(20, 0) << min(60) << false << qint64(10000);
    // across midnight: inside B from 23:30 to 00:30, then B into A at 08:00
    QTest::newRow("B across midnight") << 2 << qint64(0) << sin << hm(0, 30) << min(60) << false << qint64(20000);
    QTest::newRow("B to A at 08:00") << 2 << qint64(0) << sin << hm(8, 30) << min(60) << false << qint64(15000);
    // a session through three bands: 19:00 - 08:30 next morning = 1.00 + 24.00 + 0.50
    QTest::newRow("A, B, A") << 2 << qint64(0) << sin << hm(19, 0) << min(13 * 60 + 30) << true << qint64(255000);
    // 13:40-14:20 morning -> afternoon: 0.3333 -> 0.35 plus 0.50
    QTest::newRow("M to T") << 3 << qint64(0) << sin << hm(14, 20) << min(40) << false << qint64(8500);
    QTest::newRow("M to T account") << 3 << qint64(0) << con << hm(14, 20) << min(40) << false << qint64(8333);
    // 13:55-14:05: the whole session at M's price (0.15) is below M's minimum
    QTest::newRow("M minimum for a session ending in T") << 3 << qint64(0) << sin << hm(14, 5) << min(10) << false << qint64(5000);
    // stretches are charged in whole seconds: 07:59:59.600 to 08:00:10.600 is 0 s of N and
    // 10 s of M (0.0028), not 0.4 s and 10.6 s (0.0002 + 0.0029)
    QTest::newRow("stretches drop ms") << 3 << qint64(0) << con << hm(8, 0, 10) + 600 << qint64(11000) << false
                                       << qint64(28);
}

void TstTarifas::costePorFranjas()
{
    QFETCH(int, venue);
    QFETCH(qint64, minimoA);
    QFETCH(QString, cuenta);
    QFETCH(int, ahora);
    QFETCH(qint64, ms);
    QFETCH(bool, desdeAhora);
    QFETCH(qint64, esperado);
    TarifasCache c;
    c.setPasoRedondeo(raw(500));
    if (venue == 2)
        dosFranjas(c, minimoA);
    else
        tresFranjas(c);
    QCOMPARE(c.CostePorFranjas(0, ms, cuenta, desdeAhora, 100, ahora).raw(), esperado);
}

void TstTarifas::costePorFranjasCasosLimite()
{
    TarifasCache c;
    c.setPasoRedondeo(raw(500));
    // no bands today
    c.CargarTarifa(fija("A", 10000, 5000));
    QCOMPARE(c.CostePorFranjas(0, min(60), QString(), false, 100, hm(12, 0)).raw(), qint64(0));
    // one band: the session cost with its minimum
    c.setFranjasHoy(0, {franja(0, 0, "A")});
    QCOMPARE(c.CostePorFranjas(0, min(10), QString(), false, 100, hm(12, 0)).raw(), qint64(5000));
    QCOMPARE(c.CostePorFranjas(0, min(90), QString(), false, 100, hm(12, 0)).raw(), qint64(15000));
    // no time
    QCOMPARE(c.CostePorFranjas(0, 0, QString(), false, 100, hm(12, 0)).raw(), qint64(0));
    // the start of the session falls in no band (bands with a gap): nothing to charge by
    c.CargarTarifa(fija("B", 20000, 0));
    c.setFranjasHoy(0, {franja(8, 12, "A"), franja(14, 20, "B")});
    QCOMPARE(c.CostePorFranjas(0, min(60), QString(), false, 100, hm(13, 30)).raw(), qint64(0));
    // a band naming an unknown tariff charges nothing for its stretch
    c.setFranjasHoy(0, {franja(20, 8, "X"), franja(8, 20, "A")});
    QCOMPARE(c.CostePorFranjas(0, min(60), QString(), false, 100, hm(20, 30)).raw(), qint64(5000));
    // a band naming a variable tariff prices its stretch as a session of that length
    c.CargarTarifa(variable("V", {{0, 30, raw(7000)}, {30, 60, raw(9000)}}));
    c.setFranjasHoy(0, {franja(20, 8, "V"), franja(8, 20, "A")});
    QCOMPARE(c.CostePorFranjas(0, min(60), QString(), false, 100, hm(20, 30)).raw(), qint64(5000 + 9000));
    // price of a prepaid time from now
    dosFranjas(c);
    QCOMPARE(c.CosteTiempoFranjas(min(60), 100, hm(19, 30)).raw(), qint64(15000));
}

void TstTarifas::costePorFranjasVariasVueltas()
{
    TarifasCache c;
    c.setPasoRedondeo(raw(500));
    dosFranjas(c);
    // 50 hours from 08:00: A 12 h, B 12 h, A 12 h, B 12 h, A 2 h
    QCOMPARE(c.CostePorFranjas(0, min(50 * 60), QString(), true, 100, hm(8, 0)).raw(), qint64(740000));
    // exactly two whole days from 08:00
    QCOMPARE(c.CostePorFranjas(0, min(48 * 60), QString(), true, 100, hm(8, 0)).raw(), qint64(720000));
    // a year ends at once and stays exact
    QCOMPARE(c.CostePorFranjas(0, qint64(365) * MsPorDia, QStringLiteral("C"), true, 100, hm(8, 0)).raw(),
             qint64(365) * 360000);
}

void TstTarifas::costePorFranjasUsaElReloj()
{
    FakeClock reloj(QDateTime(QDate(2026, 1, 5), QTime(20, 30)));
    TarifasCache c(nullptr, &reloj);
    c.setPasoRedondeo(raw(500));
    dosFranjas(c);
    QCOMPARE(c.CostePorFranjas(0, min(60), QString(), false, 100).raw(), qint64(15000));
    reloj.advanceMs(min(30));   // 21:00, the session 19:30-21:00
    QCOMPARE(c.CostePorFranjas(0, min(90), QString(), false, 100).raw(), qint64(25000));
    reloj.setNow(QDateTime(QDate(2026, 1, 5), QTime(19, 30)));
    QCOMPARE(c.CosteTiempoFranjas(min(60), 100).raw(), qint64(15000));
}

// --- Time that money buys --------------------------------------------------------------------

void TstTarifas::tiempoParaCredito_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("tarifa");
    QTest::addColumn<qint64>("credito");
    QTest::addColumn<int>("ahora");
    QTest::addColumn<qint64>("esperado");
    // kind 0: 3.00 at 2.00/h = 1.5 h = 0.0625 day
    QTest::newRow("3.00 at 2.00/h") << 0 << QStringLiteral("B") << qint64(30000) << hm(12, 0) << qint64(625);
    QTest::newRow("1.00 at 2.00/h") << 0 << QStringLiteral("B") << qint64(10000) << hm(12, 0) << qint64(208);
    QTest::newRow("unknown tariff") << 0 << QStringLiteral("Z") << qint64(30000) << hm(12, 0) << qint64(0);
    QTest::newRow("variable tariff") << 0 << QStringLiteral("V") << qint64(30000) << hm(12, 0) << qint64(0);
    QTest::newRow("free tariff") << 0 << QStringLiteral("G") << qint64(30000) << hm(12, 0) << qint64(0);
    QTest::newRow("no credit") << 0 << QStringLiteral("B") << qint64(0) << hm(12, 0) << qint64(0);
    QTest::newRow("credit used up") << 0 << QStringLiteral("B") << qint64(-5000) << hm(12, 0) << qint64(0);
    QTest::newRow("other kind") << 2 << QStringLiteral("B") << qint64(30000) << hm(12, 0) << qint64(0);
    // kind 1 over A 08-20 at 1.00/h and B 20-08 at 2.00/h
    // 19:00, 3.00: A's last hour 1.00, then 2.00 of B buys 1 h: 2 h
    QTest::newRow("bands 19:00 3.00") << 1 << QString() << qint64(30000) << hm(19, 0) << qint64(833);
    // 12:00, 3.00: the rest of A (8 h) costs 8.00 > 3.00: 3 h at A's price
    QTest::newRow("bands within the current band") << 1 << QString() << qint64(30000) << hm(12, 0) << qint64(1250);
    // 08:00, 100.00: A 12, B 24, A 12, B 24, A 12 (84.00, 60 h), then 16.00 at 2.00/h = 8 h: 68 h
    QTest::newRow("bands several days") << 1 << QString() << qint64(1000000) << hm(8, 0) << qint64(28333);
    // exactly spent at the end of a band: 12.00 from 08:00 buys A's 12 h
    QTest::newRow("bands exact") << 1 << QString() << qint64(120000) << hm(8, 0) << qint64(5000);
    QTest::newRow("bands no credit") << 1 << QString() << qint64(0) << hm(8, 0) << qint64(0);
}

void TstTarifas::tiempoParaCredito()
{
    QFETCH(int, tipo);
    QFETCH(QString, tarifa);
    QFETCH(qint64, credito);
    QFETCH(int, ahora);
    QFETCH(qint64, esperado);
    TarifasCache c;
    dosFranjas(c);
    c.CargarTarifa(variable("V", {{0, 30, raw(10000)}}));
    c.CargarTarifa(fija("G", 0, 0));
    QCOMPARE(c.TiempoParaCredito(tipo, tarifa, raw(credito), 100, ahora), esperado);
}

void TstTarifas::tiempoParaCreditoRecorridoTermina()
{
    TarifasCache c;
    c.CargarTarifa(fija("M", 10000, 0));
    c.CargarTarifa(fija("N", 20000, 0));
    c.CargarTarifa(fija("T", 15000, 0));
    c.CargarTarifa(fija("G", 0, 0));
    c.CargarTarifa(variable("V", {{0, 30, raw(10000)}}));
    c.setFranjasHoy(0, {franja(22, 8, "N"), franja(8, 14, "M"), franja(14, 22, "T")});
    // 13:00, 2.00: M's last hour 1.00, then 1.00 at T's 1.50/h = 0.6667 h: 1.6667 h
    QCOMPARE(c.TiempoParaCredito(1, QString(), raw(20000), 100, hm(13, 0)), qint64(694));

    // bands cost what the session cost charges for them: an unknown tariff (X) and a free one (G)
    // charge nothing and give their time, a variable one (V) its price for the stretch
    // 10:00, 3.00: X 4 h free, V 4 h for 1.00, G 4 h free, then 2.00 of N buys 1 h: 13 h
    c.setFranjasHoy(0, {franja(22, 8, "N"), franja(8, 14, "X"), franja(14, 18, "V"), franja(18, 22, "G")});
    QCOMPARE(c.TiempoParaCredito(1, QString(), raw(30000), 100, hm(10, 0)), qint64(5417));
    QCOMPARE(c.CostePorFranjas(0, qint64(hm(13, 0)), QStringLiteral("ANA"), true, 100, hm(10, 0)), raw(30000));
    // no hourly price anywhere: only whole stretches are bought, and the walk ends
    // 10:00, 3.00: V 4 h (1.00), G 8 h, X 10 h, V 6 h (2.00), a turn more for the last 1.00, then
    // G and X free: 70 h
    c.setFranjasHoy(0, {franja(22, 8, "X"), franja(8, 14, "V"), franja(14, 22, "G")});
    QCOMPARE(c.TiempoParaCredito(1, QString(), raw(30000), 100, hm(10, 0)), qint64(29167));
    QCOMPARE(c.TiempoParaImporte(100, true, raw(20000), raw(30000), hm(10, 0)), qint64(hm(70, 0)));
    QCOMPARE(c.CostePorFranjas(0, qint64(hm(70, 0)), QStringLiteral("ANA"), true, 100, hm(10, 0)), raw(30000));
    // a huge credit ends at once and stays exact: 1 000 000.00 at a flat 1.00/h over three bands
    c.setFranjasHoy(0, {franja(22, 8, "M"), franja(8, 14, "M"), franja(14, 22, "M")});
    QCOMPARE(c.TiempoParaCredito(1, QString(), raw(qint64(1000000) * 10000), 100, hm(10, 0)),
             qint64(416666667));   // 1 000 000 h
    // now in no band
    c.setFranjasHoy(0, {franja(8, 12, "M"), franja(14, 20, "N")});
    QCOMPARE(c.TiempoParaCredito(1, QString(), raw(30000), 100, hm(13, 0)), qint64(0));
    // one band all day: credit / its hourly price
    c.setFranjasHoy(0, {franja(0, 0, "N")});
    QCOMPARE(c.TiempoParaCredito(1, QString(), raw(30000), 100, hm(13, 0)), qint64(625));
    c.setFranjasHoy(0, {franja(0, 0, "X")});   // unknown: price -1 buys nothing
    QCOMPARE(c.CosteHoraTarifa(QStringLiteral("X")).raw(), qint64(-10000));
    QCOMPARE(c.TiempoParaCredito(1, QString(), raw(30000), 100, hm(13, 0)), qint64(0));
    // no bands
    c.setFranjasHoy(0, {});
    QCOMPARE(c.TiempoParaCredito(1, QString(), raw(30000), 100, hm(13, 0)), qint64(0));
}

// The time a credit buys by the bands costs that credit, on every band table: the walk and the
// session cost price each stretch alike (a free band's time is given, not skipped).
void TstTarifas::tiempoYCosteConcuerdan_data()
{
    QTest::addColumn<QStringList>("bandas");   // "ini-fin:tariff", whole hours
    QTest::addColumn<int>("ahora");
    QTest::addColumn<qint64>("credito");
    QTest::newRow("free evening before a paid night") << QStringList{"8-20:G", "20-8:B"} << hm(19, 0) << qint64(30000);
    QTest::newRow("two paid bands") << QStringList{"8-20:A", "20-8:B"} << hm(19, 0) << qint64(30000);
    QTest::newRow("three bands, one free") << QStringList{"22-8:N", "8-14:G", "14-22:T"} << hm(13, 30) << qint64(45000);
    QTest::newRow("across several days") << QStringList{"8-20:A", "20-8:G"} << hm(8, 0) << qint64(250000);
    QTest::newRow("a stretch of an unknown tariff") << QStringList{"8-20:X", "20-8:B"} << hm(10, 0) << qint64(10000);
}

void TstTarifas::tiempoYCosteConcuerdan()
{
    QFETCH(QStringList, bandas);
    QFETCH(int, ahora);
    QFETCH(qint64, credito);
    TarifasCache c;
    c.CargarTarifa(fija("A", 10000, 0));
    c.CargarTarifa(fija("B", 20000, 0));
    c.CargarTarifa(fija("N", 20000, 0));
    c.CargarTarifa(fija("T", 15000, 0));
    c.CargarTarifa(fija("G", 0, 0));
    QList<Tfranjas> f;
    for (const QString &b : bandas) {
        const QStringList p = b.split(QLatin1Char(':'));
        const QStringList h = p.at(0).split(QLatin1Char('-'));
        f << franja(h.at(0).toInt(), h.at(1).toInt(), p.at(1));
    }
    std::sort(f.begin(), f.end(), [](const Tfranjas &a, const Tfranjas &b) { return a.franja_fin < b.franja_fin; });
    c.setFranjasHoy(0, f);
    const qint64 ms = c.TiempoParaImporte(100, true, raw(10000), raw(credito), ahora);
    QVERIFY(ms > 0);
    const Money coste = c.CostePorFranjas(0, ms, QStringLiteral("ANA"), true, 100, ahora);
    // stretches are charged in whole seconds: a few tenths of a thousandth apart at most
    QVERIFY2(qAbs(coste.raw() - credito) <= 10, qPrintable(QString::number(coste.raw())));
}

void TstTarifas::tiempoParaImporte()
{
    TarifasCache c;
    dosFranjas(c);
    // by an hourly price: 3.00 at 2.00/h
    QCOMPARE(c.TiempoParaImporte(100, false, raw(20000), raw(30000), hm(19, 0)), qint64(5400000));
    // the amount is first divided by the price factor
    QCOMPARE(c.TiempoParaImporte(50, false, raw(20000), raw(30000), hm(19, 0)), qint64(10800000));
    QCOMPARE(c.TiempoParaImporte(100, false, raw(0), raw(30000), hm(19, 0)), qint64(0));
    QCOMPARE(c.TiempoParaImporte(100, false, raw(20000), raw(-100), hm(19, 0)), qint64(0));
    // by the bands from 19:00: A's last hour 1.00, then 2.00 at B's 2.00/h: 2 h exactly
    QCOMPARE(c.TiempoParaImporte(100, true, raw(20000), raw(30000), hm(19, 0)), qint64(7200000));
    // 1.00 from 19:30: A's half hour 0.50, then 0.50 at 2.00/h = 15 min
    QCOMPARE(c.TiempoParaImporte(100, true, raw(20000), raw(10000), hm(19, 30)), qint64(min(45)));
    // stations that keep their tariff use the hourly price even when asked for the bands
    c.setCambioTarifa(1);
    QCOMPARE(c.TiempoParaImporte(100, true, raw(20000), raw(30000), hm(19, 0)), qint64(5400000));
}

void TstTarifas::tarifaFranjaActual()
{
    FakeClock reloj(QDateTime(QDate(2026, 1, 5), QTime(19, 59, 59)));
    TarifasCache c(nullptr, &reloj);
    dosFranjas(c);
    QString t = QStringLiteral("previa");
    QVERIFY(c.TarifaFranjaActual(t));
    QCOMPARE(t, QStringLiteral("A"));
    reloj.advanceMs(1001);   // 20:00:00.001
    QVERIFY(c.TarifaFranjaActual(t));
    QCOMPARE(t, QStringLiteral("B"));
    // no band holds the time: unchanged
    c.setFranjasHoy(0, {franja(8, 12, "A")});
    t = QStringLiteral("previa");
    QVERIFY(!c.TarifaFranjaActual(t));
    QCOMPARE(t, QStringLiteral("previa"));
}

// --- Formatting ------------------------------------------------------------------------------

void TstTarifas::formatoHoraMinutos_data()
{
    QTest::addColumn<qint64>("segundos");
    QTest::addColumn<QString>("texto");
    QTest::newRow("3725") << qint64(3725) << QStringLiteral("01:02");
    QTest::newRow("360000") << qint64(360000) << QStringLiteral("100:00");
    QTest::newRow("0") << qint64(0) << QStringLiteral("00:00");
    QTest::newRow("59") << qint64(59) << QStringLiteral("00:00");
    QTest::newRow("5400") << qint64(5400) << QStringLiteral("01:30");
    QTest::newRow("negative") << qint64(-3725) << QStringLiteral("-01:02");
    QTest::newRow("negative below a minute") << qint64(-30) << QStringLiteral("00:00");
}

void TstTarifas::formatoHoraMinutos()
{
    QFETCH(qint64, segundos);
    QFETCH(QString, texto);
    QCOMPARE(FormatoHoraMinutos(segundos), texto);
}

void TstTarifas::msDeFraccionDia()
{
    QCOMPARE(MsDeFraccionDia(625), qint64(5400000));
    QCOMPARE(MsDeFraccionDia(208), qint64(1797000));   // 1797.12 s
    QCOMPARE(MsDeFraccionDia(694), qint64(5996000));
    QCOMPARE(MsDeFraccionDia(0), qint64(0));
}

QTEST_GUILESS_MAIN(TstTarifas)
#include "tst_tarifas.moc"
