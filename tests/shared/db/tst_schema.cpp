// The shared schema on both engines: every table and column, and the check that names what lacks.
#include <QtTest>
#include "common/TestDb.h"
#include "shared/db/Schema.h"
#include "shared/tickets/TicketService.h"

using namespace orv;
using orvtest::TestDb;

// Every _data slot adds one row per engine; definitions reads only the design in code and opens no
// database.
class TstSchema : public QObject {
    Q_OBJECT
private slots:
    void definitions();
    void createdSchemaPasses_data() { orvtest::addEngineRows(); }
    void createdSchemaPasses();
    void checkNamesWhatLacks_data() { orvtest::addEngineRows(); }
    void checkNamesWhatLacks();
    void emptyDatabase_data() { orvtest::addEngineRows(); }
    void emptyDatabase();
    void earlierIndexesAdded_data() { orvtest::addEngineRows(); }
    void earlierIndexesAdded();
    void earlierColumnsAdded_data() { orvtest::addEngineRows(); }
    void earlierColumnsAdded();
};

namespace {

// Collects the text of each message logged while keepMessage is installed; the tests clear it
// first so only the reconnections' messages are compared.
QStringList logged;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; }

// Lists the indexes made by the schema, lowercased: SQLite's automatic sqlite_ indexes are left
// out, and on PostgreSQL names ending in pkey or key, as it names the indexes behind primary keys
// and unique constraints.
QStringList indexNames(Database &db)
{
    Query q(db, db.engine() == DbEngine::SQLite
                    ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY name")
                    : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = 'public' AND indexname NOT LIKE '%pkey' "
                                     "AND indexname NOT LIKE '%key' ORDER BY indexname"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString().toLower();
    return names;
}

} // namespace

void TstSchema::definitions()
{
    // 25 tables, the same count emptyDatabase expects as missing items in an empty database.
    QCOMPARE(schemaTables().size(), 25);
    const QStringList &r = rightsColumns();
    // The positions checked here and below fix the order of the rights columns, not only their
    // count.
    QCOMPARE(r.size(), 67);
    QCOMPARE(r.first(), QStringLiteral("ACCESOQV"));
    QCOMPARE(r.at(29), QStringLiteral("CODDELCAD"));
    QCOMPARE(r.at(50), QStringLiteral("ACCESOINF"));
    QCOMPARE(r.last(), QStringLiteral("ACCESOVISOR"));
    // removeDuplicates works on a copy and returns how many it removed, so 0 means every rights
    // name is unique, compared with case.
    QCOMPARE(QStringList(r).removeDuplicates(), 0);
    // Table and column lookups ignore case: "OPCIONES" and "puestos" are both found, and "nom" and
    // "NOM" name the same column of tarifas.
    QCOMPARE(schemaTable(QStringLiteral("OPCIONES"))->columns.size(), 111);
    QCOMPARE(schemaTable(QStringLiteral("puestos"))->columns.size(), 35);
    QCOMPARE(schemaTable(QStringLiteral("cuentas"))->columns.size(), 32);
    QCOMPARE(schemaTable(QStringLiteral("operadores"))->columns.size(), 70);
    QCOMPARE(schemaTable(QStringLiteral("esquemas_op"))->columns.size(), 68);
    QCOMPARE(schemaTable(QStringLiteral("udart"))->columns.size(), 12);
    const TableDef *t = schemaTable(QStringLiteral("tarifas"));
    QVERIFY(t->column(QStringLiteral("nom"))->unique);
    QCOMPARE(t->column(QStringLiteral("NOM"))->size, 50);
    QCOMPARE(t->column(QStringLiteral("ID_TAR"))->kind, ColKind::Identity);
    QVERIFY(schemaTable(QStringLiteral("cuentas"))->column(QStringLiteral("Login"))->primaryKey);
    QCOMPARE(schemaTable(QStringLiteral("cuentas"))->column(QStringLiteral("Tarifa"))->size, 20);
    // An unknown table gives a null pointer rather than throwing.
    QVERIFY(!schemaTable(QStringLiteral("nope")));
    // Column names are unique within each table.
    for (const TableDef &td : schemaTables()) {
        QStringList names;
        for (const ColumnDef &c : td.columns)
            names << c.name.toLower();
        // Names are lowercased first, so two columns differing only in case count as duplicates.
        QVERIFY2(names.removeDuplicates() == 0, qPrintable(td.name));
    }
}

