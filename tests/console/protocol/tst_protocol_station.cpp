// The station protocol end to end: the real station model and protocol listening on a loopback
// port, station clients (station-sim's) speaking the lines, an SQLite venue with accounts, and a
// fake clock. Status lines, logins and every refusal, the station's own lines, offline marking,
// coalesced and split reads, and clients that send junk.
#include <QtTest>
#include "console/protocol/ServidorPuestos.h"
#include "SimStation.h"
#include "common/AltaPuestos.h"
#include "common/StationModelRecorder.h"
#include "common/TestDb.h"
#include "console/app/ConsoleData.h"
#include "console/app/PuestosSubsystems.h"
#include "console/stations/StationModel.h"
#include "console/protocol/StationProtocol.h"
#include "console/app/StationProtocolConsole.h"
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"
#include "shared/db/Database.h"

using namespace orv;
using namespace orv::protocolo;
using orv::sim::SimStation;
using S = StationState;

namespace {

const QLocale Es(QLocale::Spanish, QLocale::Spain);
QString eur(qint64 raw) { return Money::fromRaw(raw).toCurrencyString(Es); }

struct CuentaFila {
    QString login, pass, tipo = QStringLiteral("0"), tarifa = QStringLiteral("Fija");
    qint64 credito = 50000;
    int bonotiempo = 0;
    bool bloquear = true, desactivada = false, intropass = false;
    int level = 3;
    QDateTime ultima;
};

CuentaFila cf(const QString &login, const QString &pass, const QString &tipo = QStringLiteral("0"),
              const QString &tarifa = QStringLiteral("Fija"), qint64 credito = 50000, int bonotiempo = 0,
              bool bloquear = true, bool desactivada = false, bool intropass = false)
{
    CuentaFila c;
    c.login = login;
    c.pass = pass;
    c.tipo = tipo;
    c.tarifa = tarifa;
    c.credito = credito;
    c.bonotiempo = bonotiempo;
    c.bloquear = bloquear;
    c.desactivada = desactivada;
    c.intropass = intropass;
    return c;
}

struct Venue {
    FakeClock clock{QDateTime(QDate(2026, 1, 5), QTime(10, 0))};   // a Monday
    orvtest::TestDb base{DbEngine::SQLite};
    TarifasCache tarifas{nullptr, &clock};
    orvtest::StationModelRecorder rec;
    StationModel model{[this] { return &base.db(); }, tarifas, &clock};
    StationProtocol proto{model};
    ServidorPuestos server;
    std::vector<std::unique_ptr<SimStation>> sims;

