// The station model's budgets:
//   StationTick/1000        - one station-timer tick over 1,000 stations in session (counter
//                             sessions with and without an account, by a named tariff and by the
//                             bands, prepaid sessions); no session ends, so no database work
//                             (goal: median < 0.5 ms);
//   AutoSave/SQLite/1000    - the autosave of 1,000 stations in one transaction (goal < 100 ms);
//   AutoSave/PostgreSQL/1000 - the same on a local server (goal < 300 ms);
//   CloseSave/<engine>/1000 - the console's close: the same in one transaction, with progress;
//   CloseSaveOneByOne/<engine>/1000 - the close saving each station on its own, for comparison.
// The counters median_ms (and p99_ms for the tick) are over every measured run.
// PostgreSQL: the socket folder is the content of the file named by ORV_PG_STATE (scripts/
// run-bench.sh starts such a cluster), or the folder in ORV_BENCH_PG.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <vector>
#include "console/stations/StationModel.h"
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"
#include "shared/options/Options.h"
#include "BenchSupport.h"
#include "common/AltaPuestos.h"
#include "common/StationModelRecorder.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"

using namespace orv;
using orv::bench::percentileMs;
using orv::bench::pgFolder;

namespace {

constexpr int Stations = 1000;

Ttarifas fija(const QString &nombre, qint64 hora, qint64 minimo)
{
    Ttarifas t;
    t.Nombre = nombre;
    t.Tipo = Ttarifas::Fija;
    t.CosHora = Money::fromRaw(hora);
    t.CosMin = Money::fromRaw(minimo);
    return t;
}

void cargarTarifas(TarifasCache &c)
{
    for (int i = 0; i < 20; ++i)
        c.CargarTarifa(fija(QStringLiteral("TARIFA %1").arg(i), 10000 + 1000 * i, 5000));
    Ttarifas v;
    v.Nombre = QStringLiteral("BONO HORAS");
    v.Tipo = Ttarifas::Variable;
    v.Intervalos = {{0, 30, Money::fromRaw(10000)}, {30, 60, Money::fromRaw(18000)}, {60, 120, Money::fromRaw(30000)}};
    c.CargarTarifa(v);
    c.setFranjasHoy(0, {Tfranjas{0, QTime(22, 0), QTime(8, 0), QStringLiteral("TARIFA 3")},
                        Tfranjas{0, QTime(8, 0), QTime(14, 0), QStringLiteral("TARIFA 1")},
                        Tfranjas{0, QTime(14, 0), QTime(22, 0), QStringLiteral("TARIFA 2")}});
}

// Station i's session: a mix of what a busy venue runs, none ending within the run.
void abrirSesion(TTareaCliente &t, int i)
{
    switch (i % 5) {
    case 0:   // counter, no account, named tariff
        t.Estado = StationState::Contador;
        t.TipoTarifa = QStringLiteral("0");
        t.Tarifa = QStringLiteral("TARIFA %1").arg(i % 20);
        break;
    case 1:   // counter, no account, by the bands
        t.Estado = StationState::Contador;
        t.TipoTarifa = QStringLiteral("1");
        t.Tarifa = QStringLiteral("FRANJAS");
        break;
    case 2:   // money account, named tariff, closes itself when the credit is used up
        t.Estado = StationState::Contador;
        t.TipoTarifa = QStringLiteral("0");
        t.Tarifa = QStringLiteral("TARIFA %1").arg(i % 20);
        t.Cuenta = QStringLiteral("C%1").arg(i);
        t.Pagado = Money::fromUnits(500);
        t.CerrarAut = true;
        t.TarifaFija = true;
        break;
    case 3:   // money account by the bands
        t.Estado = StationState::Contador;
        t.TipoTarifa = QStringLiteral("1");
        t.Tarifa = QStringLiteral("FRANJAS");
        t.Cuenta = QStringLiteral("B%1").arg(i);
        t.Pagado = Money::fromUnits(500);
        t.CerrarAut = true;
        break;
    default:  // prepaid
        t.Estado = StationState::Prepago;
        t.SegPrepago = 36000;
        t.CostePrepago = Money::fromUnits(10);
        t.TipoTarifa = QStringLiteral("0");
        t.Ticket = QString::number(i);
        break;
    }
}

void BM_StationTick(benchmark::State &state)
{
    bench::BenchDb base(DbEngine::SQLite);
    FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(15, 0)));
    TarifasCache tarifas(nullptr, &clock);
    cargarTarifas(tarifas);
    StationModel model([&base] { return &base.db(); }, tarifas, &clock);
    orvtest::StationModelRecorder rec;
    rec.conectar(model);
    model.setGrid(nullptr);   // no grid drawn: the model's own cost is measured
    model.setAlarmaCredito(Money::fromUnits(2));
    model.CrearLista();
    orvtest::altaPuestos(model, Stations);
    for (int i = 0; i < Stations; ++i)
        abrirSesion(*model.at(i), i);
    clock.advanceMs(1000);
    model.TimerPuestosTimer();   // every session opened
    std::vector<qint64> ns;
    QElapsedTimer t;
    for (auto _ : state) {
        clock.advanceMs(1000);
        t.start();
        model.TimerPuestosTimer();
        ns.push_back(t.nsecsElapsed());
    }
    int enSesion = 0;
    for (const auto &p : model.ListaTareas())
        enSesion += p->enSesion() ? 1 : 0;
    if (enSesion != Stations || !rec.calls.isEmpty())
        state.SkipWithError("a session ended during the run");
    state.counters["median_ms"] = percentileMs(ns, 0.5);
    state.counters["p99_ms"] = percentileMs(ns, 0.99);
    state.SetItemsProcessed(state.iterations() * Stations);
}
BENCHMARK(BM_StationTick)->Name("StationTick/1000")->Unit(benchmark::kMicrosecond)->Iterations(3000);

