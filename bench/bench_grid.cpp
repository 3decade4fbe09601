// The station grid's budgets, offscreen at 1280 x 800:
//   GridTick/500         - one second of the console with 500 stations in session: the station
//                          timer's tick, every changed row marked for redraw, and the grid's
//                          repaint (goal for the redraw work: median < 5 ms);
//   GridRedrawOnly/500   - the same without the tick's own work: the rows marked and repainted;
//   GridSort/500         - a click on the "Tiempo" header: the sort of 500 stations, the refill
//                          of the row map and the repaint (direction alternates).
// The counter median_ms is over every measured run.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <vector>
#include "common/AltaPuestos.h"
#include "console/grid/RejillaPuestos.h"
#include "console/grid/ui/RejillaVista.h"
#include "shared/tariffs/Tarifas.h"
#include "BenchSupport.h"
#include "common/FakeClock.h"

using namespace orv;

namespace {

constexpr int Stations = 500;

struct Sala {
    bench::BenchDb base{DbEngine::SQLite};
    FakeClock clock{QDateTime(QDate(2026, 1, 5), QTime(15, 0))};
    TarifasCache tarifas{nullptr, &clock};
    StationModel model{[this] { return &base.db(); }, tarifas, &clock};
    RejillaPuestos rejilla{model};
    RejillaVista vista{rejilla, [](int n) {
                           static QList<QPixmap> pics = [] {
                               QList<QPixmap> l;
                               for (int i = 0; i < 11; ++i) {
                                   QPixmap p(16, 16);
                                   p.fill(QColor::fromHsv(i * 30, 200, 220));
                                   l << p;
                               }
                               return l;
                           }();
                           return pics.value(n);
                       }};
    Sala()
    {
        Ttarifas f;
        f.Nombre = QStringLiteral("FIJA");
        f.CosHora = Money::fromUnits(3);
        tarifas.CargarTarifa(f);
        model.CrearLista();
        orvtest::altaPuestos(model, Stations);
        for (int i = 1; i <= Stations; ++i) {
            TTareaCliente *t = model.at(i - 1);
            t->TipoTarifa = QStringLiteral("0");
            t->Tarifa = QStringLiteral("FIJA");
            if (i % 3 == 0) {
                t->Estado = StationState::Prepago;
                t->SegPrepago = 36000;
                t->Tiempo = 36000000 - i * 1000;
            } else {
                t->Estado = StationState::Contador;
                t->Cuenta = i % 2 ? QStringLiteral("C%1").arg(i) : QString();
                t->Pagado = Money::fromUnits(100);
            }
        }
        model.setGrid(&rejilla);
        vista.resize(1000, 700);
        vista.show();
        rejilla.MostrarPuestos();
        for (int i = 0; i < 3; ++i) {   // sessions opened, first paint done
            clock.advanceMs(1000);
            model.TimerPuestosTimer();
            QCoreApplication::processEvents();
        }
    }
};

void BM_GridTick(benchmark::State &state)
{
    Sala s;
    std::vector<qint64> ns;
    QElapsedTimer t;
    for (auto _ : state) {
        s.clock.advanceMs(1000);
        t.start();
        s.model.TimerPuestosTimer();
        s.vista.viewport()->repaint();
        ns.push_back(t.nsecsElapsed());
    }
    state.counters["median_ms"] = bench::percentileMs(ns, 0.5);
}

void BM_GridRedrawOnly(benchmark::State &state)
{
    Sala s;
    std::vector<qint64> ns;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        for (int f = 1; f <= Stations; ++f)
            s.rejilla.RepintarFila(f);
        s.vista.viewport()->repaint();
        ns.push_back(t.nsecsElapsed());
    }
    state.counters["median_ms"] = bench::percentileMs(ns, 0.5);
}

void BM_GridSort(benchmark::State &state)
{
    Sala s;
    std::vector<qint64> ns;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        s.rejilla.ClickCabecera(ColTiempo);
        s.vista.viewport()->repaint();
        ns.push_back(t.nsecsElapsed());
    }
    state.counters["median_ms"] = bench::percentileMs(ns, 0.5);
}

} // namespace

BENCHMARK(BM_GridTick)->Name("GridTick/500")->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_GridRedrawOnly)->Name("GridRedrawOnly/500")->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_GridSort)->Name("GridSort/500")->Unit(benchmark::kMicrosecond)->Iterations(300);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
