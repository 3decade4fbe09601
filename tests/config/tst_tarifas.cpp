// Tariffs, intervals and time bands: the two chains as tables, and the editor on both engines
// (renumbering, chaining so the day is tiled, a tariff deleted with its intervals, one in use
// refused, a day pasted) read back by the console's own tariff cache.
#include <QtTest>
#include <algorithm>
#include <deque>
#include "common/TestDb.h"
#include "config/tariffs/TarifasEditor.h"
#include "shared/db/Database.h"
#include "shared/options/Options.h"
#include "shared/tariffs/TariffChains.h"
#include "shared/tariffs/Tarifas.h"

using namespace orv;

namespace {
QTime h(int hh, int mm = 0) { return QTime(hh, mm); }
QList<QPair<QTime, QTime>> pairs(const QList<FranjaRow> &rows)
{
    QList<QPair<QTime, QTime>> out;
    for (const FranjaRow &r : rows)
        out.append({r.ini, r.fin});
    return out;
}
using Bands = QList<QPair<QTime, QTime>>;

// Whether bands (start, end pairs, any order) cover each moment of the day exactly once, by the
// containment rule: start < end holds (start, end], start > end crosses midnight, start = end is
// the whole day. No bands: false.
bool franjasCubrenDia(const Bands &franjas)
{
    if (franjas.isEmpty())
        return false;
    constexpr int Day = 86400;
    // They tile the day when their lengths add up to a day and each starts where another ends.
    std::int64_t total = 0;
    QList<int> starts, ends;
    for (const auto &[s, e] : franjas) {
        const int a = s.msecsSinceStartOfDay() / 1000, b = e.msecsSinceStartOfDay() / 1000;
        total += a == b ? Day : (b - a + Day) % Day;
        starts << a;
        ends << b;
    }
    if (total != Day)
        return false;
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    return starts == ends;
}
} // namespace

class TstTarifas : public QObject {
    Q_OBJECT
private slots:
    void intervalChain_data()
    {
        QTest::addColumn<QList<int>>("fines");
        QTest::addColumn<QList<int>>("inicios");
        QTest::newRow("none") << QList<int>{} << QList<int>{};
        QTest::newRow("one") << QList<int>{30} << QList<int>{0};
        QTest::newRow("three") << QList<int>{30, 60, 120} << QList<int>{0, 30, 60};
        QTest::newRow("first deleted") << QList<int>{60, 120} << QList<int>{0, 60};
    }
    void intervalChain()
    {
        QFETCH(QList<int>, fines);
        QFETCH(QList<int>, inicios);
        QCOMPARE(encadenarIntervalos(fines), inicios);
    }

    void bandChain_data()
    {
        QTest::addColumn<QList<QTime>>("fines");
        QTest::addColumn<QList<QTime>>("inicios");
        QTest::newRow("none") << QList<QTime>{} << QList<QTime>{};
        QTest::newRow("whole day") << QList<QTime>{h(0)} << QList<QTime>{h(0)};
        QTest::newRow("three") << QList<QTime>{h(8), h(14), h(22)} << QList<QTime>{h(22), h(8), h(14)};
        QTest::newRow("14:00 deleted") << QList<QTime>{h(8), h(22)} << QList<QTime>{h(22), h(8)};
    }
    void bandChain()
    {
        QFETCH(QList<QTime>, fines);
        QFETCH(QList<QTime>, inicios);
        const QList<QTime> ini = encadenarFranjas(fines);
        QCOMPARE(ini, inicios);
        // A chained day is tiled, and the console's containment rule finds every moment in one band.
        if (fines.isEmpty())
            return;
        QList<QPair<QTime, QTime>> bands;
        for (int i = 0; i < fines.size(); ++i)
            bands.append({ini.at(i), fines.at(i)});
        QVERIFY(franjasCubrenDia(bands));
        std::deque<TarifasCache> solas;   // each band alone in a day
        for (const auto &[s, e] : bands)
            solas.emplace_back().setFranjasHoy(0, {Tfranjas{0, s, e, QStringLiteral("A")}});
        for (int m = 0; m < 24 * 60; m += 7) {
            int holders = 0;
            for (const TarifasCache &c : solas)
                holders += c.IndiceFranja(m * 60000 + 30000) == 0 ? 1 : 0;
            QCOMPARE(holders, 1);
        }
    }

    // The check the chain and editor cases rely on refuses what does not tile the day.
    void tiling_data()
    {
        QTest::addColumn<Bands>("bands");
        QTest::addColumn<bool>("tiles");
        QTest::newRow("gap") << Bands{{h(8), h(14)}, {h(15), h(8)}} << false;
        QTest::newRow("overlap") << Bands{{h(8), h(14)}, {h(12), h(8)}} << false;
        QTest::newRow("across midnight") << Bands{{h(22), h(6)}, {h(6), h(22)}} << true;
        QTest::newRow("two whole days") << Bands{{h(3), h(3)}, {h(5), h(5)}} << false;
        QTest::newRow("empty") << Bands{} << false;
    }
    void tiling()
    {
        QFETCH(Bands, bands);
        QFETCH(bool, tiles);
        QCOMPARE(franjasCubrenDia(bands), tiles);
    }

