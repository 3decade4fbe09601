// What the operator is asked to collect, through the console as main.cpp assembles it: stations
// chosen in the grid, the action panel's buttons, the keypad driven by its keys and the change
// dialog it shows, on both engines. A close asks each ticket's whole amount (the sessions and a
// sale annotated on the station); a prepaid top-up asks only that top-up, and a top-up of a
// station whose ticket was removed is recorded on a new ticket. An open that reaches no station
// asks nothing; a prepaid open of a station whose annotated ticket is gone records the sale on a
// new ticket; a session added to the ticket the change dialog shows refreshes it; closing the
// change dialog ends the keypad. Nothing is asked twice: a ticket another station's session holds
// is not annotated, and a sale annotated on two stations is asked by the last one closed.
#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include "common/CajaInesperada.h"
#include "common/ConsolaMontada.h"
#include "common/DisposicionAsentada.h"
#include "console/app/ui/ConsoleApplication.h"
#include "console/grid/ui/AccionesPanel.h"
#include "console/keypad/ui/TFrmOpen.h"
#include "console/sessions/SesionTickets.h"
#include "platform/MessageBox.h"
#include "shared/change/ui/TFrmcambio.h"
#include "console/receipts/ui/ReciboVentana.h"
#include "shared/tickets/TicketService.h"

using namespace orv;
using S = StationState;

namespace {

// Runs f on the modal window of type T as soon as it shows; gives up after a while (the test then
// fails on what f did not record, rather than waiting for ever).
template <class T>
void alMostrarse(const std::function<void(T *)> &f, int intentos = 1000)
{
    QTimer::singleShot(10, [f, intentos] {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget()))
            f(d);
        else if (intentos > 0)
            alMostrarse<T>(f, intentos - 1);
        else if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
}

void pulsar(TFrmOpen *k, const QString &tecla)
{
    auto *b = k->findChild<QToolButton *>(tecla);
    QVERIFY2(b, qPrintable(tecla));
    b->click();
}

struct Cobro {
    bool visto = false;
    Money total;
    int idTicket = -1;
    QString labelTop;   // the keypad's prompt while the change dialog is asked
};

// Reads the change dialog the moment it shows (what it asks and for which ticket), then closes it.
class LectorCambio : public QObject {
public:
    LectorCambio(TFrmcambio &d, std::shared_ptr<Cobro> c) : d_(d), c_(std::move(c)) { d_.installEventFilter(this); }
    ~LectorCambio() override { d_.removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == &d_ && e->type() == QEvent::Show && !c_->visto) {
            c_->visto = true;
            c_->total = d_.modelo().total();
            c_->idTicket = d_.modelo().idTicket();
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *k = qobject_cast<TFrmOpen *>(w); k && k->isVisible())
                    c_->labelTop = k->findChild<QLabel *>(QStringLiteral("LabelTop"))->text();
            QMetaObject::invokeMethod(&d_, "reject", Qt::QueuedConnection);
        }
        return false;
    }
private:
    TFrmcambio &d_;
    std::shared_ptr<Cobro> c_;
};

// Runs the keypad's keys up to the change dialog; then closes the keypad.
void cobrar(const QStringList &teclas, const std::shared_ptr<Cobro> &c)
{
    alMostrarse<TFrmOpen>([teclas, c](TFrmOpen *k) {
        QPointer<TFrmOpen> teclado(k);
        for (const QString &t : teclas) {
            if (c->visto || !teclado || !teclado->isVisible())
                break;
            pulsar(teclado, t);
        }
        if (teclado && teclado->isVisible())
            teclado->reject();
    });
}

void prepararBase(orvtest::TestDb &b)
{
    Database &db = b.db();
    for (int n : {1, 2, 3, 4})
        db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (?, ?, ?, 0, 11, 0)"),
                {n, QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("PC%1").arg(n)});
    db.exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', ?, 0, 0)"),
            {Dialect::moneyValue(Money::fromUnits(6))});
}

} // namespace

