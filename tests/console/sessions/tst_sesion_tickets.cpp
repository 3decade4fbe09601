// Session tickets and the end-of-session charge on both engines, through the console's station
// model with the session tickets and the account store plugged in (as the console runs them) and
// a fake clock: counter sessions completing their ticket at the next tick, several stations on one
// ticket, money and time accounts charged with movements whose balances add up, an attached ticket
// put on the account, prepaid sessions opened and topped up with their ticket, and no ticket
// without a general tax.
#include <QtTest>
#include <QSqlRecord>
#include "common/AltaPuestos.h"
#include "common/TestDb.h"
#include "console/sessions/Cuentas.h"
#include "console/app/PuestosSubsystems.h"
#include "console/sessions/SesionTickets.h"
#include "console/stations/StationModel.h"
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"
#include "shared/tickets/TicketService.h"
#include "shared/db/Database.h"

using namespace orv;
using S = StationState;

namespace {

struct Consola {
    FakeClock clock;
    QTemporaryDir logs;
    orvtest::TestDb &base;
    PuestosSubsystems subs;
    int idTax = 1;

    explicit Consola(orvtest::TestDb &b) : base(b), subs([this] { return &base.db(); }, &clock, logs.path())
    {
        Ttarifas fija;
        fija.Nombre = QStringLiteral("Fija");
        fija.CosHora = Money::fromUnits(3);     // 3.00 an hour
        fija.CosMin = Money::fromRaw(5000);     // 0.50 at least
        subs.tarifas().CargarTarifa(fija);
        subs.createStationLists();
        subs.sesionTickets().setIdTaxGeneral([this] { return idTax; });
        subs.sesionTickets().setOperador([] { return QStringLiteral("ADMIN"); });
    }
    StationModel &model() { return subs.puestos(); }
    SesionTickets &tickets() { return subs.sesionTickets(); }
    CuentasConsola &cuentas() { return subs.cuentas(); }
    Database &db() { return base.db(); }
    TTareaCliente *puesto(int n) { return orvtest::altaPuesto(model(), n); }
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(1000);
            model().TimerPuestosTimer();
        }
        QVERIFY2(subs.avisos().tipos().isEmpty(), qPrintable(subs.avisos().tipos().join(u'\n')));
    }
    // The operator's close of the keypad, which asks what the session owes: the station is free
    // and its session closed (a station in another state is closed at the next tick).
    void cerrar(TTareaCliente *t)
    {
        if (model().FinalizarSesion(*t, true))
            return;
        t->Finalizada = true;
        t->Estado = S::Libre;
        t->PendingCommand = 0;
        t->TiempoRestante = 0;
    }
    void cuenta(const QString &login, const QString &tipo, qint64 credito, int bonotiempo)
    {
        db().exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, nomodpass, intropass) "
                                 "VALUES (?, 'x', ?, 'Fija', ?, ?, 0, 0)"),
                  {login, tipo, Dialect::moneyValue(Money::fromRaw(credito)), bonotiempo});
    }
    // A login accepted at the station, as the protocol sets the session (the login as typed).
    void sesionCuenta(TTareaCliente *t, const QString &login, const QString &tipo, qint64 credito, int bonotiempo)
    {
        t->Cuenta = login;
        t->TipoTarifa = tipo;
        if (tipo == u"2" || tipo == u"9") {
            t->Tarifa = QStringLiteral("BONO TIEMPO");
            t->SegPrepago = bonotiempo;
            t->Estado = S::Prepago;
        } else {
            t->Tarifa = QStringLiteral("Fija");
            t->Pagado = Money::fromRaw(credito);
            t->Estado = S::Contador;
        }
        cuentas().AnadirCuentaEnUso(login);
    }
    Money credito(const QString &login)
    {
        return Dialect::toMoney(db().scalar(QStringLiteral("SELECT credito FROM cuentas WHERE login = ?"), {login}));
    }
    struct Mov {
        int tipomov;
        QString ticket, concepto;
        Money ant, mov, fin;
        int tiAnt, tiMov, tiFin;
        QString tiTexto;
        int conta;
    };
    QList<Mov> movimientos(const QString &login)
    {
        Query q = db().query(QStringLiteral("SELECT tipomov, ticket, concepto, saldo_ant, saldo_mov, saldo_fin, "
                                            "saldoti_ant_bono, saldoti_mov_bono, saldoti_fin_bono, saldoti_mov, conta "
                                            "FROM movcuentas WHERE cuenta = ? ORDER BY id"));
        q.bind(login).exec();
        QList<Mov> r;
        while (q.next())
            r << Mov{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), Dialect::toMoney(q.value(3)),
                     Dialect::toMoney(q.value(4)), Dialect::toMoney(q.value(5)), q.value(6).toInt(), q.value(7).toInt(),
                     q.value(8).toInt(), q.value(9).toString(), q.value(10).toInt()};
        return r;
    }
    int numTickets() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(); }
};