void insertarPuestos(Database &db)
{
    Transaction tx(db);
    insertOptionsRow(db, defaultOptions());
    Query q = db.query(QStringLiteral(
        "INSERT INTO puestos (npuesto, ip, host, libre, grupo, NivelSeguridad, estado, sinconex, tiempo, "
        "tiempointercambio, coste, seg_prepago, coste_prepago, pagado, cuenta, pass, SeguridadUsuario, "
        "tipotarifa, tarifa, cerraraut, CreditoTiempo, CreditoImpresion, PausarImpresion, aci, volumen, ticket) "
        "VALUES (?, ?, ?, '0', 0, 2, 11, '0', 0, -1, 0, 0, 0, 0, '', '', 2, '', '', 0, 0, -1, 1, 1, 32500, '')"));
    for (int i = 1; i <= Stations; ++i)
        q.bind(i).bind(QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250)).bind(QStringLiteral("PC%1").arg(i)).exec();
    tx.commit();
}

void autoGuardar(benchmark::State &state, Database &db)
{
    FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(15, 0)));
    TarifasCache tarifas(nullptr, &clock);
    cargarTarifas(tarifas);
    StationModel model([&db] { return &db; }, tarifas, &clock);
    model.setGrid(nullptr);
    model.CrearLista();
    model.CrearTareasPuestos(false);
    if (model.count() != Stations) {
        state.SkipWithError("stations missing");
        return;
    }
    for (int i = 0; i < Stations; ++i)
        abrirSesion(*model.at(i), i);
    std::vector<qint64> ns;
    QElapsedTimer t;
    const int modo = int(state.range(0));
    int pasos = 0;
    StationModel::Progreso progreso;
    progreso.step = [&pasos](int, int) { ++pasos; };
    for (auto _ : state) {
        clock.advanceMs(1000);
        model.TimerPuestosTimer();
        t.start();
        if (modo == 2) {
            // The console's close: every station in one transaction, progress after each.
            model.GuardarPuestosAlCerrar(progreso);
        } else if (modo == 1) {
            // The close as it was: one station after the other, each in its own transaction.
            model.setCerrando(true);
            for (int i = 0; i < Stations; ++i)
                model.GuardarPuesto(*model.at(i));
        } else {
            model.TimerAutoGuardarTimer();
        }
        ns.push_back(t.nsecsElapsed());
        model.setCerrando(false);
    }
    if (modo == 2 && pasos != Stations * int(state.iterations()))
        state.SkipWithError("the progress missed stations");
    state.counters["median_ms"] = percentileMs(ns, 0.5);
    state.SetItemsProcessed(state.iterations() * Stations);
}

void BM_AutoSaveSqlite(benchmark::State &state)
{
    QTemporaryDir dir;
    ConnectionParams p;
    p.file = dir.filePath(QStringLiteral("bench.db"));
    p.createFile = true;
    try {
        auto db = Database::open(p);
        createSchema(*db);
        insertarPuestos(*db);
        autoGuardar(state, *db);
    } catch (const DbError &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_AutoSaveSqlite)->Name("AutoSave/SQLite/1000")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_AutoSaveSqlite)->Name("CloseSave/SQLite/1000")->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
// The close station by station, each in its own transaction, for comparison.
BENCHMARK(BM_AutoSaveSqlite)->Name("CloseSaveOneByOne/SQLite/1000")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AutoSavePostgres(benchmark::State &state)
{
    if (pgFolder().isEmpty()) {
        state.SkipWithError("no PostgreSQL cluster (ORV_PG_STATE or ORV_BENCH_PG)");
        return;
    }
    try {
        const bench::PgScratchDb scratch;
        auto db = Database::open(scratch.params());
        createSchema(*db);
        insertarPuestos(*db);
        autoGuardar(state, *db);
    } catch (const DbError &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_AutoSavePostgres)->Name("AutoSave/PostgreSQL/1000")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_AutoSavePostgres)->Name("CloseSave/PostgreSQL/1000")->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AutoSavePostgres)->Name("CloseSaveOneByOne/PostgreSQL/1000")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
