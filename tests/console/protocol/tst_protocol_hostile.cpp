// A hostile client on the station port, over a real loopback socket: reported times held to what
// the console measured, login guessing slowed down, lines and connections from where no station
// can be refused, and floods of chat texts, administrator switches and connections bounded.
// The lines from a second network namespace are in tst_protocol_netns.
#include "common/ConsolaLoopback.h"
#include "shared/stationlog/SessionLog.h"
#include <QElapsedTimer>
#include <QTcpSocket>

using namespace orv;
using S = StationState;

namespace {

Ttarifas fija()
{
    Ttarifas t;
    t.Nombre = QStringLiteral("Fija");
    t.CosHora = Money::fromUnits(3);
    t.CosMin = Money::fromRaw(5000);
    return t;
}

struct Consola : orvtest::ConsolaLoopback {
    explicit Consola(orvtest::TestDb &b, const LimitesProtocolo &limites = {}) : ConsolaLoopback(b, fija(), limites)
    {
        db().exec(QStringLiteral("UPDATE opciones SET cad_cue = 2"));
        db().exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bloquear, desactivada, "
                                 "intropass, nomodpass, id_level) VALUES ('TIM', 'T', '2', '', 0, 7200, 0, 0, 0, 0, 3)"));
        db().exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bloquear, desactivada, "
                                 "intropass, nomodpass, id_level) VALUES ('ANA', 'SECRET', '0', 'Fija', 500000, 0, 0, 0, 0, 0, 3)"));
        db().exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bloquear, desactivada, "
                                 "intropass, nomodpass, id_level) VALUES ('123456', '0042', '9', '', 0, 3600, 0, 0, 0, 0, 3)"));
    }
    void tick(std::int64_t ms = 1000)
    {
        clock.advanceMs(ms);
        subs.timerPuestos();
    }
    int bono(const QString &login)
    {
        return db().scalar(QStringLiteral("SELECT bonotiempo FROM cuentas WHERE login = ?"), {login}).toInt();
    }
    QList<SessionLogEntry> log()
    {
        return LeerLog(subs.sessionLog().fileFor(clock.now().date())).entries;
    }
};

} // namespace

class TstProtocolHostile : public QObject {
    Q_OBJECT
private slots:
    void reportedTimesHeldToTheMeasure_data();
    void reportedTimesHeldToTheMeasure();
    void loginGuessingSlowedDown();
    void addressesOfTheVenue_data();
    void addressesOfTheVenue();
    void floodsBounded();
    void connectionsBounded();
    void hostSessionKeptByItsAddress();
};

void TstProtocolHostile::reportedTimesHeldToTheMeasure_data()
{
    QTest::addColumn<QString>("linea");
    QTest::addColumn<int>("minimo");   // seconds charged at least
    QTest::addColumn<int>("maximo");   // and at most
    // A time account's 27 s session: what the station reports can lower the charge by the
    // tolerance at most, never raise it above the time used, never below zero.
    QTest::newRow("zero left") << QStringLiteral("PINGTAR\t0\t0") << 27 << 27;
    QTest::newRow("int max left") << QStringLiteral("PINGTAR\t2147483647\t0") << 25 << 27;
    QTest::newRow("negative") << QStringLiteral("PINGTAR\t-5000000\t0") << 27 << 27;
    QTest::newRow("junk") << QStringLiteral("PINGTAR\tabc\txyz") << 27 << 27;
    QTest::newRow("honest") << QStringLiteral("PINGTAR\t7173000\t0") << 27 << 27;
    QTest::newRow("one second less") << QStringLiteral("PINGTAR\t7174000\t0") << 26 << 26;
}

void TstProtocolHostile::reportedTimesHeldToTheMeasure()
{
    QFETCH(QString, linea);
    QFETCH(int, minimo);
    QFETCH(int, maximo);
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    Consola c(b);
    TTareaCliente *p = c.puesto(1);
    auto cl = c.cliente(1);
    QVERIFY(c.dice(*cl, QStringLiteral("CLI\tTIM\tT")));
    QCOMPARE(p->Estado, S::Prepago);
    c.tick();
    for (int i = 0; i < 27; ++i)
        c.tick();
    QCOMPARE(p->Tiempo, 7173000);
    QVERIFY(c.dice(*cl, linea));
    QVERIFY(c.dice(*cl, QStringLiteral("ACK\t")));
    QCOMPARE(p->Estado, S::Libre);
    const int usado = 7200 - c.bono(QStringLiteral("TIM"));
    QVERIFY2(usado >= minimo && usado <= maximo, qPrintable(QString::number(usado)));
    const QList<SessionLogEntry> log = c.log();
    QCOMPARE(log.size(), 1);
    QVERIFY(log[0].seconds >= 0);
    QCOMPARE(log[0].seconds, usado);

    // A counter session: the time used is never raised by a report.
    TTareaCliente *q = c.puesto(2);
    auto c2 = c.cliente(2);
    QVERIFY(c.dice(*c2, QStringLiteral("CLI\tANA\tSECRET")));
    c.tick();
    c.tick(60000);
    QVERIFY(c.dice(*c2, QStringLiteral("PINGTAR\t2147483647\t0")));
    QCOMPARE(q->Tiempo, 60000);
    QVERIFY(c.dice(*c2, QStringLiteral("PINGTAR\t-1\t0")));
    QVERIFY(q->Tiempo >= 58000 && q->Tiempo <= 60000);
}

