// The point of sale and the console's ticket writer, two processes on one database, each write
// 1,000 tickets at once: no number twice, no number skipped, every line on its own ticket, the
// stock lowered exactly by the point of sale's sales.
#include <QProcess>
#include <QtTest>
#include "PosFixture.h"
#include "common/TestDb.h"

using namespace orv;

class TstConcurrencia : public QObject {
    Q_OBJECT
private slots:
    void dosProgramas_data() { orvtest::addEngineRows(); }
    void dosProgramas();
};

void TstConcurrencia::dosProgramas()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    const QString dir = QCoreApplication::applicationDirPath();
    const int n = 1000;
    QStringList base;
    if (engine == DbEngine::SQLite)
        base << QStringLiteral("sqlite") << t.params().file;
    else
        base << QStringLiteral("postgres") << orvtest::pgSocketFolder() << t.params().database;
    QProcess tpv, consola;
    tpv.start(dir + QStringLiteral("/pos_sale_writer"), base + QStringList{QString::number(n)});
    consola.start(dir + QStringLiteral("/ticket_writer"), base + QStringList{QString::number(n), QStringLiteral("CON")});
    for (QProcess *p : {&tpv, &consola}) {
        QVERIFY(p->waitForStarted(5000));
        QVERIFY(p->waitForFinished(300000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    Database &db = t.db();
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM ticket").toInt(), 2 * n);
    QCOMPARE(db.scalar("SELECT COUNT(DISTINCT num_ticket) FROM ticket").toInt(), 2 * n);
    QCOMPARE(db.scalar("SELECT num_ticket FROM contador").toInt(), 2 * n);
    // Numbers 1..2n, each once.
    QCOMPARE(db.scalar("SELECT SUM(CAST(CAST(num_ticket AS TEXT) AS INTEGER)) FROM ticket").toLongLong(), qlonglong(2 * n) * (2 * n + 1) / 2);
    // Each line on its own program's ticket, each ticket with its own number of lines.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM lintick l JOIN ticket t ON t.id_tick = l.id_tick WHERE "
                       "(l.codigo LIKE 'CON-%' AND t.operador <> 'CON') OR (l.codigo LIKE 'TPV-%' AND t.operador <> 'TPV')").toInt(), 0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM ticket t WHERE "
                       "(SELECT COUNT(*) FROM lintick l WHERE l.id_tick = t.id_tick) <> CASE WHEN operador = 'TPV' THEN 2 ELSE 3 END").toInt(), 0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM ticket t WHERE importe <> "
                       "(SELECT SUM(importe) FROM lintick l WHERE l.id_tick = t.id_tick)").toInt(), 0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM lintick").toInt(), 5 * n);
    QCOMPARE(postest::stock(db, 1), 10.0 - 2 * n);
}

QTEST_GUILESS_MAIN(TstConcurrencia)
#include "tst_concurrencia.moc"