void TstSchema::createdSchemaPasses()
{
    ORV_TEST_DB(t);
    // A freshly created schema lacks nothing, and checkSchema must not throw on it.
    QVERIFY(missingSchemaItems(t.db()).isEmpty());
    t.db().checkSchema();
    // Kinds as the design maps them, read back from the database itself.
    const LiveSchema live = liveSchema(t.db());
    for (const TableDef &td : schemaTables())
        for (const ColumnDef &c : td.columns) {
            // The live schema is keyed by lowercased table and column names; an absent column
            // gives an empty type, which kindMatches must reject.
            const QString type = live.value(td.name.toLower()).value(c.name.toLower());
            QVERIFY2(kindMatches(t.engine(), c.kind, type), qPrintable(td.name + QLatin1Char('.') + c.name + QLatin1Char(' ') + type));
        }
    if (t.engine() == DbEngine::PostgreSQL) {
        // On PostgreSQL the login column is citext and the ticket amount is bigint.
        QCOMPARE(live.value(QStringLiteral("cuentas")).value(QStringLiteral("login")), QStringLiteral("citext"));
        QCOMPARE(live.value(QStringLiteral("ticket")).value(QStringLiteral("importe")), QStringLiteral("bigint"));
        QVERIFY(live.value(QStringLiteral("ticket")).value(QStringLiteral("fecha")).startsWith(QStringLiteral("timestamp without")));
    }
    // Keys: a second station with the same number, a second "ADMIN" operator are refused.
    Database &db = t.db();
    db.exec(QStringLiteral("INSERT INTO puestos (npuesto) VALUES (1)"));
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("INSERT INTO puestos (npuesto) VALUES (1)")));
    db.exec(QStringLiteral("INSERT INTO operadores (NOMBRE) VALUES (?)"), {QStringLiteral("ADMIN")});
    // "admin" after "ADMIN" is refused, so operator names are unique regardless of case; the next
    // pair checks the same with Ñ and ñ in an account login.
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("INSERT INTO operadores (NOMBRE) VALUES (?)"), {QStringLiteral("admin")}));
    db.exec(QStringLiteral("INSERT INTO cuentas (Login) VALUES (?)"), {QStringLiteral("PEÑA")});
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("INSERT INTO cuentas (Login) VALUES (?)"), {QStringLiteral("peña")}));
    // Creating over an existing schema fails rather than mixing two.
    QVERIFY_THROWS_EXCEPTION(DbError, createSchema(db));
}

// Drops one table and one column, then two more, to see how the missing items are listed and
// worded.
void TstSchema::checkNamesWhatLacks()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    db.exec(QStringLiteral("DROP TABLE tarifas"));
    db.exec(QStringLiteral("ALTER TABLE puestos DROP COLUMN volumen"));
    // A missing column of a present table is named as "table.column"; the order follows the
    // schema's table order, not the alphabet, as the four-item message below shows with puestos
    // before cards.
    QCOMPARE(missingSchemaItems(db), (QStringList{QStringLiteral("puestos.volumen"), QStringLiteral("tarifas")}));
    try {
        db.checkSchema();
        QFAIL("no error");
    } catch (const DbError &e) {
        // Items are joined with ", " and " and " before the last: two give "X and Y", four give
        // "A, B, C and D"; names keep their case from the design, as "Apertura_Tiempo" shows.
        QCOMPARE(e.text(), QStringLiteral("The database lacks the column \"puestos.volumen\" and the table \"tarifas\"."));
    }
    db.exec(QStringLiteral("ALTER TABLE opciones DROP COLUMN Apertura_Tiempo"));
    db.exec(QStringLiteral("DROP TABLE cards"));
    try {
        db.checkSchema();
        QFAIL("no error");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), QStringLiteral("The database lacks the column \"puestos.volumen\", the table \"cards\", the table "
                                          "\"tarifas\" and the column \"opciones.Apertura_Tiempo\"."));
    }
}

void TstSchema::emptyDatabase()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Empty);
    const QStringList missing = missingSchemaItems(t.db());
    // An empty database lacks all 25 tables, and none of their columns are listed, since a missing
    // table is named alone.
    QCOMPARE(missing.size(), 25);
    QCOMPARE(missing.first(), QStringLiteral("puestos"));
    QVERIFY_THROWS_EXCEPTION(DbError, t.db().checkSchema());
}

// A database made before the listings' index on ticket lines (it had one on the ticket alone, and
// the narrower one that index replaces) and without the index on ticket dates: connecting adds
// both, says so once, drops the replaced one and keeps the other old index and every row.
void TstSchema::earlierIndexesAdded()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Seeded);
    {
        // A ticket with two equal lines gives 1 row in ticket and 2 in lintick, which must survive
        // the upgrade.
        TicketService tickets(t.db(), QStringLiteral("ADMIN"));
        LineaTicket l;
        l.idArt = 7;
        l.importe = Money::fromUnits(3);
        l.cant = 1;
        l.precio = Money::fromUnits(3);
        l.articulo = QStringLiteral("Refresco");
        tickets.EmitirTicket(Money::fromUnits(3), 4, ModoContador, false, {l, l});
    }
    // The indexes of a current schema, taken before the old layout is rebuilt, are what the
    // upgrade must bring back.
    const QStringList made = indexNames(t.db());
    t.db().exec(QStringLiteral("DROP INDEX lintick_venta"));
    // lintick_ticket is the narrower index that lintick_venta replaces, so the upgrade must drop
    // it; lintick_id_tick is the other old index and must stay.
    t.db().exec(QStringLiteral("CREATE INDEX lintick_ticket ON lintick (ID_TICK, BONO, CODIGO, ARTICULO, CANT, IMPORTE)"));
    t.db().exec(QStringLiteral("DROP INDEX ticket_fecha"));
    t.db().exec(QStringLiteral("CREATE INDEX lintick_id_tick ON lintick (ID_TICK)"));
    // Closing the main connection makes the next connect meet the old layout.
    t.closeMain();

    logged.clear();
    // The handler catches messages from both connections; the second must log nothing, so the
    // indexes are added only once.
    const QtMessageHandler before = qInstallMessageHandler(keepMessage);
    auto db = t.connect();
    db->checkSchema();
    auto again = t.connect();
    again->checkSchema();
    qInstallMessageHandler(before);

    QCOMPARE(logged, QStringList{QStringLiteral("The database lacked the indexes ticket_fecha, lintick_venta; they were added.")});
    // Expected: the current indexes plus lintick_id_tick, sorted like indexNames; lintick_ticket
    // must be gone.
    QStringList expected = made;
    expected << QStringLiteral("lintick_id_tick");
    expected.sort();
    QCOMPARE(indexNames(*db), expected);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM lintick")).toInt(), 2);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 1);
}

