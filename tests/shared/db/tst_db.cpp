// The database layer on both engines: opening, bound values, case, dates, money, transactions.
#include <QtTest>
#include <QFile>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QSet>
#include <ctime>
#include <thread>
#include <limits>
#include <QSqlQuery>
#include <QSqlRecord>
#include "common/FilaValores.h"
#include "common/TestDb.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"
#include "shared/report/RowSet.h"

using namespace orv;
using orvtest::TestDb;

class TstDb : public QObject {
    Q_OBJECT
private slots:
    void openErrors();
    void openErrorsPostgres();
    void commitStandsWhenItsLogCannotBeSynced();
    void boundTextAndCase_data() { orvtest::addEngineRows(); }
    void boundTextAndCase();
    void nowAndDay_data() { orvtest::addEngineRows(); }
    void nowAndDay();
    void timeOfDay_data() { orvtest::addEngineRows(); }
    void timeOfDay();
    void moneySums_data() { orvtest::addEngineRows(); }
    void moneySums();
    void transactions_data() { orvtest::addEngineRows(); }
    void transactions();
    void insertReturning_data() { orvtest::addEngineRows(); }
    void insertReturning();
    void concurrentTicketNumbers_data() { orvtest::addEngineRows(); }
    void concurrentTicketNumbers();
    void statementErrorCarriesText_data() { orvtest::addEngineRows(); }
    void statementErrorCarriesText();
    void keptStatements_data() { orvtest::addEngineRows(); }
    void keptStatements();
    void valuesRoundTrip_data() { orvtest::addEngineRows(); }
    void valuesRoundTrip();
    void typedBinds_data() { orvtest::addEngineRows(); }
    void typedBinds();
    void batches_data() { orvtest::addEngineRows(); }
    void batches();
    void qtQueryOfAStatement_data() { orvtest::addEngineRows(); }
    void qtQueryOfAStatement();
    void lostServerConnection();
    void rowsReadAsTyped_data() { orvtest::addEngineRows(); }
    void rowsReadAsTyped();
    void storedTextsRead_data();
    void storedTextsRead();
    void typedReads_data() { orvtest::addEngineRows(); }
    void typedReads();
    void valuesOfLongReads_data() { orvtest::addEngineRows(); }
    void valuesOfLongReads();
};

static QString openError(const ConnectionParams &p)
{
    try {
        Database::open(p);
    } catch (const DbError &e) {
        return e.text();
    }
    return {};
}

void TstDb::openErrors()
{
    QTemporaryDir dir;
    ConnectionParams p;
    p.file = dir.filePath(QStringLiteral("missing.db"));
    QString err = openError(p);
    QVERIFY2(err.contains(QStringLiteral("missing.db")) && err.contains(QStringLiteral("does not exist")), qPrintable(err));
    QVERIFY(!QFile::exists(p.file));   // nothing created as a side effect

    // A text file, also when createFile is set: never taken for (or turned into) a database.
    p.file = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(p.file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a database, it is a text file of some length\n");
    }
    for (bool create : {false, true}) {
        p.createFile = create;
        err = openError(p);
        QVERIFY2(err.contains(QStringLiteral("notes.txt")) && err.contains(QStringLiteral("is not a database file")), qPrintable(err));
    }
    QFile f(p.file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("this is not"));

    // A damaged file with a valid header: the driver's text is passed on, naming the file.
    p.file = dir.filePath(QStringLiteral("damaged.db"));
    {
        QFile g(p.file);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xAB'));
    }
    p.createFile = false;
    err = openError(p);
    QVERIFY2(err.contains(QStringLiteral("damaged.db")), qPrintable(err));

    // A folder.
    p.file = dir.path();
    QVERIFY(!openError(p).isEmpty());

    // createFile makes a new file in WAL mode.
    p.file = dir.filePath(QStringLiteral("new.db"));
    p.createFile = true;
    auto db = Database::open(p);
    QCOMPARE(db->scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower(), QStringLiteral("wal"));
    QVERIFY(db->scalar(QStringLiteral("PRAGMA busy_timeout")).toInt() >= 5000);
    // Connections are distinct and removed with their object.
    auto db2 = Database::open(p);
    QVERIFY(db->connectionName() != db2->connectionName());
    const QString name = db2->connectionName();
    db2.reset();
    QVERIFY(!QSqlDatabase::contains(name));
}

void TstDb::openErrorsPostgres()
{
    if (orvtest::pgSocketFolder().isEmpty())
        QSKIP("No PostgreSQL test cluster: ORV_PG_STATE is not set");
    const QString err = openError(orvtest::pgParams(QStringLiteral("no_such_db_here")));
    QVERIFY2(err.contains(QStringLiteral("no_such_db_here")), qPrintable(err));
    ConnectionParams p = orvtest::pgParams(QStringLiteral("postgres"));
    p.server = QStringLiteral("/nonexistent-socket-folder");
    QVERIFY(!openError(p).isEmpty());
    // "folder:port" is read as the socket folder and a port.
    p.server = orvtest::pgSocketFolder() + QStringLiteral(":5432");
    QCOMPARE(Database::open(p)->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

// A commit whose log cannot be synced after it (the folder's path no longer leads to it) has
// still been made, and every connection sees it: the statement succeeds rather than have the
// program record it a second time.
void TstDb::commitStandsWhenItsLogCannotBeSynced()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString link = dir.filePath(QStringLiteral("venue"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), link));
    ConnectionParams p;
    p.engine = DbEngine::SQLite;
    p.file = link + QStringLiteral("/venue.db");
    p.createFile = true;
    auto db = Database::open(p);
    db->exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    // The connection keeps its files open; its path now ends at a plain file.
    QVERIFY(QFile::remove(link));
    QFile tapon(link);
    QVERIFY(tapon.open(QIODevice::WriteOnly));
    tapon.close();
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be synced")));
        Transaction t(*db);
        db->exec(QStringLiteral("INSERT INTO t VALUES (?)"), {7});
        t.commit();
    }
    QCOMPARE(db->scalar(QStringLiteral("SELECT SUM(x) FROM t")).toInt(), 7);
    p.file = dir.filePath(QStringLiteral("real/venue.db"));
    p.createFile = false;
    QCOMPARE(Database::open(p)->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
}

