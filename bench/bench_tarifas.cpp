// The station timer prices every busy station once a second: CosteSesion or CostePorFranjas, and
// TiempoParaCredito for account sessions. A tick over 1,000 stations has to stay under 0.5 ms, so
// each call must stay well under 0.5 us.
#include <benchmark/benchmark.h>
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"

using namespace orv;

namespace {

Ttarifas fija(const QString &nombre, qint64 hora, qint64 minimo)
{
    Ttarifas t;
    t.Nombre = nombre;
    t.CosHora = Money::fromRaw(hora);
    t.CosMin = Money::fromRaw(minimo);
    return t;
}

// A venue of a dozen tariffs and four bands, costs rounded to 0.05.
struct Venue {
    FakeClock reloj{QDateTime(QDate(2026, 1, 5), QTime(19, 45))};
    TarifasCache cache{nullptr, &reloj};
    Venue()
    {
        cache.setPasoRedondeo(Money::fromRaw(500));
        for (int i = 0; i < 8; ++i)
            cache.CargarTarifa(fija(QStringLiteral("Extra %1").arg(i), 15000 + i, 0));
        cache.CargarTarifa(fija(QStringLiteral("Noche"), 20000, 5000));
        cache.CargarTarifa(fija(QStringLiteral("Mañana"), 10000, 5000));
        cache.CargarTarifa(fija(QStringLiteral("Tarde"), 15000, 5000));
        Ttarifas v;
        v.Nombre = QStringLiteral("Por tiempo");
        v.Tipo = Ttarifas::Variable;
        v.Intervalos = {{0, 30, Money::fromRaw(10000)}, {30, 60, Money::fromRaw(18000)},
                        {60, 120, Money::fromRaw(30000)}, {120, 240, Money::fromRaw(50000)}};
        cache.CargarTarifa(v);
        cache.setFranjasHoy(0, {{0, QTime(22, 0), QTime(8, 0), QStringLiteral("Noche")},
                                {0, QTime(8, 0), QTime(14, 0), QStringLiteral("Mañana")},
                                {0, QTime(14, 0), QTime(20, 0), QStringLiteral("Tarde")},
                                {0, QTime(20, 0), QTime(22, 0), QStringLiteral("Noche")}});
    }
};

Venue &venue()
{
    static Venue v;
    return v;
}

// Session lengths cycle through the first 12 hours, second by second.
std::int64_t siguiente(std::int64_t t) { return t >= 12 * 3600000 ? 60000 : t + 1000; }

const QString sinCuenta;
const QString cuenta = QStringLiteral("00012345");

void BM_CosteSesionFija(benchmark::State &state)
{
    TarifasCache &c = venue().cache;
    const QString tarifa = QStringLiteral("Tarde");
    std::int64_t t = 3723456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.CosteSesion(0, t, 100, tarifa, sinCuenta));
        t = siguiente(t);
    }
}
BENCHMARK(BM_CosteSesionFija);

void BM_CosteSesionFijaPuntero(benchmark::State &state)
{
    TarifasCache &c = venue().cache;
    const Ttarifas *tarifa = c.BuscarTarifa(QStringLiteral("Tarde"));
    std::int64_t t = 3723456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.CosteSesion(0, t, 100, tarifa, cuenta));
        t = siguiente(t);
    }
}
BENCHMARK(BM_CosteSesionFijaPuntero);

void BM_CosteSesionFijaSinCuentaPuntero(benchmark::State &state)
{
    TarifasCache &c = venue().cache;
    const Ttarifas *tarifa = c.BuscarTarifa(QStringLiteral("Tarde"));
    std::int64_t t = 3723456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.CosteSesion(0, t, 100, tarifa, sinCuenta));
        t = siguiente(t);
    }
}
BENCHMARK(BM_CosteSesionFijaSinCuentaPuntero);

void BM_CosteSesionVariable(benchmark::State &state)
{
    TarifasCache &c = venue().cache;
    const QString tarifa = QStringLiteral("Por tiempo");
    std::int64_t t = 3723456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.CosteSesion(0, t, 100, tarifa, sinCuenta));
        t = siguiente(t);
    }
}
BENCHMARK(BM_CosteSesionVariable);

// A 3 h 20 min session that started in one band and runs in the next, priced from a time of day
// the timer read once for the tick.
void BM_CostePorFranjas(benchmark::State &state)
{
    TarifasCache &c = venue().cache;
    const int ahora = QTime(20, 30).msecsSinceStartOfDay();
    std::int64_t t = 12000000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.CostePorFranjas(0, t, sinCuenta, false, 100, ahora));
        t = siguiente(t);
    }
}
BENCHMARK(BM_CostePorFranjas);

// The same, reading the (fake) clock on every call.
void BM_CostePorFranjasReloj(benchmark::State &state)
{
    TarifasCache &c = venue().cache;
    std::int64_t t = 12000000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.CostePorFranjas(0, t, cuenta, false, 100));
        t = siguiente(t);
    }
}
BENCHMARK(BM_CostePorFranjasReloj);

// The same on the system clock: what a call costs when it reads the local time itself. The
// station timer should read the time once per tick and pass it (the overloads taking ahora).
void BM_CostePorFranjasRelojSistema(benchmark::State &state)
{
    SystemClock sistema;
    TarifasCache &c = venue().cache;
    c.setClock(&sistema);
    std::int64_t t = 12000000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.CostePorFranjas(0, t, cuenta, false, 100));
        t = siguiente(t);
    }
    c.setClock(&venue().reloj);
}
BENCHMARK(BM_CostePorFranjasRelojSistema);

void BM_TiempoParaCreditoFranjas(benchmark::State &state)
{
    TarifasCache &c = venue().cache;
    const int ahora = QTime(19, 45).msecsSinceStartOfDay();
    std::int64_t credito = 0;
    for (auto _ : state) {
        // 20.00 to 30.00 of credit: from 19:45 the walk crosses three bands and stops in the fourth
        benchmark::DoNotOptimize(c.TiempoParaCredito(1, QString(), Money::fromRaw(200000 + credito), 100, ahora));
        credito = (credito + 1) % 100000;
    }
}
BENCHMARK(BM_TiempoParaCreditoFranjas);

// One station-timer tick's pricing over 1,000 busy stations: a third each by a fixed tariff, by
// intervals and by the bands.
void BM_Tick1000Puestos(benchmark::State &state)
{
    TarifasCache &c = venue().cache;
    const int ahora = QTime(20, 30).msecsSinceStartOfDay();
    const QString tarifas[] = {QStringLiteral("Tarde"), QStringLiteral("Por tiempo")};
    std::int64_t base = 600000;
    for (auto _ : state) {
        Money total;
        for (int i = 0; i < 1000; ++i) {
            const std::int64_t t = base + i * 7919;
            if (i % 3 == 2)
                total += c.CostePorFranjas(0, t, sinCuenta, false, 100, ahora);
            else
                total += c.CosteSesion(0, t, 100, tarifas[i % 3], sinCuenta);
        }
        benchmark::DoNotOptimize(total);
        base = siguiente(base);
    }
}
BENCHMARK(BM_Tick1000Puestos)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
