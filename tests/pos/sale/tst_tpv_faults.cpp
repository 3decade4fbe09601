// The sale window while its database misbehaves, driven through its keys: a lock held by another
// program (both engines), a PostgreSQL server of the test's own restarted or away (also one slow
// to take connections), and one whose commits wait for a standby that is down. The sale stays
// open with its lines, the operator is told in his language that it was not recorded and can be
// recorded again, and the next F2 records it once; a sale whose commit waits is recorded at once.
#include <QtTest>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include "PosFixture.h"
#include "common/ClusterPropio.h"
#include "common/CajaInesperada.h"
#include "common/ProxyLento.h"
#include "common/TestDb.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLanguage.h"
#include "platform/ProgramPaths.h"
#include "pos/sale/ui/TFrmTPV.h"
#include "shared/change/ui/TFrmcambio.h"
#include "shared/db/Disponibilidad.h"
#include "shared/db/Schema.h"

using namespace orv;

namespace {

struct Ventana {
    std::shared_ptr<Database> db;
    std::unique_ptr<TFrmTPV> frm;
    orvtest::CajasVistas<QString> mensajes;

    explicit Ventana(std::shared_ptr<Database> d) : db(std::move(d))
    {
        // The waits the login gives the point of sale's connection.
        ajustarEsperas(*db, Program::Pos);
        MessageBox::setHook([this](const MessageBox::Request &r) {
            mensajes << r.text;
            return MessageBox::Answer::Ok;
        });
        ConexionTPV c;
        c.login = [](bool) { return true; };
        c.operador = [] { return QStringLiteral("ADMIN"); };
        c.database = [this] { return db; };
        frm = std::make_unique<TFrmTPV>(c);
    }
    ~Ventana()
    {
        MessageBox::setHook({});
        orvtest::sinCajasSinMirar(mensajes);
    }

    bool arrancar()
    {
        QSignalSpy spy(frm.get(), &TFrmTPV::startFinished);
        frm->show();
        frm->activateWindow();
        return spy.wait(5000) && spy.at(0).at(0).toBool();
    }
    template <class T> T *w(const char *name) { return frm->findChild<T *>(QString::fromLatin1(name)); }
    void tecla(Qt::Key k)
    {
        QApplication::setActiveWindow(frm.get());
        QWidget *f = QApplication::focusWidget();
        QTest::keyClick(f && f->window() == frm.get() ? f : frm.get(), k);
    }
    // F1 and one Bocadillo by its button.
    void abrirVenta()
    {
        tecla(Qt::Key_F1);
        w<QPushButton>("A2")->click();
    }
    // F2; the change dialog that follows a recorded sale is closed when it shows.
    void cerrar()
    {
        QTimer::singleShot(50, frm.get(), [this] {
            if (auto *dlg = frm->cambio(); dlg && dlg->isVisible())
                dlg->reject();
        });
        tecla(Qt::Key_F2);
    }
    bool abierta() { return w<QToolButton>("BtnF2")->isEnabled(); }
    int lineas() { return w<QTableWidget>("StringGrid")->rowCount(); }
};

int tickets(Database &db)
{
    return db.scalar("SELECT COUNT(*) FROM ticket").toInt();
}

} // namespace

class TstTpvFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ProgramPaths::setHome(home_.path());
        QDir(home_.path()).mkpath(QStringLiteral("language"));
        QDir(home_.path()).mkpath(QStringLiteral("database"));
        for (const char *f : {"FrmTPV.sil", "BaseDatos.sil"})
            QFile::copy(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/") + QLatin1String(f),
                        home_.path() + QStringLiteral("/language/") + QLatin1String(f));
    }
    void cleanupTestCase() { ProgramLanguage::apply(QStringLiteral("Español"), 1); }
    void saleUnderALock_data() { orvtest::addEngineRows(); }
    void saleUnderALock();
    void saleOnAReadOnlyDatabase_data();
    void saleOnAReadOnlyDatabase();
    void saleAcrossAServerRestart_data();
    void saleAcrossAServerRestart();
    void saleWhileCommitsWaitForAStandby();