void TstDb::boundTextAndCase()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    const QString nasty = QStringLiteral("O'Brien \"x\"; DROP TABLE bonos; -- Ñandú €");
    db.exec(QStringLiteral("INSERT INTO bonos (CODIGO, DESCRIPCION, PRECIO, TIEMPO_BONO) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("B1"), nasty, QVariant::fromValue(Money::fromUnits(2)), 60});
    QCOMPARE(db.scalar(QStringLiteral("SELECT DESCRIPCION FROM bonos WHERE CODIGO = ?"), {QStringLiteral("B1")}).toString(), nasty);
    QCOMPARE(db.scalar(QStringLiteral("SELECT CODIGO FROM bonos WHERE DESCRIPCION = ?"), {nasty}).toString(), QStringLiteral("B1"));

    // Text comparisons ignore letter case on both engines, also with bound values.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM bonos WHERE CODIGO = ?"), {QStringLiteral("b1")}).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM bonos WHERE DESCRIPCION = ?"), {nasty.toUpper()}).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM bonos WHERE CODIGO LIKE ?"), {QStringLiteral("b%")}).toInt(), 1);
    // LIKE too, beyond ASCII: "%", "_", ESCAPE.
    const struct { const char *pattern; bool match; } likes[] = {
        {"%ÑANDÚ%", true}, {"o'brien%", true}, {"%€", true}, {"O_Brien%", true}, {"%ñandu%", false},
        {"O'Brien", false}, {"%x\"; drop%", true}, {"o'b%z", false}, {"%", true},
    };
    for (const auto &l : likes)
        QVERIFY2(db.scalar(QStringLiteral("SELECT count(*) FROM bonos WHERE DESCRIPCION LIKE ?"), {QString::fromUtf8(l.pattern)}).toInt()
                     == (l.match ? 1 : 0), l.pattern);
    db.exec(QStringLiteral("INSERT INTO bonos (CODIGO) VALUES (?)"), {QStringLiteral("50%_OFF")});
    QCOMPARE(db.scalar(QStringLiteral("SELECT CODIGO FROM bonos WHERE CODIGO LIKE ? ESCAPE '!'"), {QStringLiteral("50!%!_off")}).toString(),
             QStringLiteral("50%_OFF"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM bonos WHERE CODIGO LIKE ? ESCAPE '!'"), {QStringLiteral("50!%!_of")}).toInt(), 0);
    QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM bonos WHERE DESCRIPCION LIKE ?"), {QVariant(QMetaType::fromType<QString>())}).toInt() == 0);
    Query named(db, QStringLiteral("SELECT count(*) FROM bonos WHERE CODIGO = :c AND TIEMPO_BONO = :m"));
    named.bind(QStringLiteral("c"), QStringLiteral("b1")).bind(QStringLiteral(":m"), 60).exec();
    QVERIFY(named.next());
    QCOMPARE(named.value(0).toInt(), 1);
    // ... and so do the unique keys: "b1" is the code "B1".
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("INSERT INTO bonos (CODIGO) VALUES (?)"), {QStringLiteral("b1")}));
    // Grouping and order ignore case beyond ASCII too, also between names that share their
    // accented start (SQLite compares those bytes without converting them).
    Query line(db, QStringLiteral("INSERT INTO lintick (ID_TICK, ARTICULO) VALUES (1, ?)"));
    for (const char *name : {"Artículo 2", "ARTÍCULO 2", "artículo 10", "Artículo 1", "Ñu", "ñu", "Nu", "Óscar", "oscar", "Artículo 1é",
                             "ARTÍCULO 1É"})
        line.bindText(QString::fromUtf8(name)).exec();
    Query groups(db, QStringLiteral("SELECT ARTICULO, COUNT(*) FROM lintick GROUP BY ARTICULO ORDER BY ARTICULO"));
    groups.exec();
    QStringList seen;
    while (groups.next())
        seen << groups.value(0).toString().toLower() + QLatin1Char('=') + groups.value(1).toString();
    QCOMPARE(seen, (QStringList{QStringLiteral("artículo 1=1"), QStringLiteral("artículo 10=1"), QStringLiteral("artículo 1é=2"),
                                QStringLiteral("artículo 2=2"), QStringLiteral("nu=1"), QStringLiteral("oscar=1"),
                                QStringLiteral("ñu=2"), QStringLiteral("óscar=1")}));
    // A bound bool reaches a bit column as 1.
    db.exec(QStringLiteral("INSERT INTO turnos (TURNO, ENVIADO) VALUES (?, ?)"), {QStringLiteral("M"), true});
    QCOMPARE(db.scalar(QStringLiteral("SELECT ENVIADO FROM turnos WHERE ENVIADO = ?"), {true}).toInt(), 1);
}

void TstDb::nowAndDay()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    const Dialect &d = db.dialect();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    db.exec(QStringLiteral("INSERT INTO ticket (NUM_TICKET, FECHA, HORA, IMPORTE) VALUES (?, %1, %1, 0)").arg(d.now()),
            {QStringLiteral("1")});
    Query q(db, QStringLiteral("SELECT FECHA, HORA FROM ticket"));
    q.exec();
    QVERIFY(q.next());
    const QDateTime fecha = Dialect::toDateTime(q.value(0));
    QCOMPARE(fecha, Dialect::toDateTime(q.value(1)));
    QVERIFY2(fecha >= before && fecha <= QDateTime::currentDateTime().addSecs(2), qPrintable(fecha.toString(Qt::ISODateWithMs)));

    // The day of a stamp: found by today's date, not by yesterday's; a range with BETWEEN.
    const QString byDay = QStringLiteral("SELECT count(*) FROM ticket WHERE %1 = ?").arg(d.dateOnly(QStringLiteral("FECHA")));
    QCOMPARE(db.scalar(byDay, {d.dateValue(fecha.date())}).toInt(), 1);
    QCOMPARE(db.scalar(byDay, {d.dateValue(fecha.date().addDays(-1))}).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ticket WHERE %1 BETWEEN ? AND ?").arg(d.dateOnly(QStringLiteral("HORA"))),
                       {d.dateValue(fecha.date().addDays(-3)), d.dateValue(fecha.date())}).toInt(), 1);

    // A date set by an UPDATE reads back as that very day (midnight of a daylight-saving day too).
    for (const QDate &day : {QDate(2026, 3, 29), QDate(2026, 10, 25), QDate(1999, 12, 31)}) {
        db.exec(QStringLiteral("UPDATE ticket SET FECHA = ?"), {QDateTime(day, QTime(0, 0))});
        QCOMPARE(Dialect::toDateTime(db.scalar(QStringLiteral("SELECT FECHA FROM ticket"))).date(), day);
        QCOMPARE(db.scalar(byDay, {d.dateValue(day)}).toInt(), 1);
    }
    // Milliseconds survive.
    const QDateTime exact(QDate(2026, 5, 6), QTime(7, 8, 9, 123));
    db.exec(QStringLiteral("UPDATE ticket SET HORA = ?"), {d.dateTimeValue(exact)});
    QCOMPARE(Dialect::toDateTime(db.scalar(QStringLiteral("SELECT HORA FROM ticket"))), exact);
    // An unset date stays NULL.
    db.exec(QStringLiteral("UPDATE ticket SET HORA = ?"), {d.dateTimeValue(QDateTime())});
    QVERIFY(db.scalar(QStringLiteral("SELECT HORA FROM ticket")).isNull());
}

void TstDb::timeOfDay()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    const Dialect &d = db.dialect();
    const QList<QTime> times{QTime(18, 0), QTime(12, 0), QTime(0, 0), QTime(23, 59, 59)};
    for (const QTime &tm : times)
        db.exec(QStringLiteral("INSERT INTO franjas (dia, franja_ini, franja_fin, tarifa) VALUES (0, ?, ?, 'T')"),
                {d.timeOfDayValue(tm), d.timeOfDayValue(tm)});
    Query q(db, QStringLiteral("SELECT franja_fin FROM franjas ORDER BY franja_fin"));
    q.exec();
    QList<QTime> back;
    while (q.next()) {
        const QDateTime dt = Dialect::toDateTime(q.value(0));
        QCOMPARE(dt.date(), QDate(1900, 1, 1));
        back << dt.time();
    }
    QCOMPARE(back, (QList<QTime>{QTime(0, 0), QTime(12, 0), QTime(18, 0), QTime(23, 59, 59)}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM franjas WHERE %1 = ?").arg(d.timeOnly(QStringLiteral("franja_ini"))),
                       {d.timeValue(QTime(12, 0))}).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM franjas WHERE %1 > ?").arg(d.timeOnly(QStringLiteral("franja_ini"))),
                       {d.timeValue(QTime(12, 0))}).toInt(), 2);
}

