// The print-job monitor end to end: the console's subsystems on a loopback port, station clients
// announcing jobs ("IMPPAU") and reporting them printed ("IMPCON"), the monitor's decisions read
// as the lines the clients get, the charge checked in the database (account copies and their
// movement, or the station's ticket and its lines) and the station log; on both engines. The
// monitor's window is driven through its tree and tool bar.
#include <QtTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "common/ConsolaLoopback.h"
#include "common/CajaInesperada.h"
#include "common/StationClient.h"
#include "common/TestDb.h"
#include "console/sessions/Cuentas.h"
#include "console/admin/Administracion.h"
#include "console/admin/ui/TFrmNPuestos.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include "console/chat/ColaMensajes.h"
#include "console/printmonitor/ui/MonitorConsola.h"
#include "console/printmonitor/MonitorImpresion.h"
#include "console/grid/RejillaPuestos.h"
#include "console/keypad/TecladoLogica.h"
#include "console/chat/ui/TFrmColaMensajes.h"
#include "console/app/PuestosSubsystems.h"
#include "console/sessions/SesionTickets.h"
#include "console/stations/StationModel.h"
#include "console/protocol/StationProtocol.h"
#include "console/app/StationProtocolConsole.h"
#include "console/printmonitor/ui/TFrmMonitor.h"
#include "shared/tariffs/Tarifas.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "shared/tickets/TicketService.h"
#include "shared/db/Database.h"

using namespace orv;

namespace {

struct Consola : orvtest::ConsolaLoopback {
    std::unique_ptr<MonitorImpresion> monitor;
    QList<int> repintados;

    explicit Consola(orvtest::TestDb &b) : ConsolaLoopback(b, tarifa())
    {
        MonitorImpresion::Entorno env;
        env.database = [this] { return &base.db(); };
        env.operador = [] { return QStringLiteral("ADMIN"); };
        env.idTaxGeneral = [] { return 1; };
        env.repintar = [this](const TTareaCliente &t) { repintados << t.NPuesto; };
        monitor = std::make_unique<MonitorImpresion>(subs.puestos(), subs.cuentas(), env);
        monitor->conectar(proto);
    }
    static Ttarifas tarifa()
    {
        Ttarifas fija;
        fija.Nombre = QStringLiteral("Fija");
        fija.CosHora = Money::fromUnits(3);
        return fija;
    }
    QList<SessionLogEntry> log()
    {
        return LeerLog(subs.sessionLog().fileFor(clock.now().date())).entries;
    }
};

void cuenta(Database &db, const QString &login, int copias, bool aci, bool pausar)
{
    db.exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bonocopias, bonocopias_act, "
                           "pausarcopias, bloquear, desactivada, intropass, nomodpass, id_level) "
                           "VALUES (?, 'X', '0', 'Fija', 50000, 0, ?, ?, ?, 0, 0, 0, 0, 3)"),
            {login, copias, aci ? 1 : 0, pausar ? 1 : 0});
}

QTreeWidgetItem *nodoCon(QTreeWidget *arbol, const QString &texto)
{
    for (QTreeWidgetItemIterator it(arbol); *it; ++it)
        if ((*it)->text(0).contains(texto))
            return *it;
    return nullptr;
}

} // namespace

class TstMonitor : public QObject {
    Q_OBJECT
private slots:
    void accountJobs_data() { orvtest::addEngineRows(); }
    void accountJobs();
    void decisionsGoOutOnceInOrder_data() { orvtest::addEngineRows(); }
    void decisionsGoOutOnceInOrder();
    void jobsOnTheStationsTicket_data() { orvtest::addEngineRows(); }
    void jobsOnTheStationsTicket();
    void copiesOnAPaidPrepaidTicket_data() { orvtest::addEngineRows(); }
    void copiesOnAPaidPrepaidTicket();
    void monitorOffAndOperatorActions();
    void installedInTheConsole();
    void newStationLikeEveryOther_data() { orvtest::addEngineRows(); }
    void newStationLikeEveryOther();
};

