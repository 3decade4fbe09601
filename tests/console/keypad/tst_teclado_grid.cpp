// The keypad behind the station views: the action panel opens it over the selected stations, it
// is driven through its keys while modal, and the panel offers the actions of the new states.
#include <QtTest>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include "common/TestDb.h"
#include "common/VentanaConsola.h"
#include "console/grid/ui/AccionesPanel.h"
#include "console/grid/ui/GridConsole.h"
#include "console/app/PuestosSubsystems.h"
#include "console/grid/ui/RejillaVista.h"
#include "console/keypad/ui/TFrmOpen.h"
#include "console/keypad/ui/TecladoConsola.h"
#include "common/FakeClock.h"
#include "shared/db/Database.h"

using namespace orv;
using S = StationState;

namespace {

// Builds a console over a seeded SQLite database with two stations, a fake clock and a shown
// window, then drives the grid's action panel the way an operator does. Clicking a panel button
// opens the keypad modally, so the click does not return until the keypad closes. alAbrirse must
// therefore be called before that click: it queues the key steps to run inside the keypad's own
// event loop. After the click returns, the test checks the stations' states and which actions the
// panel now offers.
struct Sala {
    orvtest::TestDb base{DbEngine::SQLite, orvtest::TestDb::Seeded};
    FakeClock clock{QDateTime(QDate(2026, 1, 5), QTime(10, 0))};
    QTemporaryDir logs;
    // subs is declared after base, clock and logs, and members are built in declaration order, so
    // the pointers and path handed to it are already valid. The database is passed as a lambda, so
    // it is read on each call.
    PuestosSubsystems subs{[this] { return &base.db(); }, &clock, logs.path()};
    orvtest::VentanaPaneles v;
    QWidget &win = v.win;
    std::unique_ptr<GridConsole> grid;

    Sala()
    {
        Database &db = base.db();
        // Stations 1 and 2 are inserted straight into the table before the start below, which
        // reads them.
        for (int n : {1, 2})
            db.query(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (?, ?, ?, 0, 11, 0)"))
                .bind(n).bind(QStringLiteral("10.0.0.%1").arg(n)).bind(QStringLiteral("PC%1").arg(n)).exec();
        // A general tax id of 1 lets closing write a ticket; the test's final count of one ticket
        // depends on it.
        subs.sesionTickets().setIdTaxGeneral([] { return 1; });
        GridConsole::Entorno env;
        env.database = [this] { return &base.db(); };
        env.iconoEstado = [](int) { return QPixmap(16, 16); };
        grid = std::make_unique<GridConsole>(&win, subs, env);
        // Every permission id is granted, so the panel hides no action for lack of permission.
        grid->setPermiso([](int) { return true; });
        EntornoTeclado teclado;
        teclado.database = env.database;
        // Installs the keypad on the grid, so the panel's open and close actions show a TFrmOpen.
        InstalarTeclado(*grid, subs, teclado, &win);
        QVERIFY(orvtest::ArrancarPuestos(subs, [this] { return &base.db(); }));
        // A tariff beside those the start read.
        Ttarifas fija;
        fija.Nombre = QStringLiteral("Fija");
        fija.CosHora = Money::fromUnits(6);
        subs.tarifas().CargarTarifa(fija);
        // Shown, so the clicks land on a laid-out viewport with real item rectangles.
        win.show();
    }
    // fila is 1-based: row n is model index n-1 in column 0. A Shift click extends the selection,
    // so clic(1) then clic(2, Shift) selects both stations.
    void clic(int fila, Qt::KeyboardModifiers m = {})
    {
        RejillaVista *v = grid->vista();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, m, v->visualRect(v->model()->index(fila - 1, 0)).center());
    }
    // Visibility is judged relative to the panel, so it reflects only whether the panel hides the
    // button for the current selection.
    bool ofrecida(AccionPuesto a) { return grid->panelAcciones()->boton(a)->isVisibleTo(grid->panelAcciones()); }
};

// Runs the steps on the keypad once it is shown modally; each step is a key name or "=row text".
void alAbrirse(const QStringList &pasos, bool *visto)
{
    // A zero timer fires once an event loop runs, which is the keypad's modal loop after the
    // click. If no TFrmOpen is the active modal widget yet, the lambda schedules itself again
    // until one is.
    QTimer::singleShot(0, [pasos, visto] {
        auto *f = qobject_cast<TFrmOpen *>(QApplication::activeModalWidget());
        if (!f) {
            alAbrirse(pasos, visto);
            return;
        }
        *visto = true;
        for (const QString &p : pasos) {
            // A "=" step selects the row whose column-0 text matches exactly. If several rows
            // match, the last one wins; if none does, the current row is left as it was.
            if (p.startsWith(u'=')) {
                QTableWidget *g = f->grid();
                for (int r = 0; r < g->rowCount(); ++r)
                    if (g->item(r, 0)->text() == p.mid(1))
                        g->setCurrentCell(r, 0);
            } else {
                // Keys are found by their object names, such as T_Intro or T_esc.
                f->findChild<QToolButton *>(p)->click();
            }
        }
        // Rejects the keypad if the steps left it open, so the modal loop ends and the click
        // returns.
        if (f->isVisible())
            f->reject();
    });
}

} // namespace

class TstTecladoGrid : public QObject {
    Q_OBJECT
private slots:
    void abrirYCerrarDesdeElPanel();
};

void TstTecladoGrid::abrirYCerrarDesdeElPanel()
{
    Sala s;
    s.clic(1);
    s.clic(2, Qt::ShiftModifier);
    QVERIFY(s.ofrecida(AccionPuesto::AbrirPuesto));
    bool visto = false;
    // The same route as opening by hand: Enter on the default counter row, Enter to confirm the
    // stations, pick Fija, Enter, and a final Enter to accept.
    alAbrirse({QStringLiteral("T_Intro"), QStringLiteral("T_Intro"), QStringLiteral("=Fija"), QStringLiteral("T_Intro"),
               QStringLiteral("T_Intro")},
              &visto);
    // Blocks until the keypad closes, so visto can only be checked after this returns.
    s.grid->panelAcciones()->boton(AccionPuesto::AbrirPuesto)->click();
    QVERIFY(visto);
    for (int n : {1, 2}) {
        QCOMPARE(s.subs.puestos().BuscarPuesto(n)->Estado, S::Contador);
        QCOMPARE(s.subs.puestos().BuscarPuesto(n)->Tarifa, QStringLiteral("Fija"));
    }
    QVERIFY(s.ofrecida(AccionPuesto::CerrarPuesto));
    QVERIFY(!s.ofrecida(AccionPuesto::AbrirPuesto));

    visto = false;
    // Enter confirms the close, which writes the ticket; Escape then leaves the window that shows
    // it.
    alAbrirse({QStringLiteral("T_Intro"), QStringLiteral("T_esc")}, &visto);
    s.grid->panelAcciones()->boton(AccionPuesto::CerrarPuesto)->click();
    QVERIFY(visto);
    // One ticket covers both closed stations.
    QCOMPARE(s.base.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 1);
    QCOMPARE(s.subs.puestos().BuscarPuesto(1)->Estado, S::Libre);
    QVERIFY(s.ofrecida(AccionPuesto::AbrirPuesto));
}

QTEST_MAIN(TstTecladoGrid)
#include "tst_teclado_grid.moc"