QList<SeleccionPuesto> seleccion(std::initializer_list<int> puestos, std::int64_t segundos = 0, qint64 importe = 0)
{
    QList<SeleccionPuesto> r;
    for (int n : puestos) {
        SeleccionPuesto s;
        s.NPuesto = n;
        s.Segundos = segundos;
        s.Importe = Money::fromRaw(importe);
        r << s;
    }
    return r;
}

} // namespace

class TstSesionTickets : public QObject {
    Q_OBJECT
private slots:
    void counterSessionLine_data() { orvtest::addEngineRows(); }
    void counterSessionLine();
    void threeCounterStationsOneTicket_data() { orvtest::addEngineRows(); }
    void threeCounterStationsOneTicket();
    void moneyAccountCharged_data() { orvtest::addEngineRows(); }
    void moneyAccountCharged();
    void attachedTicketOnAccount_data() { orvtest::addEngineRows(); }
    void attachedTicketOnAccount();
    void timeAccountCharged_data() { orvtest::addEngineRows(); }
    void timeAccountCharged();
    void prepaidOpenAndTopUp_data() { orvtest::addEngineRows(); }
    void prepaidOpenAndTopUp();
    void withoutGeneralTax();
    void failedChargeRolledBack();
    void sessionRowsWithTheirTicket_data() { orvtest::addEngineRows(); }
    void sessionRowsWithTheirTicket();
};

void TstSesionTickets::counterSessionLine()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Consola c(b);
    TTareaCliente *t = c.puesto(4);
    c.tickets().AbrirSesionesPuestos(seleccion({4}), 1, QStringLiteral("Fija"), false, Money());
    QCOMPARE(t->Estado, S::Contador);
    QCOMPARE(t->TipoTarifa, QStringLiteral("0"));
    QVERIFY(t->TarifaActual);
    QCOMPARE(c.numTickets(), 0);   // a counter session writes no ticket when it opens
    c.tick();
    c.clock.advanceMs(1800 * 1000 - 1000);
    c.tick();
    QCOMPARE(t->Coste, Money::fromRaw(15000));   // half an hour at 3.00

    // the keypad's close: a ticket for the station, completed at the next tick
    const QString numero = c.tickets().TicketCierreContador(seleccion({4}));
    QCOMPARE(numero, QStringLiteral("1"));
    QCOMPARE(t->Ticket, numero);
    VistaTicket vista;
    c.tickets().setAlCompletarTicket([&](const VistaTicket &v) { vista = v; });
    c.cerrar(t);
    c.tick();
    QCOMPARE(t->Estado, S::Libre);
    QVERIFY(t->Ticket.isEmpty());

    TicketService s(c.db());
    const TicketLeido tk = *s.BuscarTicket(numero);
    QCOMPARE(tk.importe, Money::fromRaw(15000));
    QCOMPARE(tk.npuesto, 4);
    QCOMPARE(tk.modo, QStringLiteral("CONTADOR"));
    QCOMPARE(tk.conta, 0);
    QCOMPARE(tk.operador, QStringLiteral("ADMIN"));
    const QList<LineaLeida> l = s.LineasTicket(tk.idTick);
    QCOMPARE(l.size(), 1);
    QCOMPARE(l.at(0).articulo, QStringLiteral("Puesto 4 0:30:00"));
    QCOMPARE(l.at(0).idArt, -1);
    QCOMPARE(l.at(0).cant, 1.0);
    QCOMPARE(l.at(0).importe, Money::fromRaw(15000));
    QCOMPARE(l.at(0).precio, Money::fromRaw(15000));
    QCOMPARE(l.at(0).idTax, 1);
    QVERIFY(!l.at(0).bono);
    QVERIFY(l.at(0).codigo.isEmpty());
    // the close window's display
    QVERIFY(vista.conTicket);
    QCOMPARE(vista.idTick, tk.idTick);
    QCOMPARE(vista.total, Money::fromRaw(15000));
    QCOMPARE(vista.filas.size(), 1);
    const QLocale es(QLocale::Spanish, QLocale::Spain);
    QCOMPARE(vista.labelTop(QString(), es), QStringLiteral("Ticket : 1   Total Ticket : ") + Money::fromRaw(15000).toCurrencyString(es));

    // a counter session of an account with a ticket: the account charge handles it, not the ticket
    c.cuenta(QStringLiteral("BEA"), QStringLiteral("0"), 100000, 0);
    c.sesionCuenta(t, QStringLiteral("bea"), QStringLiteral("0"), 100000, 0);
    t->Ticket = numero;
    c.tick();
    c.clock.advanceMs(600000);
    c.tick();
    c.cerrar(t);
    c.tick();
    QCOMPARE(s.LineasTicket(tk.idTick).size(), 1);
    QCOMPARE(s.LeerTicket(tk.idTick)->importe, Money::fromRaw(15000));
}

