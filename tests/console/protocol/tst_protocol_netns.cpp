// Station lines from another host: two network namespaces of the test's own, one with a private
// address (where stations can be) and one with a public one (where none can), each wired to this
// test by a veth pair, and station-sim speaking from inside them. Skipped with a message where
// network namespaces cannot be made (no privilege, no `ip`).
#include "common/ConsolaLoopback.h"
#include <QProcess>
#include <QRandomGenerator>

using namespace orv;
using S = StationState;

namespace {

bool ip(const QStringList &args, QString *err = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    const bool ok = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && err)
        *err = QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString();
    return ok;
}

// One namespace with one address, reaching this test's side at `host`.
struct Espacio {
    QString ns, veth, peer, host, propia;
    bool ok = false;
    Espacio(const QString &nombre, const QString &hostAddr, const QString &nsAddr, int prefijo, QString *err)
        : ns(nombre), veth(nombre + QStringLiteral("h")), peer(nombre + QStringLiteral("n")), host(hostAddr), propia(nsAddr)
    {
        const QString pre = QStringLiteral("/%1").arg(prefijo);
        ok = ip({"netns", "add", ns}, err) && ip({"link", "add", veth, "type", "veth", "peer", "name", peer}, err)
            && ip({"link", "set", peer, "netns", ns}, err) && ip({"addr", "add", host + pre, "dev", veth}, err)
            && ip({"link", "set", veth, "up"}, err)
            && ip({"netns", "exec", ns, "ip", "addr", "add", propia + pre, "dev", peer}, err)
            && ip({"netns", "exec", ns, "ip", "link", "set", peer, "up"}, err)
            && ip({"netns", "exec", ns, "ip", "link", "set", "lo", "up"}, err);
    }
    ~Espacio()
    {
        ip({"link", "del", veth});
        ip({"netns", "del", ns});
    }
    // station-sim inside the namespace, speaking to this test's console.
    std::unique_ptr<QProcess> estacion(quint16 port, const QString &name, const QString &id, const QString &script)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral("ip"), {"netns", "exec", ns, qEnvironmentVariable("ORV_BIN_DIR") + "/station-sim",
                                        "--allow-remote", "--host", host, "--port", QString::number(port), "--name", name,
                                        "--ip", id, "--script", script});
        p->waitForStarted(5000);
        return p;
    }
};

Ttarifas fija()
{
    Ttarifas t;
    t.Nombre = QStringLiteral("Fija");
    t.CosHora = Money::fromUnits(3);
    return t;
}

} // namespace

class TstProtocolNetns : public QObject {
    Q_OBJECT
private slots:
    void linesFromOtherHosts_data();
    void linesFromOtherHosts();
};

void TstProtocolNetns::linesFromOtherHosts_data()
{
    QTest::addColumn<bool>("publica");       // speak from the namespace with the public address
    QTest::addColumn<bool>("porNombre");     // stations known by host name (opciones.Host)
    QTest::addColumn<bool>("suDireccion");   // the station's own address is the speaker's
    QTest::addColumn<bool>("oida");
    QTest::newRow("private, own address") << false << false << true << true;
    QTest::newRow("private, another station's address") << false << false << false << false;
    QTest::newRow("private, stations by name") << false << true << false << true;
    QTest::newRow("public address") << true << false << true << false;
    QTest::newRow("public address, stations by name") << true << true << false << false;
}

void TstProtocolNetns::linesFromOtherHosts()
{
    QFETCH(bool, publica);
    QFETCH(bool, porNombre);
    QFETCH(bool, suDireccion);
    QFETCH(bool, oida);
    if (!QFileInfo(qEnvironmentVariable("ORV_BIN_DIR") + "/station-sim").isExecutable())
        QSKIP("station-sim is not built");
    const int n = int(QRandomGenerator::global()->bounded(10, 250));
    const QString sufijo = QString::number(QCoreApplication::applicationPid() % 10000) + QStringLiteral("x%1").arg(n);
    QString err;
    const QString privada = QStringLiteral("10.233.%1.2").arg(n), publicaDir = QStringLiteral("198.51.100.%1").arg(n);
    Espacio espacio(QStringLiteral("orv") + sufijo, publica ? QStringLiteral("198.51.100.%1").arg(n + 1) : QStringLiteral("10.233.%1.1").arg(n),
                    publica ? publicaDir : privada, 24, &err);
    if (!espacio.ok)
        QSKIP(qPrintable("Network namespaces cannot be made here: " + err.trimmed()));

    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    orvtest::ConsolaLoopback c(b, fija());
    c.server.close();
    QVERIFY(c.server.listen(QHostAddress::AnyIPv4, 0));
    c.model().setHost(porNombre);
    TTareaCliente *t = orvtest::altaPuesto(
        c.model(), 3, {.clave = porNombre ? QStringLiteral("PC03") : (suDireccion ? espacio.propia : QStringLiteral("192.168.1.50"))});
    // The client names the station both ways; the console matches one of them.
    QTemporaryDir dir;
    const QString script = dir.filePath("s.txt");
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ack\nwait 300\nadm\nwait 300\nfinadm\nwait 300\nack\nwait 5000\n");
    }
    auto sim = espacio.estacion(c.server.serverPort(), porNombre ? "PC03" : "X", t->IdPuesto, script);
    // Give it time to connect and speak; ping the station meanwhile so an admitted client hears.
    QElapsedTimer reloj;
    reloj.start();
    QString oido;
    while (reloj.elapsed() < 2500) {
        QTest::qWait(200);
        t->Ping();
        oido += QString::fromUtf8(sim->readAllStandardOutput());
    }
    oido += QString::fromUtf8(sim->readAllStandardOutput());
    sim->kill();
    sim->waitForFinished(3000);
    if (oida) {
        QVERIFY2(c.proto->mensajesProcesados() >= 3, qPrintable(oido));
        QVERIFY2(oido.contains(QStringLiteral("< PING")), qPrintable(oido));
    } else {
        QCOMPARE(c.proto->mensajesProcesados(), 0);
        QVERIFY(c.proto->rechazadosPorOrigen() > 0);
        QVERIFY2(!oido.contains(QStringLiteral("< PING")), qPrintable(oido));
        QCOMPARE(t->Estado, S::Libre);
    }
}

QTEST_GUILESS_MAIN(TstProtocolNetns)
#include "tst_protocol_netns.moc"