void TstDb::moneySums()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    // 0.1 ten thousand times, plus amounts near the top of the range: exact in SQL.
    Transaction tx(db);
    for (int i = 0; i < 10000; ++i)
        db.exec(QStringLiteral("INSERT INTO lintick (ID_TICK, IMPORTE) VALUES (1, ?)"), {Dialect::moneyValue(Money::fromRaw(1000))});
    const Money big = Money::fromRaw(Q_INT64_C(900000000000000001));
    db.exec(QStringLiteral("INSERT INTO lintick (ID_TICK, IMPORTE) VALUES (2, ?)"), {QVariant::fromValue(big)});
    db.exec(QStringLiteral("INSERT INTO lintick (ID_TICK, IMPORTE) VALUES (2, ?)"), {Dialect::moneyValue(Money::fromRaw(-3))});
    tx.commit();
    QCOMPARE(Dialect::toMoney(db.scalar(QStringLiteral("SELECT SUM(IMPORTE) FROM lintick WHERE ID_TICK = 1"))), Money::fromUnits(1000));
    QCOMPARE(Dialect::toMoney(db.scalar(QStringLiteral("SELECT SUM(IMPORTE) FROM lintick WHERE ID_TICK = 2"))).raw(),
             Q_INT64_C(899999999999999998));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM lintick WHERE IMPORTE = ?"), {Dialect::moneyValue(big)}).toInt(), 1);
}

void TstDb::transactions()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    const QString insert = QStringLiteral("INSERT INTO ticket (NUM_TICKET) VALUES (?)");
    const QString count = QStringLiteral("SELECT count(*) FROM ticket");
    {
        Transaction tx(db);
        db.exec(insert, {QStringLiteral("1")});
        db.exec(QStringLiteral("INSERT INTO lintick (ID_TICK) VALUES (1)"));
    }   // no commit: all gone
    QCOMPARE(db.scalar(count).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM lintick")).toInt(), 0);
    QCOMPARE(db.transactionDepth(), 0);

    // A failing statement half-way: the caller's exception leaves nothing behind.
    try {
        Transaction tx(db);
        db.exec(insert, {QStringLiteral("2")});
        db.exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
        tx.commit();
        QFAIL("no error");
    } catch (const DbError &) {
    }
    QCOMPARE(db.scalar(count).toInt(), 0);

    // Nested: only the outermost commits; an inner rollback undoes the whole and the outer
    // commit reports it.
    {
        Transaction outer(db);
        db.exec(insert, {QStringLiteral("3")});
        {
            Transaction inner(db);
            db.exec(insert, {QStringLiteral("4")});
            inner.commit();
        }
        outer.commit();
    }
    QCOMPARE(db.scalar(count).toInt(), 2);
    {
        Transaction outer(db);
        db.exec(insert, {QStringLiteral("5")});
        { Transaction inner(db); db.exec(insert, {QStringLiteral("6")}); }
        QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
    }
    QCOMPARE(db.scalar(count).toInt(), 2);
    QCOMPARE(db.transactionDepth(), 0);
    QVERIFY_THROWS_EXCEPTION(DbError, db.commit());
}

void TstDb::insertReturning()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    const QString sql = QStringLiteral("INSERT INTO ticket (NUM_TICKET, IMPORTE) VALUES (?, ?);");
    const int a = db.insertReturning(sql, {QStringLiteral("7"), 0}, QStringLiteral("ID_TICK")).toInt();
    const int b = db.insertReturning(sql, {QStringLiteral("7"), 5}, QStringLiteral("ID_TICK")).toInt();
    QVERIFY(a > 0 && b > a);
    // Two tickets with one number: the id, not the number, finds the right one.
    QCOMPARE(db.scalar(QStringLiteral("SELECT IMPORTE FROM ticket WHERE ID_TICK = ?"), {b}).toInt(), 5);
    const int g = db.insertReturning(QStringLiteral("INSERT INTO Grupos (Nombre) VALUES (?)"), {QStringLiteral("Sala")},
                                     QStringLiteral("ID")).toInt();
    QVERIFY(g > 0);
    // A statement with its own RETURNING clause is taken as it is.
    const int c = db.insertReturning(QStringLiteral("INSERT INTO ticket (NUM_TICKET) VALUES (?) returning NUM_TICKET, ID_TICK"),
                                     {QStringLiteral("8")}, QStringLiteral("id_tick")).toInt();
    QVERIFY(c > b);
    // A RETURNING statement kept alive in a loop does not hold up the commit.
    Transaction tx(db);
    Query ins(db, QStringLiteral("INSERT INTO ticket (NUM_TICKET) VALUES (?) RETURNING ID_TICK"));
    for (int i = 0; i < 3; ++i) {
        ins.bind(QStringLiteral("9")).exec();
        QVERIFY(ins.next());
        QVERIFY(ins.value(0).toInt() > c);
    }
    tx.commit();
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ticket WHERE NUM_TICKET = ?"), {QStringLiteral("9")}).toInt(), 3);
}

void TstDb::concurrentTicketNumbers()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Seeded);
    const int perWorker = 40;
    QList<int> numbers[2];
    QString errors[2];
    auto worker = [&](int w) {
        try {
            auto db = t.connect();
            for (int i = 0; i < perWorker; ++i) {
                Transaction tx(*db);
                const int n = db->scalar(QStringLiteral("UPDATE contador SET num_ticket = num_ticket + 1 RETURNING num_ticket")).toInt();
                db->insertReturning(QStringLiteral("INSERT INTO ticket (NUM_TICKET, NPUESTO) VALUES (?, ?)"),
                                    {QString::number(n), w}, QStringLiteral("ID_TICK"));
                tx.commit();
                numbers[w] << n;
            }
        } catch (const DbError &e) {
            errors[w] = e.text();
        }
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable(errors[0] + errors[1]));
    QSet<int> all;
    for (const auto &list : numbers)
        for (int n : list)
            all.insert(n);
    QCOMPARE(all.size(), 2 * perWorker);
    QCOMPARE(*std::max_element(all.begin(), all.end()), 2 * perWorker);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT num_ticket FROM contador")).toInt(), 2 * perWorker);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT count(DISTINCT NUM_TICKET) FROM ticket")).toInt(), 2 * perWorker);
}

void TstDb::statementErrorCarriesText()
{
    ORV_TEST_DB(t);
    try {
        t.db().exec(QStringLiteral("SELECT nonexistent_column FROM ticket WHERE NPUESTO = ?"), {1});
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("nonexistent_column")), qPrintable(e.text()));
    }
}

void TstDb::keptStatements()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    const QString insert = QStringLiteral("INSERT INTO bonos (CODIGO, TIEMPO_BONO) VALUES (?, ?)");
    for (int i = 1; i <= 3; ++i)
        db.exec(insert, {QStringLiteral("B%1").arg(i), i * 10});
    // The same text read by two Queries at once: each has its own position.
    const QString list = QStringLiteral("SELECT TIEMPO_BONO FROM bonos ORDER BY TIEMPO_BONO");
    Query outer(db, list);
    outer.exec();
    QList<int> pairs;
    while (outer.next()) {
        Query inner(db, list);
        inner.exec();
        while (inner.next())
            pairs << outer.value(0).toInt() * 100 + inner.value(0).toInt();
    }
    QCOMPARE(pairs.size(), 9);
    QCOMPARE(pairs.first(), 1010);
    QCOMPARE(pairs.last(), 3030);

    // A kept statement that failed (a duplicate key), or ran in a transaction rolled back, runs
    // again with the next values; wrong parameter counts are refused and leave it usable.
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec(insert, {QStringLiteral("b1"), 99}));
    {
        Transaction tx(db);
        db.exec(insert, {QStringLiteral("B4"), 40});
    }
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec(insert, {QStringLiteral("B5")}));
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec(insert, {QStringLiteral("B5"), 50, 1}));
    db.exec(insert, {QStringLiteral("B5"), 50});
    QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(TIEMPO_BONO) FROM bonos")).toInt(), 110);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM bonos WHERE CODIGO = ?"), {QStringLiteral("B4")}).toInt(), 0);

    // A table changed under a kept statement: the next run sees the new column.
    const QString all = QStringLiteral("SELECT * FROM cards WHERE estado = ?");
    db.exec(QStringLiteral("INSERT INTO cards (estado, lote) VALUES (0, 'L1')"));
    Query before(db, all);
    before.bind(0).exec();
    QVERIFY(before.next());
    QCOMPARE(before.record().count(), 3);
    db.exec(QStringLiteral("ALTER TABLE cards ADD COLUMN extra INTEGER"));
    Query after(db, all);
    after.bind(0).exec();
    QVERIFY(after.next());
    QCOMPARE(after.record().count(), 4);
    QCOMPARE(after.value(QStringLiteral("LOTE")).toString(), QStringLiteral("L1"));

    // Rows changed and rows read; past the last row there is no value.
    Query upd(db, QStringLiteral("UPDATE bonos SET PRECIO = ? WHERE TIEMPO_BONO > ?"));
    upd.bind(Dialect::moneyValue(Money::fromUnits(1))).bind(15).exec();
    QCOMPARE(upd.numRowsAffected(), 3);
    Query one(db, QStringLiteral("SELECT CODIGO FROM bonos WHERE TIEMPO_BONO = ?"));
    one.bind(10).exec();
    QVERIFY(one.next());
    QVERIFY(!one.next());
    QVERIFY(!one.value(0).isValid());
    QVERIFY(!one.next());

    // A Query that outlives its connection is inert, not a crash.
    auto other = t.connect();
    auto late = std::make_unique<Query>(*other, list);
    late->exec();
    QVERIFY(late->next());
    other.reset();
    late.reset();
}