// An account's jobs decided at once: within the print credit approved and, once printed, charged
// to the account with its movement and log line; beyond it cancelled with decision 1. A paused
// account's job waits for the operator, who cannot approve it beyond the credit, nor once the
// station has another session.
void TstMonitor::accountJobs()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    b.db().exec(QStringLiteral("UPDATE opciones SET cad_cue = 2"));
    cuenta(b.db(), QStringLiteral("ANA"), 10, true, false);
    cuenta(b.db(), QStringLiteral("BEA"), 3, true, true);
    Consola c(b);
    c.monitor->ConstruirMonitor(true, {TImpresora{QStringLiteral("HP"), QString()}});
    TTareaCliente *p1 = c.puesto(1);
    TTareaCliente *p2 = c.puesto(2);
    auto c1 = c.cliente(1);
    auto c2 = c.cliente(2);
    QVERIFY(c.dice(*c1, QStringLiteral("CLI\tana\tx")));
    QCOMPARE(p1->CreditoImpresion, 10);
    QVERIFY(!p1->PausarImpresion);

    // a printer nobody watches is not listed
    QVERIFY(c.dice(*c1, QStringLiteral("IMPPAU\tOTRA\t3\tx.txt\t1\t1")));
    QVERIFY(c.monitor->trabajos().isEmpty());

    // 2 x 5 within 10: approved at once, nothing charged yet
    QVERIFY(c.dice(*c1, QStringLiteral("IMPPAU\tHP\t7\tinforme.pdf\t2\t5")));
    QCOMPARE(c.monitor->enCola(QStringLiteral("HP")).size(), 1);
    QCOMPARE(c.monitor->textoImpresora(QStringLiteral("HP")), QStringLiteral("HP - 1 documento en cola"));
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("IMPCON\t2\tHP\t7"));
    QCOMPARE(p1->CreditoImpresion, 10);
    // printed: charged to the account, moved to the printed branch
    QVERIFY(c.dice(*c1, QStringLiteral("IMPCON\t2\tHP\t7\t1")));
    QCOMPARE(p1->CreditoImpresion, 0);
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT bonocopias FROM cuentas WHERE login = 'ANA'")).toInt(), 0);
    Query m = c.db().query(QStringLiteral("SELECT tipomov, concepto, saldoti_ant_bono, saldoti_fin_bono, saldoti_mov, conta "
                                          "FROM movcuentas WHERE cuenta = 'ANA'"));
    m.exec();
    QVERIFY(m.next());
    QCOMPARE(m.value(0).toInt(), 2);
    QCOMPARE(m.value(1).toString(), QStringLiteral("Puesto 1 - HP - 10 Copias"));
    QCOMPARE(m.value(2).toInt(), 10);
    QCOMPARE(m.value(3).toInt(), 0);
    QCOMPARE(m.value(4).toString(), QStringLiteral("-10"));
    QCOMPARE(m.value(5).toInt(), 0);
    QVERIFY(!m.next());
    QVERIFY(c.monitor->enCola(QStringLiteral("HP")).isEmpty());
    QCOMPARE(c.monitor->impresos().size(), 1);
    QCOMPARE(c.monitor->textoImpresos(), QStringLiteral("Trabajos impresos - 1"));
    const QList<SessionLogEntry> log = c.log();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.at(0).event, 6);
    QCOMPARE(log.at(0).station, 1);
    QCOMPARE(log.at(0).login.toUpper(), QStringLiteral("ANA"));
    QCOMPARE(log.at(0).modeOrPrinter, QStringLiteral("HP"));
    QCOMPARE(log.at(0).copies, 10);
    QCOMPARE(log.at(0).operatorName, QStringLiteral("ADMIN"));
    // the same report again charges nothing more
    QVERIFY(c.dice(*c1, QStringLiteral("IMPCON\t2\tHP\t7\t1")));
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT COUNT(*) FROM movcuentas")).toInt(), 1);

    // beyond the credit: cancelled at once with decision 1, kept on show marked, not waiting;
    // the operator can no longer print or cancel it, only remove it
    QVERIFY(c.dice(*c1, QStringLiteral("IMPPAU\tHP\t8\tmas.pdf\t1\t1")));
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("IMPCON\t1\tHP\t8"));
    QVERIFY(c.monitor->enCola(QStringLiteral("HP")).isEmpty());
    const QList<TTrabajo> cancelados = c.monitor->cancelados(QStringLiteral("HP"));
    QCOMPARE(cancelados.size(), 1);
    QCOMPARE(cancelados.at(0).Decision, 1);
    QCOMPARE(c.monitor->ImprimirTrabajo(cancelados.at(0).Id, false), MonitorImpresion::Resultado::NoTrabajo);
    QVERIFY(!c.monitor->CancelarTrabajo(cancelados.at(0).Id, false));
    QVERIFY(c.ping(p1, *c1).startsWith(QStringLiteral("PING\t")));
    QVERIFY(c.monitor->EliminarTrabajo(cancelados.at(0).Id));
    QCOMPARE(c.monitor->trabajos().size(), 1);

    // a paused account: the job waits; the operator's print beyond its credit is refused
    QVERIFY(c.dice(*c2, QStringLiteral("CLI\tbea\tx")));
    QVERIFY(c.dice(*c2, QStringLiteral("IMPPAU\tHP\t1\tcarta.doc\t2\t2")));
    QCOMPARE(c.ping(p2, *c2).left(5), QStringLiteral("PING\t"));
    const QList<TTrabajo> cola = c.monitor->enCola(QStringLiteral("HP"));
    QCOMPARE(cola.size(), 1);
    QCOMPARE(c.monitor->ImprimirTrabajo(cola.at(0).Id, false), MonitorImpresion::Resultado::NoCreditoImpresion);
    QCOMPARE(p2->CreditoImpresion, 3);
    // within its credit: the operator approves it
    QVERIFY(c.dice(*c2, QStringLiteral("IMPPAU\tHP\t2\tcarta.doc\t3\t1")));
    const int id2 = c.monitor->enCola(QStringLiteral("HP")).last().Id;
    QCOMPARE(c.monitor->ImprimirTrabajo(id2, false), MonitorImpresion::Resultado::Hecho);
    QCOMPARE(c.ping(p2, *c2), QStringLiteral("IMPCON\t2\tHP\t2"));
    // the station's session changed: the remaining job is no longer its user's
    p2->Cuenta = QStringLiteral("OTRO");
    QCOMPARE(c.monitor->ImprimirTrabajo(cola.at(0).Id, false), MonitorImpresion::Resultado::NoUsuario);
    // the operator cancels it: decision 0
    QVERIFY(c.monitor->CancelarTrabajo(cola.at(0).Id, false));
    QCOMPARE(c.ping(p2, *c2), QStringLiteral("IMPCON\t0\tHP\t1"));
    // the approved job reported printed under the other session: charged to its own account from
    // the stored balance; the station's credit is the other session's and stays
    QVERIFY(c.dice(*c2, QStringLiteral("IMPCON\t2\tHP\t2\t1")));
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT bonocopias FROM cuentas WHERE login = 'BEA'")).toInt(), 0);
    QCOMPARE(p2->CreditoImpresion, 3);
}

