// The keypad window offscreen on both engines, driven through its keys and its list with the
// console's own services: counter sessions opened on two stations with a tariff, prepaid sessions
// by amount with their ticket and time, counter sessions closed onto one shared ticket shown in
// the window and handed to the change dialog, and typed keys.
#include <QtTest>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include "common/AltaPuestos.h"
#include "common/TestDb.h"
#include "common/CajaInesperada.h"
#include "console/grid/AccionesPuestos.h"
#include "console/app/PuestosSubsystems.h"
#include "console/keypad/ui/TFrmOpen.h"
#include "console/keypad/ui/TecladoConsola.h"
#include "common/FakeClock.h"
#include "platform/MessageBox.h"
#include "shared/options/Options.h"
#include "shared/tickets/TicketService.h"
#include "shared/db/Database.h"

using namespace orv;
using S = StationState;

namespace {

// Each test runs the keypad window non-modally over the console's real services, mostly once per
// database engine via addEngineRows. Sala loads the Fija tariff at 3.00 an hour, registers
// stations 1 to 3 and builds an AccionesPuestos. teclado() opens a TFrmOpen over the given station
// numbers, and pulsar and elegirFila then drive it synchronously, one key or list row at a time.
// tick() advances the fake clock by a second and runs the stations' timer. The change dialog is
// replaced by env.cambio, which records each view in cambios; idTax is read on every call, so a
// test can change it after Sala is built.
struct Sala {
    FakeClock clock;
    QTemporaryDir logs;
    // A reference: the TestDb belongs to the test function and must outlive Sala.
    orvtest::TestDb &base;
    PuestosSubsystems subs;
    std::unique_ptr<AccionesPuestos> acciones;
    QList<VistaTicket> cambios;
    int idTax = 1;

    // subs is declared after clock, logs and base, so the clock pointer, log path and database
    // lambda it receives are already set.
    explicit Sala(orvtest::TestDb &b) : base(b), subs([this] { return &base.db(); }, &clock, logs.path())
    {
        Ttarifas fija;
        fija.Nombre = QStringLiteral("Fija");
        fija.CosHora = Money::fromUnits(3);
        fija.CosMin = Money::fromRaw(5000);
        subs.tarifas().CargarTarifa(fija);
        subs.createStationLists();
        // Captures this rather than the value, so a later change to idTax, as in the no-tax test,
        // takes effect.
        subs.sesionTickets().setIdTaxGeneral([this] { return idTax; });
        subs.sesionTickets().setOperador([] { return QStringLiteral("ADMIN"); });
        for (int n : {1, 2, 3})
            orvtest::altaPuesto(subs.puestos(), n);
        acciones = std::make_unique<AccionesPuestos>(subs.puestos(), nullptr);
    }
    TTareaCliente *puesto(int n) { return subs.puestos().BuscarPuesto(n); }
    std::unique_ptr<TFrmOpen> teclado(AccionTeclado a, std::initializer_list<int> ns, OpcionesTeclado o = {},
                                      TecladoLogica::AccionTicket at = TecladoLogica::AccionTicket::Ninguna)
    {
        // Only the station numbers are filled; the other SeleccionPuesto fields keep their
        // defaults. The order is kept as given, such as {2, 1}.
        QList<SeleccionPuesto> l;
        for (int n : ns) {
            SeleccionPuesto s;
            s.NPuesto = n;
            l << s;
        }
        EntornoTeclado env;
        env.database = [this]() -> Database * { return &base.db(); };
        env.operador = [] { return QStringLiteral("ADMIN"); };
        env.cambio = [this](const CobroTeclado &c) { cambios << c.vista; };
        auto f = std::make_unique<TFrmOpen>(a, l, ServiciosTeclado(*acciones, subs, env, nullptr), o, 1);
        // Set before show, so the ticket mode is in force from the first key.
        f->logica().setAccionTicket(at);
        // Shown without exec, so each click returns at once and the test can check state between
        // keys.
        f->show();
        return f;
    }
    void tick()
    {
        clock.advanceMs(1000);
        subs.puestos().TimerPuestosTimer();
        // Any error the timer collected fails the test at that tick.
        QVERIFY(subs.puestos().tomarErrores().isEmpty());
    }
    int numTickets() { return base.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(); }
};

void pulsar(TFrmOpen &f, const QString &tecla)
{
    // Keys are looked up by object name. A missing one fails the test through QVERIFY2, which
    // returns from pulsar only.
    auto *b = f.findChild<QToolButton *>(tecla);
    QVERIFY2(b, qPrintable(tecla));
    b->click();
}

void elegirFila(TFrmOpen &f, const QString &texto)
{
    // Rows without a column-0 item are skipped, the first match becomes current, and a missing row
    // fails the test.
    QTableWidget *g = f.findChild<QTableWidget *>(QStringLiteral("StringGrid"));
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0) && g->item(r, 0)->text() == texto) {
            g->setCurrentCell(r, 0);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no row ") + texto));
}

} // namespace

