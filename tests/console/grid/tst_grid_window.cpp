// The station views of the console as main() assembles it, offscreen, through their controls: the
// trees and grid over the stations of PUESTOS, the time and cost cells following each second's
// tick, clicks on rows offering the actions the selection allows, the actions run from the panel
// through the keypad, the volume and swap dialogs.
#include <QtTest>
#include <QPainter>
#include <QStandardItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTreeWidget>
#include "common/ConsolaMontada.h"
#include "console/grid/ui/AccionesPanel.h"
#include "console/grid/ui/GridConsole.h"
#include "console/grid/ui/RejillaVista.h"
#include "console/keypad/ui/TFrmOpen.h"
#include "shared/tariffs/Tarifas.h"
#include "console/grid/ui/TFrmIntercPuestos.h"
#include "console/grid/ui/TFrmVol.h"
#include "platform/MessageBox.h"

using namespace orv;
using S = StationState;

namespace {

void puesto(Database &db, int n, int grupo)
{
    db.query(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (?, ?, ?, ?, 11, 1000)"))
        .bind(n).bind(QStringLiteral("10.0.0.%1").arg(n)).bind(QStringLiteral("PC%1").arg(n)).bind(grupo).exec();
}

orvtest::TestDb &salaBase(orvtest::TestDb &b)
{
    Database &db = b.db();
    db.query(QStringLiteral("INSERT INTO Grupos (ID, Nombre) VALUES (?, ?)")).bind(1).bind(QStringLiteral("Sala")).exec();
    db.query(QStringLiteral("INSERT INTO Grupos (ID, Nombre) VALUES (?, ?)")).bind(2).bind(QStringLiteral("Juegos")).exec();
    puesto(db, 1, 1);
    puesto(db, 2, 1);
    puesto(db, 3, 2);
    db.exec(QStringLiteral("INSERT INTO operadores (nombre) VALUES ('ADMIN')"));
    return b;
}

// Three stations in two groups, the console started over them. The station timer is driven by the
// test, a second of the fake clock at a time.
struct Sala {
    orvtest::TestDb base{DbEngine::SQLite, orvtest::TestDb::Seeded};
    orvtest::ConsolaMontada c{salaBase(base)};
    bool arrancada = c.arrancar();
    StationModel &model = c.subs.puestos();
    GridConsole *grid = arrancada ? c.w->gridConsole() : nullptr;

    Sala()
    {
        if (!arrancada)
            return;
        c.w->startup().timerPuestos()->stop();
        Ttarifas fija;
        fija.Nombre = QStringLiteral("Fija");
        fija.CosHora = Money::fromUnits(6);
        c.subs.tarifas().CargarTarifa(fija);
    }
    ~Sala() { MessageBox::setHook({}); }
    QWidget *win() { return c.w.get(); }
    RejillaVista *vista() { return grid->vista(); }
    QString celda(int fila, int col) { return vista()->model()->index(fila - 1, col).data().toString(); }
    void clic(int fila, Qt::KeyboardModifiers m = {})
    {
        const QRect r = vista()->visualRect(vista()->model()->index(fila - 1, 0));
        QTest::mouseClick(vista()->viewport(), Qt::LeftButton, m, r.center());
    }
    QPushButton *boton(AccionPuesto a) { return grid->panelAcciones()->boton(a); }
    bool ofrecida(AccionPuesto a) { return boton(a)->isVisibleTo(grid->panelAcciones()); }
    // The operator's mouse on an action of the panel.
    void pulsar(AccionPuesto a) { QTest::mouseClick(boton(a), Qt::LeftButton); }
    void tick()
    {
        c.clock.advanceMs(1000);
        model.TimerPuestosTimer();
    }
    // Types the keys on the keypad once it is up (the rows moved with the arrows, Enter for its
    // key); whatever is still open afterwards is closed with Escape. Returns whether it opened.
    bool teclado(QList<Qt::Key> teclas, AccionPuesto a)
    {
        bool visto = false;
        QTimer espera;
        espera.setInterval(10);
        QObject::connect(&espera, &QTimer::timeout, [&] {
            auto *f = qobject_cast<TFrmOpen *>(QApplication::activeModalWidget());
            if (!f)
                return;
            espera.stop();
            visto = true;
            for (Qt::Key k : teclas) {
                if (!f->isVisible())
                    break;
                QTest::keyClick(f->focusWidget() ? f->focusWidget() : static_cast<QWidget *>(f), k);
            }
            if (f->isVisible())
                QTest::keyClick(f, Qt::Key_Escape);
        });
        espera.start();
        pulsar(a);
        espera.stop();
        return visto;
    }
};

} // namespace

class TstGridWindow : public QObject {
    Q_OBJECT
private slots:
    void arbolesYRejilla();
    void tiempoYCosteCadaSegundo();
    void clicsYAcciones();
    void accionesPorElTeclado();
    void dialogos();
    void soltarEnGrupo();
    void relojNoTapaElTiempo();
};

// A cell with its picture on the left (the prepaid clock) centres its text in what the picture
// leaves: no dot of the text falls on the picture.
void TstGridWindow::relojNoTapaElTiempo()
{
    QStandardItemModel m(1, 1);
    const QModelIndex i = m.index(0, 0);
    m.setData(i, QStringLiteral("0:10:00"), Qt::DisplayRole);
    m.setData(i, true, RejillaPuestos::RolTienePuesto);
    m.setData(i, 0, RejillaPuestos::RolIcono);
    m.setData(i, true, RejillaPuestos::RolIconoIzquierda);
    QPixmap rojo(16, 16);
    rojo.fill(Qt::red);
    RejillaDelegado d([rojo](int) { return rojo; }, nullptr);
    QImage img(72, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    QStyleOptionViewItem o;
    o.rect = img.rect();
    o.font = QApplication::font();
    {
        QPainter p(&img);
        d.paint(&p, o, i);
    }
    for (int x = 2; x < 18; ++x)
        for (int y = 2; y < 18; ++y)
            QVERIFY2(img.pixelColor(x, y) == QColor(Qt::red), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

void TstGridWindow::arbolesYRejilla()
{
    Sala s;
    QVERIFY(s.arrancada);
    QTreeWidget *t1 = s.grid->arbol(1);
    QCOMPARE(t1->topLevelItemCount(), 3);
    QCOMPARE(t1->topLevelItem(0)->childCount(), 2);
    QCOMPARE(t1->topLevelItem(0)->child(1)->text(0), QStringLiteral("Juegos"));
    QCOMPARE(s.grid->arbol(0)->topLevelItem(0)->childCount(), 2);
    QCOMPARE(s.win()->findChild<QLabel *>(QStringLiteral("JvContenidoHeader"))->text(), QStringLiteral("Puestos"));
    QCOMPARE(s.celda(1, ColEquipo), QStringLiteral("01"));
    QCOMPARE(s.celda(3, ColEquipo), QStringLiteral("03"));
    QCOMPARE(s.celda(4, ColEquipo), QString());
    QVERIFY(s.grid->detalleTexto()->text().startsWith(QStringLiteral("Puestos: 3")));
    // nothing selected: only the group actions
    QVERIFY(s.ofrecida(AccionPuesto::ApagarEquipos));
    QVERIFY(!s.ofrecida(AccionPuesto::AbrirPuesto));

    // the group node shows its stations; the header sorts
    t1->setCurrentItem(t1->topLevelItem(0)->child(1));
    QCOMPARE(s.grid->rejilla().filasPuestos(), 1);
    QCOMPARE(s.celda(1, ColEquipo), QStringLiteral("03"));
    QCOMPARE(s.grid->detalleCabecera()->text(), QStringLiteral("Grupo Juegos"));
    t1->setCurrentItem(t1->topLevelItem(0));

    // the list panel's details (group of tree 0, restart notice with the status panel)
    s.grid->MostrarDetalle(3);
    s.grid->MostrarDetalle(2, false);
    QVERIFY(s.grid->panelDetalleLista()->isVisibleTo(s.win()) || !s.grid->panelDetalleLista()->isHidden());
    QCOMPARE(s.grid->panelDetalleLista()->findChild<QLabel *>(QStringLiteral("JvPanelDetalleLabel2"))->text(),
             QStringLiteral("Puestos: 3"));
    s.grid->MostrarDetalle(0);
    QVERIFY(s.grid->panelDetalleLista()->isHidden());

    QHeaderView *h = s.vista()->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
    QCOMPARE(s.celda(1, ColEquipo), QStringLiteral("03"));   // now descending by number
    QCOMPARE(s.grid->rejilla().marca(ColEquipo), 1);
}

void TstGridWindow::tiempoYCosteCadaSegundo()
{
    Sala s;
    QVERIFY(s.arrancada);
    TTareaCliente *t = s.model.BuscarPuesto(2);
    t->Estado = S::Contador;
    t->TipoTarifa = QStringLiteral("0");
    t->Tarifa = QStringLiteral("Fija");
    s.tick();   // opens the counter
    QCOMPARE(s.celda(2, ColTiempo), QStringLiteral("0:00:00"));
    QSignalSpy spy(&s.grid->rejilla(), &QAbstractItemModel::dataChanged);
    s.tick();
    QCOMPARE(s.celda(2, ColTiempo), QStringLiteral("0:00:01"));
    QVERIFY(spy.count() >= 1);
    QCOMPARE(spy.last().at(0).toModelIndex().row(), 1);
    for (int i = 0; i < 59; ++i)
        s.tick();
    QCOMPARE(s.celda(2, ColTiempo), QStringLiteral("0:01:00"));
    const QString coste = s.celda(2, ColImporte);
    QVERIFY2(!coste.isEmpty(), "a minute at 6.00 an hour costs something");
    for (int i = 0; i < 600; ++i)
        s.tick();
    QCOMPARE(s.celda(2, ColTiempo), QStringLiteral("0:11:00"));
    QVERIFY(s.celda(2, ColImporte) != coste);
    QCOMPARE(s.celda(2, ColImporte), t->Coste.toCurrencyString());
}

void TstGridWindow::clicsYAcciones()
{
    Sala s;
    QVERIFY(s.arrancada);
    TTareaCliente *t = s.model.BuscarPuesto(2);
    t->Estado = S::Contador;
    t->Tarifa = QStringLiteral("Fija");
    t->TipoTarifa = QStringLiteral("0");
    s.tick();
    s.clic(2);
    QCOMPARE(s.grid->rejilla().filasSeleccionadas(), (std::vector<int>{2}));
    QVERIFY(s.ofrecida(AccionPuesto::DetenerContador));
    QVERIFY(s.ofrecida(AccionPuesto::CerrarPuesto));
    QVERIFY(!s.ofrecida(AccionPuesto::AbrirPuesto));
    QVERIFY(s.grid->detalleTexto()->text().startsWith(QStringLiteral("Puesto: 2")));
    QVERIFY(s.grid->panelAcciones()->accionMenu(AccionPuesto::DetenerContador)->isEnabled());
    QVERIFY(!s.grid->panelAcciones()->accionMenu(AccionPuesto::AbrirPuesto)->isEnabled());

    // Stop: on the keypad, Enter takes the first way back (by the operator), Enter confirms.
    QVERIFY(s.teclado({Qt::Key_Return, Qt::Key_Return}, AccionPuesto::DetenerContador));
    QCOMPARE(t->Estado, S::Detenido);
    QCOMPARE(t->TiempoIntercambio, qint64(-1));
    QVERIFY(s.ofrecida(AccionPuesto::ReanudarContador));
    QVERIFY(!s.ofrecida(AccionPuesto::DetenerContador));
    QVERIFY(s.grid->detalleTexto()->text().contains(QStringLiteral("Detenido")));

    // Shift adds a free station: opening is offered too. A refused right opens no keypad.
    s.clic(1, Qt::ShiftModifier);
    QCOMPARE(s.grid->rejilla().filasSeleccionadas(), (std::vector<int>{1, 2}));
    QVERIFY(s.ofrecida(AccionPuesto::AbrirPuesto));
    s.grid->setPermiso([](int) { return false; });
    QVERIFY(!s.teclado({Qt::Key_Return}, AccionPuesto::DesactivarPuesto));
    QCOMPARE(s.model.BuscarPuesto(1)->Estado, S::Libre);

    // A click on an empty row clears the selection.
    s.clic(20);
    QVERIFY(s.grid->rejilla().filasSeleccionadas().empty());
    QVERIFY(!s.ofrecida(AccionPuesto::ReanudarContador));
}

// The free station 1 through the keypad: administrator mode and its end, shut-down (the first
// mode, then Enter to confirm; Escape leaves the station as it was), deactivation.
void TstGridWindow::accionesPorElTeclado()
{
    Sala s;
    QVERIFY(s.arrancada);
    TTareaCliente *t = s.model.BuscarPuesto(1);
    QCOMPARE(t->Estado, S::Libre);
    s.clic(1);

    QVERIFY(s.teclado({Qt::Key_Return}, AccionPuesto::AbrirAdministrador));
    QCOMPARE(t->Estado, S::Administrador);
    QVERIFY(s.ofrecida(AccionPuesto::CerrarAdministrador));
    QVERIFY(s.teclado({Qt::Key_Return}, AccionPuesto::CerrarAdministrador));
    QCOMPARE(t->Estado, S::Libre);

    QVERIFY(s.teclado({Qt::Key_Return, Qt::Key_Escape}, AccionPuesto::ApagarEquipo));
    QCOMPARE(t->PendingCommand, Comando::Ninguno);
    QVERIFY(s.teclado({Qt::Key_Return, Qt::Key_Return}, AccionPuesto::ApagarEquipo));
    QCOMPARE(t->PendingCommand, Comando::Off);
    t->PendingCommand = Comando::Ninguno;

    QVERIFY(s.teclado({Qt::Key_Return}, AccionPuesto::DesactivarPuesto));
    QCOMPARE(t->Estado, S::Desactivado);
    QVERIFY(t->Suspendida());
    QVERIFY(s.ofrecida(AccionPuesto::ActivarPuesto));
    // Kept in PUESTOS at once (state 4 after 1, free): a restart finds it deactivated.
    QCOMPARE(s.base.db().scalar(QStringLiteral("SELECT estado FROM puestos WHERE npuesto = 1")).toInt(), 14);
}

void TstGridWindow::dialogos()
{
    Sala s;
    QVERIFY(s.arrancada);
    TTareaCliente *uno = s.model.BuscarPuesto(1);
    uno->Estado = S::Contador;
    uno->Cuenta = QStringLiteral("ANA");
    uno->Tiempo = 61000;
    uno->EstadoAnterior = S::Contador;
    s.grid->MostrarPuestos();
    s.clic(1);

    // volume: each Apply stores the value and queues the line; the dialog stays open
    bool visto = false;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TFrmVol *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->valor(), 1000);
        QCOMPARE(dlg->lcdText(), QStringLiteral("01"));
        dlg->findChild<QSlider *>(QStringLiteral("TrackBar"))->setValue(42000);
        QCOMPARE(dlg->lcdText(), QStringLiteral("42"));
        dlg->findChild<QPushButton *>(QStringLiteral("BtnAplicar"))->click();
        QCOMPARE(uno->Volumen, 42000);
        QCOMPARE(uno->PendingCommand, Comando::Vol);
        uno->PendingCommand = Comando::Ninguno;
        dlg->findChild<QSlider *>(QStringLiteral("TrackBar"))->setValue(7000);
        dlg->findChild<QPushButton *>(QStringLiteral("BtnAplicar"))->click();
        QVERIFY(dlg->isVisible());
        QCOMPARE(uno->PendingCommand, Comando::Vol);
        visto = true;
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    s.grid->panelAcciones()->boton(AccionPuesto::VolumenAudio)->click();
    QVERIFY(visto);
    QCOMPARE(uno->Volumen, 7000);

    // swap: the targets offered, the session moved to the chosen one
    visto = false;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TFrmIntercPuestos *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->comboBox()->count(), 2);
        QVERIFY(dlg->findChild<QLabel *>(QStringLiteral("lbl_msg"))->text().contains(QLatin1String("1")));
        dlg->comboBox()->setCurrentIndex(1);
        visto = true;
        dlg->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
    });
    s.grid->panelAcciones()->boton(AccionPuesto::IntercambiarPuestos)->click();
    QVERIFY(visto);
    TTareaCliente *tres = s.model.BuscarPuesto(3);
    QCOMPARE(tres->Cuenta, QStringLiteral("ANA"));
    QCOMPARE(tres->Tiempo, qint64(61000));
    QCOMPARE(uno->Estado, S::Libre);
    QCOMPARE(s.celda(3, ColUsuario), QStringLiteral("ANA"));
    QCOMPARE(s.celda(1, ColUsuario), QString());
}