void TstSesionTickets::threeCounterStationsOneTicket()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Consola c(b);
    QList<TTareaCliente *> ts{c.puesto(1), c.puesto(2), c.puesto(3)};
    c.tickets().AbrirSesionesPuestos(seleccion({1, 2, 3}), 1, QStringLiteral("Fija"), false, Money());
    c.tick();
    c.clock.advanceMs(600000);   // ten minutes for all
    c.tick();
    c.clock.advanceMs(600000);
    ts.at(0)->Estado = S::Detenido;   // station 1 holds: 10 minutes; 2 and 3 go on to 20
    c.tick();
    ts.at(0)->Estado = S::Contador;
    ts.at(0)->ReiniciarTick = true;
    c.tick();
    Money total;
    for (TTareaCliente *t : ts)
        total += t->Coste;
    const QString numero = c.tickets().TicketCierreContador(seleccion({1, 2, 3}));
    QVERIFY(!numero.isEmpty());
    TicketService s(c.db());
    QCOMPARE(s.BuscarTicket(numero)->importe, Money());   // issued with nothing on it yet
    QCOMPARE(s.BuscarTicket(numero)->npuesto, 1);         // the first station
    for (TTareaCliente *t : ts) {
        QCOMPARE(t->Ticket, numero);
        c.cerrar(t);
    }
    c.tick();
    QCOMPARE(c.numTickets(), 1);
    const TicketLeido tk = *s.BuscarTicket(numero);
    QCOMPARE(tk.importe, total);
    QCOMPARE(tk.npuesto, 3);   // the last station closed onto it
    const QList<LineaLeida> l = s.LineasTicket(tk.idTick);
    QCOMPARE(l.size(), 3);
    QStringList textos;
    Money suma;
    for (const LineaLeida &x : l) {
        textos << x.articulo;
        suma += x.importe;
    }
    QCOMPARE(suma, total);
    QCOMPARE(textos, (QStringList{QStringLiteral("Puesto 1 0:10:01"), QStringLiteral("Puesto 2 0:20:03"),
                                  QStringLiteral("Puesto 3 0:20:03")}));
    for (TTareaCliente *t : ts)
        QVERIFY(t->Ticket.isEmpty());
}

void TstSesionTickets::moneyAccountCharged()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Consola c(b);
    TTareaCliente *t = c.puesto(5);
    c.cuenta(QStringLiteral("ANA"), QStringLiteral("0"), 50000, 0);
    c.sesionCuenta(t, QStringLiteral("ana"), QStringLiteral("0"), 50000, 0);
    QVERIFY(c.cuentas().CuentaEnUso(QStringLiteral("ANA")));
    c.tick();
    c.clock.advanceMs(3600 * 1000 - 1000);
    c.tick();
    const Money coste = t->Coste;
    QCOMPARE(coste, Money::fromUnits(3));
    // meanwhile another program tops the account up by 10.00 without reaching this session
    c.db().exec(QStringLiteral("UPDATE cuentas SET credito = credito + 100000 WHERE login = 'ANA'"));
    c.cerrar(t);
    c.tick();

    // the cost is taken from what the account holds now: the top-up is not overwritten
    QCOMPARE(c.credito(QStringLiteral("ANA")), Money::fromRaw(150000) - coste);
    const auto m = c.movimientos(QStringLiteral("ana"));
    QCOMPARE(m.size(), 1);
    QCOMPARE(m.at(0).tipomov, 1);
    QCOMPARE(m.at(0).concepto, QStringLiteral("EQUIPO 5  1:00:00"));
    QCOMPARE(m.at(0).ticket, QStringLiteral(" "));
    QCOMPARE(m.at(0).ant, Money::fromRaw(150000));
    QCOMPARE(m.at(0).mov, -coste);
    QCOMPARE(m.at(0).fin, m.at(0).ant + m.at(0).mov);
    QCOMPARE(m.at(0).fin, c.credito(QStringLiteral("ANA")));
    QCOMPARE(m.at(0).conta, 0);
    QVERIFY(!c.cuentas().CuentaEnUso(QStringLiteral("ana")));
    QVERIFY(t->Cuenta.isEmpty());
    QCOMPARE(c.numTickets(), 0);
}