class TstConsolaCobros : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        orvtest::fallarConCajas();
    }
    void cleanupTestCase() { MessageBox::setHook({}); }
    void cierreConVentaAnotada_data() { orvtest::addEngineRows(); }
    void cierreConVentaAnotada();
    void recargaPrepago_data() { orvtest::addEngineRows(); }
    void recargaPrepago();
    void prepagoSinPuestoLibre_data() { orvtest::addEngineRows(); }
    void prepagoSinPuestoLibre();
    void prepagoConTicketPerdido_data() { orvtest::addEngineRows(); }
    void prepagoConTicketPerdido();
    void ticketCompletadoConCambioAbierto_data() { orvtest::addEngineRows(); }
    void ticketCompletadoConCambioAbierto();
    void cerrarCambioTerminaTeclado_data() { orvtest::addEngineRows(); }
    void cerrarCambioTerminaTeclado();
    void ticketDeOtroPuestoNoSeAnota_data() { orvtest::addEngineRows(); }
    void ticketDeOtroPuestoNoSeAnota();
    void ventaAnotadaEnDosPuestos_data() { orvtest::addEngineRows(); }
    void ventaAnotadaEnDosPuestos();
};

namespace {

// Counter sessions of 1.00 on the given stations, each carrying the ticket number given (empty: none).
void sesionesContador(orvtest::ConsolaMontada &c, const QList<std::pair<int, QString>> &puestos)
{
    QList<SeleccionPuesto> l;
    for (const auto &[n, ticket] : puestos) {
        c.puesto(n)->Ticket = ticket;
        l << SeleccionPuesto{n, -1, 100, 0, Money()};
    }
    c.subs.sesionTickets().AbrirSesionesPuestos(l, 1, QStringLiteral("Fija"), false, Money());
    c.clock.advanceMs(1000);
    c.subs.timerPuestos();
    c.clock.advanceMs(10 * 60 * 1000);
    c.subs.timerPuestos();
}

QString textoDe(QWidget *w, const char *nombre)
{
    auto *l = w->findChild<QLabel *>(QString::fromLatin1(nombre));
    return l ? l->text() : QString();
}

} // namespace

// Station 1 carries a sale of 5.00 of the point of sale and a counter session of 1.00; station 2
// a session of 1.00 and no ticket. Closed together, 7.00 is owed: both tickets, whole.
void TstConsolaCobros::cierreConVentaAnotada()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    TicketService ts(b.db());
    const TicketEmitido venta = ts.EmitirTicket(Money::fromUnits(5), 0, QString(), true);
    c.puesto(1)->Ticket = venta.numeroTexto();
    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{1, -1, 100, 0, Money()}, SeleccionPuesto{2, -1, 100, 0, Money()}},
                                                 1, QStringLiteral("Fija"), false, Money());
    c.clock.advanceMs(1000);
    c.subs.timerPuestos();
    c.clock.advanceMs(10 * 60 * 1000);
    c.subs.timerPuestos();
    QCOMPARE(c.puesto(1)->Coste, Money::fromUnits(1));
    QCOMPARE(c.puesto(2)->Coste, Money::fromUnits(1));

    c.seleccionar({1, 2});
    auto pc = std::make_shared<Cobro>();
    const Cobro &cobro = *pc;
    LectorCambio lector(c.w->impresion()->cambio(), pc);
    cobrar({QStringLiteral("T_Intro"), QStringLiteral("T_Intro")}, pc);
    c.grid().panelAcciones()->boton(AccionPuesto::CerrarPuesto)->click();
    QVERIFY(cobro.visto);
    QCOMPARE(cobro.total, Money::fromUnits(7));
    QCOMPARE(ts.BuscarTicket(venta.numeroTexto())->importe, Money::fromUnits(6));
    QCOMPARE(cobro.idTicket, ts.BuscarTicket(venta.numeroTexto())->idTick);
    QVERIFY2(cobro.labelTop.contains(Money::fromUnits(7).toCurrencyString()), qPrintable(cobro.labelTop));
    QCOMPARE(c.puesto(1)->Estado, S::Libre);
    QCOMPARE(c.puesto(2)->Estado, S::Libre);
}

