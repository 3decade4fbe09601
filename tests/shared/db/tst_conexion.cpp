// The connection under faults, as every program meets them: a PostgreSQL server that hangs (its
// processes stopped: nothing answers, nothing closes), one restarted under an open connection,
// a slow statement on a server that answers, commits that wait for a standby that is down, a
// server slow to take connections, and a lock held by another program on both engines.
#include "common/ClusterPropio.h"
#include "common/ProxyLento.h"
#include "common/TestDb.h"
#include "shared/db/Disponibilidad.h"
#include <QElapsedTimer>
#include <QtTest>

using namespace orv;
using namespace orvtest;

namespace {

ConnectionParams enCluster(const ClusterPropio &c, const QString &database)
{
    ConnectionParams p;
    p.engine = DbEngine::PostgreSQL;
    p.server = c.socket();
    p.database = database;
    p.systemAuth = false;
    p.user = QStringLiteral("postgres");
    return p;
}

// A database "venta" on the cluster with one table.
std::unique_ptr<Database> abrirVenta(ClusterPropio &c)
{
    Database::open(enCluster(c, QStringLiteral("postgres")))->exec(QStringLiteral("CREATE DATABASE venta"));
    auto db = Database::open(enCluster(c, QStringLiteral("venta")));
    db->exec(QStringLiteral("CREATE TABLE lineas (id INTEGER PRIMARY KEY, texto TEXT)"));
    return db;
}

int lineas(Database &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM lineas")).toInt();
}

} // namespace

class TstConexion : public QObject {
    Q_OBJECT
private slots:
    void hungServerIsGivenUpWithinTheDeadline();
    void restartedServerIsFoundAgain();
    void slowStatementOnAnsweringServerFinishes();
    void commitWaitingForStandbyDoesNotHoldTheProgram_data();
    void commitWaitingForStandbyDoesNotHoldTheProgram();
    void serverSlowToTakeConnectionsIsAlive_data();
    void serverSlowToTakeConnectionsIsAlive();
    void lockHeldElsewhereFailsAsBusyAfterTheWait_data() { addEngineRows(); }
    void lockHeldElsewhereFailsAsBusyAfterTheWait();
};

void TstConexion::hungServerIsGivenUpWithinTheDeadline()
{
    ClusterPropio cluster;
    if (!cluster.ok())
        QSKIP(qPrintable("No PostgreSQL cluster of the test's own: " + cluster.error));
    auto db = abrirVenta(cluster);
    db->setAnswerDeadline(200, 200);
    db->exec(QStringLiteral("INSERT INTO lineas VALUES (1, 'a')"));

    QVERIFY(cluster.detener());
    QElapsedTimer t;
    t.start();
    // A write in a transaction, as a close or a sale is: given up, nothing half done.
    try {
        Transaction tx(*db);
        db->exec(QStringLiteral("INSERT INTO lineas VALUES (2, 'b')"));
        tx.commit();
        QFAIL("a statement on a hung server succeeded");
    } catch (const DbError &e) {
        QVERIFY2(e.unreachable(), qPrintable(e.text()));
    }
    const qint64 primero = t.elapsed();
    QVERIFY2(primero < 1000, qPrintable(QString::number(primero)));
    QVERIFY(db->connectionLost());
    QCOMPARE(db->transactionDepth(), 0);
    // The next statements do not wait again for the whole deadline: one short check per second.
    t.restart();
    for (int i = 0; i < 5; ++i) {
        try {
            lineas(*db);
            QFAIL("a statement on a hung server succeeded");
        } catch (const DbError &e) {
            QVERIFY2(e.unreachable(), qPrintable(e.text()));
        }
    }
    QVERIFY2(t.elapsed() < 600, qPrintable(QString::number(t.elapsed())));
    // The reason is the operator's sentence, not the connection library's.
    QString error;
    QVERIFY(!asegurarConexion(*db, &error));
    QCOMPARE(error, QStringLiteral("No se puede acceder a la base de datos."));

    // The server answers again: the same Database goes on, and the write given up was not made.
    QVERIFY(cluster.continuar());
    QVERIFY(QTest::qWaitFor([&] { return asegurarConexion(*db); }, 5000));
    QCOMPARE(lineas(*db), 1);
    db->exec(QStringLiteral("INSERT INTO lineas VALUES (2, 'b')"));
    QCOMPARE(lineas(*db), 2);
}