    Venue()
    {
        Ttarifas fija;
        fija.Nombre = QStringLiteral("Fija");
        fija.CosHora = Money::fromRaw(20000);
        fija.CosMin = Money::fromRaw(5000);
        tarifas.CargarTarifa(fija);
        Ttarifas var;
        var.Nombre = QStringLiteral("Variable");
        var.Tipo = Ttarifas::Variable;
        var.Intervalos = {IntervaloTarifa{0, 30, Money::fromRaw(8000)}};
        tarifas.CargarTarifa(var);
        tarifas.setFranjasHoy(0, {Tfranjas{0, QTime(12, 0), QTime(14, 0), QStringLiteral("Fija")}});
        rec.conectar(model);
        model.CrearLista();
        model.setLink(&proto);
        proto.setLocale(Es);
        QObject::connect(&server, &ServidorPuestos::conexionNueva, &proto, &StationProtocol::aceptar);
        server.listen(QHostAddress::LocalHost, 0);
        cuenta(cf(QStringLiteral("ANA"), QStringLiteral("Secret")));
    }
    void cuenta(const CuentaFila &c)
    {
        base.db().exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bonocopias, "
                                      "bonocopias_act, pausarcopias, bloquear, desactivada, intropass, nomodpass, "
                                      "id_level, ultima) VALUES (?, ?, ?, ?, ?, ?, 5, 1, 1, ?, ?, ?, 0, ?, ?)"),
                       {c.login, c.pass, c.tipo, c.tarifa, Dialect::moneyValue(Money::fromRaw(c.credito)),
                        c.bonotiempo, c.bloquear, c.desactivada, c.intropass, c.level,
                        c.ultima.isValid() ? base.db().dialect().dateTimeValue(c.ultima) : QVariant()});
    }
    // Station n keyed "10.0.0.n", and its client connected.
    std::pair<TTareaCliente *, SimStation *> puesto(int n, int nivel = 2)
    {
        TTareaCliente *t = orvtest::altaPuesto(model, n, {.nivel = nivel});
        sims.push_back(std::make_unique<SimStation>(QStringLiteral("PC%1").arg(n), t->IdPuesto));
        SimStation *s = sims.back().get();
        const int antes = proto.conexiones();
        s->conectar(QStringLiteral("127.0.0.1"), server.serverPort());
        if (!QTest::qWaitFor([&] { return s->conectado() && proto.conexiones() > antes; }, 3000))
            qWarning("station client did not connect");
        // The console answers on the connection a station last spoke on: say something harmless.
        dice(s, QStringLiteral("ACK\t"));
        return {t, s};
    }
    // Sends a line and waits until the console has dispatched it.
    bool dice(SimStation *s, const QString &linea)
    {
        const qint64 antes = proto.mensajesProcesados() + proto.mensajesDescartados();
        s->enviar(linea);
        return QTest::qWaitFor([&] { return proto.mensajesProcesados() + proto.mensajesDescartados() > antes; }, 3000);
    }
    // One ping of the station, and the line its client got.
    QString ping(TTareaCliente *t, SimStation *s)
    {
        const auto antes = s->recibidas().size();
        t->Ping();
        if (!QTest::qWaitFor([&] { return s->recibidas().size() > antes; }, 3000))
            return QStringLiteral("<nothing>");
        return s->recibidas().last();
    }
    void tick()
    {
        clock.advanceMs(1000);
        model.TimerPuestosTimer();
    }
};

} // namespace

class TstProtocolStation : public QObject {
    Q_OBJECT
private slots:
    void statusLinesAndLogin();
    void loginAnswers_data();
    void loginAnswers();
    void inSessionElsewhere();
    void intropassAndSetpass();
    void loginOverRunningSession();
    void stationLines();
    void adminMode();
    void msgDropsQueuedCommand();
    void offline();
    void coalescedAndSplitReads();
    void junkAndFloods();
    void consoleWiring();
};

void TstProtocolStation::statusLinesAndLogin()
{
    Venue v;
    auto [t, s] = v.puesto(3);
    QCOMPARE(v.ping(t, s), QStringLiteral("PING\tLIBRE\t"));

    // fixed tariff 2.00/h, minimum 0.50, credit 5.00: busy on the counter with the minimum as cost
    QVERIFY(v.dice(s, "CLI\tana\tsecret"));
    QCOMPARE(t->Estado, S::Contador);
    QCOMPARE(t->Cuenta, QStringLiteral("ana"));
    QCOMPARE(t->TipoTarifa, QStringLiteral("0"));
    QCOMPARE(t->ResultadoLogin, 0);
    QVERIFY(v.rec.cuentasEnUso.contains(QStringLiteral("ana")));
    v.tick();
    QCOMPARE(v.ping(t, s), QStringLiteral("PING\tOCUPADO\t0\t0:00:00\t%1\tana\tsecret\t%2\t0123456789\t3")
                               .arg(eur(5000), eur(45000)));
    // the remaining time instead of the elapsed one
    v.proto.setOpciones(OpcionesProtocolo{true, 2, 0});
    QCOMPARE(v.ping(t, s).section(u'\t', 3, 3), QStringLiteral("02:30"));

    // a prepaid code: the time used and the time left
    auto [t2, s2] = v.puesto(4);
    v.cuenta(cf(QStringLiteral("1234"), QStringLiteral("5678"), QStringLiteral("9"), QString(), 0, 3600));
    QVERIFY(v.dice(s2, "CLI\t1234\t5678"));
    QCOMPARE(t2->Estado, S::Prepago);
    v.tick();
    v.clock.advanceMs(600000);
    v.model.TimerPuestosTimer();
    QCOMPARE(v.ping(t2, s2), QStringLiteral("PING\tPREPAGO\t0\t0:10:00\t%1\t1234\t5678\t0:50:00\t0123456789\t3").arg(eur(0)));

    // under an alarm: GNIP once each time the whole minutes change
    t2->Alarma = true;
    t2->Tiempo = 310000;
    QCOMPARE(v.ping(t2, s2), QStringLiteral("GNIP\t"));
    QVERIFY(v.ping(t2, s2).startsWith(u"PING\tPREPAGO\t"));
    t2->Tiempo = 299000;
    QCOMPARE(v.ping(t2, s2), QStringLiteral("GNIP\t"));

    // free use, administrator mode, pause
    auto [t3, s3] = v.puesto(5, 3);
    t3->Estado = S::UsoLibre;
    QCOMPARE(v.ping(t3, s3), QStringLiteral("PING\tUSOLIBRE\t3"));
    t3->Estado = S::Pausado;
    QCOMPARE(v.ping(t3, s3), QStringLiteral("PING\tPAUSADO\t"));
}