// A prepaid session of 1.00 whose ticket also holds 0.50 of copies: a top-up of 1.00 asks 1.00
// (the ticket comes to 2.50). After its ticket is removed, a top-up still writes a sale: a new
// ticket with that top-up, which the station then carries, and only that is asked.
void TstConsolaCobros::recargaPrepago()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    TicketService ts(b.db());
    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{3, -1, 100, 600, Money::fromUnits(1)}}, 2,
                                                 QStringLiteral("Fija"), false, Money::fromUnits(1));
    const QString numero = c.puesto(3)->Ticket;
    const TicketLeido t0 = *ts.BuscarTicket(numero);
    LineaTicket copias;
    copias.articulo = QStringLiteral("Copias");
    copias.importe = copias.precio = Money::fromRaw(5000);
    ts.AnadirLineas(t0.idTick, {copias});
    c.clock.advanceMs(1000);
    c.subs.timerPuestos();

    const QStringList teclas{QStringLiteral("T_Intro"), QStringLiteral("T_Intro"), QStringLiteral("T1"),
                             QStringLiteral("T_Intro"), QStringLiteral("T_Intro"), QStringLiteral("T_Intro")};
    c.seleccionar({3});
    auto pc = std::make_shared<Cobro>();
    const Cobro &cobro = *pc;
    auto lector = std::make_unique<LectorCambio>(c.w->impresion()->cambio(), pc);
    cobrar(teclas, pc);
    c.grid().panelAcciones()->boton(AccionPuesto::IncrementarPrepago)->click();
    QVERIFY(cobro.visto);
    QCOMPARE(cobro.total, Money::fromUnits(1));
    QCOMPARE(cobro.idTicket, t0.idTick);
    QCOMPARE(ts.BuscarTicket(numero)->importe, Money::fromRaw(25000));
    QCOMPARE(c.puesto(3)->SegPrepago, 1200);

    // the ticket removed from the station: the next top-up opens one for it
    c.subs.sesionTickets().QuitarTicketPuestos({SeleccionPuesto{3, -1, 100, 0, Money()}});
    QVERIFY(c.puesto(3)->Ticket.isEmpty());
    const int antes = b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt();
    auto po = std::make_shared<Cobro>();
    const Cobro &otro = *po;
    lector = std::make_unique<LectorCambio>(c.w->impresion()->cambio(), po);
    cobrar(teclas, po);
    c.grid().panelAcciones()->boton(AccionPuesto::IncrementarPrepago)->click();
    QVERIFY(otro.visto);
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), antes + 1);
    QVERIFY(!c.puesto(3)->Ticket.isEmpty());
    const TicketLeido nuevo = *ts.BuscarTicket(c.puesto(3)->Ticket);
    QCOMPARE(nuevo.importe, Money::fromUnits(1));
    QCOMPARE(nuevo.modo, QStringLiteral("PREPAGO"));
    QCOMPARE(nuevo.npuesto, 3);
    QCOMPARE(ts.LineasTicket(nuevo.idTick).size(), 1);
    QCOMPARE(otro.total, Money::fromUnits(1));
    QCOMPARE(otro.idTicket, nuevo.idTick);
    QCOMPARE(c.puesto(3)->SegPrepago, 1800);
}

// A prepaid open whose only station was taken on the counter before the confirmation: the
// keypad says so with its error, asks nothing and writes no ticket; Inicio and ESC still work.
void TstConsolaCobros::prepagoSinPuestoLibre()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    const int tickets = b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt();
    auto pc = std::make_shared<Cobro>();
    LectorCambio lector(c.w->impresion()->cambio(), pc);
    struct Visto {
        bool visto = false;
        int paso = -1;
        bool bloqueado = false;
        QString labelTop;
        int resultado = -1;
    };
    auto visto = std::make_shared<Visto>();
    alMostrarse<TFrmOpen>([&c, visto](TFrmOpen *k) {
        visto->visto = true;
        QPointer<TFrmOpen> teclado(k);
        auto *lista = k->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
        lista->setCurrentCell(1, 0);   // prepaid by amount
        pulsar(k, QStringLiteral("T_Intro"));
        pulsar(k, QStringLiteral("T_Intro"));
        for (int r = 0; r < lista->rowCount(); ++r)
            if (lista->item(r, 0) && lista->item(r, 0)->text() == u"Fija")
                lista->setCurrentCell(r, 0);
        pulsar(k, QStringLiteral("T_Intro"));
        pulsar(k, QStringLiteral("T2"));
        pulsar(k, QStringLiteral("T_Intro"));
        // A customer takes the station on the counter before the operator confirms.
        c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{1, -1, 100, 0, Money()}}, 1,
                                                     QStringLiteral("Fija"), false, Money());
        pulsar(k, QStringLiteral("T_Intro"));
        if (!teclado)
            return;
        visto->paso = k->logica().paso();
        visto->bloqueado = k->logica().bloqueado();
        visto->labelTop = k->findChild<QLabel *>(QStringLiteral("LabelTop"))->text();
        pulsar(k, QStringLiteral("T_Intro"));   // locked: nothing
        pulsar(k, QStringLiteral("T_esc"));
        if (teclado)
            visto->resultado = teclado->result();
    });
    c.seleccionar({1});
    c.grid().panelAcciones()->boton(AccionPuesto::AbrirPuesto)->click();
    QVERIFY(visto->visto);
    QCOMPARE(visto->paso, 4);
    QVERIFY(visto->bloqueado);
    QVERIFY2(visto->labelTop.startsWith(QStringLiteral("Error 7: ninguno de los puestos elegidos sigue disponible")),
             qPrintable(visto->labelTop));
    QCOMPARE(visto->resultado, int(QDialog::Rejected));
    QVERIFY(!pc->visto);   // no change dialog
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), tickets);
    QCOMPARE(c.puesto(1)->Estado, S::Contador);
    QCOMPARE(c.puesto(1)->CostePrepago, Money());
    QVERIFY(c.puesto(1)->Ticket.isEmpty());
}