void TstConexion::restartedServerIsFoundAgain()
{
    ClusterPropio cluster;
    if (!cluster.ok())
        QSKIP(qPrintable("No PostgreSQL cluster of the test's own: " + cluster.error));
    auto db = abrirVenta(cluster);
    ajustarEsperas(*db, Program::Pos);
    QCOMPARE(lineas(*db), 0);

    // Restarted while the program was idle: its next read and its next transaction just work.
    QVERIFY2(cluster.restart(), qPrintable(cluster.error));
    QCOMPARE(lineas(*db), 0);
    QVERIFY2(cluster.restart(), qPrintable(cluster.error));
    {
        Transaction tx(*db);
        db->exec(QStringLiteral("INSERT INTO lineas VALUES (1, 'a')"));
        tx.commit();
    }
    QCOMPARE(lineas(*db), 1);

    // Away: a write fails as Unreachable (not in a transaction's middle), and works once it is back.
    QVERIFY2(cluster.stop(), qPrintable(cluster.error));
    try {
        Transaction tx(*db);
        db->exec(QStringLiteral("INSERT INTO lineas VALUES (2, 'b')"));
        tx.commit();
        QFAIL("a write on a stopped server succeeded");
    } catch (const DbError &e) {
        QVERIFY2(e.unreachable(), qPrintable(e.text()));
    }
    QString error;
    QVERIFY(!asegurarConexion(*db, &error));
    QCOMPARE(error, QStringLiteral("No se puede acceder a la base de datos."));
    QVERIFY2(cluster.start(), qPrintable(cluster.error));
    QTest::qWait(1100);   // past the pause after a failed attempt
    {
        Transaction tx(*db);
        db->exec(QStringLiteral("INSERT INTO lineas VALUES (2, 'b')"));
        tx.commit();
    }
    QCOMPARE(lineas(*db), 2);
    // The waits of the program survive the new session.
    QCOMPARE(db->scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("1s"));
}

void TstConexion::slowStatementOnAnsweringServerFinishes()
{
    if (!engineAvailable(DbEngine::PostgreSQL))
        QSKIP("No PostgreSQL test cluster");
    TestDb t(DbEngine::PostgreSQL, TestDb::Empty);
    t.db().setAnswerDeadline(100, 300);
    QElapsedTimer e;
    e.start();
    t.db().exec(QStringLiteral("SELECT pg_sleep(0.7)"));
    QVERIFY(e.elapsed() >= 650);
    QVERIFY(!t.db().connectionLost());
    // The server's own limit ends a statement that runs too long, as Busy, and the connection stays.
    t.db().setStatementTimeout(300);
    try {
        t.db().exec(QStringLiteral("SELECT pg_sleep(2)"));
        QFAIL("the statement timeout did not end the statement");
    } catch (const DbError &err) {
        QVERIFY2(err.busy(), qPrintable(err.text()));
    }
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

void TstConexion::commitWaitingForStandbyDoesNotHoldTheProgram_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("limite");
    QTest::newRow("console") << int(Program::Console) << 800;
    QTest::newRow("point of sale") << int(Program::Pos) << 2000;
}