// Decisions taken within one line interval each reach the station once, in the order taken: two
// approvals, then an approval and a cancel. A job printed after its session changed is logged
// under the job's login, not the station's new one.
void TstMonitor::decisionsGoOutOnceInOrder()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    b.db().exec(QStringLiteral("UPDATE opciones SET cad_cue = 2"));
    cuenta(b.db(), QStringLiteral("ANA"), 10, true, false);
    cuenta(b.db(), QStringLiteral("BEA"), 10, true, false);
    Consola c(b);
    c.monitor->ConstruirMonitor(true, {TImpresora{QStringLiteral("HP"), QString()}});
    TTareaCliente *p1 = c.puesto(1);
    auto c1 = c.cliente(1);
    QVERIFY(c.dice(*c1, QStringLiteral("CLI\tana\tx")));

    // two approvals within one interval: both sent, each once
    QVERIFY(c.dice(*c1, QStringLiteral("IMPPAU\tHP\t7\ta.pdf\t2\t2")));
    QVERIFY(c.dice(*c1, QStringLiteral("IMPPAU\tHP\t8\tb.pdf\t1\t3")));
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("IMPCON\t2\tHP\t7"));
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("IMPCON\t2\tHP\t8"));
    QVERIFY(c.ping(p1, *c1).startsWith(QStringLiteral("PING\t")));

    // an approval, then a cancel beyond the credit: both sent, the cancel once
    QVERIFY(c.dice(*c1, QStringLiteral("IMPPAU\tHP\t9\tc.pdf\t1\t1")));
    QVERIFY(c.dice(*c1, QStringLiteral("IMPPAU\tHP\t10\td.pdf\t1\t20")));
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("IMPCON\t2\tHP\t9"));
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("IMPCON\t1\tHP\t10"));
    QVERIFY(c.ping(p1, *c1).startsWith(QStringLiteral("PING\t")));
    QVERIFY(c.ping(p1, *c1).startsWith(QStringLiteral("PING\t")));

    // BEA takes the station; ANA's job 7 is reported printed afterwards: logged under ANA
    QVERIFY(c.dice(*c1, QStringLiteral("CLI\tbea\tx")));
    QCOMPARE(p1->Cuenta.toUpper(), QStringLiteral("BEA"));
    QVERIFY(c.dice(*c1, QStringLiteral("IMPCON\t2\tHP\t7\t1")));
    QList<SessionLogEntry> impresos;
    for (const SessionLogEntry &e : c.log())
        if (e.event == 6)
            impresos << e;
    QCOMPARE(impresos.size(), 1);
    QCOMPARE(impresos.at(0).login.toUpper(), QStringLiteral("ANA"));
    QCOMPARE(impresos.at(0).copies, 4);

    // a line of the station's own (a chat text) between a decision and the station's next line
    // does not swallow the decision
    c.ping(p1, *c1);
    c.ping(p1, *c1);
    QVERIFY(c.dice(*c1, QStringLiteral("IMPPAU\tHP\t11\te.pdf\t1\t50")));
    QVERIFY(c.dice(*c1, QStringLiteral("MSG\thola")));
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("IMPCON\t1\tHP\t11"));
    QVERIFY(c.ping(p1, *c1).startsWith(QStringLiteral("PING\t")));

    // nor the operator's chat text queued before a decision: the decision first, then the text,
    // each once
    ColaMensajes cola(c.subs.puestos());
    QVERIFY(cola.EnviarMensaje(1, QStringLiteral("espera")));
    QVERIFY(c.dice(*c1, QStringLiteral("IMPPAU\tHP\t12\tf.pdf\t1\t50")));
    QVERIFY(c.dice(*c1, QStringLiteral("MSG\tya")));
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("IMPCON\t1\tHP\t12"));
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("MSG\tespera"));
    QVERIFY(c.ping(p1, *c1).startsWith(QStringLiteral("PING\t")));
}