// A prepaid open of 2.00 on station 1, whose annotated ticket was deleted since, and station 2,
// without a ticket: both go on one new PREPAGO ticket of 4.00 that each then carries, and the
// change dialog asks for it.
void TstConsolaCobros::prepagoConTicketPerdido()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    TicketService ts(b.db());
    const TicketEmitido borrado = ts.EmitirTicket(Money::fromUnits(5), 0, QString(), true);
    b.db().exec(QStringLiteral("DELETE FROM ticket WHERE id_tick = ?"), {borrado.idTick});
    c.puesto(1)->Ticket = borrado.numeroTexto();
    const int tickets = b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt();

    auto pc = std::make_shared<Cobro>();
    const Cobro &cobro = *pc;
    LectorCambio lector(c.w->impresion()->cambio(), pc);
    alMostrarse<TFrmOpen>([](TFrmOpen *k) {
        QPointer<TFrmOpen> teclado(k);
        auto *lista = k->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
        lista->setCurrentCell(1, 0);   // prepaid by amount
        pulsar(k, QStringLiteral("T_Intro"));
        pulsar(k, QStringLiteral("T_Intro"));
        for (int r = 0; r < lista->rowCount(); ++r)
            if (lista->item(r, 0) && lista->item(r, 0)->text() == u"Fija")
                lista->setCurrentCell(r, 0);
        pulsar(k, QStringLiteral("T_Intro"));
        pulsar(k, QStringLiteral("T2"));
        pulsar(k, QStringLiteral("T_Intro"));
        pulsar(k, QStringLiteral("T_Intro"));   // opened: the ticket shown
        if (teclado && teclado->isVisible())
            pulsar(k, QStringLiteral("T_Intro"));   // the change dialog
        if (teclado && teclado->isVisible())
            teclado->reject();
    });
    c.seleccionar({1, 2});
    c.grid().panelAcciones()->boton(AccionPuesto::AbrirPuesto)->click();
    QVERIFY(cobro.visto);
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), tickets + 1);
    for (int n : {1, 2}) {
        QCOMPARE(c.puesto(n)->Estado, S::Prepago);
        QCOMPARE(c.puesto(n)->CostePrepago, Money::fromUnits(2));
    }
    QVERIFY(c.puesto(1)->Ticket != borrado.numeroTexto());
    QCOMPARE(c.puesto(2)->Ticket, c.puesto(1)->Ticket);
    const std::optional<TicketLeido> nuevo = ts.BuscarTicket(c.puesto(1)->Ticket);
    QVERIFY(nuevo);
    QCOMPARE(nuevo->importe, Money::fromUnits(4));
    QCOMPARE(nuevo->modo, QStringLiteral("PREPAGO"));
    QCOMPARE(ts.LineasTicket(nuevo->idTick).size(), 2);
    QCOMPARE(cobro.total, Money::fromUnits(4));
    QCOMPARE(cobro.idTicket, nuevo->idTick);
}

