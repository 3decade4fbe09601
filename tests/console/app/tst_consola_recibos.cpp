// The receipts of the console's payments read back from a file printer, through the console as
// main.cpp assembles it: the keypad driven by its keys, the change dialog by its entry, Enter and
// F6. A close over two tickets prints one slip with both tickets and the sum that was asked and
// paid; a prepaid top-up prints its ticket with what was paid before, what is still owed and what
// is paid now, as the keypad and the dialog ask it; closing a prepaid station that still owes a
// print offers "Imprimir Ticket" and prints that. Amounts with four decimals are shown and printed
// as stored; what a session owes when it ends by itself stays on the station until it is
// collected. On both engines.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTcpServer>
#include <QTreeWidget>
#include "common/CajaInesperada.h"
#include "common/ConsolaMontada.h"
#include "common/ImpresoraArchivo.h"
#include "common/StationClient.h"
#include "console/grid/ui/RejillaVista.h"
#include "console/printmonitor/ui/TFrmMonitor.h"
#include "console/protocol/StationProtocol.h"
#include "console/grid/ui/AccionesPanel.h"
#include "console/keypad/ui/TFrmOpen.h"
#include "console/receipts/ui/ReciboVentana.h"
#include "console/sessions/SesionTickets.h"
#include "platform/MessageBox.h"
#include "shared/change/ui/TFrmcambio.h"
#include "shared/tickets/TicketService.h"

using namespace orv;

namespace {

// What the change dialog showed and did, once it showed.
struct Pago {
    bool visto = false;
    Money total;
    QString rotulo;          // the display's name of the amount
    bool imprimir = false;   // "Imprimir Ticket" offered
    QString teclado;         // the keypad's prompt meanwhile
    QStringList lineas;      // the display when it showed
    QStringList trasPagar;   // the display after the amount handed over was entered
};

// Pays in the change dialog when it shows: the amount typed, Enter, F6 (print), then closes it.
// An amount at the end of a slip line, in whatever form the program's locale gives money
// ("9,00 €" or "€9.00"), read as digits with a point.
static QString importe(QString linea)
{
    return linea.remove(QRegularExpression(QStringLiteral("[^0-9,.-]"))).replace(u',', u'.');
}

class Cajero : public QObject {
public:
    Cajero(TFrmcambio &d, std::shared_ptr<Pago> p, QString entregado)
        : d_(d), p_(std::move(p)), entregado_(std::move(entregado))
    {
        d_.installEventFilter(this);
    }
    ~Cajero() override { d_.removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == &d_ && e->type() == QEvent::Show && !p_->visto) {
            p_->visto = true;
            QMetaObject::invokeMethod(this, [this] { pagar(); }, Qt::QueuedConnection);
        }
        return false;
    }
private:
    void pagar()
    {
        // The keys go to the active window, as the operator's do.
        d_.activateWindow();
        QApplication::setActiveWindow(&d_);
        if (!d_.isVisible())
            return;
        p_->total = d_.modelo().total();
        p_->rotulo = d_.display()->lines().value(0);
        p_->lineas = d_.display()->lines();
        for (QPushButton *b : d_.findChildren<QPushButton *>())
            if (b->text().contains(QStringLiteral("Imprimir")))
                p_->imprimir = b->isVisible();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *k = qobject_cast<TFrmOpen *>(w); k && k->isVisible()) {
                p_->teclado = k->findChild<QLabel *>(QStringLiteral("LabelTop"))->text();
                if (qEnvironmentVariableIsSet("ORV_SHOTS"))   // screenshots for a look under a real display
                    k->grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/teclado-cobro.png"));
            }
        if (qEnvironmentVariableIsSet("ORV_SHOTS"))
            d_.grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/cambio-cobro.png"));
        auto *edit = d_.findChild<QLineEdit *>();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, entregado_);
        QTest::keyClick(edit, Qt::Key_Return);
        p_->trasPagar = d_.display()->lines();
        QTest::keyClick(&d_, Qt::Key_F6);
        if (d_.isVisible())
            d_.reject();
    }
    TFrmcambio &d_;
    std::shared_ptr<Pago> p_;
    QString entregado_;
};