void TstProtocolStation::loginAnswers_data()
{
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QString>("respuesta");
    QTest::newRow("wrong password") << "CLI\tana\tother" << "NOCLI\t1";
    QTest::newRow("unknown login") << "CLI\tnadie\tx" << "NOCLI\t2";
    QTest::newRow("login as SQL") << "CLI\t' OR 1=1 --\tx" << "NOCLI\t2";
    QTest::newRow("deactivated") << "CLI\tOFF\tx" << "NOCLI\t3";
    QTest::newRow("fixed at minimum") << "CLI\tMIN\tx" << "NOCLI\t4";
    QTest::newRow("variable at first price") << "CLI\tVAR\tx" << "PING\tOCUPADO";
    QTest::newRow("no time left") << "CLI\tTIME0\tx" << "NOCLI\t4";
    QTest::newRow("no band now") << "CLI\tBANDS\tx" << "NOCLI\t7";
    QTest::newRow("no tariff") << "CLI\tNOTAR\tx" << "NOCLI\t7";
    QTest::newRow("expired") << "CLI\tOLD\tx" << "NOCLI\t13";
    QTest::newRow("password case") << "CLI\tAna\tSECRET" << "PING\tOCUPADO";
    QTest::newRow("intropass") << "CLI\tNEW\twrong" << "CLI\t21";
    QTest::newRow("free-use station") << "FREEUSE" << "NOCLI\t2";
}

void TstProtocolStation::loginAnswers()
{
    QFETCH(QString, linea);
    Venue v;
    v.cuenta(cf("OFF", "x", "0", "Fija", 50000, 0, true, true));
    v.cuenta(cf("MIN", "x", "0", "Fija", 5000));
    v.cuenta(cf("VAR", "x", "0", "Variable", 8000));
    v.cuenta(cf("TIME0", "x", "2", "", 0, 0));
    v.cuenta(cf("BANDS", "x", "1", ""));
    v.cuenta(cf("NOTAR", "x", "0", "Missing"));
    v.cuenta(cf("NEW", "x", "0", "Fija", 50000, 0, true, false, true));
    CuentaFila vieja = cf("OLD", "x");
    vieja.ultima = v.clock.now().addDays(-31);
    v.cuenta(vieja);
    v.proto.setOpciones(OpcionesProtocolo{false, 1, 30});
    auto [t, s] = v.puesto(3);
    if (linea == u"FREEUSE") {
        t->Estado = S::UsoLibre;
        linea = QStringLiteral("CLI\tana\tsecret");
    }
    QVERIFY(v.dice(s, linea));
    v.tick();
    QTEST(v.ping(t, s).section(u'\t', 0, 1), "respuesta");
    // a refusal is sent once; then the status line again
    QVERIFY(v.ping(t, s).startsWith(u"PING\t"));
    if (t->Estado != S::Contador && t->Estado != S::UsoLibre)
        QVERIFY(t->Cuenta.isEmpty());
}