class TstTecladoWindow : public QObject {
    Q_OBJECT
private slots:
    // The C locale fixes number and currency formatting for the string comparisons below.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void contadorEnDosPuestos_data() { orvtest::addEngineRows(); }
    void contadorEnDosPuestos();
    void prepagoPorImporte_data() { orvtest::addEngineRows(); }
    void prepagoPorImporte();
    void cierreUnTicket_data() { orvtest::addEngineRows(); }
    void cierreUnTicket();
    void cierreSinImpuesto();
    void cuentasRapidas_data() { orvtest::addEngineRows(); }
    void cuentasRapidas();
    void anotarYQuitarTicket_data() { orvtest::addEngineRows(); }
    void anotarYQuitarTicket();
};

void TstTecladoWindow::contadorEnDosPuestos()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Sala s(b);
    auto f = s.teclado(AccionTeclado::Abrir, {2, 1});
    QVERIFY(f->findChild<QTableWidget *>(QStringLiteral("StringGrid"))->isVisible());
    // With NoFocus, clicking a key leaves keyboard focus where it was, so keys typed later still
    // reach the window.
    QCOMPARE(f->findChild<QToolButton *>(QStringLiteral("T_Intro"))->focusPolicy(), Qt::NoFocus);
    pulsar(*f, QStringLiteral("T_Intro"));   // counter (the default row)
    pulsar(*f, QStringLiteral("T_Intro"));   // confirm the stations
    // The tariffs' titles stand over their columns, in the list's own header.
    QTableWidget *g = f->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
    QVERIFY(g->horizontalHeader()->isVisible());
    // Each of the three header sections must start at the same viewport x as its column.
    for (int c = 0; c < 3; ++c) {
        QVERIFY(!g->horizontalHeaderItem(c)->text().isEmpty());
        QCOMPARE(g->horizontalHeader()->sectionViewportPosition(c), g->columnViewportPosition(c));
    }
    // Once the titles sit in the header, the top label no longer repeats the column-1 title.
    QVERIFY(!f->findChild<QLabel *>(QStringLiteral("LabelTop"))->text().contains(g->horizontalHeaderItem(1)->text()));
    elegirFila(*f, QStringLiteral("Fija"));
    pulsar(*f, QStringLiteral("T_Intro"));
    QCOMPARE(g->rowCount(), 3);
    QVERIFY(!g->horizontalHeader()->isVisible());   // the next list has no titles
    pulsar(*f, QStringLiteral("T_Intro"));
    // Opening on a counter accepts and hides the window, changes only the two chosen stations and
    // writes no ticket.
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QVERIFY(!f->isVisible());
    for (int n : {1, 2}) {
        QCOMPARE(s.puesto(n)->Estado, S::Contador);
        QCOMPARE(s.puesto(n)->Tarifa, QStringLiteral("Fija"));
    }
    QCOMPARE(s.puesto(3)->Estado, S::Libre);
    QCOMPARE(s.numTickets(), 0);
}

