// The operator's notices through the console as main.cpp assembles it: a session whose line cannot
// be written to the daily station log raises a non-modal notice in the console's language (the
// options row's), with the message boxes' caption; an error that escapes a timer's handler is
// such a notice too, and the stations go on being metered. Closes another program's lock makes the
// database refuse are told once, and the notice closes by itself once they are applied.
#include <QMessageBox>
#include <QPointer>
#include "common/CajaInesperada.h"
#include "common/ConsolaMontada.h"
#include "console/core/AvisosConsola.h"
#include "console/app/ui/ConsoleApplication.h"
#include "console/sessions/SesionTickets.h"
#include "platform/MessageBox.h"

using namespace orv;

class TstConsolaAvisos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        orvtest::fallarConCajas();
    }
    void registroIlegible_data();
    void registroIlegible();
    void errorEnUnTimer();
    void cierresRechazadosUnaVez();
};

void TstConsolaAvisos::registroIlegible_data()
{
    QTest::addColumn<int>("idioma");   // opciones.idioma: 0 Spanish, 1 English
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("texto");
    QTest::newRow("es") << 0 << QStringLiteral("Atención")
                        << QStringLiteral("Puesto 1: No se pudo escribir el registro diario de los puestos: ");
    QTest::newRow("en") << 1 << QStringLiteral("Attention")
                        << QStringLiteral("Station 1: The daily station log could not be written: ");
}

void TstConsolaAvisos::registroIlegible()
{
    QFETCH(int, idioma);
    QFETCH(QString, titulo);
    QFETCH(QString, texto);
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    b.db().exec(QStringLiteral("UPDATE opciones SET idioma = ?"), {idioma});
    b.db().exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (1, '10.0.0.1', 'PC1', 0, 11, 0)"));
    b.db().exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', ?, 0, 0)"),
                {Dialect::moneyValue(Money::fromUnits(6))});
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    // The log folder becomes a file: no line of the day can be written.
    const QString logs = c.home.path() + QStringLiteral("/logs");
    QVERIFY(QDir(logs).removeRecursively());
    QFile f(logs);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{1, -1, 100, 0, Money()}}, 1, QStringLiteral("Fija"),
                                                 false, Money());
    c.clock.advanceMs(60 * 1000);
    c.subs.timerPuestos();
    c.subs.puestos().FinalizarSesion(*c.puesto(1));
    // The close's line is written once its journal entry is on disk.
    QTRY_VERIFY(c.subs.avisos().abierto(AvisosConsola::Registro));
    auto *box = c.w->findChild<QMessageBox *>(QStringLiteral("Aviso_registro"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QCOMPARE(box->windowTitle(), titulo);
    QVERIFY2(box->text().startsWith(texto), qPrintable(box->text()));
    box->close();
    QVERIFY(!c.subs.avisos().abierto(AvisosConsola::Registro));
}

void TstConsolaAvisos::errorEnUnTimer()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    b.db().exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (1, '10.0.0.1', 'PC1', 0, 11, 0)"));
    b.db().exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', ?, 0, 0)"),
                {Dialect::moneyValue(Money::fromUnits(6))});
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{1, -1, 100, 0, Money()}}, 1, QStringLiteral("Fija"),
                                                 false, Money());
    TTareaCliente *p = c.puesto(1);
    QVERIFY(QTest::qWaitFor([p] { return p->EstadoAnterior == StationState::Contador; }, 3000));

    // A timer whose handler throws, as a handler that met an error nobody catches would.
    QTimer fallo;
    fallo.setObjectName(QStringLiteral("Fallo"));
    fallo.setSingleShot(true);
    int disparos = 0;
    connect(&fallo, &QTimer::timeout, this, [&disparos] {
        ++disparos;
        throw std::runtime_error("columna inexistente");
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unhandled error .* QTimer \"Fallo\": columna inexistente")));
    fallo.start(0);
    QVERIFY(QTest::qWaitFor([&disparos] { return disparos == 1; }, 3000));

    auto *box = c.w->findChild<QMessageBox *>(QStringLiteral("Aviso_errores"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY2(box->text().contains(QLatin1String("columna inexistente")), qPrintable(box->text()));
    QVERIFY2(box->text().startsWith(QStringLiteral("Un error inesperado")), qPrintable(box->text()));

    // The station timer goes on metering with the notice open.
    const std::int64_t antes = p->Tiempo;
    c.clock.advanceMs(60 * 1000);
    QVERIFY(QTest::qWaitFor([&] { return p->Tiempo >= antes + 60 * 1000; }, 3000));
    box->close();
}

void TstConsolaAvisos::cierresRechazadosUnaVez()
{
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    for (int n : {1, 2})
        b.db().exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (?, ?, ?, 0, 11, 0)"),
                    {n, QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("PC%1").arg(n)});
    b.db().exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', ?, 0, 0)"),
                {Dialect::moneyValue(Money::fromUnits(6))});
    orvtest::ConsolaMontada c(b);
    QVERIFY(c.arrancar());
    StationModel &m = c.subs.puestos();
    for (int n : {1, 2})
        c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{n, -1, 100, 0, Money()}}, 1, QStringLiteral("Fija"),
                                                     false, Money());
    QVERIFY(QTest::qWaitFor([&] { return c.puesto(2)->EstadoAnterior == StationState::Contador; }, 3000));

    // Another program holds the write lock while both stations are closed.
    auto otra = b.connect();
    otra->exec(QStringLiteral("BEGIN IMMEDIATE"));
    m.FinalizarSesion(*c.puesto(1));
    QTRY_VERIFY(m.fallandoDesde().isValid());
    m.FinalizarSesion(*c.puesto(2));
    for (int i = 0; i < 3; ++i) {
        c.clock.advanceMs(5000);
        c.subs.timerPuestos();
    }
    QCOMPARE(m.cierresPendientes().size(), std::size_t(2));
    auto *box = c.w->findChild<QMessageBox *>(QStringLiteral("Aviso_cierres"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY2(box->text().startsWith(QStringLiteral("Puesto 1: La base de datos no aceptó el cierre")), qPrintable(box->text()));
    QVERIFY2(!box->text().contains(QLatin1String("Puesto 2")), qPrintable(box->text()));
    QCOMPARE(c.subs.avisos().aperturas(), 1);

    // The lock ends: both are applied at the next retry and the notice goes with nobody closing it.
    QPointer<QMessageBox> caja(box);
    otra->exec(QStringLiteral("ROLLBACK"));
    for (int i = 0; i < 5 && !m.cierresPendientes().empty(); ++i) {
        c.clock.advanceMs(5000);
        c.subs.timerPuestos();
    }
    QVERIFY(m.cierresPendientes().empty());
    QTRY_VERIFY(!caja || !caja->isVisible());
    QVERIFY(!c.subs.avisos().abierto(AvisosConsola::Cierres));
    QCOMPARE(c.subs.avisos().aperturas(), 1);
}

int main(int argc, char **argv)
{
    ConsoleApplication app(argc, argv);
    TstConsolaAvisos t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_consola_avisos.moc"