// Runs the keypad's keys when it shows (after the first, the list row given is chosen).
void teclas(const QStringList &teclas, std::shared_ptr<Pago> p, int fila = -1)
{
    auto intento = std::make_shared<std::function<void(int)>>();
    *intento = [teclas, p, fila, intento](int n) {
        QTimer::singleShot(10, [teclas, p, fila, intento, n] {
            auto *k = qobject_cast<TFrmOpen *>(QApplication::activeModalWidget());
            if (!k) {
                if (n > 0)
                    (*intento)(n - 1);
                return;
            }
            QPointer<TFrmOpen> teclado(k);
            if (fila >= 0)
                k->findChild<QTableWidget *>(QStringLiteral("StringGrid"))->setCurrentCell(fila, 0);
            for (const QString &t : teclas) {
                if (p->visto || !teclado || !teclado->isVisible())
                    break;
                k->findChild<QToolButton *>(t)->click();
            }
            if (teclado && teclado->isVisible())
                teclado->reject();
        });
    };
    (*intento)(1000);
}

// Runs f on the keypad once it shows; it is closed afterwards if f left it open.
void alMostrarseTeclado(const std::function<void(TFrmOpen *)> &f, int intentos = 1000)
{
    QTimer::singleShot(10, [f, intentos] {
        auto *k = qobject_cast<TFrmOpen *>(QApplication::activeModalWidget());
        if (!k) {
            if (intentos > 0)
                alMostrarseTeclado(f, intentos - 1);
            return;
        }
        QPointer<TFrmOpen> teclado(k);
        f(k);
        if (teclado && teclado->isVisible())
            teclado->reject();
    });
}

void prepararBase(orvtest::TestDb &b, const QString &impresora)
{
    Database &db = b.db();
    for (int n : {1, 2, 3})
        db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (?, ?, ?, 0, 11, 0)"),
                {n, QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("PC%1").arg(n)});
    db.exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', ?, 0, 0)"),
            {Dialect::moneyValue(Money::fromUnits(6))});
    db.exec(QStringLiteral("UPDATE opciones SET impresoratick = ?"), {impresora});
}


// The line of the slip that starts with that text (empty when none).
QString linea(const QString &slip, const QString &inicio)
{
    for (const QString &l : slip.split(u'\n'))
        if (l.startsWith(inicio))
            return l;
    return {};
}

} // namespace

class TstConsolaRecibos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        orvtest::fallarConCajas();
    }
    void cleanupTestCase() { MessageBox::setHook({}); }
    void cierreDeDosTickets_data() { orvtest::addEngineRows(); }
    void cierreDeDosTickets();
    void recargaYCierreDePrepago_data() { orvtest::addEngineRows(); }
    void recargaYCierreDePrepago();
    void prepagoConCuatroDecimales_data() { orvtest::addEngineRows(); }
    void prepagoConCuatroDecimales();
    void finSinCierreQuedaPorCobrar_data() { orvtest::addEngineRows(); }
    void finSinCierreQuedaPorCobrar();
};