    void editor_data() { orvtest::addEngineRows(); }
    void editor()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        TarifasEditor ed(t.db());
        // Fixed tariffs: checks, then a name with a quote stored as typed.
        QCOMPARE(ed.nuevaFija("  ", Money(), Money())->key, QStringLiteral("Tarifa"));
        QCOMPARE(ed.nuevaFija("Neg", Money::fromRaw(-1), Money())->key, QStringLiteral("PrecioNegativo"));
        QVERIFY(!ed.nuevaFija("L'estándar", Money::fromUnits(2), Money::fromRaw(5000)));
        QCOMPARE(ed.nuevaFija("l'ESTÁNDAR", Money(), Money())->key, QStringLiteral("TarifaExiste"));
        QVERIFY(!ed.nuevaFija("Noche", Money::fromUnits(1), Money()));
        const int estandar = ed.tarifas(0).at(0).id;
        QVERIFY(!ed.modificarFija(estandar, Money::fromUnits(3), Money()));
        QCOMPARE(ed.tarifas(0).at(0).cosHora, Money::fromUnits(3));

        // Variable tariff and its intervals.
        QCOMPARE(ed.nuevaVariable("Bono", 0, Money())->key, QStringLiteral("Dato1"));
        QCOMPARE(ed.nuevaVariable("Bono", 1401, Money())->key, QStringLiteral("Dato1"));
        QVERIFY(!ed.nuevaVariable("Bono", 60, Money::fromUnits(1)));
        QCOMPARE(ed.nuevaVariable("BONO", 30, Money())->key, QStringLiteral("Dupli"));
        const int bono = ed.tarifas(1).at(0).id;
        QVERIFY(!ed.nuevoIntervalo(bono, 30, Money::fromRaw(6000)));
        QVERIFY(!ed.nuevoIntervalo(bono, 120, Money::fromUnits(2)));
        QCOMPARE(ed.nuevoIntervalo(bono, 60, Money())->key, QStringLiteral("IntervaloYaExiste"));
        QCOMPARE(ed.nuevoIntervalo(bono, 0, Money())->key, QStringLiteral("DatosIntervalo"));
        auto chain = [&] {
            QList<QPair<int, int>> out;
            for (const IntervaloRow &i : ed.intervalos(bono))
                out.append({i.ini, i.fin});
            return out;
        };
        QCOMPARE(chain(), (QList<QPair<int, int>>{{0, 30}, {30, 60}, {60, 120}}));
        QVERIFY(!ed.borrarIntervalo(bono, 30));
        QCOMPARE(chain(), (QList<QPair<int, int>>{{0, 60}, {60, 120}}));
        QVERIFY(!ed.modificarIntervalo(bono, 60, Money::fromUnits(5)));
        QCOMPARE(ed.intervalos(bono).at(0).precio, Money::fromUnits(5));
        QVERIFY(!ed.borrarIntervalo(bono, 60));
        QCOMPARE(ed.borrarIntervalo(bono, 120)->key, QStringLiteral("NoBorrarIntervalo"));

        // Bands: chained after each change; the console reads the same tariffs and bands.
        QCOMPARE(ed.nuevaFranja(0, h(14), QString())->key, QStringLiteral("SeleccionarTarifa"));
        QCOMPARE(ed.nuevaFranja(0, h(14), "Bono")->key, QStringLiteral("SeleccionarTarifa"));   // not a fixed tariff
        QVERIFY(!ed.nuevaFranja(0, h(14), "L'estándar"));
        QVERIFY(!ed.nuevaFranja(0, h(8), "Noche"));
        QVERIFY(!ed.nuevaFranja(0, h(22), "L'estándar"));
        QCOMPARE(ed.nuevaFranja(0, h(22), "Noche")->key, QStringLiteral("HoraFinal"));
        QList<FranjaRow> lunes = ed.franjas(0);
        QCOMPARE(lunes.size(), 3);
        QCOMPARE(lunes.at(0).ini, h(22));
        QCOMPARE(lunes.at(1).ini, h(8));
        QVERIFY(franjasCubrenDia(pairs(lunes)));
        QVERIFY(!ed.borrarFranja(0, h(14)));
        QVERIFY(franjasCubrenDia(pairs(ed.franjas(0))));
        QVERIFY(!ed.modificarFranja(0, h(22), "Noche"));
        QCOMPARE(ed.franjas(0).at(1).tarifa, QStringLiteral("Noche"));

        // Paste Monday onto Tuesday: a copy, in one go.
        QVERIFY(!ed.tieneFranjas(1));
        ed.pegarDia(0, 1);
        QCOMPARE(pairs(ed.franjas(1)), pairs(ed.franjas(0)));
        ed.pegarDia(1, 1);   // the same day: nothing
        QCOMPARE(ed.franjas(1).size(), 2);

