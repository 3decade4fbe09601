// The stations' connections outside Qt's loop, over real loopback sockets: many connections each
// read and answered on its own, a reader that closes another connection in the same turn, the
// descriptor limit, and, through the station protocol as the console installs it, a station that
// stops reading, one that goes while lines wait for it, and one that goes in the middle of a line.
#include <QtTest>
#include "common/ConsolaLoopback.h"
#include "console/protocol/ConexionesPuestos.h"
#include "console/protocol/ServidorPuestos.h"
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orv;

namespace {

// A station's end of the line as a bare socket, so that nothing reads for it unless asked.
class Cliente {
public:
    explicit Cliente(quint16 puerto, int bufferRecepcion = 0)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0)
            return;
        if (bufferRecepcion > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bufferRecepcion, sizeof bufferRecepcion);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(puerto);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~Cliente() { cerrar(); }
    Cliente(const Cliente &) = delete;
    Cliente &operator=(const Cliente &) = delete;

    bool conectado() const { return fd_ >= 0; }
    void envia(const QByteArray &b) const { QCOMPARE_EQ(::send(fd_, b.constData(), size_t(b.size()), MSG_NOSIGNAL), b.size()); }
    // Takes what has arrived; false once the console closed the line.
    bool lee()
    {
        char buf[16384];
        for (;;) {
            const ssize_t r = ::read(fd_, buf, sizeof buf);
            if (r > 0)
                recibido.append(buf, r);
            else
                return r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    void cerrar()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    QByteArray recibido;

private:
    int fd_ = -1;
};

bool esperar(const std::function<bool()> &cond, int ms = 5000)
{
    return QTest::qWaitFor(cond, ms);
}

} // namespace

class TstConexionesPuestos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ElevarLimiteDescriptores(); }
    void muchasConexiones();
    void cerradaPorOtraEnElMismoTurno();
    void limiteDeDescriptores();
    void lectorLento_data() { orvtest::addEngineRows(); }
    void lectorLento();
    void seVaConLineasEnCola_data() { orvtest::addEngineRows(); }
    void seVaConLineasEnCola();
    void seVaAMitadDeLinea_data();
    void seVaAMitadDeLinea();
};

// 400 connections at once: each one's bytes reach its own reader and its answer only its client;
// the ones that go are noticed and the others keep being served.
void TstConexionesPuestos::muchasConexiones()
{
    ServidorPuestos server;
    server.setListenBacklogSize(1024);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    int cerradas = 0;
    QObject::connect(&server, &ServidorPuestos::conexionNueva, [&](ConexionPuesto *c) {
        QCOMPARE(c->peerAddress(), QHostAddress(QHostAddress::LocalHost));
        c->setLector([c](QByteArrayView d) { QVERIFY(c->escribir("eco:" + d.toByteArray())); });
        c->setAlCerrar([&cerradas] { ++cerradas; });
    });
    constexpr int N = 400;
    std::vector<std::unique_ptr<Cliente>> clientes;
    for (int i = 0; i < N; ++i) {
        clientes.push_back(std::make_unique<Cliente>(server.serverPort()));
        QVERIFY(clientes.back()->conectado());
    }
    QVERIFY(esperar([&] { return server.abiertas() == N; }));
    for (int i = 0; i < N; ++i)
        clientes[std::size_t(i)]->envia(QByteArray::number(i) + '\r');
    auto todosContestados = [&](int desde) {
        for (int i = desde; i < N; ++i) {
            Cliente &c = *clientes[std::size_t(i)];
            c.lee();
            if (c.recibido.size() < QByteArray("eco:" + QByteArray::number(i) + '\r').size())
                return false;
        }
        return true;
    };
    QVERIFY(esperar([&] { return todosContestados(0); }));
    for (int i = 0; i < N; ++i)
        QCOMPARE(clientes[std::size_t(i)]->recibido, "eco:" + QByteArray::number(i) + '\r');

    for (int i = 0; i < N / 2; ++i)
        clientes[std::size_t(i)]->cerrar();
    QVERIFY(esperar([&] { return cerradas == N / 2; }));
    QCOMPARE(server.abiertas(), N / 2);
    for (int i = N / 2; i < N; ++i) {
        clientes[std::size_t(i)]->recibido.clear();
        clientes[std::size_t(i)]->envia(QByteArray::number(i) + '\r');
    }
    QVERIFY(esperar([&] { return todosContestados(N / 2); }));
}