// Stations 1 and 2 each carry a sale of the point of sale on its own ticket (5.00 and 2.00) and a
// counter session of 1.00: the close asks 9.00, and 10.00 handed over prints one slip with both
// tickets whole, the sum 9.00, 10.00 handed over and 1.00 change.
void TstConsolaRecibos::cierreDeDosTickets()
{
    QTemporaryDir dir;
    const QString ruta = dir.path() + QStringLiteral("/recibos.out");
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b, ruta);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    TicketService ts(b.db());
    const TicketEmitido v1 = ts.EmitirTicket(Money::fromUnits(5), 0, QString(), true);
    const TicketEmitido v2 = ts.EmitirTicket(Money::fromUnits(2), 0, QString(), true);
    c.puesto(1)->Ticket = v1.numeroTexto();
    c.puesto(2)->Ticket = v2.numeroTexto();
    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{1, -1, 100, 0, Money()}, SeleccionPuesto{2, -1, 100, 0, Money()}},
                                                 1, QStringLiteral("Fija"), false, Money());
    c.clock.advanceMs(1000);
    c.subs.timerPuestos();
    c.clock.advanceMs(10 * 60 * 1000);
    c.subs.timerPuestos();

    c.seleccionar({1, 2});
    auto p = std::make_shared<Pago>();
    Cajero cajero(c.w->impresion()->cambio(), p, QStringLiteral("10"));
    teclas({QStringLiteral("T_Intro"), QStringLiteral("T_Intro")}, p);
    c.grid().panelAcciones()->boton(AccionPuesto::CerrarPuesto)->click();
    QVERIFY(p->visto);
    QCOMPARE(p->total, Money::fromUnits(9));
    QVERIFY(p->imprimir);
    const QString slip = orvtest::leerImpreso(ruta);
    QVERIFY(!slip.isEmpty());
    QCOMPARE(slip.count(QStringLiteral("Ticket: ")), 2);
    QVERIFY(slip.contains(QStringLiteral("Ticket: ") + v1.numeroTexto() + u'\n'));
    QVERIFY(slip.contains(QStringLiteral("Ticket: ") + v2.numeroTexto() + u'\n'));
    QCOMPARE(slip.count(QStringLiteral("Entregado:")), 1);
    QVERIFY2(importe(linea(slip, QStringLiteral("TOTAL A PAGAR: "))).endsWith(QStringLiteral("9.00")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("Entregado:"))).endsWith(QStringLiteral("10.00")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("Cambio:"))).endsWith(QStringLiteral("1.00")), qPrintable(slip));
    QVERIFY(!slip.contains(QStringLiteral("Ya pagado")));
}

// A prepaid open of 1.00 on station 3 (paid then), a print of 0.50 charged to its ticket and not
// asked yet, and a top-up of 1.00: keypad, dialog and slip all ask 1.00 now, with 1.00 paid before
// and 0.50 still owed. Then the close asks the 0.50 owed, offers its receipt and prints it.
void TstConsolaRecibos::recargaYCierreDePrepago()
{
    QTemporaryDir dir;
    const QString ruta = dir.path() + QStringLiteral("/recibos.out");
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b, ruta);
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
    c.puesto(3)->PorCobrar = Money::fromRaw(5000);
    c.clock.advanceMs(1000);
    c.subs.timerPuestos();

    c.seleccionar({3});
    auto p = std::make_shared<Pago>();
    auto cajero = std::make_unique<Cajero>(c.w->impresion()->cambio(), p, QStringLiteral("1"));
    teclas({QStringLiteral("T_Intro"), QStringLiteral("T_Intro"), QStringLiteral("T1"), QStringLiteral("T_Intro"),
            QStringLiteral("T_Intro"), QStringLiteral("T_Intro")},
           p);
    c.grid().panelAcciones()->boton(AccionPuesto::IncrementarPrepago)->click();
    QVERIFY(p->visto);
    QCOMPARE(ts.BuscarTicket(numero)->importe, Money::fromRaw(25000));
    QCOMPARE(p->total, Money::fromUnits(1));
    QCOMPARE(p->rotulo, QStringLiteral("A cobrar ahora:"));
    QVERIFY(p->imprimir);
    QVERIFY2(p->teclado.contains(QStringLiteral("Ya pagado: ") + Money::fromUnits(1).toCurrencyString()), qPrintable(p->teclado));
    QVERIFY2(p->teclado.contains(QStringLiteral("Pendiente: ") + Money::fromRaw(5000).toCurrencyString()), qPrintable(p->teclado));
    QVERIFY2(p->teclado.contains(QStringLiteral("Se paga ahora: ") + Money::fromUnits(1).toCurrencyString()), qPrintable(p->teclado));
    QString slip = orvtest::leerImpreso(ruta);
    QCOMPARE(slip.count(QStringLiteral("Ticket: ") + numero + u'\n'), 1);
    QVERIFY2(importe(linea(slip, QStringLiteral("TOTAL: "))).endsWith(QStringLiteral("2.50")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("Ya pagado:"))).endsWith(QStringLiteral("1.00")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("Pendiente:"))).endsWith(QStringLiteral("0.50")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("Se paga ahora:"))).endsWith(QStringLiteral("1.00")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("TOTAL A PAGAR: "))).endsWith(QStringLiteral("1.00")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("Entregado:"))).endsWith(QStringLiteral("1.00")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("Cambio:"))).endsWith(QStringLiteral("0.00")), qPrintable(slip));

    // the close asks the print still owed, and its receipt is offered
    auto q = std::make_shared<Pago>();
    cajero = std::make_unique<Cajero>(c.w->impresion()->cambio(), q, QStringLiteral("1"));
    teclas({QStringLiteral("T_Intro"), QStringLiteral("T_Intro")}, q);
    c.seleccionar({3});
    c.grid().panelAcciones()->boton(AccionPuesto::CerrarPuesto)->click();
    QVERIFY(q->visto);
    QCOMPARE(q->total, Money::fromRaw(5000));
    QVERIFY(q->imprimir);
    QCOMPARE(q->rotulo, QStringLiteral("A cobrar ahora:"));
    slip = orvtest::leerImpreso(ruta);
    QVERIFY2(slip.contains(QStringLiteral("Ticket: ") + numero + u'\n'), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("Ya pagado:"))).endsWith(QStringLiteral("2.00")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("TOTAL A PAGAR: "))).endsWith(QStringLiteral("0.50")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("Cambio:"))).endsWith(QStringLiteral("0.50")), qPrintable(slip));
}