void TstTecladoWindow::prepagoPorImporte()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Sala s(b);
    OpcionesTeclado o;
    o.op4_1 = 1;   // prepaid by amount preselected
    o.op4_2 = true;
    auto f = s.teclado(AccionTeclado::Abrir, {3, 1}, o);
    pulsar(*f, QStringLiteral("T_Intro"));
    pulsar(*f, QStringLiteral("T_Intro"));
    elegirFila(*f, QStringLiteral("Fija"));
    pulsar(*f, QStringLiteral("T_Intro"));
    // typed on the physical keyboard at this step, and on the keys
    QTest::keyClick(f.get(), Qt::Key_1);
    QTest::keyClick(f.get(), Qt::Key_Period);
    pulsar(*f, QStringLiteral("T5"));
    pulsar(*f, QStringLiteral("T0"));
    QCOMPARE(f->findChild<QLabel *>(QStringLiteral("Lbl_aux"))->text(), Money::fromRaw(15000).toCurrencyString());
    // Return on the physical keyboard acts as Enter and moves the logic to step 4. The prepaid
    // total is 3.00: 1.50 for each of the two stations.
    QTest::keyClick(f.get(), Qt::Key_Return);
    QCOMPARE(f->logica().paso(), 4);
    QCOMPARE(f->logica().totalPrepago(), Money::fromUnits(3));
    pulsar(*f, QStringLiteral("T_Intro"));
    // One ticket for both stations, found through station 1's Ticket field. It has two lines here,
    // with two stations selected.
    QCOMPARE(s.numTickets(), 1);
    TicketService ts(b.db());
    const TicketLeido tk = *ts.BuscarTicket(s.puesto(1)->Ticket);
    QCOMPARE(tk.importe, Money::fromUnits(3));
    QCOMPARE(tk.modo, QStringLiteral("PREPAGO"));
    QCOMPARE(ts.LineasTicket(tk.idTick).size(), 2);
    for (int n : {1, 3}) {
        QCOMPARE(s.puesto(n)->Estado, S::Prepago);
        // At 3.00 an hour, 1.50 buys half an hour: 1800 seconds.
        QCOMPARE(s.puesto(n)->SegPrepago, 1800);   // 1.50 at 3.00 an hour
        QCOMPARE(s.puesto(n)->CostePrepago, Money::fromRaw(15000));
    }
    QVERIFY(f->findChild<QLabel *>(QStringLiteral("LabelTop"))->text().startsWith(QStringLiteral("Ticket : ")));
    // This Enter hands the charge to env.cambio instead of opening a dialog.
    pulsar(*f, QStringLiteral("T_Intro"));   // the change dialog
    QCOMPARE(s.cambios.size(), 1);
    QCOMPARE(s.cambios.at(0).total, Money::fromUnits(3));
    QTest::keyClick(f.get(), Qt::Key_Escape);
    // Escape after opening still ends as Accepted.
    QCOMPARE(f->result(), int(QDialog::Accepted));   // sessions were opened
}

void TstTecladoWindow::cierreUnTicket()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Sala s(b);
    SeleccionPuesto p1, p2;
    p1.NPuesto = 1;
    p2.NPuesto = 2;
    s.subs.sesionTickets().AbrirSesionesPuestos({p1, p2}, 1, QStringLiteral("Fija"),
                                                false, Money());
    // station 3 prepaid: freed, nothing charged for it
    SeleccionPuesto p3;
    p3.NPuesto = 3;
    // Station 3 is prepaid: 3600 seconds for 3.00, written on its own ticket when opened.
    p3.Segundos = 3600;
    p3.Importe = Money::fromUnits(3);
    s.subs.sesionTickets().AbrirSesionesPuestos({p3}, 2, QStringLiteral("Fija"), false, p3.Importe);
    // Counts the tickets already written, including the prepaid one, so only the closing ticket is
    // measured.
    const int antes = s.numTickets();
    // The first tick starts the count; 1200 s later, 20 minutes at 3.00 an hour costs 1.00 per
    // counter station, 2.00 in all.
    s.tick();
    s.clock.advanceMs(1200 * 1000);   // twenty minutes: 1.00 each
    s.tick();
    const Money total = s.puesto(1)->Coste + s.puesto(2)->Coste;
    QCOMPARE(total, Money::fromUnits(2));

    auto f = s.teclado(AccionTeclado::Cerrar, {2, 1, 3});
    // The stations were given as 2, 1, 3, but the confirmation lists them ascending.
    QCOMPARE(f->findChild<QLabel *>(QStringLiteral("LabelTop"))->text(), QStringLiteral("Confirmar_Cerrars 1, 2, 3"));
    // A single Enter closes all three and writes one ticket.
    pulsar(*f, QStringLiteral("T_Intro"));
    QCOMPARE(s.numTickets(), antes + 1);
    for (int n : {1, 2, 3}) {
        QCOMPARE(s.puesto(n)->Estado, S::Libre);
        QVERIFY(s.puesto(n)->Ticket.isEmpty());   // the sessions are closed onto it already
    }
    TicketService ts(b.db());
    const int ultimo = ts.UltimoNumTicket();
    const TicketLeido tk = *ts.BuscarTicket(QString::number(ultimo));
    // The ticket holds only the two counter costs and has one line for each; the prepaid station
    // adds nothing to it.
    QCOMPARE(tk.importe, total);
    QCOMPARE(tk.modo, QStringLiteral("CONTADOR"));
    QCOMPARE(ts.LineasTicket(tk.idTick).size(), 2);
    QTableWidget *g = f->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
    QCOMPARE(g->rowCount(), 2);
    // The top label shows the new ticket's number, which is the last one issued.
    QVERIFY(f->findChild<QLabel *>(QStringLiteral("LabelTop"))->text().startsWith(QStringLiteral("Ticket : %1").arg(ultimo)));
    pulsar(*f, QStringLiteral("T_Intro"));
    QCOMPARE(s.cambios.size(), 1);
    // The change view carries the closing ticket's id and total.
    QCOMPARE(s.cambios.at(0).idTick, tk.idTick);
    QCOMPARE(s.cambios.at(0).total, total);
    pulsar(*f, QStringLiteral("T_esc"));
    QCOMPARE(f->result(), int(QDialog::Accepted));

    // closing prepaid stations only: freed, and the window ends at once
    s.subs.sesionTickets().AbrirSesionesPuestos({p3}, 2, QStringLiteral("Fija"), false, p3.Importe);
    const int n = s.numTickets();
    auto f2 = s.teclado(AccionTeclado::Cerrar, {3});
    pulsar(*f2, QStringLiteral("T_Intro"));
    QCOMPARE(f2->result(), int(QDialog::Accepted));
    QCOMPARE(s.puesto(3)->Estado, S::Libre);
    QCOMPARE(s.numTickets(), n);
}