        TarifasCache cache(&t.db());
        cache.CargarTarifas();
        QCOMPARE(int(cache.ListaTarifas().size()), 3);
        QVERIFY(cache.BuscarTarifa("L'estándar"));
        QCOMPARE(cache.BuscarTarifa("Bono")->Intervalos.size(), 1);
        cache.setFranjasHoy(0, [&] {
            QList<Tfranjas> out;
            for (const FranjaRow &r : ed.franjas(0))
                out.append({0, r.ini, r.fin, r.tarifa});
            return out;
        }());
        QCOMPARE(cache.IndiceFranja(3 * 3600000), 0);    // 03:00: the band 22:00-08:00, first by its end
        QCOMPARE(cache.IndiceFranja(12 * 3600000), 1);   // noon: 08:00-22:00

        // A tariff named by a band cannot go; deleting another takes its intervals with it.
        const int noche = ed.tarifas(0).at(1).id;
        const Comprobacion enUso = ed.borrarTarifa(noche);
        QVERIFY(enUso);
        QCOMPARE(enUso->key, QStringLiteral("NoBorrarTarifa"));
        QVERIFY(!ed.borrarTarifa(estandar));   // no band names it any more
        QCOMPARE(ed.tarifas(0).size(), 1);
        QVERIFY(!ed.borrarTarifa(bono));
        QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM lintarifas").toInt(), 0);
        QCOMPARE(ed.tarifas(1).size(), 0);
        // A new variable tariff never inherits old intervals.
        QVERIFY(!ed.nuevaVariable("Otra", 15, Money()));
        QCOMPARE(ed.intervalos(ed.tarifas(1).at(0).id).size(), 1);
    }

    // The default tariff of new accounts is a position in the tariff list: tariffs added and
    // deleted before it move it, so the console's list still gives the same tariff; the tariff
    // itself cannot go while it is the default.
    void defaultTariffFollows_data() { orvtest::addEngineRows(); }
    void defaultTariffFollows()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        TarifasEditor ed(t.db());
        auto porDefecto = [&t] {
            TarifasCache cache(&t.db());   // the console's list and reading
            cache.CargarTarifas();
            const int n = loadOptions(t.db()).op2_5;
            return n == 0 ? QStringLiteral("franjas") : n <= int(cache.ListaTarifas().size()) ? cache.ListaTarifas().at(n - 1).Nombre : QString();
        };
        QVERIFY(!ed.nuevaFija("F1", Money::fromUnits(1), Money()));
        QVERIFY(!ed.nuevaVariable("V1", 30, Money::fromUnits(1)));
        Opciones o = loadOptions(t.db());
        o.op2_5 = 2;
        saveOptions(t.db(), o, {"op2_5"});
        QCOMPARE(porDefecto(), QStringLiteral("V1"));
        QVERIFY(!ed.nuevaFija("F2", Money::fromUnits(2), Money()));   // goes before the variable ones
        QCOMPARE(loadOptions(t.db()).op2_5, 3);
        QCOMPARE(porDefecto(), QStringLiteral("V1"));
        QVERIFY(!ed.nuevaVariable("V2", 15, Money::fromUnits(1)));    // after it: nothing moves
        QCOMPARE(loadOptions(t.db()).op2_5, 3);
        QVERIFY(!ed.borrarTarifa(ed.tarifas(0).at(0).id));            // F1, before it
        QCOMPARE(loadOptions(t.db()).op2_5, 2);
        QCOMPARE(porDefecto(), QStringLiteral("V1"));
        QVERIFY(!ed.borrarTarifa(ed.tarifas(1).at(1).id));            // V2, after it
        QCOMPARE(porDefecto(), QStringLiteral("V1"));
        // The default itself: refused before the question, and by the delete, naming the setting.
        const int v1 = ed.tarifas(1).at(0).id;
        const Comprobacion r = ed.enUso(v1);
        QVERIFY(r);
        QCOMPARE(r->key, QStringLiteral("TarifaCuentas"));
        QVERIFY(r->texto.contains(QStringLiteral("cuentas nuevas")));
        QCOMPARE(ed.borrarTarifa(v1)->key, QStringLiteral("TarifaCuentas"));
        QCOMPARE(ed.tarifas(1).size(), 1);
        // The time bands as default: every tariff can go and the setting stays 0.
        o.op2_5 = 0;
        saveOptions(t.db(), o, {"op2_5"});
        QVERIFY(!ed.borrarTarifa(v1));
        QVERIFY(!ed.borrarTarifa(ed.tarifas(0).at(0).id));
        QCOMPARE(loadOptions(t.db()).op2_5, 0);
    }
};

QTEST_GUILESS_MAIN(TstTarifas)
#include "tst_tarifas.moc"