// Jobs of a session without an account wait for the operator, whose print grants exactly their
// need; printed, the first opens a ticket (accounted, station 0) that the station then carries,
// the second goes on the same ticket. A printer whose article does not exist adds no line.
void TstMonitor::jobsOnTheStationsTicket()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    b.db().exec(QStringLiteral("INSERT INTO impresoras (Nom, cod_Art) VALUES ('HP', 'IMP1')"));
    b.db().exec(QStringLiteral("INSERT INTO impresoras (Nom, cod_Art) VALUES ('COLOR', 'NOHAY')"));
    b.db().exec(QStringLiteral("INSERT INTO articulos (CODIGO, ARTICULO, PRECIO, IdTax, Stock) VALUES ('IMP1', 'Copia B/N', 1500, 1, 100)"));
    b.db().exec(QStringLiteral("UPDATE opciones SET Activar_Monitor = 1"));
    Consola c(b);
    c.monitor->ConstruirMonitorDesdeBase();
    QCOMPARE(c.monitor->impresoras().size(), 2);
    QCOMPARE(c.monitor->impresoras().at(0).Nombre, QStringLiteral("HP"));
    TTareaCliente *p3 = c.puesto(3);
    auto c3 = c.cliente(3);
    QVERIFY(c.dice(*c3, QStringLiteral("ACK\t")));
    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{3, -1, 100, 0, Money()}}, 1, QStringLiteral("Fija"), false,
                                                Money());
    QVERIFY(p3->Ticket.isEmpty());
    QVERIFY(p3->PausarImpresion);

    QVERIFY(c.dice(*c3, QStringLiteral("IMPPAU\tHP\t11\tfoto.png\t3\t2")));
    QCOMPARE(c.ping(p3, *c3).left(5), QStringLiteral("PING\t"));   // waits for the operator
    const int id = c.monitor->enCola(QStringLiteral("HP")).at(0).Id;
    QCOMPARE(c.monitor->textoTrabajo(*c.monitor->trabajo(id)),
             QStringLiteral("Puesto 3 - foto.png, Páginas: 3, Copias: 2 - Usuario: Anónimo - ")
                 + QLocale().toString(QTime(10, 0), QLocale::ShortFormat));
    QCOMPARE(c.monitor->ImprimirTrabajo(id, false), MonitorImpresion::Resultado::Hecho);
    QCOMPARE(p3->CreditoImpresion, 6);
    QCOMPARE(c.ping(p3, *c3), QStringLiteral("IMPCON\t2\tHP\t11"));
    QVERIFY(c.dice(*c3, QStringLiteral("IMPCON\t2\tHP\t11\t1")));

    TicketService s(c.db());
    QVERIFY(!p3->Ticket.isEmpty());
    QVERIFY(c.repintados.contains(3));
    const TicketLeido t = *s.BuscarTicket(p3->Ticket);
    QCOMPARE(t.npuesto, 0);
    QCOMPARE(t.conta, 1);
    QCOMPARE(t.modo, QString());
    QCOMPARE(t.importe, Money::fromRaw(9000));
    QList<LineaLeida> l = s.LineasTicket(t.idTick);
    QCOMPARE(l.size(), 1);
    QCOMPARE(l.at(0).articulo, QStringLiteral("Copia B/N (6)"));
    QCOMPARE(l.at(0).cant, 6.0);
    QCOMPARE(l.at(0).precio, Money::fromRaw(1500));
    QCOMPARE(l.at(0).importe, Money::fromRaw(9000));
    QCOMPARE(l.at(0).codigo, QStringLiteral("IMP1"));
    QCOMPARE(l.at(0).idArt, 0);
    QVERIFY(l.at(0).bono);
    // the page article's stock is not touched
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT Stock FROM articulos WHERE CODIGO = 'IMP1'")).toDouble(), 100.0);

    // a second job goes on the same ticket
    QVERIFY(c.dice(*c3, QStringLiteral("IMPPAU\tHP\t12\tb.txt\t1\t1")));
    const int id2 = c.monitor->enCola(QStringLiteral("HP")).at(0).Id;
    QCOMPARE(c.monitor->ImprimirTrabajo(id2, false), MonitorImpresion::Resultado::Hecho);
    QVERIFY(c.dice(*c3, QStringLiteral("IMPCON\t2\tHP\t12\t1")));
    QCOMPARE(s.BuscarTicket(p3->Ticket)->importe, Money::fromRaw(10500));
    QCOMPARE(s.LineasTicket(t.idTick).size(), 2);

    // a printer without an existing article: no line, the amount unchanged
    QVERIFY(c.dice(*c3, QStringLiteral("IMPPAU\tCOLOR\t13\tc.txt\t4\t1")));
    const int id3 = c.monitor->enCola(QStringLiteral("COLOR")).at(0).Id;
    QCOMPARE(c.monitor->ImprimirTrabajo(id3, false), MonitorImpresion::Resultado::Hecho);
    QVERIFY(c.dice(*c3, QStringLiteral("IMPCON\t2\tCOLOR\t13\t1")));
    QCOMPARE(s.BuscarTicket(p3->Ticket)->importe, Money::fromRaw(10500));
    QCOMPARE(s.LineasTicket(t.idTick).size(), 2);
    QCOMPARE(c.monitor->impresos().size(), 3);
    QCOMPARE(c.log().size(), 3);
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 1);
    // a counter session's close asks its whole ticket: nothing is kept apart
    QCOMPARE(p3->PorCobrar, Money());
}