private:
    QTemporaryDir home_;
};

void TstTpvFaults::saleUnderALock()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    Ventana v(std::shared_ptr<Database>(t.connect().release()));
    QVERIFY(v.arrancar());
    v.abrirVenta();
    QCOMPARE(v.lineas(), 1);

    // Another program holds the write lock (the ticket counter) while F2 is pressed.
    auto otra = t.connect();
    otra->begin();
    otra->exec("UPDATE contador SET num_ticket = num_ticket");
    QElapsedTimer reloj;
    reloj.start();
    v.cerrar();
    QVERIFY2(reloj.elapsed() < 3000, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(v.mensajes.size(), 1);
    QVERIFY2(v.mensajes.at(0).contains(QStringLiteral("La venta no se ha grabado y sigue abierta")),
             qPrintable(v.mensajes.at(0)));
    QVERIFY(!v.mensajes.at(0).contains(QStringLiteral("locked")));
    QVERIFY(v.abierta());
    QCOMPARE(v.lineas(), 1);
    otra->rollback();
    QCOMPARE(tickets(t.db()), 0);

    // Recorded once by the next F2, stock lowered once.
    v.cerrar();
    QVERIFY(!v.abierta());
    QCOMPARE(v.mensajes.size(), 1);
    QCOMPARE(tickets(t.db()), 1);
    QCOMPARE(postest::stock(t.db(), 2), 19.0);
}

void TstTpvFaults::saleOnAReadOnlyDatabase_data()
{
    QTest::addColumn<orv::DbEngine>("engine");
    QTest::addColumn<int>("idioma");
    QTest::addColumn<QString>("texto");
    QTest::newRow("sqlite") << DbEngine::SQLite << 0
                            << QStringLiteral("La base de datos no admite cambios: el archivo o el servidor es de solo lectura. "
                                              "La venta no se ha grabado y sigue abierta con sus líneas.");
    QTest::newRow("postgres, English") << DbEngine::PostgreSQL << 1
                                       << QStringLiteral("The database takes no changes: the file or the server is read-only. "
                                                         "The sale was not recorded and stays open with its lines.");
}

// F2 on a database that takes no writes: the operator reads, in the venue's language, that the
// sale was not recorded and stays open; nothing is written; once writes are taken again the next
// F2 records it.
void TstTpvFaults::saleOnAReadOnlyDatabase()
{
    QFETCH(int, idioma);
    QFETCH(QString, texto);
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    t.db().exec("UPDATE opciones SET idioma = ?", {idioma});
    Ventana v(std::shared_ptr<Database>(t.connect().release()));
    QVERIFY(v.arrancar());
    v.abrirVenta();
    const bool pg = t.engine() == DbEngine::PostgreSQL;
    v.db->exec(pg ? "SET default_transaction_read_only = on" : "PRAGMA query_only = ON");
    v.cerrar();
    QCOMPARE(v.mensajes.size(), 1);
    QVERIFY2(v.mensajes.at(0).startsWith(texto), qPrintable(v.mensajes.at(0)));
    QVERIFY2(!v.mensajes.at(0).contains("contador", Qt::CaseInsensitive) && !v.mensajes.at(0).contains("transaction")
                 && !v.mensajes.at(0).contains("readonly"),
             qPrintable(v.mensajes.at(0)));
    QVERIFY(v.abierta());
    QCOMPARE(v.lineas(), 1);
    QCOMPARE(tickets(t.db()), 0);
    v.db->exec(pg ? "SET default_transaction_read_only = off" : "PRAGMA query_only = OFF");
    v.cerrar();
    QVERIFY(!v.abierta());
    QCOMPARE(v.mensajes.size(), 1);
    QCOMPARE(tickets(t.db()), 1);
}