// A reader that closes another connection ready in the same turn: that one is not read, its
// pointer holds until the turn is over, and it is gone after.
void TstConexionesPuestos::cerradaPorOtraEnElMismoTurno()
{
    ServidorPuestos server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    std::vector<QPointer<ConexionPuesto>> conexiones;
    QObject::connect(&server, &ServidorPuestos::conexionNueva, [&](ConexionPuesto *c) { conexiones.emplace_back(c); });
    Cliente a(server.serverPort()), b(server.serverPort());
    QVERIFY(esperar([&] { return conexiones.size() == 2; }));
    int lecturas = 0;
    bool otraSeguiaAhi = false;
    for (std::size_t i = 0; i < 2; ++i) {
        QPointer<ConexionPuesto> otra = conexiones[1 - i];
        conexiones[i]->setLector([&, otra](QByteArrayView) {
            ++lecturas;
            otra->cerrar();
            otraSeguiaAhi = !otra.isNull() && !otra->conectada();
        });
    }
    a.envia("uno\r");
    b.envia("dos\r");
    QVERIFY(esperar([&] { return lecturas > 0; }));
    QTest::qWait(100);
    QCOMPARE(lecturas, 1);
    QVERIFY(otraSeguiaAhi);
    QCOMPARE(std::count_if(conexiones.begin(), conexiones.end(), [](const auto &c) { return c.isNull(); }), 1);
    QCOMPARE(server.abiertas(), 1);
}

// Near the process's descriptor limit the server stops taking connections (those already waiting
// are closed), and takes them again as soon as one of its connections goes.
void TstConexionesPuestos::limiteDeDescriptores()
{
    rlimit antes{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &antes) == 0);
    ServidorPuestos server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    std::vector<QPointer<ConexionPuesto>> servidas;
    QObject::connect(&server, &ServidorPuestos::conexionNueva, [&](ConexionPuesto *c) {
        servidas.emplace_back(c);
        c->setLector([c](QByteArrayView d) { c->escribir(d); });
    });
    // Room for 10 descriptors below the reserve: clients and accepted ends share them.
    const int libre = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
    ::close(libre);
    rlimit bajo = antes;
    bajo.rlim_cur = rlim_t(libre + 10 + ServidorPuestos::Reserva);
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &bajo) == 0);
    auto restaurar = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &antes); });
    std::vector<std::unique_ptr<Cliente>> clientes;
    for (int i = 0; i < 8; ++i)
        clientes.push_back(std::make_unique<Cliente>(server.serverPort()));
    QVERIFY(esperar([&] { return server.enPausa(); }));
    QTest::qWait(600);
    const std::size_t tomadas = servidas.size();
    QVERIFY2(tomadas > 0 && tomadas < 8, qPrintable(QString::number(tomadas)));
    QVERIFY(server.enPausa());
    QCOMPARE(std::size_t(server.abiertas()), tomadas);
    QVERIFY(server.rechazadas() > 0);

    // A served connection goes: the port listens again and the next station is answered.
    clientes.front()->cerrar();
    QVERIFY(esperar([&] { return !server.enPausa(); }));
    Cliente nuevo(server.serverPort());
    nuevo.envia("hola\r");
    QVERIFY(esperar([&] { nuevo.lee(); return nuevo.recibido == "hola\r"; }));
    QCOMPARE(servidas.size(), tomadas + 1);
}

namespace {

// The console's station protocol on a loopback server whose connections send through a small
// buffer, station 1 keyed "10.0.0.1", and a bare client that spoke for it.
struct LineaLenta {
    orvtest::ConsolaLoopback c;
    TTareaCliente *t;
    std::unique_ptr<Cliente> cliente;
    QByteArray ping;

    explicit LineaLenta(orvtest::TestDb &b) : c(b, tarifa())
    {
        // Accepted connections take the listening socket's buffer size.
        const int pequeno = 4096;
        ::setsockopt(int(c.server.socketDescriptor()), SOL_SOCKET, SO_SNDBUF, &pequeno, sizeof pequeno);
        t = c.puesto(1);
        cliente = std::make_unique<Cliente>(c.server.serverPort(), pequeno);
        ping = protocolo::LineaParaEnviar(QStringLiteral("PING\tLIBRE\t"));
    }
    static Ttarifas tarifa()
    {
        Ttarifas f;
        f.Nombre = QStringLiteral("Fija");
        f.CosHora = Money::fromRaw(20000);
        return f;
    }
    bool habla()
    {
        const qint64 antes = c.proto->mensajesProcesados();
        cliente->envia("PC1\t10.0.0.1\tACK\t\r");
        return esperar([&] { return c.proto->mensajesProcesados() > antes && !t->Socket.isNull() && !t->SinConexion; });
    }
    // Pings until the line is given up; the pings that went out.
    int pingHastaPerderla()
    {
        int enviados = 0;
        while (!t->SinConexion && enviados < 200000) {
            t->Ping();
            if (!t->SinConexion)
                ++enviados;
        }
        return enviados;
    }
};

} // namespace