// Copies printed during a prepaid session go on its ticket, which was paid when the time was sold:
// the station shows them as owed in its detail, and its close asks them.
void TstMonitor::copiesOnAPaidPrepaidTicket()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    b.db().exec(QStringLiteral("INSERT INTO impresoras (Nom, cod_Art) VALUES ('HP', 'IMP1')"));
    b.db().exec(QStringLiteral("INSERT INTO articulos (CODIGO, ARTICULO, PRECIO, IdTax, Stock) VALUES ('IMP1', 'Copia B/N', 1500, 1, 100)"));
    Consola c(b);
    c.monitor->ConstruirMonitor(true, {TImpresora{QStringLiteral("HP"), QStringLiteral("IMP1")}});
    TTareaCliente *p3 = c.puesto(3);
    auto c3 = c.cliente(3);
    QVERIFY(c.dice(*c3, QStringLiteral("ACK\t")));
    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{3, -1, 100, 600, Money::fromUnits(1)}}, 2,
                                                QStringLiteral("Fija"), false, Money::fromUnits(1));
    const QString numero = p3->Ticket;
    QVERIFY(!numero.isEmpty());
    QVERIFY(c.dice(*c3, QStringLiteral("IMPPAU\tHP\t5\ta.txt\t1\t2")));
    const int id = c.monitor->enCola(QStringLiteral("HP")).at(0).Id;
    QCOMPARE(c.monitor->ImprimirTrabajo(id, false), MonitorImpresion::Resultado::Hecho);
    QVERIFY(c.dice(*c3, QStringLiteral("IMPCON\t2\tHP\t5\t1")));
    TicketService s(c.db());
    QCOMPARE(s.BuscarTicket(numero)->importe, Money::fromRaw(13000));
    QCOMPARE(p3->PorCobrar, Money::fromRaw(3000));
    QVERIFY(DetallePuesto(*p3, false, {}).texto.contains(QStringLiteral("Por cobrar: ") + Money::fromRaw(3000).toCurrencyString()));

    const CierreTeclado r = CerrarPuestosTeclado(c.model(), c.db(), c.subs.sesionTickets(),
                                                 {SeleccionPuesto{3, -1, 100, 0, Money()}}, QStringLiteral("Puesto "));
    QVERIFY(!r.nadaQueCobrar);
    QCOMPARE(r.total, Money::fromRaw(3000));
    QCOMPARE(r.vista.aCobrar(), Money::fromRaw(3000));
    QCOMPARE(p3->PorCobrar, Money());
    QCOMPARE(p3->Estado, StationState::Libre);
}

