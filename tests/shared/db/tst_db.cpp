// The database layer on both engines: opening, bound values, case, dates, money, transactions.
#include <QtTest>
#include <QFile>
#include <QSet>
#include <thread>
#include "common/TestDb.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"

using namespace orv;
using orvtest::TestDb;

class TstDb : public QObject {
    Q_OBJECT
private slots:
    void openErrors();
    void openErrorsPostgres();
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

QTEST_GUILESS_MAIN(TstDb)
#include "tst_db.moc"