void TstDb::valuesRoundTrip()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    const Dialect &d = db.dialect();
    const QString insert = QStringLiteral("INSERT INTO movcuentas (CUENTA, TIPOMOV, FECHA, SALDO_MOV, CONCEPTO, SALDOTI_MOV) "
                                          "VALUES (?, ?, ?, ?, ?, ?)");
    const struct {
        qint64 money;
        const char *text;
    } rows[] = {
        {std::numeric_limits<qint64>::max(), "Ñandú € 'q' \"d\" \\ ; --"},
        {std::numeric_limits<qint64>::min() + 1, ""},
        {-1, "x"},
        {0, "a\nb"},
        {123456789, "漢字 🙂"},
    };
    const QDateTime when(QDate(2026, 2, 28), QTime(23, 59, 59, 999));
    int n = 0;
    for (const auto &r : rows)
        db.exec(insert, {QStringLiteral("C%1").arg(++n), n, d.dateTimeValue(when), QVariant::fromValue(Money::fromRaw(r.money)),
                         QString::fromUtf8(r.text), QStringLiteral("")});
    // Every kind left NULL reads back as NULL, not as 0 or "" (a null QString is bound as NULL).
    db.exec(insert, {QStringLiteral("NULLS"), QVariant(), d.dateTimeValue(QDateTime()), QVariant(), QString(), QVariant()});
    Query q(db, QStringLiteral("SELECT SALDO_MOV, CONCEPTO, FECHA, TIPOMOV, SALDOTI_MOV, CUENTA FROM movcuentas ORDER BY ID"));
    q.exec();
    n = 0;
    for (const auto &r : rows) {
        QVERIFY(q.next());
        QCOMPARE(Dialect::toMoney(q.value(0)).raw(), r.money);
        QCOMPARE(q.value(1).toString(), QString::fromUtf8(r.text));
        QCOMPARE(Dialect::toDateTime(q.value(2)), when);
        QCOMPARE(q.value(3).toInt(), ++n);
        // An empty text is not a NULL.
        QVERIFY(!q.value(4).isNull());
        QCOMPARE(q.value(4).toString(), QString());
        // Every text of one statement arrives, not only the last one bound.
        QCOMPARE(q.value(5).toString(), QStringLiteral("C%1").arg(n));
    }
    QVERIFY(q.next());
    for (int i = 0; i < 5; ++i)
        QVERIFY2(q.value(i).isValid() && q.value(i).isNull(), qPrintable(QString::number(i)));
    QVERIFY(!q.next());

    // The types callers receive, a value and a NULL of each kind: SQLite's by the stored value
    // (an integer that fits an int as an int, a NULL as a null text), PostgreSQL's by the column;
    // a date-time is the local wall time.
    const bool lite = db.engine() == DbEngine::SQLite;
    const struct {
        int value, null;
    } types[] = {
        {QMetaType::LongLong, lite ? QMetaType::QString : QMetaType::LongLong},   // money past an int
        {QMetaType::QString, QMetaType::QString},                                 // text
        {lite ? QMetaType::QString : QMetaType::QDateTime, lite ? QMetaType::QString : QMetaType::QDateTime},
        {QMetaType::Int, lite ? QMetaType::QString : QMetaType::Int},
    };
    q.exec();
    // The rows told before they are read where the engine already holds them all.
    QCOMPARE(q.size(), lite ? -1 : int(std::size(rows)) + 1);
    QVERIFY(q.next());
    for (int i = 0; i < 4; ++i)
        QVERIFY2(q.value(i).metaType().id() == types[i].value, qPrintable(QStringLiteral("%1: %2").arg(i).arg(q.value(i).typeName())));
    if (!lite) {
        QCOMPARE(q.value(2).toDateTime().timeSpec(), Qt::LocalTime);
        QCOMPARE(q.value(2).toDateTime(), when);
    }
    // An amount within an int: SQLite's as an int, read as money all the same.
    QVERIFY(q.next() && q.next());
    QCOMPARE(q.value(0).metaType().id(), lite ? QMetaType::Int : QMetaType::LongLong);
    QCOMPARE(Dialect::toMoney(q.value(0)).raw(), -1);
    while (q.next()) {}
    q.exec();
    for (size_t k = 0; k <= std::size(rows); ++k)
        QVERIFY(q.next());
    for (int i = 0; i < 4; ++i)
        QVERIFY2(q.value(i).metaType().id() == types[i].null, qPrintable(QStringLiteral("NULL %1: %2").arg(i).arg(q.value(i).typeName())));

    // Floats keep every digit, also in a process whose locale writes a decimal comma.
    const QList<double> floats{0.1, 1e-7, 123456.789, -2.5, 1e300};
    for (double f : floats)
        db.exec(QStringLiteral("INSERT INTO lintick (ID_TICK, CANT) VALUES (7, ?)"), {f});
    Query fq(db, QStringLiteral("SELECT CANT FROM lintick WHERE ID_TICK = 7 ORDER BY CANT"));
    fq.exec();
    QList<double> back;
    while (fq.next())
        back << fq.value(0).toDouble();
    QList<double> sorted = floats;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(back, sorted);
    // Bound and read as they are: a text of digits stays text; a bool is a number.
    QCOMPARE(db.scalar(QStringLiteral("SELECT CONCEPTO FROM movcuentas WHERE CUENTA = ?"), {QStringLiteral("c5")}).toString(),
             QString::fromUtf8(rows[4].text));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM movcuentas WHERE TIPOMOV = ?"), {true}).toInt(), 1);
}

