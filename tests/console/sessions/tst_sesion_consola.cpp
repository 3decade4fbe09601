// A counter session and account sessions driven end to end: the console's subsystems as the
// console runs them (station model, protocol, session tickets, account store) on a loopback port,
// station clients speaking the wire protocol, a fake clock, and the database checked for the
// ticket, its lines, the movements and the balances, on both engines.
#include <QtTest>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>
#include "common/ConsolaLoopback.h"
#include "common/StationClient.h"
#include "common/TestDb.h"
#include "console/sessions/Cuentas.h"
#include "console/app/PuestosSubsystems.h"
#include "console/sessions/SesionTickets.h"
#include "console/stations/StationModel.h"
#include "console/protocol/StationProtocol.h"
#include "console/app/StationProtocolConsole.h"
#include "shared/tariffs/Tarifas.h"
#include "platform/Clock.h"
#include "shared/tickets/TicketService.h"
#include "shared/db/Database.h"

using namespace orv;
using S = StationState;

namespace {

struct Consola : orvtest::ConsolaLoopback {
    explicit Consola(orvtest::TestDb &b) : ConsolaLoopback(b, tarifa()) {}
    static Ttarifas tarifa()
    {
        Ttarifas fija;
        fija.Nombre = QStringLiteral("Fija");
        fija.CosHora = Money::fromUnits(3);
        fija.CosMin = Money::fromRaw(5000);
        return fija;
    }
    void tick(std::int64_t ms = 1000)
    {
        clock.advanceMs(ms);
        subs.timerPuestos();   // throws the failures of a close
    }
};

} // namespace

class TstSesionConsola : public QObject {
    Q_OBJECT
private slots:
    void counterAndAccountSessions_data() { orvtest::addEngineRows(); }
    void counterAndAccountSessions();
    void sessionEndingFromThePause_data() { orvtest::addEngineRows(); }
    void sessionEndingFromThePause();
};

void TstSesionConsola::counterAndAccountSessions()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    b.db().exec(QStringLiteral("UPDATE opciones SET cad_cue = 2"));
    b.db().exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bloquear, desactivada, "
                               "intropass, nomodpass, id_level) VALUES ('ANA', 'SECRET', '0', 'Fija', 50000, 0, 0, 0, 0, 0, 3)"));
    b.db().exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bloquear, desactivada, "
                               "intropass, nomodpass, id_level) VALUES ('TIM', 'T', '2', '', 0, 3600, 0, 0, 0, 0, 3)"));
    Consola c(b);
    QVERIFY(c.proto);
    TTareaCliente *p1 = c.puesto(1);
    TTareaCliente *p2 = c.puesto(2);
    TTareaCliente *p3 = c.puesto(3);
    auto c1 = c.cliente(1);
    auto c2 = c.cliente(2);
    auto c3 = c.cliente(3);
    TicketService s(c.db());

    // --- a counter session without an account: opened and closed from the keypad ---
    QVERIFY(c.dice(*c2, QStringLiteral("ACK\t")));
    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{2, -1, 100, 0, Money()}}, 1, QStringLiteral("Fija"),
                                                 false, Money());
    QVERIFY(c.ping(p2, *c2).startsWith(u"PING\tOCUPADO\t"));
    c.tick();
    c.tick(40 * 60 * 1000);
    const Money costeContador = p2->Coste;
    QCOMPARE(costeContador, Money::fromUnits(2));
    const QString numero = c.subs.sesionTickets().TicketCierreContador({SeleccionPuesto{2, -1, 100, 0, Money()}});
    p2->Finalizada = true;
    p2->Estado = S::Libre;
    c.tick();
    QCOMPARE(c.ping(p2, *c2), QStringLiteral("PING\tLIBRE\t"));
    const TicketLeido tc = *s.BuscarTicket(numero);
    QCOMPARE(tc.importe, costeContador);
    QCOMPARE(tc.modo, QStringLiteral("CONTADOR"));
    QCOMPARE(tc.npuesto, 2);
    QCOMPARE(tc.operador, QStringLiteral("ADMIN"));
    const QList<LineaLeida> lc = s.LineasTicket(tc.idTick);
    QCOMPARE(lc.size(), 1);
    // Counted from the line that first showed the station its session (the open's ping above),
    // one second before the first tick.
    QCOMPARE(lc.at(0).articulo, QStringLiteral("Puesto 2 0:40:01"));
    QCOMPARE(lc.at(0).importe, costeContador);

    // --- a money account: login, the same login refused elsewhere, a top-up pushed, logout ---
    QVERIFY(c.dice(*c1, QStringLiteral("CLI\tana\tsecret")));
    QCOMPARE(p1->Estado, S::Contador);
    QVERIFY(c.subs.cuentas().CuentaEnUso(QStringLiteral("ANA")));
    QVERIFY(c.dice(*c3, QStringLiteral("CLI\tAna\tsecret")));
    QCOMPARE(c.ping(p3, *c3), QStringLiteral("NOCLI\t5"));
    QCOMPARE(p3->Estado, S::Libre);
    c.tick();
    c.tick(60 * 60 * 1000);
    QCOMPARE(p1->Coste, Money::fromUnits(3));
    // a top-up of 10.00 written to the account by the top-up form and pushed into the session
    c.db().exec(QStringLiteral("UPDATE cuentas SET credito = credito + 100000 WHERE login = 'ANA'"));
    QVERIFY(c.subs.cuentas().ActualizarSesionCuenta(QStringLiteral("ANA"), 0, false, Money::fromUnits(15)));
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("_OFFGNIP\t"));
    QCOMPARE(p1->Pagado, Money::fromUnits(15));
    c.tick(30 * 60 * 1000);
    const Money costeCuenta = p1->Coste;
    QCOMPARE(costeCuenta, Money::fromRaw(45000));
    QVERIFY(c.dice(*c1, QStringLiteral("CLINO\t")));
    c.tick();
    QVERIFY(p1->Cuenta.isEmpty());
    QVERIFY(!c.subs.cuentas().CuentaEnUso(QStringLiteral("ANA")));
    QCOMPARE(Dialect::toMoney(c.db().scalar(QStringLiteral("SELECT credito FROM cuentas WHERE login = 'ANA'"))),
             Money::fromUnits(15) - costeCuenta);
    Query m = c.db().query(QStringLiteral("SELECT concepto, saldo_ant, saldo_mov, saldo_fin, tipomov FROM movcuentas "
                                          "WHERE cuenta = 'ANA' ORDER BY id"));
    m.exec();
    QVERIFY(m.next());
    QCOMPARE(m.value(0).toString(), QStringLiteral("EQUIPO 1  1:30:00"));
    QCOMPARE(Dialect::toMoney(m.value(1)), Money::fromUnits(15));
    QCOMPARE(Dialect::toMoney(m.value(2)), -costeCuenta);
    QCOMPARE(Dialect::toMoney(m.value(3)), Money::fromUnits(15) - costeCuenta);
    QCOMPARE(m.value(4).toInt(), 1);
    QVERIFY(!m.next());
    QCOMPARE(s.LineasTicket(tc.idTick).size(), 1);   // nothing else on the counter's ticket

    // now free, the login is taken at station 3
    QVERIFY(c.dice(*c3, QStringLiteral("CLI\tAna\tsecret")));
    QCOMPARE(p3->Estado, S::Contador);

    // --- a time account: 10 minutes used, the station ends the session ---
    QVERIFY(c.dice(*c2, QStringLiteral("CLI\ttim\tt")));
    QCOMPARE(p2->Estado, S::Prepago);
    c.tick();
    c.tick(10 * 60 * 1000);
    QVERIFY(c.dice(*c2, QStringLiteral("TARNO\t")));
    c.tick();
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT bonotiempo FROM cuentas WHERE login = 'TIM'")).toInt(), 3000);
    Query mt = c.db().query(QStringLiteral("SELECT saldoti_ant_bono, saldoti_mov_bono, saldoti_fin_bono, saldoti_mov "
                                           "FROM movcuentas WHERE cuenta = 'TIM'"));
    mt.exec();
    QVERIFY(mt.next());
    QCOMPARE(mt.value(0).toInt(), 3600);
    QCOMPARE(mt.value(1).toInt(), 600);
    QCOMPARE(mt.value(2).toInt(), 3000);
    QCOMPARE(mt.value(3).toString(), QStringLiteral("-0:10:00"));

    // --- a password changed from a station in session, and one refused ---
    QVERIFY(c.dice(*c3, QStringLiteral("SETPASS\tnueva\t0")));
    QCOMPARE(c.ping(p3, *c3), QStringLiteral("SETPASS\t1"));
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT pass FROM cuentas WHERE login = 'ANA'")).toString(), QStringLiteral("nueva"));
    c.subs.cuentas().setEditorMuestra([](const QString &l) { return l.compare(u"ana", Qt::CaseInsensitive) == 0; });
    QVERIFY(c.dice(*c3, QStringLiteral("SETPASS\totra\t0")));
    QCOMPARE(c.ping(p3, *c3), QStringLiteral("SETPASS\t0"));
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT pass FROM cuentas WHERE login = 'ANA'")).toString(), QStringLiteral("nueva"));
}