void TstConexion::commitWaitingForStandbyDoesNotHoldTheProgram()
{
    QFETCH(int, program);
    QFETCH(int, limite);
    ClusterPropio cluster;
    if (!cluster.ok())
        QSKIP(qPrintable("No PostgreSQL cluster of the test's own: " + cluster.error));
    auto otra = abrirVenta(cluster);
    QVERIFY2(cluster.standbyAusente(QStringLiteral("venta"), true), qPrintable(cluster.error));
    auto db = Database::open(enCluster(cluster, QStringLiteral("venta")));
    ajustarEsperas(*db, Program(program));

    // A sale or a close: its commit waits for the standby, and is done within the program's
    // deadline, committed on this server, once.
    QElapsedTimer t;
    t.start();
    {
        Transaction tx(*db);
        db->exec(QStringLiteral("INSERT INTO lineas VALUES (1, 'a')"));
        tx.commit();
    }
    QVERIFY2(t.elapsed() < limite, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(lineas(*otra), 1);
    // The writes that follow, in transactions or not, do not wait for the standby again.
    t.restart();
    for (int i = 2; i <= 6; ++i) {
        Transaction tx(*db);
        db->exec(QStringLiteral("INSERT INTO lineas VALUES (?, 'b')"), {i});
        tx.commit();
        db->exec(QStringLiteral("INSERT INTO lineas VALUES (?, 'c')"), {i + 10});
    }
    QVERIFY2(t.elapsed() < limite, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(lineas(*otra), 11);
    QVERIFY(!db->connectionLost());

    // A write stopped in its own work is not made, and says so; the connection goes on.
    QVERIFY2(cluster.standbyAusente(QStringLiteral("venta"), false), qPrintable(cluster.error));
    otra->begin();
    otra->exec(QStringLiteral("LOCK TABLE lineas IN SHARE MODE"));
    db->setLockWait(0);
    try {
        db->exec(QStringLiteral("INSERT INTO lineas VALUES (99, 'z')"));
        QFAIL("a write blocked past the deadline went through");
    } catch (const DbError &e) {
        QVERIFY2(e.busy(), qPrintable(e.text()));
    }
    otra->rollback();
    QCOMPARE(lineas(*otra), 11);
    QCOMPARE(db->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

void TstConexion::serverSlowToTakeConnectionsIsAlive_data()
{
    QTest::addColumn<int>("retraso");
    QTest::newRow("0.3 s") << 300;
    QTest::newRow("1 s") << 1000;
    QTest::newRow("2 s") << 2000;
}

void TstConexion::serverSlowToTakeConnectionsIsAlive()
{
    QFETCH(int, retraso);
    ClusterPropio cluster;
    if (!cluster.ok())
        QSKIP(qPrintable("No PostgreSQL cluster of the test's own: " + cluster.error));
    abrirVenta(cluster);
    ProxyLento proxy(cluster.socket().toUtf8() + "/.s.PGSQL.5432", 0);
    ConnectionParams p = enCluster(cluster, QStringLiteral("venta"));
    p.server = proxy.servidor();
    auto consola = Database::open(p);
    ajustarEsperas(*consola, Program::Console);
    auto informes = Database::open(p);
    ajustarEsperas(*informes, Program::Listings);

    // Restarted, and from then on slow to take each connection: found again, each attempt
    // taking about what a connection takes, however much longer than the check's own time.
    proxy.setRetraso(retraso);
    QVERIFY2(cluster.restart(), qPrintable(cluster.error));
    for (Database *db : {consola.get(), informes.get()}) {
        qint64 intentoMasLargo = 0;
        const bool vuelve = QTest::qWaitFor([&] {
            QElapsedTimer t;
            t.start();
            const bool ok = asegurarConexion(*db);
            intentoMasLargo = std::max(intentoMasLargo, t.elapsed());
            return ok;
        }, 15000);
        QVERIFY(vuelve);
        QVERIFY2(intentoMasLargo < 3 * retraso + 1500, qPrintable(QString::number(intentoMasLargo)));
    }

    // Statements past each program's deadline (a console's login check, a listing): the check
    // waits for the server's answer as long as connections take now, so nothing is cut.
    consola->exec(QStringLiteral("SELECT pg_sleep(0.5)"));
    QVERIFY(!consola->connectionLost());
    informes->exec(QStringLiteral("SELECT pg_sleep(2)"));
    QVERIFY(!informes->connectionLost());
    QCOMPARE(consola->scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("200ms"));
}

void TstConexion::lockHeldElsewhereFailsAsBusyAfterTheWait()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Seeded);
    auto otra = t.connect();
    // What every console statement waits, operator actions included.
    ajustarEsperas(t.db(), Program::Console);
    QCOMPARE(t.db().lockWait(), esperaBreveMs());
    otra->begin();
    otra->exec(QStringLiteral("UPDATE contador SET num_ticket = num_ticket + 1"));
    QElapsedTimer e;
    e.start();
    try {
        Transaction tx(t.db());
        t.db().exec(QStringLiteral("UPDATE contador SET num_ticket = num_ticket + 1"));
        tx.commit();
        QFAIL("the write went through a lock held elsewhere");
    } catch (const DbError &err) {
        QVERIFY2(err.busy(), qPrintable(err.text()));
    }
    QVERIFY2(e.elapsed() < 2000, qPrintable(QString::number(e.elapsed())));
    otra->rollback();
    // A short wait kept for a moment by EsperaBreve comes back as it was.
    {
        EsperaBreve espera(t.db(), 1500);
        QCOMPARE(t.db().lockWait(), 1500);
    }
    QCOMPARE(t.db().lockWait(), esperaBreveMs());
    t.db().exec(QStringLiteral("UPDATE contador SET num_ticket = num_ticket + 1"));
}

QTEST_GUILESS_MAIN(TstConexion)
#include "tst_conexion.moc"