void TstDb::qtQueryOfAStatement()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    for (int i = 1; i <= 3; ++i)
        db.exec(QStringLiteral("INSERT INTO Grupos (Nombre) VALUES (?)"), {QStringLiteral("G%1").arg(i)});
    // Asked for before running: runs through Qt's driver.
    Query before(db, QStringLiteral("SELECT Nombre FROM Grupos WHERE ID > ? ORDER BY ID"));
    QSqlQuery &r = before.raw();
    before.bind(1).exec();
    QVERIFY(r.next());
    QCOMPARE(r.value(0).toString(), QStringLiteral("G2"));
    // Asked for after running a read: the rows from the first, as a model would show them.
    Query after(db, QStringLiteral("SELECT Nombre FROM Grupos WHERE ID > ? ORDER BY ID"));
    after.bind(0).exec();
    QVERIFY(after.next());
    QSqlQuery moved = std::move(after.raw());
    QStringList names;
    while (moved.next())
        names << moved.value(0).toString();
    QCOMPARE(names, (QStringList{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")}));
    // A write is never run a second time.
    Query write(db, QStringLiteral("INSERT INTO Grupos (Nombre) VALUES (?)"));
    write.bind(QStringLiteral("G4")).exec();
    QVERIFY_THROWS_EXCEPTION(DbError, write.raw());
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Grupos")).toInt(), 4);
}

void TstDb::lostServerConnection()
{
    if (orvtest::pgSocketFolder().isEmpty())
        QSKIP("No PostgreSQL test cluster: ORV_PG_STATE is not set");
    TestDb t(DbEngine::PostgreSQL);
    Database &db = t.db();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM ticket WHERE NPUESTO = ?");
    QCOMPARE(db.scalar(count, {1}).toInt(), 0);
    // The server ends the session (a restart, an administrator): a read is sent again on a new
    // connection; a write is not (whether it was made cannot be known): it fails with the
    // server's text, never reporting success, and the statement after it finds the server again.
    const auto terminar = [&] {
        const int pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        t.connect()->exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        return pid;
    };
    const int pid = terminar();
    QCOMPARE(db.scalar(count, {1}).toInt(), 0);
    QVERIFY(db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt() != pid);
    terminar();
    try {
        db.exec(QStringLiteral("INSERT INTO ticket (NPUESTO) VALUES (?)"), {1});
        QFAIL("a write on a lost connection reported success");
    } catch (const DbError &e) {
        QVERIFY(!e.text().trimmed().isEmpty());
        QVERIFY2(e.unreachable(), qPrintable(e.text()));
    }
    QCOMPARE(db.scalar(count, {1}).toInt(), 0);
}

// The hand reader of the stored layout gives what the general parser gives, and leaves every
// other shape to it.
void TstDb::storedTextsRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const auto general = [](const char *fmt, const char *text) {
        return QDateTime::fromString(QString::fromLatin1(text), QLatin1String(fmt));
    };
    QTest::newRow("millis") << "2025-06-16 08:30:05.123" << QDateTime(QDate(2025, 6, 16), QTime(8, 30, 5, 123));
    QTest::newRow("seconds") << "2025-06-16 23:59:59" << QDateTime(QDate(2025, 6, 16), QTime(23, 59, 59));
    QTest::newRow("T") << "2025-06-16T00:00:01.000" << QDateTime(QDate(2025, 6, 16), QTime(0, 0, 1));
    QTest::newRow("day") << "2024-02-29" << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    QTest::newRow("blanks") << "  2025-06-16 08:30:05.123 " << QDateTime(QDate(2025, 6, 16), QTime(8, 30, 5, 123));
    QTest::newRow("minutes") << "2025-06-16 08:30" << general("yyyy-MM-dd HH:mm", "2025-06-16 08:30");
    QTest::newRow("no such day") << "2025-02-30 10:00:00.000" << QDateTime();
    QTest::newRow("hour 24") << "2025-06-16 24:00:00" << QDateTime();
    QTest::newRow("sign") << "-025-06-16 10:00:00" << QDateTime();
    QTest::newRow("letters") << "2025-06-1x 10:00:00.000" << QDateTime();
    QTest::newRow("other separator") << "2025-06-16_10:00:00.000" << QDateTime();
}

void TstDb::storedTextsRead()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime got = Dialect::toDateTime(text);
    QCOMPARE(got, expected);
    if (expected.isValid())
        QCOMPARE(got.timeSpec(), Qt::LocalTime);
    if (text.trimmed().size() == 10)
        QCOMPARE(Dialect::toDate(text), expected.date());
}

// The typed binds store what the QVariant binds store: each row is written both ways and read back.
void TstDb::typedBinds()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    const Dialect &d = db.dialect();
    const QString insert = QStringLiteral("INSERT INTO movcuentas (CUENTA, TIPOMOV, FECHA, SALDO_MOV, CONCEPTO, SALDOTI_MOV, "
                                          "SALDO_ANT) VALUES (?, ?, ?, ?, ?, ?, ?)");
    const struct {
        qint64 integer;
        qint64 money;
        const char *text;   // null: a null QString
        QDateTime when;
        double real;
    } rows[] = {
        {std::numeric_limits<qint32>::max(), std::numeric_limits<qint64>::min() + 1, "Ñandú € 'q' \\ 漢字 🙂",
         QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59, 999)), 0.1},
        {-1, 0, "", QDateTime(QDate(999, 1, 2), QTime(0, 0)), -2.5},
        {0, 123456789, nullptr, QDateTime(), 1e-300},
    };
    Query typed(db, insert), variant(db, insert);
    for (const auto &r : rows) {
        const QString text = r.text ? QString::fromUtf8(r.text) : QString();
        typed.bindText(QStringLiteral("T")).bindInt(r.integer).bind(r.when).bindMoney(Money::fromRaw(r.money))
            .bindText(text).bindReal(r.real).bindText(QString()).exec();
        variant.bind(QStringLiteral("V")).bind(r.integer).bind(d.dateTimeValue(r.when)).bind(QVariant::fromValue(Money::fromRaw(r.money)))
            .bind(text).bind(r.real).bind(QVariant()).exec();
    }
    Query q(db, QStringLiteral("SELECT TIPOMOV, FECHA, SALDO_MOV, CONCEPTO, SALDOTI_MOV, SALDO_ANT FROM movcuentas "
                               "WHERE CUENTA = ? ORDER BY ID"));
    QList<QVariantList> read[2];
    for (int side = 0; side < 2; ++side) {
        q.bindText(side ? QStringLiteral("V") : QStringLiteral("T")).exec();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < 6; ++i)
                row << q.value(i);
            read[side] << row;
        }
    }
    QCOMPARE(read[0].size(), 3);
    QCOMPARE(read[0], read[1]);
    QCOMPARE(read[0].at(0).at(0).toLongLong(), std::numeric_limits<qint32>::max());
    QCOMPARE(Dialect::toMoney(read[0].at(0).at(2)).raw(), std::numeric_limits<qint64>::min() + 1);
    QCOMPARE(Dialect::toDateTime(read[0].at(1).at(1)), rows[1].when);
    QCOMPARE(read[0].at(0).at(3).toString(), QString::fromUtf8(rows[0].text));
    QVERIFY(!read[0].at(1).at(3).isNull());   // an empty text is not NULL
    QVERIFY(read[0].at(2).at(3).isNull());    // a null one is
    QVERIFY(read[0].at(2).at(1).isNull());    // so is an invalid date-time
    QVERIFY(read[0].at(0).at(5).isNull());
    // A day bound as the programs bind it compares with the day of a stored date-time.
    Query day(db, QStringLiteral("SELECT COUNT(*) FROM movcuentas WHERE %1 = ?").arg(d.dateOnly(QStringLiteral("FECHA"))));
    QCOMPARE(day.bind(d.dateValue(QDate(2026, 2, 28))).exec().next() ? day.value(0).toInt() : -1, 2);
    QCOMPARE(day.bind(d.dateValue(QDate(999, 1, 2))).exec().next() ? day.value(0).toInt() : -1, 2);
}

