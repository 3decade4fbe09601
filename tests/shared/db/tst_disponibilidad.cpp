// Working beside a database that misbehaves, on both engines: the check at start that the
// database takes writes (a read-only database is named, a busy one is not taken for read-only),
// the short wait for locks that timers and sockets use, and the reopening of a lost connection.
#include "common/TestDb.h"
#include "shared/db/Disponibilidad.h"
#include <QElapsedTimer>
#include <QtTest>

using namespace orv;

class TstDisponibilidad : public QObject {
    Q_OBJECT
private slots:
    void writeCheck_data() { orvtest::addEngineRows(); }
    void writeCheck();
    void shortWait_data() { orvtest::addEngineRows(); }
    void shortWait();
    void lostConnection();
};

void TstDisponibilidad::writeCheck()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    QCOMPARE(comprobarEscritura(t.db()), QString());
    QCOMPARE(t.db().transactionDepth(), 0);
    // Another program writing is no reason to refuse.
    auto otra = t.connect();
    if (t.engine() == DbEngine::SQLite)
        otra->exec("BEGIN IMMEDIATE");
    else {
        otra->exec("BEGIN");
        otra->exec("LOCK TABLE contador IN ACCESS EXCLUSIVE MODE");
    }
    QElapsedTimer reloj;
    reloj.start();
    QCOMPARE(comprobarEscritura(t.db()), QString());
    QVERIFY(reloj.elapsed() < 5000);
    otra->exec("ROLLBACK");
    // A database that takes no writes is named.
    if (t.engine() == DbEngine::SQLite)
        t.db().exec("PRAGMA query_only = ON");
    else
        t.db().exec("SET default_transaction_read_only = on");
    const QString problema = comprobarEscritura(t.db());
    QVERIFY2(problema.startsWith("La base de datos no admite cambios"), qPrintable(problema));
    QCOMPARE(t.db().scalar("SELECT num_ticket FROM contador").toInt(), 0);
}

void TstDisponibilidad::shortWait()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    auto otra = t.connect();
    if (t.engine() == DbEngine::SQLite)
        otra->exec("BEGIN IMMEDIATE");
    else {
        otra->exec("BEGIN");
        otra->exec("LOCK TABLE contador IN EXCLUSIVE MODE");
    }
    QElapsedTimer reloj;
    reloj.start();
    {
        EsperaBreve espera(t.db(), 150);
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().exec("UPDATE contador SET num_ticket = num_ticket + 1"));
    }
    QVERIFY2(reloj.elapsed() < 2000, qPrintable(QString::number(reloj.elapsed())));
    otra->exec("ROLLBACK");
    // The previous wait is back: the statement waits for a lock released meanwhile.
    t.db().exec("UPDATE contador SET num_ticket = num_ticket + 1");
    QCOMPARE(t.db().scalar("SELECT num_ticket FROM contador").toInt(), 1);
    if (t.engine() == DbEngine::SQLite)
        QCOMPARE(t.db().scalar("PRAGMA busy_timeout").toInt(), 10000);
}

void TstDisponibilidad::lostConnection()
{
    if (!orvtest::engineAvailable(DbEngine::PostgreSQL))
        QSKIP("No PostgreSQL test cluster");
    orvtest::TestDb t(DbEngine::PostgreSQL, orvtest::TestDb::Seeded);
    QVERIFY(asegurarConexion(t.db()));
    // The server ends this session, as a restart of the server does.
    const int pid = t.db().scalar("SELECT pg_backend_pid()").toInt();
    auto otra = t.connect();
    otra->scalar("SELECT pg_terminate_backend(?)", {pid});
    // A write on the lost session is not sent again (whether it was made cannot be known)...
    try {
        t.db().exec("UPDATE contador SET num_ticket = num_ticket + 1");
        QFAIL("a write on a lost connection reported success");
    } catch (const DbError &e) {
        QVERIFY2(e.unreachable(), qPrintable(e.text()));
    }
    QString error;
    QVERIFY2(asegurarConexion(t.db(), &error), qPrintable(error));
    QCOMPARE(t.db().scalar("SELECT num_ticket FROM contador").toInt(), 0);
    QVERIFY(t.db().scalar("SELECT pg_backend_pid()").toInt() != pid);
}

QTEST_GUILESS_MAIN(TstDisponibilidad)
#include "tst_disponibilidad.moc"
