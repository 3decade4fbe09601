// The report layer's budgets, offscreen:
//   ListingLayout/10000    - a 10,000-row, five-column listing with a group per operator, sums
//                            and page numbers laid out into pages;
//   ListingPdf/10000       - the same laid out and written as a PDF (goal: median < 2 s);
//   ListingFirstPreview/10000 - layout, then the first page painted as the preview shows it
//                            (goal: median < 300 ms);
//   PreviewWidget/10000    - the preview widget given the laid-out listing (it paints every page);
//   BarcodeSheet/240       - 240 article labels with EAN-13 barcodes (10 sheets) laid out and
//                            written as a PDF (goal: median < 1 s);
//   DesignerOpen/200       - the designer opened on a template of 200 items (goal: < 200 ms).
// The counter median_ms is over every measured run.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <vector>
#include "BenchSupport.h"
#include "shared/report/Report.h"
#include "shared/report/ui/ReportDesigner.h"
#include "shared/report/ui/ReportViewer.h"

using namespace orv;
using namespace orv::report;

namespace {

// Groups the detail rows by OPERADOR, with a group footer summing IMPORTE reset per operator, a
// summary total and a "page of pages" footer; the footer needs the total page count before any
// page can be finished.
Template listing()
{
    return Template::parse(R"(<report format="orvenda-report" version="1"><page width="210" height="297" left="10" top="10" right="10" bottom="10"/>
<group name="Op" field="OPERADOR"/>
<band kind="pageHeader" height="10"><label name="Cab" x="0" y="0" w="190" h="8" size="12" bold="1">Listado de tickets</label></band>
<band kind="groupHeader" group="Op" height="7"><field name="OpName" x="0" y="0" w="100" h="6" field="OPERADOR" bold="1"/></band>
<band kind="detail" height="5">
  <field name="Num" x="0" y="0" w="20" h="5" field="NUM_TICKET"/>
  <field name="Fecha" x="22" y="0" w="30" h="5" field="FECHA" format="shortdate"/>
  <field name="Hora" x="54" y="0" w="25" h="5" field="HORA" format="time"/>
  <field name="Articulo" x="81" y="0" w="70" h="5" field="ARTICULO"/>
  <field name="Imp" x="153" y="0" w="37" h="5" field="IMPORTE" format="currency" align="right"/>
</band>
<band kind="groupFooter" group="Op" height="7"><calc name="TotOp" x="153" y="0" w="37" h="6" field="IMPORTE" reset="Op" format="currency" align="right"/></band>
<band kind="summary" height="8"><calc name="Total" x="153" y="0" w="37" h="6" field="IMPORTE" format="currency" align="right" bold="1"/></band>
<band kind="pageFooter" height="8"><sysvar name="Pagina" x="120" y="1" w="70" h="6" var="pageOfPages" format="Página %1 de %2" align="right"/></band>
</report>)", QStringLiteral("bench"));
}

// Builds n rows whose six columns match the template's field names. Dates advance every 400 rows
// (i=399 is day 01, i=400 day 02, so 10,000 rows reach day 25); i=61 gives 09:01; the operator
// changes every 2,500 rows, so 10,000 rows form four contiguous groups.
RowSet rows(int n)
{
    std::vector<QVariantList> r;
    r.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        r.push_back({i + 1, QStringLiteral("2026-01-%1 00:00:00.000").arg(1 + i / 400, 2, 10, QChar(u'0')),
                     QStringLiteral("1900-01-01 %1:%2:00.000").arg(8 + (i / 60) % 12, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0')),
                     QStringLiteral("Artículo de prueba %1").arg(i % 97), qlonglong(12500 + (i % 50) * 1000),
                     QStringLiteral("OPERADOR%1").arg(i / 2500)});
    return RowSet::fromRows({"NUM_TICKET", "FECHA", "HORA", "ARTICULO", "IMPORTE", "OPERADOR"}, std::move(r));
}

// The template is parsed again on every call, so every timing that lays out the listing includes
// the parsing.
Document layoutListing(const RowSet &r)
{
    Report rep(listing());
    rep.setRows(r);
    return rep.render();
}

// Times each call of f on its own and stores their median in the counter median_ms, next to the
// library's own time.
template <class F>
void measure(benchmark::State &state, F &&f)
{
    std::vector<qint64> ns;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        f();
        ns.push_back(t.nsecsElapsed());
    }
    state.counters["median_ms"] = bench::percentileMs(ns, 0.5);
}

void BM_ListingLayout(benchmark::State &state)
{
    const RowSet r = rows(10000);
    int pages = 0;
    // The pages counter keeps the page count of the last run.
    measure(state, [&] { pages = layoutListing(r).pageCount(); });
    state.counters["pages"] = pages;
}

void BM_ListingPdf(benchmark::State &state)
{
    const RowSet r = rows(10000);
    QTemporaryDir dir;
    // Each run writes over the same file in the temporary folder.
    measure(state, [&] { exportPdf(layoutListing(r), dir.path() + QStringLiteral("/l.pdf")); });
}

void BM_ListingFirstPreview(benchmark::State &state)
{
    const RowSet r = rows(10000);
    measure(state, [&] {
        const Document d = layoutListing(r);
        // Layout is inside the timed call, followed by rendering only page 0.
        benchmark::DoNotOptimize(pageImage(d, 0, 96).width());
    });
}

void BM_PreviewWidget(benchmark::State &state)
{
    // Layout happens once outside measure, so only setDocument on the unshown 800×600 widget is
    // timed.
    const Document d = layoutListing(rows(10000));
    ReportViewer v;
    v.resize(800, 600);
    measure(state, [&] { v.setDocument(d); });
}

void BM_BarcodeSheet(benchmark::State &state)
{
    std::vector<QVariantList> r;
    // Barcode texts are "84123456" followed by i padded to four digits: i=7 gives "841234560007".
    for (int i = 0; i < 240; ++i)
        r.push_back({QStringLiteral("REF%1").arg(i), QStringLiteral("84123456%1").arg(i, 4, 10, QChar(u'0')),
                     QStringLiteral("Artículo %1").arg(i), qlonglong(12500)});
    const RowSet set = RowSet::fromRows({"CODIGO", "BarCode", "ARTICULO", "PRECIO"}, std::move(r));
    const Template t = openTemplate(QStringLiteral("reports/barcode.rtm")).tpl;
    QTemporaryDir dir;
    // Report construction and the field and barcode bindings are timed along with the rendering
    // and the PDF.
    measure(state, [&] {
        Report rep(t);
        rep.setRows(set);
        rep.bindField(u"ppRef", QStringLiteral("CODIGO"));
        rep.bindField(u"ppItem", QStringLiteral("ARTICULO"));
        rep.bindField(u"ppPrice", QStringLiteral("PRECIO"), QStringLiteral("currency"));
        rep.bindAllBarcodes(QStringLiteral("BarCode"));
        exportPdf(rep.render(), dir.path() + QStringLiteral("/b.pdf"));
    });
}

// Adds 200 items to the detail band: every fourth is a Shape (50 shapes, 150 labels), placed five
// per row; the last, i=199, sits at x=152, y=273 with height 6, inside the band's height of 280.
void BM_DesignerOpen(benchmark::State &state)
{
    Template t = listing();
    Band &detail = *t.band(BandKind::Detail);
    detail.height = 280;
    for (int i = 0; i < 200; ++i) {
        Item it;
        it.kind = i % 4 == 0 ? ItemKind::Shape : ItemKind::Label;
        it.name = QStringLiteral("Item%1").arg(i);
        it.text = it.name;
        it.box = QRectF((i % 5) * 38, (i / 5) * 7, 36, 6);
        detail.items.push_back(it);
    }
    DesignerOptions opt;
    opt.palette = {ItemKind::Label, ItemKind::Image, ItemKind::Shape, ItemKind::Line};
    // The designer is destroyed when the lambda returns, so its teardown falls inside the timed
    // call too.
    measure(state, [&] {
        ReportDesigner d(QStringLiteral("/tmp/never-saved.rtm"), t, opt);
        d.show();
        d.repaint();
        QApplication::processEvents();
    });
}

} // namespace

// Fixed iteration counts feed measure a known number of runs for each median.
BENCHMARK(BM_ListingLayout)->Name("ListingLayout/10000")->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_ListingPdf)->Name("ListingPdf/10000")->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_ListingFirstPreview)->Name("ListingFirstPreview/10000")->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_PreviewWidget)->Name("PreviewWidget/10000")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BarcodeSheet)->Name("BarcodeSheet/240")->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_DesignerOpen)->Name("DesignerOpen/200")->Unit(benchmark::kMillisecond)->Iterations(11);

int main(int argc, char **argv)
{
    // Offscreen painting is used unless QT_QPA_PLATFORM is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