void TstProtocolStation::inSessionElsewhere()
{
    Venue v;
    auto [t2, s2] = v.puesto(2);
    auto [t5, s5] = v.puesto(5);
    QVERIFY(v.dice(s2, "CLI\tana\tsecret"));
    QCOMPARE(t2->Estado, S::Contador);
    QVERIFY(v.dice(s5, "CLI\tANA\tsecret"));
    QCOMPARE(t5->Estado, S::Libre);
    QCOMPARE(v.ping(t5, s5), QStringLiteral("NOCLI\t5"));
    QVERIFY(t5->CuentaOcupada);
}

void TstProtocolStation::intropassAndSetpass()
{
    Venue v;
    v.cuenta(cf("NEW", "x", "0", "Fija", 50000, 0, true, false, true));
    auto [t, s] = v.puesto(3);
    QVERIFY(v.dice(s, "CLI\tnew\tx"));
    QCOMPARE(v.ping(t, s), QStringLiteral("CLI\t21"));
    QVERIFY(v.dice(s, "SETPASS\tquo'te\t1"));
    QCOMPARE(v.ping(t, s), QStringLiteral("SETPASS\t11"));
    QCOMPARE(v.base.db().scalar("SELECT pass FROM cuentas WHERE login = 'NEW'").toString(), QStringLiteral("quo'te"));
    QCOMPARE(v.base.db().scalar("SELECT intropass FROM cuentas WHERE login = 'NEW'").toInt(), 0);
    // the first password is chosen once
    QVERIFY(v.dice(s, "SETPASS\tagain\t1"));
    QCOMPARE(v.ping(t, s), QStringLiteral("SETPASS\t0"));
    QVERIFY(v.dice(s, "CLI\tnew\tQUO'TE"));
    QCOMPARE(t->Estado, S::Contador);
    // a password change of the account in session
    QVERIFY(v.dice(s, "SETPASS\tthird\t0"));
    QCOMPARE(v.ping(t, s), QStringLiteral("SETPASS\t1"));
    QCOMPARE(t->Pass, QStringLiteral("third"));
}

void TstProtocolStation::loginOverRunningSession()
{
    // A login at a station with an anonymous counter session closes that session first (ticket,
    // log line) instead of carrying its time and cost into the account's session.
    Venue v;
    auto [t, s] = v.puesto(3);
    t->Estado = S::Contador;
    t->TipoTarifa = QStringLiteral("0");
    t->Tarifa = QStringLiteral("Fija");
    t->Ticket = QStringLiteral("000042");
    v.tick();
    for (int i = 0; i < 60; ++i)
        v.tick();
    QVERIFY(t->Tiempo >= 60000);
    QVERIFY(v.dice(s, "CLI\tana\tsecret"));
    QCOMPARE(t->Estado, S::Contador);
    QCOMPARE(t->Cuenta, QStringLiteral("ana"));
    const auto tickets = v.rec.callsNamed(QStringLiteral("CerrarTicketContador"));
    QCOMPARE(tickets.size(), 1);
    QCOMPARE(tickets.first().args.value(3).toString(), QString());   // the anonymous session
    QVERIFY(t->Ticket.isEmpty());
    v.tick();
    QCOMPARE(t->Tiempo, qint64(0));
    QCOMPARE(t->Coste, Money::fromRaw(5000));
}