// A batch runs every queued run in order, all or nothing, and leaves the connection usable; on
// PostgreSQL it goes through the pipeline, also for more runs than one chunk of answers.
void TstDb::batches()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    constexpr int Count = 600;
    Query insert(db, QStringLiteral("INSERT INTO puestos (npuesto, cuenta, coste) VALUES (?, ?, ?)"));
    for (int i = 1; i <= Count; ++i)
        insert.bindInt(i).bindText(QStringLiteral("C%1").arg(i)).bindMoney(Money::fromRaw(i)).queue();
    QCOMPARE(insert.queued(), Count);
    insert.execBatch();   // outside a transaction: it opens its own
    QCOMPARE(insert.queued(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM puestos")).toInt(), Count);
    QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(coste) FROM puestos")).toLongLong(), qlonglong(Count) * (Count + 1) / 2);

    Query update(db, QStringLiteral("UPDATE puestos SET tiempo = ?, cuenta = ? WHERE npuesto = ?"));
    {
        Transaction tx(db);
        for (int i = 1; i <= Count; ++i)
            update.bindInt(i * 10).bindText(QStringLiteral("U%1").arg(i)).bindInt(i).queue();
        update.execBatch();
        QCOMPARE(update.numRowsAffected(), Count);
        tx.commit();
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT tiempo FROM puestos WHERE npuesto = 599")).toInt(), 5990);
    QCOMPARE(db.scalar(QStringLiteral("SELECT cuenta FROM puestos WHERE npuesto = 600")).toString(), QStringLiteral("U600"));

    // A run that fails in the middle: nothing of the batch stays, the error names the statement,
    // and the connection goes on (in a transaction, its commit says it was rolled back).
    for (int i = Count + 1; i <= Count + 400; ++i)
        insert.bindInt(i == Count + 300 ? 5 : i).bindText(QStringLiteral("N")).bindMoney(Money()).queue();
    try {
        insert.execBatch();
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QLatin1String("INSERT INTO puestos")), qPrintable(e.text()));
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM puestos")).toInt(), Count);
    {
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE puestos SET cuenta = 'X' WHERE npuesto = 1"));
        // (SQLite runs each run as it is queued inside a transaction: its error comes from queue())
        const auto batch = [&] {
            update.bindInt(1).bindText(QStringLiteral("A")).bindInt(2).queue();
            update.bindInt(1).bindText(QStringLiteral("B")).bindInt(3).bindInt(4).queue();   // one value too many
            update.execBatch();
        };
        QVERIFY_THROWS_EXCEPTION(DbError, batch());
        QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT cuenta FROM puestos WHERE npuesto = 1")).toString(), QStringLiteral("U1"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT cuenta FROM puestos WHERE npuesto = 2")).toString(), QStringLiteral("U2"));
    // An empty batch runs nothing; a batch of one runs as a statement.
    update.execBatch();
    update.bindInt(7).bindText(QStringLiteral("one")).bindInt(7).queue().execBatch();
    QCOMPARE(db.scalar(QStringLiteral("SELECT cuenta FROM puestos WHERE npuesto = 7")).toString(), QStringLiteral("one"));
}

QTEST_GUILESS_MAIN(TstDb)
namespace {

// What a caller made of value() before rows could be read as typed columns.
QVariant asBefore(Query::ReadAs as, const QVariant &v)
{
    if (as == Query::ReadAs::Value || !v.isValid() || v.isNull())
        return v;
    if (as == Query::ReadAs::MoneyUnits)
        return QVariant::fromValue<qlonglong>(Dialect::toMoney(v).raw());
    if (v.metaType().id() == QMetaType::QDate)
        return v;
    if (v.metaType().id() == QMetaType::QString && v.toString().size() == 10)
        return Dialect::toDate(v);
    return Dialect::toDateTime(v);
}

// readRow()'s typed form into a report's columns, counting the date-times left to be made.
struct IntoTable final : Query::RowSink {
    report::Table table;
    int deferred = 0;
    void null(const QVariant &v) override { table.addNull(v); }
    void integer(qlonglong n, bool narrow) override { table.addInteger(n, narrow); }
    void real(double x) override { table.addReal(x); }
    void localDateTime(QDate day, QTime time) override
    {
        ++deferred;
        table.addLocalDateTime(day, time);
    }
    void value(QVariant v) override { table.addValue(std::move(v)); }
    void text(const char *utf8, int size) override { table.addUtf8(utf8, size); }
};

} // namespace

