// The receipts of the console's payments read back from a file printer, through the console as
// main.cpp assembles it: the keypad driven by its keys, the change dialog by its entry, Enter and
// F6. A close over two tickets prints one slip with both tickets and the sum that was asked and
// paid; a prepaid top-up prints its ticket with what was paid before, what is still owed and what
// is paid now, as the keypad and the dialog ask it; closing a prepaid station that still owes a
// print offers "Imprimir Ticket" and prints that. On both engines.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include "common/CajaInesperada.h"
#include "common/ConsolaMontada.h"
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

QString leer(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString s = QString::fromLatin1(f.readAll());
    f.close();
    f.remove();
    return s;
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
    const QString slip = leer(ruta);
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
    QString slip = leer(ruta);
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
    slip = leer(ruta);
    QVERIFY2(slip.contains(QStringLiteral("Ticket: ") + numero + u'\n'), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("Ya pagado:"))).endsWith(QStringLiteral("2.00")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("TOTAL A PAGAR: "))).endsWith(QStringLiteral("0.50")), qPrintable(slip));
    QVERIFY2(importe(linea(slip, QStringLiteral("Cambio:"))).endsWith(QStringLiteral("0.50")), qPrintable(slip));
}

QTEST_MAIN(TstConsolaRecibos)
#include "tst_consola_recibos.moc"