void TstProtocolStation::stationLines()
{
    Venue v;
    auto [t, s] = v.puesto(3);
    auto [otro, so] = v.puesto(4);
    // CLINO frees the station; the next tick closes the session
    QVERIFY(v.dice(s, "CLI\tana\tsecret"));
    v.tick();
    QVERIFY(v.dice(s, "CLINO\t"));
    QCOMPARE(t->Estado, S::Libre);
    v.tick();
    QVERIFY(t->Cuenta.isEmpty());
    QCOMPARE(v.rec.callsNamed(QStringLiteral("CargarSesionCuenta")).size(), 1);
    // TARNO and FINPAU free it as well
    t->Estado = S::Pausado;
    QVERIFY(v.dice(s, "FINPAU\t"));
    QCOMPARE(t->Estado, S::Libre);
    t->Estado = S::Contador;
    QVERIFY(v.dice(s, "TARNO\t"));
    QCOMPARE(t->Estado, S::Libre);
    // PINGTAR: reported session (state 6, last line repeated), ACK frees; junk numbers read as 0.
    // A free station has no session to report on: its time and amount stay as measured (the
    // ranges against the measure are in tst_protocol_hostile).
    QVERIFY(v.dice(s, "PINGTAR\t90\t1.25"));
    QCOMPARE(t->Estado, S::PingTarifa);
    QCOMPARE(t->Tiempo, qint64(0));
    QCOMPARE(t->CostePrepago, Money());
    const QString antes = t->Linea;
    QCOMPARE(v.ping(t, s), antes);
    QVERIFY(v.dice(s, "ACK\t"));
    QCOMPARE(t->Estado, S::Libre);
    // on a stopped station PINGTAR changes the figures, not the state
    t->Estado = S::Detenido;
    t->EstadoAnterior = S::Contador;
    QVERIFY(v.dice(s, "PINGTAR\tabc\tx"));
    QCOMPARE(t->Estado, S::Detenido);
    QCOMPARE(t->Tiempo, qint64(0));
    QCOMPARE(t->CostePrepago, Money());
    // a message names only its own station
    QCOMPARE(otro->Estado, S::Libre);
    QCOMPARE(otro->Recibido, QStringLiteral("ACK\t"));
    // print jobs reach the print monitor; a job with a non-numeric page count is dropped
    QSignalSpy pausados(&v.proto, &StationProtocol::trabajoPausado);
    QVERIFY(v.dice(s, "IMPPAU\tLaser\t7\tdoc.pdf\t3\t2"));
    QVERIFY(v.dice(s, "IMPPAU\tLaser\t8\tdoc.pdf\tthree\t2"));
    QCOMPARE(pausados.size(), 1);
    QSignalSpy hechos(&v.proto, &StationProtocol::trabajoConfirmado);
    QVERIFY(v.dice(s, "IMPCON\t2\tLaser\t7\t1"));
    QCOMPARE(hechos.size(), 1);
    QCOMPARE(t->TrabajoNumero, 7);
    QCOMPARE(t->TrabajoImpresora, QStringLiteral("Laser"));
}

void TstProtocolStation::adminMode()
{
    Venue v;
    auto [t, s] = v.puesto(3);
    t->Estado = S::Contador;
    t->EstadoAnterior = S::Contador;
    QVERIFY(v.dice(s, "ADM"));
    QCOMPARE(t->Estado, S::Administrador);
    QCOMPARE(t->EstadoAnterior, S::Contador);
    QVERIFY(t->RedibujarDetalle);
    QCOMPARE(v.ping(t, s), QStringLiteral("PING\tADM\t"));
    // only FINADM and MSG are understood in administrator mode
    QVERIFY(v.dice(s, "CLINO\t"));
    QCOMPARE(t->Estado, S::Administrador);
    QVERIFY(v.dice(s, "MSG\thola"));
    QCOMPARE(t->ChatRecibido, QStringList{QStringLiteral("hola")});
    v.clock.advanceMs(5000);
    QVERIFY(v.dice(s, "FINADM"));
    QCOMPARE(t->Estado, S::Contador);
    QCOMPARE(t->UltimoTick, v.clock.monotonicMs());
    const auto log = v.rec.callsNamed(QStringLiteral("EscribirLog"));
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(0).args.value(5).toInt(), int(SessionLogEvent::AdminStarted));
    QCOMPARE(log.at(0).args.value(4).toInt(), 1);
    QCOMPARE(log.at(1).args.value(5).toInt(), int(SessionLogEvent::AdminEnded));
}