void TstSesionTickets::attachedTicketOnAccount()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Consola c(b);
    c.db().exec(QStringLiteral("UPDATE opciones SET tick_cargo = 1, iva_gen = 4"));
    TTareaCliente *t = c.puesto(6);
    c.cuenta(QStringLiteral("ANA"), QStringLiteral("0"), 200000, 0);
    // a point-of-sale ticket of 5.00 annotated on the station
    TicketService s(c.db());
    const TicketEmitido pos = s.EmitirTicket(Money::fromUnits(5), 0, QString(), true, {});
    c.tickets().AnotarTicketPuestos(seleccion({6}), pos.numero);
    QCOMPARE(t->Ticket, QStringLiteral("1"));
    c.sesionCuenta(t, QStringLiteral("ana"), QStringLiteral("0"), 200000, 0);
    c.tick();
    c.clock.advanceMs(1200 * 1000 - 1000);
    c.tick();
    const Money coste = t->Coste;
    QCOMPARE(coste, Money::fromUnits(1));
    c.cerrar(t);
    c.tick();

    const auto m = c.movimientos(QStringLiteral("ANA"));
    QCOMPARE(m.size(), 2);
    QCOMPARE(m.at(0).concepto, QStringLiteral("TICKET: 1"));
    QCOMPARE(m.at(0).ticket, QStringLiteral("1"));
    QCOMPARE(m.at(0).ant, Money::fromUnits(20));
    QCOMPARE(m.at(0).mov, Money::fromUnits(-5));
    QCOMPARE(m.at(0).fin, Money::fromUnits(15));
    // the session's movement starts from the balance left after the ticket
    QCOMPARE(m.at(1).concepto, QStringLiteral("EQUIPO 6  0:20:00"));
    QCOMPARE(m.at(1).ticket, QStringLiteral("1 "));
    QCOMPARE(m.at(1).ant, Money::fromUnits(15));
    QCOMPARE(m.at(1).mov, Money::fromUnits(-1));
    QCOMPARE(m.at(1).fin, Money::fromUnits(14));
    QCOMPARE(c.credito(QStringLiteral("ANA")), Money::fromUnits(14));

    const TicketLeido tk = *s.LeerTicket(pos.idTick);
    QCOMPARE(tk.importe, Money());
    QCOMPARE(tk.observaciones, QStringLiteral("A CUENTA: ana"));
    const QList<LineaLeida> l = s.LineasTicket(pos.idTick);
    QCOMPARE(l.size(), 1);
    QCOMPARE(l.at(0).articulo, QStringLiteral("A CUENTA: ana"));
    QCOMPARE(l.at(0).importe, Money::fromUnits(-5));
    QCOMPARE(l.at(0).precio, Money::fromUnits(-5));
    QCOMPARE(l.at(0).idTax, 4);
}