// Station 1 carries a sale of the point of sale of 0.125 units at 1.2345 (0.1543); a prepaid
// open by amount typed 1.2345 on the keypad: the echo, the confirmation table (with its currency),
// the prompt, the change dialog and the slip show 1.2345 as the ticket stores it, the change of
// 5.00 is 3.7655, and the slip prints the sale's line as stored.
void TstConsolaRecibos::prepagoConCuatroDecimales()
{
    QTemporaryDir dir;
    const QString ruta = dir.path() + QStringLiteral("/recibos.out");
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b, ruta);
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    TicketService ts(b.db());
    LineaTicket venta;
    venta.codigo = QStringLiteral("CAFE");
    venta.articulo = QStringLiteral("Cafe");
    venta.cant = 0.125;
    venta.precio = Money::fromRaw(12345);
    venta.importe = Money::fromRaw(1543);
    const TicketEmitido v = ts.EmitirTicket(venta.importe, 0, QString(), true, {venta});
    c.puesto(1)->Ticket = v.numeroTexto();
    const Money prepago = Money::fromRaw(12345);
    const QString texto = prepago.toCurrencyStringExact();
    QCOMPARE(texto, QLocale().toCurrencyString(1.2345, QLocale().currencySymbol(), 4));

    c.seleccionar({1});
    auto p = std::make_shared<Pago>();
    Cajero cajero(c.w->impresion()->cambio(), p, QStringLiteral("5"));
    QString eco;
    QStringList confirmacion;
    alMostrarseTeclado([&](TFrmOpen *k) {
        auto *g = k->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
        auto pulsar = [k](const char *n) { k->findChild<QToolButton *>(QString::fromLatin1(n))->click(); };
        g->setCurrentCell(1, 0);   // prepaid by amount
        pulsar("T_Intro");
        pulsar("T_Intro");
        g->setCurrentCell(1, 0);   // the fixed tariff
        pulsar("T_Intro");
        for (const char *n : {"T1", "T_punto", "T2", "T3", "T4", "T5"})
            pulsar(n);
        eco = k->findChild<QLabel *>(QStringLiteral("Lbl_aux"))->text();
        pulsar("T_Intro");
        for (int col = 0; col < 3; ++col)
            confirmacion << (g->item(1, col) ? g->item(1, col)->text() : QString());
        if (qEnvironmentVariableIsSet("ORV_SHOTS"))
            k->grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/teclado-confirmacion.png"));
        pulsar("T_Intro");
        pulsar("T_Intro");
    });
    c.grid().panelAcciones()->boton(AccionPuesto::AbrirPuesto)->click();
    QCOMPARE(eco, texto);
    QCOMPARE(confirmacion.value(0), QStringLiteral("1"));
    QCOMPARE(confirmacion.value(1), texto);
    QVERIFY(p->visto);
    QCOMPARE(ts.BuscarTicket(v.numeroTexto())->importe, Money::fromRaw(13888));
    QCOMPARE(p->total, prepago);
    QCOMPARE(p->lineas.value(2), texto);
    QVERIFY2(p->teclado.contains(texto), qPrintable(p->teclado));
    QVERIFY2(p->trasPagar.join(u'|').contains(Money::fromRaw(37655).toCurrencyStringExact()), qPrintable(p->trasPagar.join(u'|')));
    const QString slip = orvtest::leerImpreso(ruta);
    // The sale's line as stored (the printer gets the currency's sign only where its code page has it).
    const QString lineaVenta = linea(slip, QLocale().toString(0.125, 'f', 3) + u' ');
    QVERIFY2(lineaVenta.contains(QLocale().toString(1.2345, 'f', 4)) && importe(lineaVenta).endsWith(QStringLiteral("0.1543")),
             qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("TOTAL: "))).endsWith(QStringLiteral("1.3888")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("Cambio:"))).endsWith(QStringLiteral("3.7655")), qPrintable(slip));
}