void TstTecladoWindow::cuentasRapidas()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Sala s(b);
    Database &db = b.db();
    // Bono B60 costs 2.00 for 60 minutes of time, and recarga R5 costs 5.00. The options below add
    // both to each new account and store the password with its spaces trimmed.
    db.exec(QStringLiteral("INSERT INTO bonos (codigo, descripcion, precio, tiempo_bono) VALUES ('B60', 'Bono hora', ?, 60)"),
            {Dialect::moneyValue(Money::fromUnits(2))});
    db.exec(QStringLiteral("INSERT INTO recargas (codigo, descripcion, precio) VALUES ('R5', 'Recarga 5', ?)"),
            {Dialect::moneyValue(Money::fromUnits(5))});
    db.exec(QStringLiteral("INSERT INTO operadores (nombre) VALUES ('ADMIN')"));
    Opciones o = loadOptions(db);
    o.ini_time_act = o.ini_met_act = true;
    o.ini_time = QStringLiteral("B60");
    o.ini_met = QStringLiteral("R5");
    o.op2_2 = 2;
    o.pass_ini = QStringLiteral(" abc ");
    o.cmb_1_val = 0;
    o.contador = 100;
    saveOptions(db, o);

    // a login some account holds is passed over when the logins are made
    db.exec(QStringLiteral("INSERT INTO cuentas (login) VALUES ('103')"));
    orvtest::CajasVistas<QString> cajas;
    // Message boxes are answered Ok and their texts recorded, so the test can check what the
    // operator was told.
    MessageBox::setHook([&](const MessageBox::Request &r) {
        cajas << r.text;
        return MessageBox::Answer::Ok;
    });
    auto cuantas = [&] { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas")).toInt(); };
    auto movimientos = [&] { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM movcuentas")).toInt(); };
    // Walks a window to the account list: the modo4 row, Enter, a physical 2 for two accounts
    // (echoed as cuentas2), then Enter to step 2.
    auto hasta = [&](TFrmOpen &k) {
        elegirFila(k, QStringLiteral("modo4"));
        pulsar(k, QStringLiteral("T_Intro"));
        QVERIFY(k.logica().aceptaDigitoFisico());
        QTest::keyClick(&k, Qt::Key_2);
        QCOMPARE(k.findChild<QLabel *>(QStringLiteral("LabelTop"))->text(), QStringLiteral("\n\ncuentas2"));
        pulsar(k, QStringLiteral("T_Intro"));
        QCOMPARE(k.logica().paso(), 2);
    };
    QTableWidget *g = nullptr;
    {
        // shown to be handed over (the password as it is), and nothing written before the Enter
        // that the prompt asks for: ESC there leaves no account, ticket or movement
        auto f0 = s.teclado(AccionTeclado::Abrir, {1});
        hasta(*f0);
        g = f0->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
        // Four rows, login then password, for the two accounts.
        QCOMPARE(g->rowCount(), 4);
        QCOMPARE(g->item(0, 1)->text(), QStringLiteral("102"));
        QCOMPARE(g->item(1, 1)->text(), QStringLiteral("abc"));
        QCOMPARE(g->item(2, 1)->text(), QStringLiteral("104"));
        // Only the pre-held 103 exists: the list is shown before anything is written.
        QCOMPARE(cuantas(), 1);
        QCOMPARE(s.numTickets(), 0);
        QCOMPARE(movimientos(), 0);
        pulsar(*f0, QStringLiteral("T_esc"));
        QCOMPARE(f0->result(), int(QDialog::Rejected));
        QCOMPARE(cuantas(), 1);
        QCOMPARE(s.numTickets(), 0);
        QCOMPARE(movimientos(), 0);
    }

    auto f = s.teclado(AccionTeclado::Abrir, {1});
    hasta(*f);
    g = f->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
    // The logins the first window showed are not offered again, even though it wrote nothing: this
    // window starts at 105.
    QCOMPARE(g->item(0, 1)->text(), QStringLiteral("105"));
    QCOMPARE(g->item(2, 1)->text(), QStringLiteral("106"));
    // the second login taken meanwhile: the Enter is refused, nothing of the first is left either
    db.exec(QStringLiteral("INSERT INTO cuentas (login) VALUES ('106')"));
    pulsar(*f, QStringLiteral("T_Intro"));
    QCOMPARE(cajas.size(), 1);
    QVERIFY(cajas.at(0).contains(QStringLiteral("106")));
    QCOMPARE(f->logica().paso(), 2);
    // Two accounts means 103 and 106 only, so neither of this window's accounts was kept.
    QCOMPARE(cuantas(), 2);
    QCOMPARE(s.numTickets(), 0);

    // Clearing the table frees both logins again, so the next Enter is accepted.
    db.exec(QStringLiteral("DELETE FROM cuentas"));
    pulsar(*f, QStringLiteral("T_Intro"));   // print the cards?
    pulsar(*f, QStringLiteral("T_Intro"));   // yes: the amount due
    // no ticket printer is set: the operator is told so, and the accounts stand
    QCOMPARE(cajas.size(), 2);
    QVERIFY2(cajas.last().startsWith(QStringLiteral("No hay ninguna impresora de tickets configurada")), qPrintable(cajas.last()));
    QCOMPARE(g->rowCount(), 2);
    TicketService ts(db);
    const TicketLeido tk = *ts.BuscarTicket(QString::number(ts.UltimoNumTicket()));
    // Two accounts, each with bono 2.00 and recarga 5.00, make 14.00, on four ticket lines.
    QCOMPARE(tk.importe, Money::fromUnits(14));
    QCOMPARE(tk.conta, 1);
    QCOMPARE(tk.npuesto, 0);
    QCOMPARE(ts.LineasTicket(tk.idTick).size(), 4);
    QVERIFY(f->findChild<QLabel *>(QStringLiteral("LabelTop"))->text().startsWith(QStringLiteral("Ticket : ") + tk.numero));
    // Each account holds the trimmed password, a credit of 5.00 and 3600 seconds from the
    // 60-minute bono. It also has two movements, each starting from a zero balance, both on the
    // ticket's number.
    for (const QString &login : {QStringLiteral("105"), QStringLiteral("106")}) {
        Query q = db.query(QStringLiteral("SELECT pass, tipo, credito, bonotiempo, intropass FROM cuentas WHERE login = ?"));
        q.bind(login).exec();
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("abc"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("2"));
        QCOMPARE(Dialect::toMoney(q.value(2)), Money::fromUnits(5));
        QCOMPARE(q.value(3).toInt(), 3600);
        // both credits recorded from nothing
        Query m = db.query(QStringLiteral("SELECT saldo_ant, saldo_fin, saldoti_ant_bono, saldoti_fin_bono, ticket FROM movcuentas "
                                          "WHERE cuenta = ? ORDER BY id"));
        m.bind(login).exec();
        int n = 0;
        while (m.next()) {
            ++n;
            QCOMPARE(Dialect::toMoney(m.value(0)), Money());
            QCOMPARE(m.value(2).toInt(), 0);
            QCOMPARE(m.value(4).toString(), tk.numero);
        }
        QCOMPARE(n, 2);
    }
    pulsar(*f, QStringLiteral("T_Intro"));   // the change dialog
    QCOMPARE(s.cambios.size(), 1);
    QCOMPARE(s.cambios.at(0).total, Money::fromUnits(14));
    QCOMPARE(s.cambios.at(0).idTick, tk.idTick);
    orvtest::sinCajasSinMirar(cajas);
    // Clears the hook so recorded boxes do not carry over past this test.
    MessageBox::setHook({});
}

void TstTecladoWindow::anotarYQuitarTicket()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Sala s(b);
    TicketService ts(b.db());
    // A 4.00 ticket is issued first, so its number exists when it is typed.
    const TicketEmitido e = ts.EmitirTicket(Money::fromUnits(4), 0, QString(), true);
    using AT = TecladoLogica::AccionTicket;
    auto f = s.teclado(AccionTeclado::Abrir, {2, 1}, {}, AT::Anotar);
    pulsar(*f, QStringLiteral("T_Intro"));
    // The number is typed one digit key at a time, each key named T followed by the digit.
    for (QChar c : e.numeroTexto())
        pulsar(*f, QStringLiteral("T") + c);
    pulsar(*f, QStringLiteral("T_Intro"));
    const QString anotado = f->findChild<QLabel *>(QStringLiteral("LabelTop"))->text();
    // The label must name the ticket followed by one space, with no double spaces anywhere.
    QVERIFY2(anotado.contains(QStringLiteral("TICKET ") + e.numeroTexto() + u' ') && !anotado.contains(QStringLiteral("  ")),
             qPrintable(anotado));
    pulsar(*f, QStringLiteral("T_Intro"));
    QCOMPARE(f->result(), int(QDialog::Accepted));
    // Accepting sets the same ticket number on both stations.
    QCOMPARE(s.puesto(1)->Ticket, e.numeroTexto());
    QCOMPARE(s.puesto(2)->Ticket, e.numeroTexto());

    // a number TICKET does not hold
    auto g = s.teclado(AccionTeclado::Abrir, {3}, {}, AT::Anotar);
    // After the number 99 is entered, the label reports that the ticket does not exist, and
    // station 3 keeps no number.
    pulsar(*g, QStringLiteral("T_Intro"));
    pulsar(*g, QStringLiteral("T9"));
    pulsar(*g, QStringLiteral("T9"));
    pulsar(*g, QStringLiteral("T_Intro"));
    QCOMPARE(g->findChild<QLabel *>(QStringLiteral("LabelTop"))->text(), QStringLiteral("NoAnotar\nTicketNoExiste"));
    QVERIFY(s.puesto(3)->Ticket.isEmpty());

    // In removal mode, one Enter clears station 1's number and leaves station 2's alone.
    auto q = s.teclado(AccionTeclado::Abrir, {1}, {}, AT::Quitar);
    pulsar(*q, QStringLiteral("T_Intro"));
    QVERIFY(s.puesto(1)->Ticket.isEmpty());
    QCOMPARE(s.puesto(2)->Ticket, e.numeroTexto());
}