void TstProtocolHostile::loginGuessingSlowedDown()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    LimitesProtocolo l;
    l.msFrenoLogin = 200;
    l.msFrenoLoginMax = 1600;
    Consola c(b, l);
    TTareaCliente *p = c.puesto(1);
    auto cl = c.cliente(1);
    // A customer who mistypes twice notices nothing.
    QVERIFY(c.dice(*cl, QStringLiteral("CLI\t123456\t1111")));
    QCOMPARE(p->CodigoNoCli, 1);
    QVERIFY(c.dice(*cl, QStringLiteral("CLI\t123456\t2222")));
    QCOMPARE(c.proto->loginsFrenados(), 0);
    QVERIFY(c.dice(*cl, QStringLiteral("CLI\t123456\t0042")));
    QCOMPARE(p->Estado, S::Prepago);
    QVERIFY(c.dice(*cl, QStringLiteral("CLINO\t")));

    // A burst of guesses: after two refusals each check waits, doubling up to the maximum, and
    // the answers stay the refusal codes.
    QElapsedTimer reloj;
    reloj.start();
    int comprobados = 0;
    for (int i = 0; i < 200; ++i)
        QVERIFY(c.dice(*cl, QStringLiteral("CLI\t123456\t%1").arg(1000 + i, 4, 10, QLatin1Char('0'))));
    // Three were checked at once (the third refusal starts the wait); every other line was held
    // back, and only the latest held line of the station is checked when each wait ends
    // (0.2, 0.4, 0.8, 1.6 s ...).
    comprobados = int(200 - c.proto->loginsFrenados());
    QCOMPARE(comprobados, 3);
    QTest::qWait(3000);
    QVERIFY(reloj.elapsed() < 10000);
    QCOMPARE(p->Estado, S::Libre);
    QCOMPARE(p->CodigoNoCli, 1);
    // At the maximum wait, 10,000 guesses take 10,000 x 30 s by default: days, not seconds.
    QCOMPARE(LimitesProtocolo().msFrenoLoginMax, 30000);
}

void TstProtocolHostile::addressesOfTheVenue_data()
{
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<bool>("admitida");
    QTest::newRow("loopback") << "127.0.0.1" << true;
    QTest::newRow("loopback 8") << "127.3.2.1" << true;
    QTest::newRow("10/8") << "10.20.30.40" << true;
    QTest::newRow("172.16/12") << "172.16.0.9" << true;
    QTest::newRow("172.31/12") << "172.31.255.1" << true;
    QTest::newRow("172.32 public") << "172.32.0.1" << false;
    QTest::newRow("192.168/16") << "192.168.1.103" << true;
    QTest::newRow("public v4") << "198.51.100.7" << false;
    QTest::newRow("link-local v4 not listed") << "169.254.1.1" << false;
    QTest::newRow("v6 loopback") << "::1" << true;
    QTest::newRow("v6 unique-local") << "fd12:3456::1" << true;
    QTest::newRow("v6 link-local") << "fe80::1" << true;
    QTest::newRow("v6 global") << "2001:db8::1" << false;
    QTest::newRow("v4-mapped private") << "::ffff:192.168.0.5" << true;
    QTest::newRow("v4-mapped public") << "::ffff:8.8.8.8" << false;
}

void TstProtocolHostile::addressesOfTheVenue()
{
    QFETCH(QString, direccion);
    QFETCH(bool, admitida);
    QCOMPARE(DireccionDeLaSala(QHostAddress(direccion)), admitida);
}

void TstProtocolHostile::floodsBounded()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    Consola c(b);
    TTareaCliente *p = c.puesto(1);
    TTareaCliente *q = c.puesto(2);
    auto flood = c.cliente(1);
    auto buena = c.cliente(2);
    QVERIFY(c.dice(*buena, QStringLiteral("ACK\t")));
    // Chat: the queue of a station keeps its newest texts only, and the operator hears of it once.
    const qint64 antes = c.proto->mensajesProcesados();
    for (int i = 0; i < 2000; ++i)
        flood->dice(QStringLiteral("MSG\tspam %1 ").arg(i) + QString(1000, QLatin1Char('x')));
    QVERIFY(QTest::qWaitFor([&] { return c.proto->mensajesProcesados() > antes + 100; }, 5000));
    QTest::qWait(500);
    QVERIFY2(p->ChatRecibido.size() <= LimitesProtocolo().chatsPorPuesto, qPrintable(QString::number(p->ChatRecibido.size())));
    QVERIFY(c.subs.avisos().abierto(AvisosConsola::Puestos));
    QCOMPARE(c.subs.avisos().textos(AvisosConsola::Puestos).size(), 1);
    // The well-behaved station still gets its line.
    QCOMPARE(c.ping(q, *buena), QStringLiteral("PING\tLIBRE\t"));

    // Administrator mode switched a thousand times: the log gets a burst's worth.
    for (int i = 0; i < 1000; ++i) {
        flood->dice(QStringLiteral("ADM"));
        flood->dice(QStringLiteral("FINADM"));
    }
    QTest::qWait(1500);
    const int lineas = c.log().size();
    QVERIFY2(lineas <= LimitesProtocolo().registrosRafaga + 2, qPrintable(QString::number(lineas)));
    QVERIFY(lineas >= 2);
}

