// Two desks creating 500 prepaid codes each at the same moment on one database (two processes,
// both engines): every generated login once, every code with its one ticket line and its one
// movement on that ticket, each ticket the writer's own.
#include <QtTest>
#include <QProcess>
#include <QSqlRecord>
#include "common/TestDb.h"
#include "shared/db/Database.h"

using namespace orv;

class TstCodigosConcurrentes : public QObject {
    Q_OBJECT
private slots:
    void dosEscritorios_data() { orvtest::addEngineRows(); }
    void dosEscritorios()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        Database &db = t.db();
        db.exec(QStringLiteral("INSERT INTO bonos (codigo, descripcion, precio, tiempo_bono) VALUES ('B30', 'Media hora', 10000, 30)"));
        const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/code_writer");
        QVERIFY2(QFileInfo::exists(exe), qPrintable(exe));
        const int n = 500;
        auto args = [&](const QString &tag) {
            if (t.engine() == DbEngine::SQLite)
                return QStringList{QStringLiteral("sqlite"), t.params().file, QString::number(n), tag};
            return QStringList{QStringLiteral("postgres"), t.params().server, t.params().database, QString::number(n), tag};
        };
        QProcess a, b;
        a.start(exe, args(QStringLiteral("A")));
        b.start(exe, args(QStringLiteral("B")));
        QVERIFY(a.waitForStarted() && b.waitForStarted());
        QVERIFY(a.waitForFinished(240000));
        QVERIFY(b.waitForFinished(240000));
        QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
        QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());

        // every login once (the key), 2n codes, the login counter drawn 2n times at least
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE tipo = '9'")).toInt(), 2 * n);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT login) FROM cuentas")).toInt(), 2 * n);
        QVERIFY(db.scalar(QStringLiteral("SELECT contador FROM opciones")).toInt() >= 2 * n);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 2 * n);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT num_ticket) FROM ticket")).toInt(), 2 * n);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM lintick")).toInt(), 2 * n);
        // each code: one movement, on a ticket of its own writer holding exactly one line
        Query q = db.query(QStringLiteral(
            "SELECT c.login, c.pass, t.operador, COUNT(DISTINCT m.id), COUNT(DISTINCT t.id_tick) "
            "FROM cuentas c JOIN movcuentas m ON m.cuenta = c.login JOIN ticket t ON t.num_ticket = m.ticket "
            "WHERE c.tipo = '9' GROUP BY c.login, c.pass, t.operador"));
        q.exec();
        int codigos = 0;
        while (q.next()) {
            ++codigos;
            QCOMPARE(q.value(2).toString(), q.value(1).toString());
            QCOMPARE(q.value(3).toInt(), 1);
            QCOMPARE(q.value(4).toInt(), 1);
        }
        QCOMPARE(codigos, 2 * n);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket t WHERE (SELECT COUNT(*) FROM lintick l "
                                          "WHERE l.id_tick = t.id_tick) <> 1")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT ticket) FROM movcuentas")).toInt(), 2 * n);
    }
};

QTEST_GUILESS_MAIN(TstCodigosConcurrentes)
#include "tst_codigos_concurrentes.moc"