// The window: with the monitor off only "Monitor no iniciado" and the printed branch; with a
// printer, a job selected on arrival offers print and cancel, a printed one retry and remove;
// cancel all tells every station to cancel at that printer with job 0.
void TstMonitor::monitorOffAndOperatorActions()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    TarifasCache tarifas;
    StationModel model([&b] { return &b.db(); }, tarifas);
    CuentasConsola cuentas([]() -> Database * { return nullptr; }, &model);
    MonitorImpresion monitor(model, cuentas, {});
    TFrmMonitor w(monitor, 1);
    w.show();
    QCOMPARE(w.arbol()->topLevelItemCount(), 2);
    QCOMPARE(w.arbol()->topLevelItem(0)->text(0), QStringLiteral("Monitor no iniciado"));
    QCOMPARE(w.arbol()->topLevelItem(1)->text(0), QStringLiteral("Trabajos impresos - 0"));

    monitor.ConstruirMonitor(true, {TImpresora{QStringLiteral("HP"), {}}, TImpresora{QStringLiteral("LASER"), {}}});
    TTareaCliente *p1 = orvtest::altaPuesto(model, 1);
    TTareaCliente *p2 = orvtest::altaPuesto(model, 2);
    p1->Aci = false;
    p1->PausarImpresion = true;
    monitor.TrabajoPausado(*p1, protocolo::Imppau{QStringLiteral("HP"), 5, QStringLiteral("a.pdf"), 1, 2});
    QCOMPARE(w.arbol()->topLevelItem(0)->text(0), QStringLiteral("HP - 1 documento en cola"));
    QTreeWidgetItem *job = nodoCon(w.arbol(), QStringLiteral("a.pdf"));
    QVERIFY(job);
    QCOMPARE(w.arbol()->currentItem(), job);
    auto boton = [&](int n) { return w.findChild<QToolButton *>(QStringLiteral("TM_%1").arg(n)); };
    QVERIFY(boton(1)->isVisibleTo(&w));
    QVERIFY(boton(4)->isVisibleTo(&w));
    QVERIFY(!boton(5)->isVisibleTo(&w));

    // the operator's print through the tool bar, confirmed
    orvtest::CajasVistas<QString> cajas;
    MessageBox::setHook([&](const MessageBox::Request &r) {
        cajas << r.text;
        return MessageBox::Answer::Yes;
    });
    QTest::mouseClick(boton(1), Qt::LeftButton);
    QCOMPARE(cajas.size(), 1);
    QCOMPARE(p1->ComandoTexto, QStringLiteral("CmIMPCON"));
    QVERIFY(p1->Aci);
    QCOMPARE(p1->CreditoImpresion, 2);

    // printed without a database: the charge fails, the job stays in its queue
    QVERIFY_THROWS_EXCEPTION(DbError, monitor.TrabajoConfirmado(*p1, protocolo::Impcon{2, QStringLiteral("HP"), 5, true}));
    QCOMPARE(monitor.enCola(QStringLiteral("HP")).size(), 1);
    // moved to the printed branch: retry and remove offered
    monitor.TrabajoImpreso(monitor.enCola(QStringLiteral("HP")).at(0).Id);
    w.arbol()->setCurrentItem(nodoCon(w.arbol(), QStringLiteral("a.pdf")));
    QVERIFY(!boton(1)->isVisibleTo(&w));
    QVERIFY(boton(5)->isVisibleTo(&w));
    QTest::mouseClick(boton(5), Qt::LeftButton);
    QCOMPARE(cajas.last(), QStringLiteral("¿Intentar reimprimir el trabajo?"));
    QCOMPARE(p1->PendingCommand, Comando::ImpCon);
    QCOMPARE(p1->ImpconDecision, 3);
    QTest::mouseClick(boton(6), Qt::LeftButton);
    QCOMPARE(cajas.last(), QStringLiteral("¿Eliminar el trabajo?"));
    QVERIFY(monitor.impresos().isEmpty());
    QCOMPARE(nodoCon(w.arbol(), QStringLiteral("Trabajos impresos"))->text(0), QStringLiteral("Trabajos impresos - 0"));

    // cancel all at a printer: every station told, job 0; a station with a chat text waiting
    // gets the decision first and keeps its text queued
    p1->PendingCommand = 0;
    p2->ChatEnviar << QStringLiteral("hola");
    p2->PendingCommand = Comando::Msg;
    monitor.TrabajoPausado(*p1, protocolo::Imppau{QStringLiteral("LASER"), 6, QStringLiteral("b.pdf"), 1, 1});
    w.arbol()->setCurrentItem(nodoCon(w.arbol(), QStringLiteral("LASER")));
    QVERIFY(boton(4)->isVisibleTo(&w));
    QTest::mouseClick(boton(4), Qt::LeftButton);
    QCOMPARE(cajas.last(), QStringLiteral("¿Cancelar todos los trabajos?"));
    QCOMPARE(cajas.size(), 4);
    QVERIFY(monitor.enCola(QStringLiteral("LASER")).isEmpty());
    QCOMPARE(p1->PendingCommand, Comando::ImpCon);
    QCOMPARE(p2->PendingCommand, Comando::Msg);
    QCOMPARE(p2->ComandoTexto, QStringLiteral("CmIMPCON"));
    for (TTareaCliente *t : {p1, p2}) {
        QCOMPARE(t->ImpconImpresora, QStringLiteral("LASER"));
        QCOMPARE(t->ImpconTrabajo, 0);
        QCOMPARE(t->ImpconDecision, 0);
    }

    // a station announcing job after job without credit: the oldest cancelled entries give way
    p2->PausarImpresion = false;
    p2->Aci = false;
    for (int n = 1; n <= MonitorImpresion::MaxCancelados + 5; ++n)
        monitor.TrabajoPausado(*p2, protocolo::Imppau{QStringLiteral("HP"), n, QStringLiteral("x.pdf"), 1, 1});
    const QList<TTrabajo> cancelados = monitor.cancelados(QStringLiteral("HP"));
    QCOMPARE(cancelados.size(), MonitorImpresion::MaxCancelados);
    QCOMPARE(cancelados.first().Numero, 6);
    QCOMPARE(cancelados.last().Numero, MonitorImpresion::MaxCancelados + 5);
    QCOMPARE(w.arbol()->topLevelItem(0)->childCount(), MonitorImpresion::MaxCancelados);
    QCOMPARE(w.arbol()->topLevelItem(0)->text(0), QStringLiteral("HP - 0 documentos en cola"));
    orvtest::sinCajasSinMirar(cajas);
    MessageBox::setHook({});
}

