// The accounts page's budgets:
//   Codes/SQLite, Codes/PostgreSQL - 1,000 prepaid codes with their ticket, lines and movements
//                                    created in one operation (goal: under 1 s and 3 s);
//   List/<engine>/<column>         - the accounts list of 100,000 accounts read again as the page
//                                    does, its first block (the model reads the rest as the view
//                                    scrolls; goal: under 300 ms);
//   Purge/<engine>                 - the purge of the accounts created before a day over 100,000
//                                    accounts, half of them selected (goal: under 2 s).
// PostgreSQL: the socket folder is the content of the file named by ORV_PG_STATE, or ORV_BENCH_PG.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <memory>
#include "BenchSupport.h"
#include "console/accounts/ModeloLista.h"
#include "console/accounts/ServicioCuentas.h"
#include "console/sessions/Cuentas.h"
#include "shared/db/Database.h"
#include "shared/options/Options.h"

using namespace orv;
using orv::bench::pgFolder;

namespace {

// The shared scratch database with the options row and one time voucher.
class BenchDb : public bench::BenchDb {
public:
    explicit BenchDb(DbEngine engine) : bench::BenchDb(engine)
    {
        insertOptionsRow(db(), defaultOptions());
        db().exec(QStringLiteral("INSERT INTO bonos (codigo, descripcion, precio, tiempo_bono) VALUES ('B60', 'Bono 1 hora', 20000, 60)"));
    }
    // 100,000 accounts (every tenth a code), half created on 2026-01-01 and half on 2026-03-01.
    void cienMil()
    {
        db().exec(QStringLiteral("DELETE FROM cuentas"));
        // Two statements, one per creation day: a bound value inside CASE has no type on PostgreSQL.
        for (int par = 0; par < 2; ++par) {
            const QDateTime alta(QDate(2026, par == 0 ? 1 : 3, 1), QTime(12, 0));
            db().exec(QStringLiteral(
                "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 100000) "
                "INSERT INTO cuentas (login, nombre, tipo, alta, ultima, bonotiempo, credito) "
                "SELECT 'U' || i, 'Nombre ' || (100000 - i), CASE WHEN i % 10 = 0 THEN '9' ELSE '0' END, "
                "?, ?, i % 3600, 0 FROM s WHERE i % 2 = ?"),
                {db().dialect().dateTimeValue(alta),
                 db().dialect().dateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(12, 0))), par == 0 ? 0 : 1});
        }
    }
};

bool motor(benchmark::State &st, DbEngine e)
{
    if (e == DbEngine::PostgreSQL && pgFolder().isEmpty()) {
        st.SkipWithError("no PostgreSQL cluster (ORV_PG_STATE or ORV_BENCH_PG)");
        return false;
    }
    return true;
}

void Codes(benchmark::State &st, DbEngine e)
{
    if (!motor(st, e))
        return;
    BenchDb b(e);
    Database *d = &b.db();
    CuentasConsola cuentas([d] { return d; });
    ServicioCuentas s([d] { return d; }, cuentas);
    s.setIdTax([] { return 1; });
    const Vales v = s.vales();
    for (auto _ : st) {
        ServicioCuentas::PeticionCodigos p;
        p.cantidad = 1000;
        p.digitos = 6;
        p.password = [] { return QStringLiteral("PW"); };
        p.tiempo = v.bonos.first();
        if (s.crearCodigos(p).size() != 1000)
            st.SkipWithError("codes missing");
    }
}

void List(benchmark::State &st, DbEngine e, int columna)
{
    if (!motor(st, e))
        return;
    BenchDb b(e);
    b.cienMil();
    Database *d = &b.db();
    for (auto _ : st) {
        ModeloLista m([d] { return d; }, 5);
        m.setConsulta(ServicioCuentas::sqlLista(false, ordenLista(false, columna, true), false, false));
        benchmark::DoNotOptimize(m.data(m.index(0, 0)));
        if (m.rowCount() < 40)
            st.SkipWithError("list not filled");
    }
}

void Purge(benchmark::State &st, DbEngine e)
{
    if (!motor(st, e))
        return;
    BenchDb b(e);
    Database *d = &b.db();
    CuentasConsola cuentas([d] { return d; });
    ServicioCuentas s([d] { return d; }, cuentas);
    cuentas.AnadirCuentaEnUso(QStringLiteral("U3"));   // in use, but not selected: it does not block
    for (auto _ : st) {
        st.PauseTiming();
        b.cienMil();
        st.ResumeTiming();
        const auto r = s.purgar(false, planPurga(false, CriterioPurga::Alta, false), QDate(2026, 2, 1));
        if (!r.hecho || r.borrados != 40000)
            st.SkipWithError("purge did not delete the old half");
    }
}

} // namespace

BENCHMARK_CAPTURE(Codes, SQLite, DbEngine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(Codes, PostgreSQL, DbEngine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(List, SQLite/Login, DbEngine::SQLite, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(List, SQLite/Nombre, DbEngine::SQLite, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(List, PostgreSQL/Login, DbEngine::PostgreSQL, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(List, PostgreSQL/Nombre, DbEngine::PostgreSQL, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Purge, SQLite, DbEngine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Purge, PostgreSQL, DbEngine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
