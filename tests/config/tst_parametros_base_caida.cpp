// The configuration program on a PostgreSQL server of the test's own that stops while it is open,
// in the venue's English and in Spanish: a page opened meanwhile is refused with a clear sentence
// in that language, never the driver's text; once the server is back the page opens.
#include <QCommandLinkButton>
#include <QTemporaryDir>
#include "ParametrosMontado.h"
#include "common/ClusterPropio.h"
#include "common/CajaInesperada.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLanguage.h"
#include "shared/db/Disponibilidad.h"
#include "shared/db/Schema.h"

using namespace orv;

class TstParametrosBaseCaida : public QObject {
    Q_OBJECT
    orvtest::CajasVistas<MessageBox::Request> cajas_;
private slots:
    // Every message box is recorded in cajas_ and answered Ok, so no box ever waits for a user;
    // cleanup then hands the recorded boxes to orvtest::sinCajasSinMirar after each test function.
    void initTestCase()
    {
        MessageBox::setHook([this](const MessageBox::Request &r) {
            cajas_ << r;
            return MessageBox::Answer::Ok;
        });
    }
    void cleanup() { orvtest::sinCajasSinMirar(cajas_); }
    // Undoes the process-wide settings the test changed: the box hook, the home folder and the
    // program language.
    void cleanupTestCase()
    {
        MessageBox::setHook({});
        ProgramPaths::setHome({});
        ProgramLanguage::apply(QStringLiteral("Español"), 1);
    }

    // idioma is the value written to opciones.idioma; texto is the start each refusal must have,
    // and titulo is its exact caption.
    void pageWhileTheServerIsAway_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("English") << 1 << QStringLiteral("The database cannot be reached. The operation was not done.")
                                 << QStringLiteral("Attention");
        QTest::newRow("Spanish") << 0 << QStringLiteral("No se puede acceder a la base de datos. La operación no se ha hecho.")
                                 << QStringLiteral("Atención");
    }
    void pageWhileTheServerIsAway()
    {
        QFETCH(int, idioma);
        QFETCH(QString, texto);
        QFETCH(QString, titulo);
        // A cluster of the test's own can be stopped and started without touching any other
        // server; without one the row is skipped, not failed.
        orvtest::ClusterPropio cluster;
        if (!cluster.ok())
            QSKIP(qPrintable("No PostgreSQL cluster of the test's own: " + cluster.error));
        QTemporaryDir home;
        orvtest::prepararCarpetaParametros(home.path(), false);
        ConnectionParams p;
        p.engine = DbEngine::PostgreSQL;
        p.server = cluster.socket();
        p.database = QStringLiteral("postgres");
        p.systemAuth = false;
        p.user = QStringLiteral("postgres");
        // The new database is created over a connection to postgres, and p then points at it; that
        // temporary connection is gone at the end of the statement.
        Database::open(p)->exec(QStringLiteral("CREATE DATABASE parametros"));
        p.database = QStringLiteral("parametros");
        {
            auto datos = Database::open(p);
            createSchema(*datos);
            orvtest::seed(*datos);
            OperadoresRepo(*datos).guardar(true, AdminName, "", "", Derechos67(NumDerechos, true));
            datos->exec(QStringLiteral("UPDATE opciones SET idioma = ?"), {idioma});
        }
        orvtest::FakeLogin login;
        // FakeLogin holds a shared_ptr, so the connection Database::open gives is released into
        // one.
        login.db = std::shared_ptr<Database>(Database::open(p).release());
        ajustarEsperas(*login.db, Program::Config);
        TFrmConsola frm(login);
        frm.show();
        QVERIFY(frm.iniciar());
        // Boxes from start-up are dropped, so the count below holds only what the click caused.
        cajas_.clear();

        QVERIFY2(cluster.stop(), qPrintable(cluster.error));
        // Records any modal window that opens; while the server is down none may.
        orvtest::ModalAnswer modal;
        modal.arm();
        QTest::mouseClick(frm.findChild<QCommandLinkButton *>("JvLabel1"), Qt::LeftButton);
        QCOMPARE(cajas_.size(), 1);
        QVERIFY2(cajas_.at(0).text.startsWith(texto), qPrintable(cajas_.at(0).text));
        // Driver text would name the query or the connection; the box must show neither.
        QVERIFY2(!cajas_.at(0).text.contains(QStringLiteral("SELECT"), Qt::CaseInsensitive)
                     && !cajas_.at(0).text.contains(QStringLiteral("connection"), Qt::CaseInsensitive),
                 qPrintable(cajas_.at(0).text));
        QCOMPARE(cajas_.at(0).caption, titulo);
        QVERIFY(modal.seen.isEmpty());

        // Back: the same link opens its page on the same connection.
        QVERIFY2(cluster.start(), qPrintable(cluster.error));
        QTest::qWait(1500);   // a connection that just failed is not tried again within a second
        cajas_.clear();
        QTest::mouseClick(frm.findChild<QCommandLinkButton *>("JvLabel1"), Qt::LeftButton);
        // The page opening is seen by the armed modal, within 10 s; no box may appear on the way.
        QVERIFY(QTest::qWaitFor([&] { return !modal.seen.isEmpty(); }, 10000));
        QVERIFY2(cajas_.isEmpty(), qPrintable(cajas_.isEmpty() ? QString() : cajas_.at(0).text));
    }
};

QTEST_MAIN(TstParametrosBaseCaida)
#include "tst_parametros_base_caida.moc"