void TstSesionTickets::timeAccountCharged()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Consola c(b);
    TTareaCliente *t = c.puesto(7);
    c.cuenta(QStringLiteral("TIM"), QStringLiteral("2"), 0, 3600);
    c.sesionCuenta(t, QStringLiteral("tim"), QStringLiteral("2"), 0, 3600);
    c.tick();                          // the prepaid session starts with its 3600 s
    QCOMPARE(t->Tiempo, 3600000);
    c.clock.advanceMs(599000);
    c.tick();
    QCOMPARE(t->Tiempo, 3000000);
    c.cerrar(t);
    c.tick();

    const auto m = c.movimientos(QStringLiteral("TIM"));
    QCOMPARE(m.size(), 1);
    QCOMPARE(m.at(0).tipomov, 0);
    QCOMPARE(m.at(0).concepto, QStringLiteral("PUESTO 7  0:10:00"));
    QCOMPARE(m.at(0).tiAnt, 3600);
    QCOMPARE(m.at(0).tiMov, 600);
    QCOMPARE(m.at(0).tiFin, 3000);
    QCOMPARE(m.at(0).tiTexto, QStringLiteral("-0:10:00"));
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT bonotiempo FROM cuentas WHERE login = 'TIM'")).toInt(), 3000);
    QVERIFY(c.db().scalar(QStringLiteral("SELECT ultima FROM cuentas WHERE login = 'TIM'")).isValid());

    // a session that overran by a tick never leaves a negative balance
    c.sesionCuenta(t, QStringLiteral("TIM"), QStringLiteral("2"), 0, 3000);
    c.tick();
    t->Tiempo = -700;
    c.cerrar(t);
    c.tick();
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT bonotiempo FROM cuentas WHERE login = 'TIM'")).toInt(), 0);
    QCOMPARE(c.movimientos(QStringLiteral("TIM")).last().tiFin, 0);
    QCOMPARE(c.movimientos(QStringLiteral("TIM")).last().tiMov, 3000);
}

void TstSesionTickets::prepaidOpenAndTopUp()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Consola c(b);
    QList<TTareaCliente *> ts{c.puesto(1), c.puesto(2), c.puesto(3), c.puesto(4)};
    TicketService s(c.db());
    // station 4 carries an annotated point-of-sale ticket of 2.00
    const TicketEmitido pos = s.EmitirTicket(Money::fromUnits(2), 0, QString(), true, {});
    ts.at(3)->Ticket = pos.numeroTexto();

    VistaTicket v = c.tickets().AbrirSesionesPuestos(seleccion({1, 2, 3, 4}, 3600, 15000), 2, QStringLiteral("Fija"),
                                                      false, Money::fromRaw(60000));
    // one new ticket for the three stations without one, with their amounts only
    const TicketLeido nuevo = *s.BuscarTicket(QStringLiteral("2"));
    QCOMPARE(nuevo.importe, Money::fromRaw(45000));
    QCOMPARE(nuevo.modo, QStringLiteral("PREPAGO"));
    QCOMPARE(nuevo.npuesto, 1);
    QCOMPARE(nuevo.conta, 0);
    QCOMPARE(s.LineasTicket(nuevo.idTick).size(), 3);
    QCOMPARE(s.LineasTicket(nuevo.idTick).first().articulo, QStringLiteral("Puesto 1 1:00:00"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ts.at(i)->Ticket, QStringLiteral("2"));
    // the annotated ticket grows by its station's amount and becomes a prepaid one of that station
    const TicketLeido anotado = *s.LeerTicket(pos.idTick);
    QCOMPARE(anotado.importe, Money::fromRaw(35000));
    QCOMPARE(anotado.modo, QStringLiteral("PREPAGO"));
    QCOMPARE(anotado.npuesto, 4);
    QCOMPARE(anotado.conta, 0);
    QCOMPARE(s.LineasTicket(pos.idTick).size(), 1);
    for (TTareaCliente *t : ts) {
        QCOMPARE(t->Estado, S::Prepago);
        QCOMPARE(t->SegPrepago, 3600);
        QCOMPARE(t->CostePrepago, Money::fromRaw(15000));
        QCOMPARE(t->Tarifa, QStringLiteral("Fija"));
    }
    QCOMPARE(v.idTick, pos.idTick);   // the display shows the ticket handled last
    QCOMPARE(v.total, Money::fromRaw(35000));

    // a top-up of stations 1 and 2 (sharing ticket 2): both on that ticket
    c.tick();
    v = c.tickets().RecargarPrepagoPuestos(seleccion({1, 2}, 1800, 7500), Money::fromRaw(15000));
    QCOMPARE(ts.at(0)->SegPrepago, 5400);
    QCOMPARE(ts.at(0)->Tiempo, 5400000);
    QCOMPARE(ts.at(0)->PendingCommand, Comando::OffGnip);
    const TicketLeido recargado = *s.LeerTicket(nuevo.idTick);
    QCOMPARE(recargado.importe, Money::fromRaw(60000));
    QCOMPARE(recargado.npuesto, 2);
    const QList<LineaLeida> l = s.LineasTicket(nuevo.idTick);
    QCOMPARE(l.size(), 5);
    QCOMPARE(l.last().articulo, QStringLiteral("Puesto 2 0:30:00"));
    QCOMPARE(v.total, Money::fromRaw(60000));
    QCOMPARE(v.filas.size(), 5);

    // a prepaid session ending writes nothing more on its ticket
    c.cerrar(ts.at(0));
    c.tick();
    QCOMPARE(s.LineasTicket(nuevo.idTick).size(), 5);

    // a station already in session is not taken over by an open
    c.cuenta(QStringLiteral("ANA"), QStringLiteral("0"), 50000, 0);
    c.sesionCuenta(ts.at(0), QStringLiteral("ana"), QStringLiteral("0"), 50000, 0);
    c.tickets().AbrirSesionesPuestos(seleccion({1}, 600, 1000), 3, QStringLiteral("Fija"), false, Money::fromRaw(1000));
    QCOMPARE(ts.at(0)->Cuenta, QStringLiteral("ana"));
    QCOMPARE(ts.at(0)->Estado, S::Contador);
    QCOMPARE(c.numTickets(), 2);
}