void TstProtocolStation::msgDropsQueuedCommand()
{
    Venue v;
    auto [t, s] = v.puesto(3);
    t->ModoApagado = 1;
    t->PendingCommand = Comando::Off;
    QVERIFY(v.dice(s, "MSG\tneed\thelp"));
    QCOMPARE(t->PendingCommand, Comando::Ninguno);
    QCOMPARE(v.ping(t, s), QStringLiteral("PING\tLIBRE\t"));
    QCOMPARE(t->ChatRecibido, QStringList{QStringLiteral("need\thelp")});
    // chat texts to the station go out in order, one per line
    t->ChatEnviar = QStringList{QStringLiteral("uno"), QStringLiteral("dos\rOFF\t0")};
    t->PendingCommand = Comando::Msg;
    QCOMPARE(v.ping(t, s), QStringLiteral("MSG\tuno"));
    QCOMPARE(v.ping(t, s), QStringLiteral("MSG\tdos OFF\t0"));
    QCOMPARE(v.ping(t, s), QStringLiteral("PING\tLIBRE\t"));
}

void TstProtocolStation::offline()
{
    Venue v;
    // a station that never spoke has no connection: offline at its first send
    TTareaCliente *mudo = orvtest::altaPuesto(v.model, 9);
    QVERIFY(mudo->Desconectado());   // shown offline before any send: its client never spoke
    mudo->Ping();
    QVERIFY(mudo->SinConexion);
    auto [t, s] = v.puesto(3);
    t->SinConexion = true;
    QVERIFY(v.dice(s, "MSG\thi"));
    QVERIFY(!t->SinConexion);
    QVERIFY(!t->Desconectado());
    QVERIFY(v.rec.filas.contains(t->Indice));
    QCOMPARE(v.ping(t, s), QStringLiteral("PING\tLIBRE\t"));
    // the client goes away: the next send marks the station offline, once
    s->desconectar();
    QVERIFY(QTest::qWaitFor([&] { return v.proto.conexiones() == 0; }, 3000));
    t->Ping();
    QVERIFY(t->SinConexion);
}

void TstProtocolStation::coalescedAndSplitReads()
{
    Venue v;
    auto [t, s] = v.puesto(3);
    auto [t4, s4] = v.puesto(4);
    // two messages in one write, one without a line end at all
    const qint64 antes = v.proto.mensajesProcesados();
    s->enviarBytes("PC3\t10.0.0.3\tMSG\tuno\r\nPC3\t10.0.0.3\tMSG\tdos");
    QVERIFY(QTest::qWaitFor([&] { return v.proto.mensajesProcesados() >= antes + 2; }, 3000));
    QCOMPARE(t->ChatRecibido, (QStringList{QStringLiteral("uno"), QStringLiteral("dos")}));
    // a line split over two reads: each half is a message of its own; neither frees the station
    t4->Estado = S::Contador;
    const qint64 total = v.proto.mensajesProcesados() + v.proto.mensajesDescartados();
    s4->enviarBytes("PC4\t10.0.0.4\tCLI");
    QVERIFY(QTest::qWaitFor([&] { return v.proto.mensajesProcesados() + v.proto.mensajesDescartados() > total; }, 3000));
    s4->enviarBytes("NO\t\r");
    QVERIFY(QTest::qWaitFor([&] { return v.proto.mensajesProcesados() + v.proto.mensajesDescartados() > total + 1; }, 3000));
    QCOMPARE(t4->Estado, S::Contador);
    // Windows-1252 both ways
    QVERIFY(v.dice(s, QStringLiteral("MSG\t5 € señal")));
    QCOMPARE(t->ChatRecibido.last(), QStringLiteral("5 € señal"));
    // the first identifier alone names a station too (host names)
    QVERIFY(v.dice(s4, "x")); // dropped: no TABs
    s4->enviarBytes("10.0.0.4\tunknown\tTARNO\t\r");
    QVERIFY(QTest::qWaitFor([&] { return t4->Estado == S::Libre; }, 3000));
}