// A database made before the stations' rows kept the address of a session (Host mode) and before
// a ticket's lines were numbered: connecting adds the columns, says so once, and keeps the session
// saved in the row and the lines in their order.
void TstSchema::earlierColumnsAdded()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Seeded);
    // Station 3 gets session values before dirsesion is dropped, so the test can check the added
    // column leaves them in place.
    t.db().exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, estado, cuenta, tiempo) VALUES (3, '10.0.0.3', 12, 'ANA', 600)"));
    t.db().exec(QStringLiteral("ALTER TABLE puestos DROP COLUMN dirsesion"));
    // Lines written before they were numbered (SQLite cannot drop a key: the table as it was).
    if (t.db().engine() == DbEngine::PostgreSQL) {
        t.db().exec(QStringLiteral("ALTER TABLE lintick DROP COLUMN id_lin"));
    } else {
        // Dropping the table also drops its indexes, so the schema's lintick index statements are
        // run again on the rebuilt table.
        t.db().exec(QStringLiteral("DROP TABLE lintick"));
        t.db().exec(QStringLiteral("CREATE TABLE lintick (ID_TICK INTEGER, ID_ART INTEGER, IMPORTE INTEGER, CANT REAL, "
                                   "PRECIO INTEGER, ARTICULO TEXT COLLATE NOCASE, CODIGO TEXT COLLATE NOCASE, "
                                   "BONO INTEGER, IDTAX INTEGER)"));
        for (const QString &indice : schemaIndexes())
            if (indice.contains(QLatin1String(" ON lintick ")))
                t.db().exec(indice);
    }
    // Two lines of ticket 9, written in this order without a line number.
    for (const char *texto : {"Primera", "Segunda"})
        t.db().exec(QStringLiteral("INSERT INTO lintick (id_tick, articulo) VALUES (9, ?)"), {QString::fromLatin1(texto)});
    // Both missing columns are listed, the station's before the line's.
    QCOMPARE(missingSchemaItems(t.db()), (QStringList{QStringLiteral("puestos.dirsesion"), QStringLiteral("lintick.id_lin")}));
    t.closeMain();

    logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepMessage);
    auto db = t.connect();
    db->checkSchema();
    auto again = t.connect();
    again->checkSchema();
    qInstallMessageHandler(before);

    // One message names both columns added, and the second connection logs nothing.
    QCOMPARE(logged, QStringList{QStringLiteral("The database lacked the columns puestos.dirsesion, lintick.id_lin; they were added.")});
    QCOMPARE(missingSchemaItems(*db), QStringList());
    // The lines stored keep their order, and a line written now comes after them.
    db->exec(QStringLiteral("INSERT INTO lintick (id_tick, articulo) VALUES (9, 'Tercera')"));
    QStringList textos;
    // Primera, Segunda, Tercera must come back in that order, so the numbering added follows the
    // rows already stored and a new line gets a higher number.
    for (const LineaLeida &l : TicketService(*db).LineasTicket(9))
        textos << l.articulo;
    QCOMPARE(textos, (QStringList{QStringLiteral("Primera"), QStringLiteral("Segunda"), QStringLiteral("Tercera")}));
    QCOMPARE(db->scalar(QStringLiteral("SELECT cuenta FROM puestos WHERE npuesto = 3")).toString(), QStringLiteral("ANA"));
    QCOMPARE(db->scalar(QStringLiteral("SELECT tiempo FROM puestos WHERE npuesto = 3")).toInt(), 600);
    // The added column is null in a row that existed before it.
    QVERIFY(db->scalar(QStringLiteral("SELECT dirsesion FROM puestos WHERE npuesto = 3")).isNull());
    // The added column must accept an IPv6-mapped address; the test passes if this write does not
    // throw.
    db->exec(QStringLiteral("UPDATE puestos SET dirsesion = '::ffff:127.0.0.2' WHERE npuesto = 3"));
}

// Runs the slots with a core application and no GUI.
QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