void TstProtocolHostile::connectionsBounded()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    LimitesProtocolo l;
    l.conexionesPorDireccion = 2;   // loopback: 32
    l.msSinNombre = 400;
    Consola c(b, l);
    TTareaCliente *p = c.puesto(1);
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < 40; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, c.server.serverPort());
        QVERIFY(s->waitForConnected(3000));
        sockets.push_back(std::move(s));
    }
    QVERIFY(QTest::qWaitFor([&] { return c.proto->conexiones() == 32; }, 3000));
    QTest::qWait(100);
    QCOMPARE(c.proto->conexiones(), 32);
    // Connections that never name a station are closed after a while; then a station connects.
    QVERIFY(QTest::qWaitFor([&] { return c.proto->conexiones() == 0; }, 3000));
    auto cl = c.cliente(1);
    QVERIFY(c.dice(*cl, QStringLiteral("ACK\t")));
    QTest::qWait(600);
    QCOMPARE(c.proto->conexiones(), 1);
    QCOMPARE(c.ping(p, *cl), QStringLiteral("PING\tLIBRE\t"));
}

void TstProtocolHostile::hostSessionKeptByItsAddress()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    Consola c(b);
    c.db().exec(QStringLiteral("UPDATE opciones SET Host = 1"));
    c.model().LeerOpciones();
    QVERIFY(c.model().Host());
    TTareaCliente *p = orvtest::altaPuesto(c.model(), 1, {.clave = QStringLiteral("PC1")});
    const quint16 port = c.server.serverPort();
    orvtest::StationClient duena(QStringLiteral("PC1"), QStringLiteral("10.0.0.1"), port, QStringLiteral("127.0.0.2"));
    orvtest::StationClient otra(QStringLiteral("PC1"), QStringLiteral("10.0.0.9"), port, QStringLiteral("127.0.0.3"));
    QVERIFY(duena.conectado());
    QVERIFY(otra.conectado());
    auto ignorada = [&](orvtest::StationClient &cl, const QString &linea) {
        const qint64 antes = c.proto->rechazadosPorOrigen();
        cl.dice(linea);
        return QTest::qWaitFor([&] { return c.proto->rechazadosPorOrigen() > antes; }, 3000);
    };
    auto avisos = [&](const QString &desde) {
        int n = 0;
        for (const QString &t : c.subs.avisos().textos(AvisosConsola::Puestos))
            n += t.contains(QStringLiteral("desde ") + desde + QStringLiteral(" hasta")) ? 1 : 0;
        return n;
    };

    QVERIFY(c.dice(duena, QStringLiteral("CLI\tANA\tSECRET")));
    QCOMPARE(p->Estado, S::Contador);
    // Another host naming the station can neither end the session, log in over it, nor have its
    // lines answered (the status line, password included, goes to the session's own connection).
    QVERIFY(ignorada(otra, QStringLiteral("CLINO\t")));
    QVERIFY(ignorada(otra, QStringLiteral("CLI\tTIM\tT")));
    QVERIFY(ignorada(otra, QStringLiteral("ACK\t")));
    QCOMPARE(p->Estado, S::Contador);
    QCOMPARE(p->Cuenta, QStringLiteral("ANA"));
    QVERIFY(c.ping(p, duena).contains(QStringLiteral("ANA")));
    QTest::qWait(100);
    QCOMPARE(otra.lineas().size(), 0);
    // The operator hears of that address once.
    QCOMPARE(avisos(QStringLiteral("127.0.0.3")), 1);

    // Once the session ends, the station is anyone's again: the other host's session is its own.
    QVERIFY(c.dice(duena, QStringLiteral("CLINO\t")));
    QCOMPARE(p->Estado, S::Libre);
    QVERIFY(c.dice(otra, QStringLiteral("CLI\tTIM\tT")));
    QCOMPARE(p->Cuenta, QStringLiteral("TIM"));
    QVERIFY(ignorada(duena, QStringLiteral("CLINO\t")));
    QCOMPARE(p->Cuenta, QStringLiteral("TIM"));
    QCOMPARE(avisos(QStringLiteral("127.0.0.2")), 1);
}

QTEST_GUILESS_MAIN(TstProtocolHostile)
#include "tst_protocol_hostile.moc"