// readRow() gives what value() and the conversions gave, value for value and type for type, on
// columns whose values repeat (read once, then shared) and on columns where every value is new:
// NULLs, negative money and four decimals (as integers, exact decimals and floats), texts, and
// local date-times around a change of summer time and around midnight.
void TstDb::rowsReadAsTyped()
{
    ORV_TEST_DB(t);
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Madrid");
    tzset();
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
    });
    Database &db = t.db();
    const Dialect &d = db.dialect();
    const char *const stamps[] = {"2026-03-29 01:59:59.999", "2026-03-29 02:30:00.000", "2026-03-29 03:00:00.000",
                                  "2026-10-25 02:30:00.000", "2026-03-09 23:59:59.999", "2026-03-10 00:00:00.000",
                                  "2026-03-29 04:30:00", "2026-03-10T08:15:00.250", "2026-03-10", nullptr};
    // SQLite keeps any text: other shapes are read as they always were.
    const char *const odd[] = {" 2026-03-10 08:00:00", "not a date at all!!", "2026-13-10 08:00:00"};
    const qlonglong money[] = {0, -1, -123456, 99999, 12345678901234, -5000};
    const char *const texts[] = {"ANA", "", "Ñandú", nullptr, "LUIS"};
    Transaction tx(db);
    Query insert(db, QStringLiteral("INSERT INTO movcuentas (CUENTA, TIPOMOV, FECHA, HORA, SALDO_MOV, CONCEPTO, SALDOTI_MOV) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    const int rows = 150;
    int steadyStamps = 0;   // FECHA values that are date-times of a day the clocks keep
    for (int i = 0; i < rows; ++i) {
        const char *stamp = db.engine() == DbEngine::SQLite && i % 13 == 12 ? odd[i / 13 % std::size(odd)]
                                                                            : stamps[i % std::size(stamps)];
        const bool odd = db.engine() == DbEngine::SQLite && i % 13 == 12;
        const QByteArray s(stamp ? stamp : "");
        if (!odd && !s.isEmpty() && !s.startsWith("2026-03-29") && !s.startsWith("2026-10-25")
            && (db.engine() == DbEngine::PostgreSQL || s.size() > 10))
            ++steadyStamps;
        const char *text = texts[i % std::size(texts)];
        insert.bindText(QStringLiteral("C%1").arg(i)).bindInt(i % 3)
            .bindText(stamp ? QString::fromLatin1(stamp) : QString())
            .bind(d.dateTimeValue(QDateTime(QDate(2026, 3, 29), QTime(0, 0)).addSecs(i * 97)))
            .bind(i % 11 == 10 ? QVariant() : QVariant::fromValue(Money::fromRaw(money[i % std::size(money)])))
            .bindText(text ? QString::fromUtf8(text) : QString())
            .bindInt(i % 4 == 0 ? -i : i);
        insert.exec();
    }
    tx.commit();
    using As = Query::ReadAs;
    const QString decimal = db.engine() == DbEngine::SQLite ? QStringLiteral("SALDO_MOV / 10000.0")
                                                            : QStringLiteral("CAST(SALDO_MOV AS NUMERIC) / 10000");
    const QString sql = QStringLiteral("SELECT ID, CUENTA, TIPOMOV, FECHA, HORA, %1, SALDO_MOV, CONCEPTO, SALDOTI_MOV, "
                                       "SALDO_MOV * 1.0, %2, SUM(SALDO_MOV) OVER (ORDER BY ID), %2 FROM movcuentas ORDER BY ID")
                            .arg(d.dateOnly(QStringLiteral("FECHA")), decimal);
    const std::vector<As> typed{As::Value, As::Value, As::Value, As::Date, As::Date, As::Date, As::MoneyUnits, As::Value,
                                As::MoneyUnits, As::MoneyUnits, As::MoneyUnits, As::MoneyUnits, As::Value};
    // The same statement read both ways, twice (a second run starts its columns afresh).
    // The typed form runs beside them; its values are compared once its table is whole.
    for (int run = 0; run < 2; ++run) {
        Query before(db, sql), after(db, sql), sunk(db, sql);
        before.exec();
        after.exec();
        sunk.exec();
        IntoTable into;
        into.table.setColumnCount(int(typed.size()));
        std::vector<QVariantList> listed;
        int n = 0;
        for (; before.next(); ++n) {
            QVERIFY(after.next());
            QVERIFY(sunk.next());
            sunk.readRow(typed, into);
            QVariantList row{QStringLiteral("kept")}, asIs;
            orvtest::leerFila(after, typed, row);
            orvtest::leerFila(after, std::vector<As>(typed.size(), As::Value), asIs);
            listed.push_back(row.mid(1));
            QCOMPARE(row.size(), qsizetype(typed.size()) + 1);
            QCOMPARE(row.front().toString(), QStringLiteral("kept"));
            for (int c = 0; c < int(typed.size()); ++c) {
                const QString where = QStringLiteral("row %1 column %2").arg(n).arg(c);
                const QVariant raw = before.value(c), old = asBefore(typed[size_t(c)], raw), now = row.at(c + 1);
                QVERIFY2(now.metaType() == old.metaType(), qPrintable(where + u' ' + now.typeName() + u' ' + old.typeName()));
                QVERIFY2(asIs.at(c).metaType() == raw.metaType(), qPrintable(where));
                QCOMPARE(now.isNull(), old.isNull());
                if (old.metaType().id() == QMetaType::QDateTime) {
                    // The same local wall time. (An hour that comes twice in autumn may stand
                    // for either instant: the C library picks one by its last conversion.)
                    QCOMPARE(now.toDateTime().toString(Qt::ISODateWithMs), old.toDateTime().toString(Qt::ISODateWithMs));
                    QCOMPARE(now.toDateTime().timeSpec(), old.toDateTime().timeSpec());
                    QCOMPARE(asIs.at(c).toDateTime().toString(Qt::ISODateWithMs), raw.toDateTime().toString(Qt::ISODateWithMs));
                } else {
                    QVERIFY2(now == old, qPrintable(where + u' ' + now.toString() + u' ' + old.toString()));
                    QVERIFY2(asIs.at(c) == raw, qPrintable(where));
                }
            }
            // Spot checks of the conversions themselves.
            if (n == 2) {
                QCOMPARE(row.at(7).toLongLong(), -123456);
                QCOMPARE(row.at(11).toLongLong(), -12);   // -12.3456 read as money: its whole units
                QCOMPARE(row.at(13).toDouble(), -12.3456);   // and as it is (PostgreSQL's exact text)
                QCOMPARE(row.at(4).toDateTime(), QDateTime(QDate(2026, 3, 29), QTime(3, 0)));
                QCOMPARE(row.at(6).toDate(), QDate(2026, 3, 29));
            }
            if (n == 4)
                QCOMPARE(row.at(4).toDateTime(), QDateTime(QDate(2026, 3, 9), QTime(23, 59, 59, 999)));
        }
        QVERIFY(!after.next());
        QCOMPARE(n, rows);
        QCOMPARE(into.table.size(), size_t(rows));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < int(typed.size()); ++c) {
                const QString where = QStringLiteral("typed row %1 column %2").arg(r).arg(c);
                const QVariant now = into.table.value(size_t(r), c), old = listed[size_t(r)].at(c);
                QVERIFY2(now.metaType() == old.metaType(), qPrintable(where + u' ' + now.typeName() + u' ' + old.typeName()));
                QCOMPARE(now.isNull(), old.isNull());
                if (old.metaType().id() == QMetaType::QDateTime) {
                    QCOMPARE(now.toDateTime().toString(Qt::ISODateWithMs), old.toDateTime().toString(Qt::ISODateWithMs));
                    QCOMPARE(now.toDateTime().isValid(), old.toDateTime().isValid());
                    QCOMPARE(now.toDateTime().timeSpec(), old.toDateTime().timeSpec());
                } else {
                    QVERIFY2(now == old, qPrintable(where + u' ' + now.toString() + u' ' + old.toString()));
                }
                // A date-time is made once: a second read gives the same.
                QCOMPARE(into.table.value(size_t(r), c), now);
            }
        // Date-times of ordinary days are left to be made when read; none of the days the clocks
        // change (every HORA is on one).
        QCOMPARE(into.deferred, steadyStamps);
    }
}