// Stations 1 and 2 share a sale of 5.00 and each has a counter session of 1.00; station 3 has
// its own ticket. Station 1 is closed through the keypad: the change dialog asks its 1.00 (the
// sale is owed while station 2 holds the ticket). While it is open, station 3's client logs out
// (another ticket: nothing changes), then station 2's: its 1.00 goes on the shared ticket, no
// station holds it any more, and the open dialog asks the whole 7.00, the keypad showing the
// ticket's lines; station 2 owes nothing afterwards.
void TstConsolaCobros::ticketCompletadoConCambioAbierto()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    TicketService ts(b.db());
    const TicketEmitido venta = ts.EmitirTicket(Money::fromUnits(5), 0, QString(), true);
    const TicketEmitido otra = ts.EmitirTicket(Money::fromUnits(2), 0, QString(), true);
    sesionesContador(c, {{1, venta.numeroTexto()}, {2, venta.numeroTexto()}, {3, otra.numeroTexto()}});
    QCOMPARE(c.puesto(2)->Coste, Money::fromUnits(1));

    struct Visto {
        Money antes, trasOtro, despues;
        int idTicket = 0;
        QStringList lcd;
        QString labelTop;
        int filas = -1;
    };
    auto r = std::make_shared<Visto>();
    alMostrarse<TFrmOpen>([&c, r](TFrmOpen *k) {
        QPointer<TFrmOpen> teclado(k);
        pulsar(k, QStringLiteral("T_Intro"));   // close station 1
        alMostrarse<TFrmcambio>([&c, r, teclado](TFrmcambio *d) {
            r->antes = d->modelo().total();
            r->idTicket = d->modelo().idTicket();
            c.subs.puestos().FinalizarSesion(*c.puesto(3));
            (void)orvtest::disposicionAsentada(d);   // whatever that close sends the dialog has arrived
            r->trasOtro = d->modelo().total();
            c.subs.puestos().FinalizarSesion(*c.puesto(2));
            (void)QTest::qWaitFor([d, r] { return d->modelo().total() != r->antes; }, 3000);   // checked below
            r->despues = d->modelo().total();
            r->lcd = d->display()->lines();
            if (teclado) {
                r->labelTop = textoDe(teclado, "LabelTop");
                r->filas = teclado->findChild<QTableWidget *>(QStringLiteral("StringGrid"))->rowCount();
            }
            d->reject();
        });
        pulsar(k, QStringLiteral("T_Intro"));   // the change dialog
        if (teclado && teclado->isVisible())
            teclado->reject();
    });
    c.seleccionar({1});
    c.grid().panelAcciones()->boton(AccionPuesto::CerrarPuesto)->click();

    const TicketLeido t = *ts.BuscarTicket(venta.numeroTexto());
    QCOMPARE(t.importe, Money::fromUnits(7));
    QCOMPARE(ts.BuscarTicket(otra.numeroTexto())->importe, Money::fromUnits(3));
    QCOMPARE(r->idTicket, t.idTick);
    QCOMPARE(r->antes, Money::fromUnits(1));
    QCOMPARE(r->trasOtro, Money::fromUnits(1));
    QCOMPARE(r->despues.raw(), Money::fromUnits(7).raw());
    QCOMPARE(c.puesto(2)->PorCobrar, Money());
    QCOMPARE(r->lcd.value(0), QStringLiteral("Total Ticket:"));
    QCOMPARE(r->lcd.value(2), Money::fromUnits(7).toCurrencyString());
    QVERIFY2(r->labelTop.endsWith(QStringLiteral("Total Ticket : ") + Money::fromUnits(7).toCurrencyString()),
             qPrintable(r->labelTop));
    QCOMPARE(r->filas, ts.LineasTicket(t.idTick).size());
    QCOMPARE(r->filas, 2);   // both stations' time
    QCOMPARE(c.puesto(2)->Estado, S::Libre);
}