// A station that does not read: what the system does not take waits in the connection's buffer,
// up to a bound past which the station counts as offline; once it reads, every line that went out
// arrives whole and in order, and when it speaks again its lines flow again.
void TstConexionesPuestos::lectorLento()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    LineaLenta l(b);
    QVERIFY(l.habla());
    const int enviados = l.pingHastaPerderla();
    QVERIFY(l.t->SinConexion);
    QVERIFY(!l.t->Socket.isNull());
    const qint64 pendiente = l.t->Socket->bytesToWrite();
    QVERIFY2(pendiente > StationProtocol::MaxPendienteEnvio && pendiente <= StationProtocol::MaxPendienteEnvio + l.ping.size(),
             qPrintable(QString::number(pendiente)));

    const QByteArray esperado = l.ping.repeated(enviados);
    QVERIFY(esperar([&] { l.cliente->lee(); return l.cliente->recibido.size() >= esperado.size(); }, 10000));
    QCOMPARE(l.cliente->recibido.size(), esperado.size());
    QVERIFY(l.cliente->recibido == esperado);
    QVERIFY(esperar([&] { return l.t->Socket && l.t->Socket->bytesToWrite() == 0; }));

    l.cliente->recibido.clear();
    QVERIFY(l.habla());
    l.t->Ping();
    QVERIFY(esperar([&] { l.cliente->lee(); return l.cliente->recibido == l.ping; }));
}

// A station that goes while lines wait for it: the connection is closed and forgotten, what waited
// is dropped, and the station's next line finds it offline.
void TstConexionesPuestos::seVaConLineasEnCola()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    LineaLenta l(b);
    QVERIFY(l.habla());
    while (l.t->Socket->bytesToWrite() == 0)
        l.t->Ping();
    QPointer<ConexionPuesto> conexion = l.t->Socket;
    l.cliente->cerrar();
    QVERIFY(esperar([&] { return conexion.isNull(); }));
    QCOMPARE(l.c.proto->conexiones(), 0);
    QVERIFY(l.t->Socket.isNull());
    l.t->Ping();
    QVERIFY(l.t->SinConexion);
}

void TstConexionesPuestos::seVaAMitadDeLinea_data()
{
    QTest::addColumn<orv::DbEngine>("engine");
    QTest::addColumn<QByteArray>("ultimo");
    QTest::addColumn<QStringList>("chat");
    for (const auto &[motor, nombre] : {std::pair{DbEngine::SQLite, "sqlite"}, std::pair{DbEngine::PostgreSQL, "postgres"}}) {
        QTest::addRow("%s: whole line then gone", nombre) << motor << QByteArray("PC1\t10.0.0.1\tMSG\thola\r")
                                                       << QStringList{QStringLiteral("hola")};
        QTest::addRow("%s: gone inside a key", nombre) << motor << QByteArray("PC1\t10.0.0.1\tMS") << QStringList{};
    }
}

// A station that goes in the middle of a line: what came before it is read as the station sent
// it, and the connection is closed and forgotten.
void TstConexionesPuestos::seVaAMitadDeLinea()
{
    QFETCH(QByteArray, ultimo);
    QFETCH(QStringList, chat);
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    LineaLenta l(b);
    QVERIFY(l.habla());
    QPointer<ConexionPuesto> conexion = l.t->Socket;
    l.cliente->envia(ultimo);
    l.cliente->cerrar();
    QVERIFY(esperar([&] { return conexion.isNull(); }));
    QCOMPARE(l.c.proto->conexiones(), 0);
    QCOMPARE(l.t->ChatRecibido, chat);
    l.t->Ping();
    QVERIFY(l.t->SinConexion);
}

QTEST_GUILESS_MAIN(TstConexionesPuestos)
#include "tst_conexiones_puestos.moc"
