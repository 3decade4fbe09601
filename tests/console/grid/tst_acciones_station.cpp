// Station actions end to end: the console's station model and protocol listening on a loopback
// port, the station-sim program as the station, and the shutdown and volume chosen in the grid
// reaching it as the station's next lines.
#include <QtTest>
#include <QProcess>
#include "common/AltaPuestos.h"
#include "common/TestDb.h"
#include "console/protocol/ServidorPuestos.h"
#include "console/grid/AccionesPuestos.h"
#include "console/protocol/StationProtocol.h"
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"

using namespace orv;
using S = StationState;

class TstAccionesStation : public QObject {
    Q_OBJECT
private slots:
    void apagadoLlegaAlPuesto();
};

void TstAccionesStation::apagadoLlegaAlPuesto()
{
    // The simulator is looked up in the directory named by ORV_BIN_DIR; without it the test is
    // skipped, not failed.
    const QString programa = qEnvironmentVariable("ORV_BIN_DIR") + QStringLiteral("/station-sim");
    if (!QFileInfo(programa).isExecutable())
        QSKIP("station-sim is not built");
    orvtest::TestDb base(DbEngine::SQLite, orvtest::TestDb::Seeded);
    FakeClock clock;
    TarifasCache tarifas{nullptr, &clock};
    StationModel model{[&base] { return &base.db(); }, tarifas, &clock};
    StationProtocol proto{model};
    ServidorPuestos server;
    model.CrearLista();
    model.setLink(&proto);
    // Each new connection is handed to the protocol, which links it to its station once the
    // station speaks.
    QObject::connect(&server, &ServidorPuestos::conexionNueva, &proto, &StationProtocol::aceptar);
    // Port 0 lets the system pick a free port, read back with serverPort() for the simulator's
    // arguments.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    RejillaPuestos rejilla{model};
    AccionesPuestos acciones{model, &rejilla};
    TTareaCliente *libre = orvtest::altaPuesto(model, 5);
    TTareaCliente *ocupado = orvtest::altaPuesto(model, 6);
    // Only station 5 is watched on the wire; station 6 is made busy and selected with it.
    ocupado->Estado = S::Contador;

    QTemporaryDir dir;
    const QString guion = dir.filePath(QStringLiteral("s.txt"));
    {
        QFile f(guion);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The simulator's script: an acknowledgement, then a wait that keeps it connected during
        // the checks.
        f.write("ack\nwait 20000\n");
    }
    QProcess sim;
    sim.start(programa, {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                         QString::number(server.serverPort()), QStringLiteral("--name"), QStringLiteral("PC5"),
                         QStringLiteral("--ip"), QStringLiteral("10.0.0.5"), QStringLiteral("--script"), guion});
    QVERIFY(sim.waitForStarted(5000));
    // the station spoke (its ACK), so the console knows its connection
    QVERIFY(QTest::qWaitFor([&] { return !libre->Socket.isNull(); }, 5000));

    rejilla.MostrarPuestos();
    // Rows follow station numbers, so rows 1 and 2 are stations 5 and 6.
    rejilla.SeleccionarFila(1, false);
    rejilla.SeleccionarFila(2, true);
    acciones.ApagarPuestos(acciones.RecogerSeleccion(AccionTeclado::Apagar), 1);
    QCOMPARE(libre->PendingCommand, Comando::Off);
    // Ping makes the station send its next line, which carries the pending command.
    libre->Ping();
    QString salida;
    QVERIFY(QTest::qWaitFor([&] {
        // Output is added up across polls, since each read takes what it returns.
        salida += QString::fromUtf8(sim.readAllStandardOutput());
        return salida.contains(QLatin1String("< OFF"));
    }, 5000));
    QVERIFY2(salida.contains(QLatin1String("< OFF | 1")), qPrintable(salida));
    // Once sent, the pending command is cleared.
    QCOMPARE(libre->PendingCommand, Comando::Ninguno);

    // the volume chosen goes out as the next line too
    rejilla.SeleccionarFila(1, false);
    acciones.FijarVolumen(30000);
    libre->Ping();
    QVERIFY(QTest::qWaitFor([&] {
        salida += QString::fromUtf8(sim.readAllStandardOutput());
        return salida.contains(QLatin1String("< VOL"));
    }, 5000));
    QVERIFY2(salida.contains(QLatin1String("< VOL | 30000")), qPrintable(salida));

    // The script is still waiting, so the simulator is killed rather than left to finish.
    sim.kill();
    sim.waitForFinished(3000);
}

QTEST_GUILESS_MAIN(TstAccionesStation)
#include "tst_acciones_station.moc"