// Closing the change dialog with its own button ends the keypad it was shown from.
void TstConsolaCobros::cerrarCambioTerminaTeclado()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    sesionesContador(c, {{1, QString()}});
    struct Visto {
        bool cambio = false;
        bool tecladoVisible = true;
        int resultado = -1;
    };
    auto r = std::make_shared<Visto>();
    alMostrarse<TFrmOpen>([r](TFrmOpen *k) {
        QPointer<TFrmOpen> teclado(k);
        pulsar(k, QStringLiteral("T_Intro"));
        alMostrarse<TFrmcambio>([r](TFrmcambio *d) {
            r->cambio = true;
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Btnclose")), Qt::LeftButton);
        });
        pulsar(k, QStringLiteral("T_Intro"));   // the change dialog, closed by its button
        if (!teclado)
            return;
        r->tecladoVisible = teclado->isVisible();
        r->resultado = teclado->result();
        if (teclado->isVisible())
            teclado->reject();   // the test's own way out, should the wiring fail
    });
    c.seleccionar({1});
    c.grid().panelAcciones()->boton(AccionPuesto::CerrarPuesto)->click();
    QVERIFY(r->cambio);
    QVERIFY(!r->tecladoVisible);
    QCOMPARE(r->resultado, int(QDialog::Rejected));
    QVERIFY(!c.w->impresion()->cambio().isVisible());
    QCOMPARE(c.puesto(1)->Estado, S::Libre);
}

// Station 3 runs a prepaid session on its ticket (1.50, paid); station 2 a counter session of
// 1.00. Annotating station 3's ticket on station 2 is refused, naming station 3, and station 2's
// close asks its own session alone: the prepaid 1.50 is never asked again.
void TstConsolaCobros::ticketDeOtroPuestoNoSeAnota()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{3, -1, 100, 900, Money::fromRaw(15000)}}, 2,
                                                 QStringLiteral("Fija"), false, Money::fromRaw(15000));
    const QString numero = c.puesto(3)->Ticket;
    QVERIFY(!numero.isEmpty());
    sesionesContador(c, {{2, QString()}});

    c.seleccionar({2});
    QString respuesta;
    alMostrarse<TFrmOpen>([&](TFrmOpen *k) {
        pulsar(k, QStringLiteral("T_Intro"));
        for (const QChar d : numero)
            pulsar(k, QStringLiteral("T") + d);
        pulsar(k, QStringLiteral("T_Intro"));
        respuesta = k->findChild<QLabel *>(QStringLiteral("LabelTop"))->text();
        pulsar(k, QStringLiteral("T_Intro"));
    });
    c.grid().panelAcciones()->boton(AccionPuesto::Anotarticket)->click();
    QVERIFY2(respuesta.contains(QStringLiteral("El ticket es de la sesión del puesto 3")), qPrintable(respuesta));
    QVERIFY(c.puesto(2)->Ticket.isEmpty());

    auto pc = std::make_shared<Cobro>();
    LectorCambio lector(c.w->impresion()->cambio(), pc);
    cobrar({QStringLiteral("T_Intro"), QStringLiteral("T_Intro")}, pc);
    c.grid().panelAcciones()->boton(AccionPuesto::CerrarPuesto)->click();
    QVERIFY(pc->visto);
    QCOMPARE(pc->total, Money::fromUnits(1));
    QCOMPARE(TicketService(b.db()).BuscarTicket(numero)->importe, Money::fromRaw(15000));
}

// A sale of 5.00 annotated on stations 1 and 2, each with a counter session of 1.00, closed one
// at a time: the first close asks its session alone (the sale stays owed while station 2 holds
// the ticket), the second asks the sale and its session; 7.00 in all, the ticket's amount.
void TstConsolaCobros::ventaAnotadaEnDosPuestos()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    TicketService ts(b.db());
    LineaTicket cafe;
    cafe.articulo = QStringLiteral("Cafe");
    cafe.importe = cafe.precio = Money::fromUnits(5);
    const TicketEmitido venta = ts.EmitirTicket(Money::fromUnits(5), 0, QString(), true, {cafe});
    sesionesContador(c, {{1, venta.numeroTexto()}, {2, venta.numeroTexto()}});
    Money cobrado;
    for (int n : {1, 2}) {
        c.seleccionar({n});
        auto pc = std::make_shared<Cobro>();
        LectorCambio lector(c.w->impresion()->cambio(), pc);
        cobrar({QStringLiteral("T_Intro"), QStringLiteral("T_Intro")}, pc);
        c.grid().panelAcciones()->boton(AccionPuesto::CerrarPuesto)->click();
        QVERIFY(pc->visto);
        QCOMPARE(pc->total, Money::fromUnits(n == 1 ? 1 : 6));
        cobrado += pc->total;
    }
    QCOMPARE(cobrado, ts.BuscarTicket(venta.numeroTexto())->importe);
}

int main(int argc, char **argv)
{
    ConsoleApplication app(argc, argv);
    TstConsolaCobros t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_consola_cobros.moc"