void TstProtocolStation::junkAndFloods()
{
    Venue v;
    auto [t, s] = v.puesto(3);
    auto [t4, s4] = v.puesto(4);
    t4->Estado = S::Contador;
    // binary junk, a huge line, a message naming no station, one with empty identifiers
    QByteArray junk;
    for (int i = 0; i < 5000; ++i)
        junk.append(char(i * 37 % 256));
    s->enviarBytes(junk);
    s->enviarBytes(QByteArray("PC3\t10.0.0.3\tMSG\t") + QByteArray(200000, 'x'));
    s->enviarBytes("PC9\t10.0.0.99\tCLINO\t\r\n\t\tCLINO\t\r\n");
    // a flood of lines for another station in one write
    QByteArray flood;
    for (int i = 0; i < 20000; ++i)
        flood += "PC4\t10.0.0.4\tCLI\tana\tsecret\r\n";
    s->enviarBytes(flood);
    // the console keeps serving: a normal line afterwards is handled at once
    QVERIFY(QTest::qWaitFor([&] { return v.proto.mensajesDescartados() >= 3; }, 3000));
    QVERIFY(v.dice(s4, "MSG\tstill here"));
    QCOMPARE(t4->ChatRecibido.last(), QStringLiteral("still here"));
    QCOMPARE(v.ping(t4, s4).left(5), QStringLiteral("PING\t"));
    QVERIFY(t->ChatRecibido.isEmpty());
    // abruptly dropped connections
    s->socket().abort();
    s4->socket().abort();
    QVERIFY(QTest::qWaitFor([&] { return v.proto.conexiones() == 0; }, 3000));
    t->Ping();
    t4->Ping();
    QVERIFY(t->SinConexion && t4->SinConexion);
}

void TstProtocolStation::consoleWiring()
{
    // The console's subsystems with the protocol put in place as the main window does: the
    // server socket's connections reach it, the stations' pings go through it, and once it is
    // gone neither does.
    FakeClock clock;
    orvtest::TestDb base(DbEngine::SQLite, orvtest::TestDb::Seeded);
    base.db().exec(QStringLiteral("UPDATE opciones SET tiemporestante = 1"));
    QTemporaryDir logs;
    PuestosSubsystems subs([&] { return &base.db(); }, &clock, logs.path());
    subs.createStationLists();
    TTareaCliente *t = orvtest::altaPuesto(subs.puestos(), 3);
    QObject ventana;
    StationProtocol *proto = InstalarProtocolo(subs, new StationProtocol(subs.puestos(), &ventana));
    QVERIFY(proto);
    QCOMPARE(subs.puestos().entorno().link, static_cast<StationLink *>(proto));
    QVERIFY(proto->opciones().tiemporestante);
    ServidorPuestos server;
    QObject::connect(&server, &ServidorPuestos::conexionNueva, [&](ConexionPuesto *c) { subs.clientConnected(c); });
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    SimStation sim(QStringLiteral("PC3"), QStringLiteral("10.0.0.3"));
    sim.conectar(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(QTest::qWaitFor([&] { return proto->conexiones() == 1; }, 3000));
    sim.enviar(QStringLiteral("ACK\t"));
    QVERIFY(QTest::qWaitFor([&] { return !t->Socket.isNull(); }, 3000));
    t->Ping();
    QVERIFY(QTest::qWaitFor([&] { return !sim.recibidas().isEmpty(); }, 3000));
    QCOMPARE(sim.recibidas().first(), QStringLiteral("PING\tLIBRE\t"));

    delete proto;
    QVERIFY(!subs.puestos().entorno().link);
    QVERIFY(!subs.stationClients);
    // without the protocol a new connection is dropped
    SimStation otra(QStringLiteral("PC4"), QStringLiteral("10.0.0.4"));
    QSignalSpy fuera(&otra, &SimStation::desconectada);
    otra.conectar(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(fuera.wait(3000));
}

QTEST_GUILESS_MAIN(TstProtocolStation)
#include "tst_protocol_station.moc"