// As the console puts them in place: the windows in the main window's panels, the tree built by
// the start sequence from the options and the printers, a job line reaching the tree and a chat
// line reaching the conversations through the station timer.
void TstMonitor::installedInTheConsole()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    b.db().exec(QStringLiteral("INSERT INTO impresoras (Nom, cod_Art) VALUES ('HP', '')"));
    b.db().exec(QStringLiteral("UPDATE opciones SET Activar_Monitor = 1"));
    Consola c(b);
    QWidget ventana;
    auto *l = new QVBoxLayout(&ventana);
    for (const char *n : {"JvMonitorBody", "JvMensajesBody"}) {
        auto *body = new QWidget(&ventana);
        body->setObjectName(QString::fromLatin1(n));
        l->addWidget(body);
    }
    const MonitorConsola m = InstalarMonitorConsola(&ventana, c.subs, c.proto, nullptr, 1, [] { return QStringLiteral("ADMIN"); },
                                                    [&] { return &b.db(); });
    QCOMPARE(m.ventanaMonitor->parentWidget()->objectName(), QStringLiteral("JvMonitorBody"));
    QCOMPARE(m.ventanaCola->parentWidget()->objectName(), QStringLiteral("JvMensajesBody"));
    c.subs.buildPrintMonitor();
    QCOMPARE(m.ventanaMonitor->arbol()->topLevelItem(0)->text(0), QStringLiteral("HP - 0 documentos en cola"));

    TTareaCliente *p1 = c.puesto(1);
    auto c1 = c.cliente(1);
    QVERIFY(c.dice(*c1, QStringLiteral("IMPPAU\tHP\t4\ta.txt\t1\t1")));
    QCOMPARE(m.ventanaMonitor->arbol()->topLevelItem(0)->text(0), QStringLiteral("HP - 1 documento en cola"));
    QVERIFY(c.dice(*c1, QStringLiteral("MSG\thola")));
    c.clock.advanceMs(1000);
    c.subs.timerPuestos();
    QCOMPARE(m.ventanaCola->lista()->topLevelItemCount(), 1);
    QCOMPARE(m.cola->conversacion(1)->Pendientes, QStringList{QStringLiteral("hola")});

    // the operator's answers reach the station once each and in order, whatever lines the station
    // sends before its next ping
    QVERIFY(m.cola->EnviarMensaje(1, QStringLiteral("uno")));
    QVERIFY(m.cola->EnviarMensaje(1, QStringLiteral("dos")));
    QVERIFY(c.dice(*c1, QStringLiteral("MSG\totra")));
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("MSG\tuno"));
    QVERIFY(c.dice(*c1, QStringLiteral("ACK\t")));
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("MSG\tdos"));
    QVERIFY(c.ping(p1, *c1).startsWith(QStringLiteral("PING\t")));
}