void TstTecladoWindow::cierreSinImpuesto()
{
    // Without a general tax no ticket is written: the window lists each station's time and cost.
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    Sala s(b);
    // Set after construction; the tax lambda reads it on each call.
    s.idTax = 0;
    SeleccionPuesto p1, p2;
    p1.NPuesto = 1;
    p2.NPuesto = 2;
    s.subs.sesionTickets().AbrirSesionesPuestos({p1, p2}, 1, QStringLiteral("Fija"), false, Money());
    s.tick();
    s.clock.advanceMs(1200 * 1000);
    s.tick();
    auto f = s.teclado(AccionTeclado::Cerrar, {1, 2});
    pulsar(*f, QStringLiteral("T_Intro"));
    QCOMPARE(s.numTickets(), 0);
    QTableWidget *g = f->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
    QCOMPARE(g->rowCount(), 2);
    // 1 second from the first tick plus 1200 seconds gives 1201 seconds, shown as 0:20:01.
    QCOMPARE(g->item(0, 0)->text(), QStringLiteral("Puesto 1 0:20:01"));
    QCOMPARE(f->findChild<QLabel *>(QStringLiteral("LabelTop"))->text(),
             QStringLiteral("importe") + Money::fromUnits(2).toCurrencyString());
    pulsar(*f, QStringLiteral("T_Intro"));
    QCOMPARE(s.cambios.size(), 1);
    QCOMPARE(s.cambios.at(0).total, Money::fromUnits(2));
    // The change view is marked as having no ticket.
    QVERIFY(!s.cambios.at(0).conTicket);
    QCOMPARE(s.puesto(1)->Estado, S::Libre);
}

QTEST_MAIN(TstTecladoWindow)
#include "tst_teclado_window.moc"