void TstGridWindow::soltarEnGrupo()
{
    Sala s;
    QVERIFY(s.arrancada);
    QTreeWidget *t0 = s.grid->arbol(0);
    QTreeWidgetItem *juegos = t0->topLevelItem(0)->child(1);
    QVERIFY(s.grid->SoltarPuestoEnGrupo(1, juegos));
    QCOMPARE(s.model.BuscarPuesto(1)->Grupo, QStringLiteral("Juegos"));
    Query q = s.base.db().query(QStringLiteral("SELECT grupo FROM puestos WHERE npuesto = ?"));
    q.bind(1).exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    QCOMPARE(t0->currentItem(), juegos);
    // on the root: out of every group
    QVERIFY(s.grid->SoltarPuestoEnGrupo(1, t0->topLevelItem(0)));
    QVERIFY(s.model.BuscarPuesto(1)->Grupo.isEmpty());
    Query r = s.base.db().query(QStringLiteral("SELECT grupo FROM puestos WHERE npuesto = ?"));
    r.bind(1).exec();
    QVERIFY(r.next());
    QCOMPARE(r.value(0).toInt(), 0);
    // a number no station has changes nothing
    QVERIFY(!s.grid->SoltarPuestoEnGrupo(42, juegos));
}

QTEST_MAIN(TstGridWindow)
#include "tst_grid_window.moc"