namespace {

// A database "tpv" with the catalogue on a cluster of the test's own.
ConnectionParams baseTpv(orvtest::ClusterPropio &cluster)
{
    ConnectionParams p;
    p.engine = DbEngine::PostgreSQL;
    p.server = cluster.socket();
    p.database = QStringLiteral("postgres");
    p.systemAuth = false;
    p.user = QStringLiteral("postgres");
    Database::open(p)->exec(QStringLiteral("CREATE DATABASE tpv"));
    p.database = QStringLiteral("tpv");
    auto datos = Database::open(p);
    createSchema(*datos);
    orvtest::seed(*datos);
    postest::catalogo(*datos);
    return p;
}

} // namespace

void TstTpvFaults::saleAcrossAServerRestart_data()
{
    QTest::addColumn<int>("retraso");
    QTest::newRow("server") << 0;
    QTest::newRow("server taking 1 s to take a connection") << 1000;
}

void TstTpvFaults::saleAcrossAServerRestart()
{
    QFETCH(int, retraso);
    orvtest::ClusterPropio cluster;
    if (!cluster.ok())
        QSKIP(qPrintable("No PostgreSQL cluster of the test's own: " + cluster.error));
    const ConnectionParams p = baseTpv(cluster);
    auto datos = Database::open(p);
    orvtest::ProxyLento proxy(cluster.socket().toUtf8() + "/.s.PGSQL.5432", retraso);
    ConnectionParams lenta = p;
    if (retraso > 0)
        lenta.server = proxy.servidor();

    Ventana v(std::shared_ptr<Database>(Database::open(lenta).release()));
    QVERIFY(v.arrancar());
    // Restarted while a sale is being rung up: its F2 records it.
    v.abrirVenta();
    QVERIFY2(cluster.restart(), qPrintable(cluster.error));
    v.cerrar();
    QVERIFY2(v.mensajes.isEmpty(), qPrintable(v.mensajes.join('\n')));
    QVERIFY(!v.abierta());
    datos = Database::open(p);
    QCOMPARE(tickets(*datos), 1);

    // Away at F2: not recorded, said so, the sale stays open with its line.
    v.abrirVenta();
    QVERIFY2(cluster.stop(), qPrintable(cluster.error));
    v.cerrar();
    QCOMPARE(v.mensajes.size(), 1);
    QVERIFY2(v.mensajes.at(0).contains(QStringLiteral("No se puede acceder a la base de datos")), qPrintable(v.mensajes.at(0)));
    QVERIFY(v.abierta());
    QCOMPARE(v.lineas(), 1);
    // Back: the next F2 records it, once.
    QVERIFY2(cluster.start(), qPrintable(cluster.error));
    QTest::qWait(1100);
    v.cerrar();
    QCOMPARE(v.mensajes.size(), 1);
    QVERIFY(!v.abierta());
    datos = Database::open(p);
    QCOMPARE(tickets(*datos), 2);
    QCOMPARE(postest::stock(*datos, 2), 18.0);
}

void TstTpvFaults::saleWhileCommitsWaitForAStandby()
{
    orvtest::ClusterPropio cluster;
    if (!cluster.ok())
        QSKIP(qPrintable("No PostgreSQL cluster of the test's own: " + cluster.error));
    const ConnectionParams p = baseTpv(cluster);
    QVERIFY2(cluster.standbyAusente(QStringLiteral("tpv"), true), qPrintable(cluster.error));
    Ventana v(std::shared_ptr<Database>(Database::open(p).release()));
    QVERIFY(v.arrancar());
    v.abrirVenta();
    QElapsedTimer reloj;
    reloj.start();
    v.cerrar();
    QVERIFY2(reloj.elapsed() < 3000, qPrintable(QString::number(reloj.elapsed())));
    QVERIFY2(v.mensajes.isEmpty(), qPrintable(v.mensajes.join('\n')));
    QVERIFY(!v.abierta());
    auto datos = Database::open(p);
    QCOMPARE(tickets(*datos), 1);
    QCOMPARE(postest::stock(*datos, 2), 19.0);
}

QTEST_MAIN(TstTpvFaults)
#include "tst_tpv_faults.moc"