// A station added through the station editor, for customers who identify: from its first job an
// anonymous job waits for the operator, as at every other station, instead of being cancelled
// for want of print credit.
void TstMonitor::newStationLikeEveryOther()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    Consola c(b);
    c.monitor->ConstruirMonitor(true, {TImpresora{QStringLiteral("HP"), QString()}});
    AdministracionPuestos admin(c.db(), &c.model());
    TFrmnpuestos d(admin, 1, false, nullptr);
    d.prepararNuevo(0);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.findChild<QLineEdit *>(QStringLiteral("DBEdit2"))->setFocus();
    for (const QChar ch : QStringLiteral("10.0.0.9"))
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    auto *tipo = d.findChild<QComboBox *>(QStringLiteral("cmb_tipo"));
    tipo->setFocus();
    QTest::keyClick(tipo, Qt::Key_Down);   // "Usuario debe identificarse..."
    QCOMPARE(tipo->currentIndex(), 1);
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btnAceptar")), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    TTareaCliente *t = c.model().BuscarPuesto(1);
    QVERIFY(t);
    QCOMPARE(t->IdPuesto, QStringLiteral("10.0.0.9"));
    QVERIFY(t->PausarImpresion);

    auto cli = c.cliente(9);
    QVERIFY(c.dice(*cli, QStringLiteral("IMPPAU\tHP\t1\tcarta.pdf\t1\t1")));
    QCOMPARE(c.monitor->enCola(QStringLiteral("HP")).size(), 1);
    QVERIFY(c.monitor->cancelados(QStringLiteral("HP")).isEmpty());
    QVERIFY(c.ping(t, *cli).startsWith(QStringLiteral("PING\t")));
}

QTEST_MAIN(TstMonitor)
#include "tst_monitor.moc"