void TstSesionTickets::withoutGeneralTax()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    Consola c(b);
    c.idTax = 0;
    TTareaCliente *t = c.puesto(1);
    c.puesto(2);
    const VistaTicket v = c.tickets().AbrirSesionesPuestos(seleccion({1, 2}, 600, 2000), 2, QStringLiteral("Fija"),
                                                            false, Money::fromRaw(4000));
    QVERIFY(!v.conTicket);
    QVERIFY(!v.imprimir);
    QCOMPARE(v.total, Money::fromRaw(4000));
    QCOMPARE(v.filas.size(), 2);
    QCOMPARE(v.idTick, 0);
    QCOMPARE(v.labelTop(QStringLiteral("Total: "), QLocale::c()), QStringLiteral("Total: ") + Money::fromRaw(4000).toCurrencyString(QLocale::c()));
    QVERIFY(t->Ticket.isEmpty());
    QCOMPARE(c.numTickets(), 0);
    QVERIFY(c.tickets().TicketCierreContador(seleccion({1})).isEmpty());
    // a top-up: the sessions grow, the display shows the last station's whole time
    const VistaTicket r = c.tickets().RecargarPrepagoPuestos(seleccion({1}, 600, 1000), Money::fromRaw(1000));
    QCOMPARE(t->SegPrepago, 1200);
    QCOMPARE(t->Pagado, Money::fromRaw(1000));
    QCOMPARE(t->PendingCommand, Comando::OffGnip);
    QCOMPARE(r.filas.size(), 1);
    QCOMPARE(r.filas.at(0).articulo, QStringLiteral("Puesto 1 0:20:00"));
    QCOMPARE(r.total, Money::fromRaw(1000));
    QVERIFY(!r.imprimir);
    QCOMPARE(c.numTickets(), 0);

    // an annotated ticket is shown with the session beside it, but not written
    TicketService s(c.db());
    const TicketEmitido pos = s.EmitirTicket(Money::fromUnits(2), 0, QString(), true, {});
    VistaTicket vista;
    c.tickets().setAlCompletarTicket([&](const VistaTicket &x) { vista = x; });
    c.tickets().CerrarTicketContador(QStringLiteral("Fija"), QStringLiteral("0"), QStringLiteral("1"), QString(), 60,
                                     Money::fromUnits(1), 1, pos.numeroTexto());
    QCOMPARE(vista.total, Money::fromUnits(3));
    QCOMPARE(vista.filas.size(), 1);
    QCOMPARE(vista.filas.at(0).articulo, QStringLiteral("Puesto 1 0:01:00"));
    QCOMPARE(s.LeerTicket(pos.idTick)->importe, Money::fromUnits(2));
}