// Station 1 runs a prepaid minute (1.50, paid) and prints a page the operator approves (0.45 on
// its ticket, not asked then); station 2's counter session of 0.50 ends by the customer's logout.
// Neither end asks anything from the station timer or the socket: both stations stay visibly
// owing (a notice, the grid's amount and ticket, "Cerrar sesión" offered while free), and the
// close of both asks 0.95: the copies on the prepaid ticket and the session, recorded on a
// counter ticket of its own. The slip prints both.
void TstConsolaRecibos::finSinCierreQuedaPorCobrar()
{
    QTemporaryDir dir;
    const QString ruta = dir.path() + QStringLiteral("/recibos.out");
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    prepararBase(b, ruta);
    b.db().exec(QStringLiteral("UPDATE tarifas SET cos_hora = ? WHERE nom = 'Fija'"), {Dialect::moneyValue(Money::fromUnits(3))});
    b.db().exec(QStringLiteral("INSERT INTO impresoras (Nom, cod_Art) VALUES ('HP', 'COPIA')"));
    b.db().exec(QStringLiteral("INSERT INTO articulos (codigo, articulo, precio) VALUES ('COPIA', 'Copia', ?)"),
                {Dialect::moneyValue(Money::fromRaw(4500))});
    b.db().exec(QStringLiteral("UPDATE opciones SET Activar_Monitor = 1"));
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    TicketService ts(b.db());
    auto *proto = c.w->findChild<StationProtocol *>();
    QVERIFY(proto);
    orvtest::StationClient p1(QStringLiteral("PC1"), QStringLiteral("10.0.0.1"), c.w->startup().server()->serverPort());
    orvtest::StationClient p2(QStringLiteral("PC2"), QStringLiteral("10.0.0.2"), c.w->startup().server()->serverPort());
    QVERIFY(p1.conectado() && p2.conectado());
    auto dice = [proto](orvtest::StationClient &p, const QString &l) {
        const qint64 antes = proto->mensajesProcesados();
        p.dice(l);
        return QTest::qWaitFor([&] { return proto->mensajesProcesados() > antes; }, 3000);
    };
    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{1, -1, 100, 60, Money::fromRaw(15000)}}, 2,
                                                 QStringLiteral("Fija"), false, Money::fromRaw(15000));
    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{2, -1, 100, 0, Money()}}, 1, QStringLiteral("Fija"), false, Money());
    const QString prepago = c.puesto(1)->Ticket;
    c.subs.timerPuestos();

    // the page, approved by the operator and printed
    QVERIFY(dice(p1, QStringLiteral("IMPPAU\tHP\t9\tdoc.pdf\t1\t1")));
    QTreeWidget *arbol = c.w->findChild<TFrmMonitor *>()->arbol();
    for (QTreeWidgetItemIterator it(arbol); *it; ++it)
        if ((*it)->text(0).contains(QStringLiteral("doc.pdf")))
            arbol->setCurrentItem(*it);
    MessageBox::setHook([](const MessageBox::Request &) { return MessageBox::Answer::Yes; });
    QTest::mouseClick(c.w->findChild<TFrmMonitor *>()->findChild<QToolButton *>(QStringLiteral("TM_1")), Qt::LeftButton);
    orvtest::fallarConCajas();
    QVERIFY(dice(p1, QStringLiteral("IMPCON\t2\tHP\t9\t1")));
    QCOMPARE(ts.BuscarTicket(prepago)->importe, Money::fromRaw(19500));

    // the minute runs out; the counter customer logs out after ten minutes
    c.clock.advanceMs(10 * 60 * 1000);
    for (int i = 0; i < 3; ++i)   // counted down, ended, closed
        c.subs.timerPuestos();
    QVERIFY(dice(p2, QStringLiteral("CLINO\tx")));
    QCOMPARE(c.puesto(1)->Estado, StationState::Libre);
    QCOMPARE(c.puesto(2)->Estado, StationState::Libre);
    QCOMPARE(c.puesto(1)->PorCobrar, Money::fromRaw(4500));
    QCOMPARE(c.puesto(2)->PorCobrar, Money::fromRaw(5000));
    QVERIFY(c.subs.avisos().abierto(AvisosConsola::Cobros));
    const QString aviso = c.subs.avisos().textos(AvisosConsola::Cobros).join(u'\n');
    QVERIFY2(aviso.contains(Money::fromRaw(4500).toCurrencyStringExact()) && aviso.contains(Money::fromRaw(5000).toCurrencyStringExact()),
             qPrintable(aviso));
    QAbstractItemModel *m = c.grid().vista()->model();
    QCOMPARE(m->index(0, ColImporte).data().toString(), Money::fromRaw(4500).toCurrencyString());
    QCOMPARE(m->index(0, ColTicket).data().toString(), prepago);
    QCOMPARE(m->index(1, ColImporte).data().toString(), Money::fromRaw(5000).toCurrencyString());
    c.seleccionar({1, 2});
    QVERIFY(c.grid().panelAcciones()->boton(AccionPuesto::CerrarPuesto)->isEnabled());
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        c.w->grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/por-cobrar.png"));

    const int tickets = b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt();
    auto p = std::make_shared<Pago>();
    Cajero cajero(c.w->impresion()->cambio(), p, QStringLiteral("1"));
    teclas({QStringLiteral("T_Intro"), QStringLiteral("T_Intro")}, p);
    c.grid().panelAcciones()->boton(AccionPuesto::CerrarPuesto)->click();
    QVERIFY(p->visto);
    QCOMPARE(p->total.raw(), qint64(9500));
    QCOMPARE(c.puesto(1)->PorCobrar, Money());
    QCOMPARE(c.puesto(2)->PorCobrar, Money());
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), tickets + 1);
    Query q(b.db(), QStringLiteral("SELECT importe, npuesto, modo FROM ticket ORDER BY id_tick DESC"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(Dialect::toMoney(q.value(0)), Money::fromRaw(5000));
    QCOMPARE(q.value(1).toInt(), 2);
    QCOMPARE(q.value(2).toString(), ModoContador);
    const QString slip = orvtest::leerImpreso(ruta);
    QVERIFY2(slip.contains(QStringLiteral("Ticket: ") + prepago + u'\n') && slip.contains(QStringLiteral("Copia")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("TOTAL A PAGAR: "))).endsWith(QStringLiteral("0.95")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("Cambio:"))).endsWith(QStringLiteral("0.05")), qPrintable(slip));
}

QTEST_MAIN(TstConsolaRecibos)
#include "tst_consola_recibos.moc"