// The typed reads (toInt(i) ...) give what value(i) and its conversion gave, for every kind of
// value a column may hold: numbers in number columns and out of int's range, texts that are
// numbers, money, dates or neither, reals in integer columns, NULLs of every type, an exact
// numeric, and the row a write returns. Each value is bound by the layer as the programs bind.
void TstDb::typedReads()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    const bool lite = db.engine() == DbEngine::SQLite;
    db.exec(QStringLiteral("CREATE TABLE lecturas (id INTEGER, n INTEGER, g BIGINT, r DOUBLE PRECISION, x TEXT, "
                           "m NUMERIC(20, 4), d DATE, s TIMESTAMP, b BOOLEAN)"));
    const QStringList columns{QStringLiteral("n"), QStringLiteral("g"), QStringLiteral("r"), QStringLiteral("x"),
                              QStringLiteral("m"), QStringLiteral("d"), QStringLiteral("s"), QStringLiteral("b")};
    struct Case {
        const char *column;
        QVariant value;
    };
    const auto text = [](const char *t) { return QVariant(QString::fromUtf8(t)); };
    QList<Case> cases{
        {"n", 0}, {"n", -7}, {"n", std::numeric_limits<int>::max()}, {"n", std::numeric_limits<int>::min()},
        {"g", 5000000000LL}, {"g", -5000000000LL}, {"g", 9007199254740993LL}, {"g", std::numeric_limits<qlonglong>::max()},
        {"g", std::numeric_limits<qlonglong>::min()},
        {"r", 2.5}, {"r", -2.5}, {"r", 0.1}, {"r", 1e30}, {"r", 3.0},
        {"x", text("12")}, {"x", text(" 12 ")}, {"x", text("12.7")}, {"x", text("-3")}, {"x", text("9999999999")},
        {"x", text("abc")}, {"x", text("")}, {"x", text("Ñandú")}, {"x", text("1234.5000")}, {"x", text("-0.5")},
        {"x", text("99999999999999999999.5")}, {"x", text("2026-03-10")}, {"x", text("2026-03-10 08:15:00")},
        {"x", text("2026-03-10 08:15:00.250")}, {"x", text("2026-03-10T08:15:00.250")}, {"x", text(" 2026-03-10")},
        {"x", text("2026-13-10")}, {"x", text("2026-03-10 25:00:00")}, {"x", text("2026-03-10 08:15")},
        {"m", 1234.5}, {"m", -0.5}, {"m", 0},
        {"d", QDate(2026, 3, 10)}, {"s", QDateTime(QDate(2026, 3, 10), QTime(8, 15, 0, 250))}, {"b", true}, {"b", false},
    };
    if (lite) {
        // SQLite keeps what a column's affinity cannot convert: any kind in any column.
        cases += {{"n", text("abc")}, {"n", text("12")}, {"n", 2.5}, {"n", text("2026-03-10")}, {"g", 1e30},
                  {"x", 42}, {"x", 2.5}, {"r", 3}, {"m", text("1234.5000")}, {"m", text("abc")}};
    }
    for (int i = 0; i < cases.size(); ++i)
        db.exec(QStringLiteral("INSERT INTO lecturas (id, %1) VALUES (?, ?)").arg(QLatin1String(cases[i].column)),
                {i, cases[i].value});
    db.exec(QStringLiteral("INSERT INTO lecturas (id) VALUES (?)"), {int(cases.size())});   // NULL everywhere
    // A real and a running sum: SQLite's own numbers, PostgreSQL's exact numerics.
    const QString half = lite ? QStringLiteral("n * 0.5") : QStringLiteral("CAST(n AS NUMERIC) / 2");
    const QString sum = lite ? QStringLiteral("SUM(n)") : QStringLiteral("SUM(g)");
    const QString select = QStringLiteral("id, n, g, r, x, m, d, s, b, %1, %2 OVER (ORDER BY id)").arg(half, sum);
    const auto same = [](const Query &q, const QString &where) {
        for (int c = 0; c < 11; ++c) {
            const QString at = where + QStringLiteral(" column %1: ").arg(c) + q.value(c).toString();
            const QVariant v = q.value(c);
            QVERIFY2(q.toInt(c) == v.toInt(), qPrintable(at));
            QVERIFY2(q.toLongLong(c) == v.toLongLong(), qPrintable(at));
            QVERIFY2(q.toDouble(c) == v.toDouble() || (qIsNaN(q.toDouble(c)) && qIsNaN(v.toDouble())), qPrintable(at));
            QVERIFY2(q.toString(c) == v.toString() && q.toString(c).isNull() == v.toString().isNull(), qPrintable(at));
            QVERIFY2(q.toMoney(c) == Dialect::toMoney(v), qPrintable(at));
            const QDateTime stamp = Dialect::toDateTime(v);
            QVERIFY2(q.toDateTime(c) == stamp && q.toDateTime(c).isValid() == stamp.isValid(), qPrintable(at));
            QVERIFY2(q.toDate(c) == Dialect::toDate(v) && q.toDate(c).isValid() == Dialect::toDate(v).isValid(), qPrintable(at));
        }
    };
    Query rows(db, QStringLiteral("SELECT %1 FROM lecturas ORDER BY id").arg(select));
    rows.exec();
    int n = 0;
    for (; rows.next(); ++n) {
        same(rows, QStringLiteral("row %1").arg(n));
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(n, cases.size() + 1);
    // Spot checks of what the conversions give, so the comparison above is not between two
    // equally wrong readings.
    rows.exec();
    QVERIFY(rows.next() && rows.next() && rows.next());
    QCOMPARE(rows.toInt(1), std::numeric_limits<int>::max());
    QCOMPARE(rows.toString(1), QStringLiteral("2147483647"));
    QCOMPARE(rows.toInt(2), 0);   // NULL
    QVERIFY(rows.next() && rows.next());
    QCOMPARE(rows.toLongLong(2), 5000000000LL);
    QCOMPARE(rows.toInt(2), int(5000000000LL));   // its low 32 bits, as QVariant gives them
    // The row a write returns, read the same way (SQLite keeps it apart).
    Query back(db, QStringLiteral("UPDATE lecturas SET id = id WHERE id = ? RETURNING id, n, g, r, x, m, d, s, b, %1, 0").arg(half));
    for (int i = 0; i <= int(cases.size()); ++i) {
        back.bindInt(i).exec();
        QVERIFY(back.next());
        same(back, QStringLiteral("returned row %1").arg(i));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!back.next());
    }
    // No row, and past the last column: as value() gives nothing.
    QVERIFY(!back.next());
    QCOMPARE(back.toString(0), QString());
    QCOMPARE(back.toLongLong(0), 0);
    QCOMPARE(back.toMoney(0), Money());
}

// value(), readRow() and toString() over long reads give what SQLite's values always were, Qt's
// own driver's for the same rows, but for an integer within an int, given as an int as
// PostgreSQL gives its INTEGER columns (PostgreSQL's value(), read as ever, is the yardstick there),
// type for type, also once a run is long enough for a column's repeated texts to be handed out
// shared: names that repeat (ASCII or not, empty, NULL), texts seen once (short, long, not
// ASCII), numbers, reals, bytes and NULLs among them; in two runs of one statement, the names
// changed between them.
void TstDb::valuesOfLongReads()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    const bool lite = db.engine() == DbEngine::SQLite;
    db.exec(QStringLiteral("CREATE TABLE largas (id INTEGER, nombre TEXT, unico TEXT, n BIGINT, r DOUBLE PRECISION, b %1)")
                .arg(lite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA")));
    const char *const names[] = {"ANA", "Ñandú", "", "OPERADOR 3", "José María de la Fuente y Sánchez", nullptr, "OPERADOR 4"};
    const int rows = 120;
    {
        Transaction tx(db);
        Query insert(db, QStringLiteral("INSERT INTO largas (id, nombre, unico, n, r, b) VALUES (?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < rows; ++i) {
            const char *name = names[i % std::size(names)];
            const QString once = i % 10 == 9 ? QString()
                : i % 3 ? QStringLiteral("ticket %1").arg(i * 7919)
                        : QStringLiteral("día %1 de un texto que no cabe en pocas palabras").arg(i);
            insert.bindInt(i)
                .bindText(name ? QString::fromUtf8(name) : QString())
                .bindText(once)
                .bind(i % 8 == 7 ? QVariant() : QVariant(qlonglong(i) * 5000000000LL))
                .bind(i % 6 == 5 ? QVariant() : QVariant(i / 4.0))
                .bind(i % 5 == 4 ? QVariant() : QVariant(QByteArray::number(i) + QByteArray(1, '\0') + "x"));
            insert.exec();
        }
        tx.commit();
    }
    const QString sql = QStringLiteral("SELECT id, nombre, unico, n, r, b FROM largas ORDER BY id");
    const int columns = 6;
    const std::vector<Query::ReadAs> asValues(columns, Query::ReadAs::Value);
    Query mine(db, sql);
    for (int run = 0; run < 2; ++run) {
        Query viaQt(db, sql);
        QSqlQuery &qt = viaQt.raw();
        if (lite)
            viaQt.exec();
        mine.exec();
        int n = 0;
        for (; mine.next(); ++n) {
            QVERIFY(!lite || qt.next());
            QVariantList row;
            orvtest::leerFila(mine, asValues, row);
            QCOMPARE(row.size(), columns);
            for (int c = 0; c < columns; ++c) {
                const QVariant got = mine.value(c);
                QVariant want = lite ? qt.value(c) : got;
                if (lite && want.metaType().id() == QMetaType::LongLong && !want.isNull() && want.toLongLong() == want.toInt())
                    want = QVariant(want.toInt());
                const QString where = QStringLiteral("run %1 row %2 column %3: %4 / %5")
                                          .arg(run).arg(n).arg(c).arg(QString::fromLatin1(got.typeName()), QString::fromLatin1(want.typeName()));
                QVERIFY2(got.metaType() == want.metaType() && got.isNull() == want.isNull() && got == want, qPrintable(where));
                QVERIFY2(got.toString().isNull() == want.toString().isNull(), qPrintable(where));
                QVERIFY2(row.at(c).metaType() == want.metaType() && row.at(c).isNull() == want.isNull() && row.at(c) == want,
                         qPrintable(where));
                QVERIFY2(mine.toString(c) == want.toString() && mine.toString(c).isNull() == want.toString().isNull(),
                         qPrintable(where));
            }
        }
        QVERIFY(!lite || !qt.next());
        QCOMPARE(n, rows);
        // The second run reads other names than the first.
        db.exec(QStringLiteral("UPDATE largas SET nombre = nombre || ' bis'"));
    }
}

#include "tst_db.moc"