void TstSesionTickets::failedChargeRolledBack()
{
    // A charge that fails leaves neither half a ticket nor a movement without its balance, and the
    // station is cleared once: the failure is reported, not repeated.
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    Consola c(b);
    c.db().exec(QStringLiteral("UPDATE opciones SET tick_cargo = 1"));
    c.cuenta(QStringLiteral("ANA"), QStringLiteral("0"), 200000, 0);
    TicketService s(c.db());
    const TicketEmitido pos = s.EmitirTicket(Money::fromUnits(5), 0, QString(), true, {});
    TTareaCliente *t = c.puesto(1);
    t->Ticket = pos.numeroTexto();
    c.sesionCuenta(t, QStringLiteral("ANA"), QStringLiteral("0"), 200000, 0);
    c.tick();
    c.clock.advanceMs(600000);
    c.tick();
    c.db().exec(QStringLiteral("DROP TABLE movcuentas"));
    c.cerrar(t);
    c.clock.advanceMs(1000);
    c.model().TimerPuestosTimer();
    QCOMPARE(c.subs.avisos().aperturas(), 1);
    QCOMPARE(c.model().cierresPendientes().size(), std::size_t(1));
    QCOMPARE(c.credito(QStringLiteral("ANA")), Money::fromUnits(20));
    QCOMPARE(s.LeerTicket(pos.idTick)->importe, Money::fromUnits(5));
    QCOMPARE(s.LineasTicket(pos.idTick).size(), 0);
    QVERIFY(t->Cuenta.isEmpty());
    c.model().TimerPuestosTimer();
    QCOMPARE(c.subs.avisos().aperturas(), 1);
}

// A prepaid open, a top-up and an annotation write the station's row with their ticket, before any
// autosave. Refused by the database, they leave both the ticket and the station as they were.
void TstSesionTickets::sessionRowsWithTheirTicket()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Consola c(b);
    c.db().exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, estado, volumen) VALUES (1, '10.0.0.1', 11, 0)"));
    TTareaCliente *t = c.model().CrearTareaPuesto(1, false);
    QVERIFY(t);
    auto fila = [&](const char *columna) {
        return c.db().scalar(QStringLiteral("SELECT %1 FROM puestos WHERE npuesto = 1").arg(QLatin1String(columna)));
    };
    c.tickets().AbrirSesionesPuestos(seleccion({1}, 1800, 10000), 2, QStringLiteral("Fija"), false, Money::fromUnits(1));
    QCOMPARE(Dialect::toMoney(fila("seg_prepago")), Money::fromUnits(1800));
    QCOMPARE(fila("ticket").toString(), t->Ticket);
    c.tick(5);
    c.tickets().RecargarPrepagoPuestos(seleccion({1}, 600, 5000), Money::fromRaw(5000));
    QCOMPARE(Dialect::toMoney(fila("seg_prepago")), Money::fromUnits(2400));
    QCOMPARE(Dialect::toMoney(fila("coste_prepago")), Money::fromRaw(15000));
    QCOMPARE(Dialect::toMoney(fila("pagado")), Money::fromRaw(5000));
    QCOMPARE(fila("tiempo").toLongLong(), t->Tiempo / 1000);
    QCOMPARE(t->Tiempo, (1800 - 4 + 600) * 1000);
    TicketService s(c.db());
    const TicketLeido antes = *s.BuscarTicket(t->Ticket);
    QCOMPARE(antes.importe, Money::fromRaw(15000));

    // The rows refuse to be written: the next top-up and annotation are not made.
    if (c.db().engine() == DbEngine::SQLite) {
        c.db().exec(QStringLiteral("CREATE TRIGGER rechazar BEFORE UPDATE ON puestos BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else {
        c.db().exec(QStringLiteral("CREATE FUNCTION rechazar() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                                   "LANGUAGE plpgsql"));
        c.db().exec(QStringLiteral("CREATE TRIGGER rechazar BEFORE UPDATE ON puestos FOR EACH ROW EXECUTE FUNCTION rechazar()"));
    }
    const std::int64_t tiempo = t->Tiempo;
    t->PendingCommand = Comando::Ninguno;
    QVERIFY_THROWS_EXCEPTION(DbError, c.tickets().RecargarPrepagoPuestos(seleccion({1}, 600, 5000), Money::fromRaw(5000)));
    QCOMPARE(t->SegPrepago, 2400);
    QCOMPARE(t->Tiempo, tiempo);
    QCOMPARE(t->Pagado, Money::fromRaw(5000));
    QCOMPARE(t->CostePrepago, Money::fromRaw(15000));
    QCOMPARE(t->PendingCommand, Comando::Ninguno);
    QCOMPARE(s.BuscarTicket(t->Ticket)->importe, antes.importe);
    QCOMPARE(s.LineasTicket(antes.idTick).size(), 2);
    const QString ticket = t->Ticket;
    QVERIFY_THROWS_EXCEPTION(DbError, c.tickets().QuitarTicketPuestos(seleccion({1})));
    QCOMPARE(t->Ticket, ticket);
}

QTEST_GUILESS_MAIN(TstSesionTickets)
#include "tst_sesion_tickets.moc"