// A time account paused at its station and ended there ("FINPAU"): the close charges the time it
// used and frees the login for another station; the pause's own log line is the only one.
void TstSesionConsola::sessionEndingFromThePause()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    b.db().exec(QStringLiteral("UPDATE opciones SET cad_cue = 2"));
    b.db().exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bloquear, desactivada, "
                               "intropass, nomodpass, id_level) VALUES ('TIM', 'T', '2', '', 0, 3600, 0, 0, 0, 0, 3)"));
    Consola c(b);
    TTareaCliente *p1 = c.puesto(1);
    TTareaCliente *p2 = c.puesto(2);
    auto c1 = c.cliente(1);
    auto c2 = c.cliente(2);
    QVERIFY(c.dice(*c1, QStringLiteral("CLI\ttim\tt")));
    c.tick();
    c.tick(10 * 60 * 1000);
    // the station is paused (as a saved row would bring it back), then its client ends it
    p1->Estado = S::Pausado;
    c.tick();
    QVERIFY(c.dice(*c1, QStringLiteral("FINPAU\t")));
    QCOMPARE(p1->Estado, S::Libre);
    c.tick();
    QVERIFY(p1->Cuenta.isEmpty());
    QVERIFY(!c.subs.cuentas().CuentaEnUso(QStringLiteral("TIM")));
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT bonotiempo FROM cuentas WHERE login = 'TIM'")).toInt(), 3000);
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT COUNT(*) FROM movcuentas WHERE cuenta = 'TIM'")).toInt(), 1);
    int finales = 0;
    for (const SessionLogEntry &e : LeerLog(c.subs.sessionLog().fileFor(c.clock.now().date())).entries)
        if (e.event == 1)
            ++finales;
    QCOMPARE(finales, 1);
    // the login is free again: another station takes it
    QVERIFY(c.dice(*c2, QStringLiteral("CLI\ttim\tt")));
    QCOMPARE(p2->Estado, S::Prepago);
}

QTEST_GUILESS_MAIN(TstSesionConsola)
#include "tst_sesion_consola.moc"
