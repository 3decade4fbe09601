// The data modules of the four programs: what each binds, opening on a full schema, failures
// that name the dataset and column, and fresh rows on each request.
#include <QtTest>
#include "common/TestDb.h"
#include "shared/db/DataModule.h"
#include "shared/db/Schema.h"

using namespace orv;
using orvtest::TestDb;

// Each slot paired with a _data function runs once for every engine row that
// orvtest::addEngineRows adds; boundColumns has no such pair and runs once, as it reads only the
// definitions and opens no database.
class TstDataModule : public QObject {
    Q_OBJECT
private slots:
    void boundColumns();
    void openEveryProgram_data() { orvtest::addEngineRows(); }
    void openEveryProgram();
    void missingColumnNamed_data() { orvtest::addEngineRows(); }
    void missingColumnNamed();
    void wrongKindNamed_data() { orvtest::addEngineRows(); }
    void wrongKindNamed();
    void rowsAreFresh_data() { orvtest::addEngineRows(); }
    void rowsAreFresh();
};

// Linear search comparing names exactly and with case, so "Opciones" does not find "opciones"; it
// returns the address of the element inside defs, valid only while that list lives unchanged, and
// nullptr when no name matches.
static const DatasetDef *find(const QList<DatasetDef> &defs, const QString &name)
{
    for (const DatasetDef &d : defs)
        if (d.name == name)
            return &d;
    return nullptr;
}

void TstDataModule::boundColumns()
{
    // The definitions of each program are taken from TDatos alone, with no connection, so the
    // column lists below are what each program binds, not what a database holds.
    const auto console = TDatos::definitions(Program::Console);
    const auto config = TDatos::definitions(Program::Config);
    const auto pos = TDatos::definitions(Program::Pos);
    const auto listings = TDatos::definitions(Program::Listings);
    // ID, NOMBRE, PASS and the rights.
    QCOMPARE(find(console, QStringLiteral("Operadores"))->columns.size(), 3 + 30);
    QCOMPARE(find(console, QStringLiteral("Operadores"))->columns.last(), QStringLiteral("CODDELCAD"));
    // The same dataset binds a different number of rights in each program: 30 for the console, 67
    // for configuration, 50 for the point of sale and 64 for listings.
    QCOMPARE(find(config, QStringLiteral("Operadores"))->columns.size(), 3 + 67);
    QCOMPARE(find(pos, QStringLiteral("Operadores"))->columns.size(), 3 + 50);
    QVERIFY(!find(pos, QStringLiteral("Operadores"))->columns.contains(QStringLiteral("INFORME7")));
    QVERIFY(find(pos, QStringLiteral("Operadores"))->columns.contains(QStringLiteral("WEBCLIENT")));
    QCOMPARE(find(listings, QStringLiteral("Operadores"))->columns.size(), 3 + 64);
    QVERIFY(!find(listings, QStringLiteral("Operadores"))->columns.contains(QStringLiteral("CODGESSEG")));
    // The options row: the point of sale binds all but desgloseiva, the others all but its own.
    QCOMPARE(find(pos, QStringLiteral("Opciones"))->columns.size(), 110);
    QVERIFY(!find(pos, QStringLiteral("Opciones"))->columns.contains(QStringLiteral("desgloseiva")));
    QCOMPARE(find(console, QStringLiteral("Opciones"))->columns.size(), 104);
    QVERIFY(find(console, QStringLiteral("Opciones"))->columns.contains(QStringLiteral("TEXTO_TICK")));
    QVERIFY(!find(console, QStringLiteral("Opciones"))->columns.contains(QStringLiteral("modovisor")));
    QCOMPARE(find(console, QStringLiteral("Puestos"))->columns.size(), 34 + 1);   // with the Host-mode session address
    QCOMPARE(find(console, QStringLiteral("Udart"))->columns.size(), 12);
    QCOMPARE(find(listings, QStringLiteral("Udart"))->columns.size(), 6);
    // A program binds only the datasets it reads: configuration has no Puestos and the point of
    // sale has no Tarifas.
    QVERIFY(!find(config, QStringLiteral("Puestos")) && !find(pos, QStringLiteral("Tarifas")));
    // The point of sale binds its own Udart_tpv in place of Udart.
    QVERIFY(find(pos, QStringLiteral("Udart_tpv")) && !find(pos, QStringLiteral("Udart")));
    // QSQLCodigos is marked as a query, so openEveryProgram also runs verify on it.
    QVERIFY(find(console, QStringLiteral("QSQLCodigos"))->query);
    // lintarifas is a detail dataset of Tarifas; rowsAreFresh selects its rows with a tariff id.
    QCOMPARE(find(config, QStringLiteral("lintarifas"))->masterDataset, QStringLiteral("Tarifas"));
}

void TstDataModule::openEveryProgram()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Seeded);
    for (Program p : {Program::Console, Program::Config, Program::Pos, Program::Listings}) {
        // A module starts closed; only open() checks the schema and sets isOpen.
        TDatos datos(t.db(), p);
        QVERIFY(!datos.isOpen());
        datos.open();
        QVERIFY(datos.isOpen());
        for (const DatasetDef &d : datos.datasets()) {
            if (d.query)
                datos.verify(d.name);
            // The second argument is 1 for every dataset; for lintarifas it selects the rows of
            // tariff 1.
            datos.rows(d.name, 1);   // every SELECT runs
        }
    }
}

void TstDataModule::missingColumnNamed()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Seeded);
    Database &db = t.db();
    // A column no program reads still fails the programs that bind it.
    db.exec(QStringLiteral("ALTER TABLE opciones DROP COLUMN desgloseiva"));
    TDatos console(db, Program::Console);
    try {
        console.open();
        QFAIL("no error");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), QStringLiteral("The dataset \"Opciones\" cannot open: the database lacks the column \"opciones.desgloseiva\"."));
    }
    // A failed open leaves the module closed.
    QVERIFY(!console.isOpen());
    TDatos(db, Program::Pos).open();   // the point of sale does not bind it

    // The point of sale binds no report rights; the configuration program binds them all.
    db.exec(QStringLiteral("ALTER TABLE opciones ADD COLUMN desgloseiva INTEGER"));
    // desgloseiva is added back first, so that INFORME3 is the only column missing when Config
    // opens.
    db.exec(QStringLiteral("ALTER TABLE operadores DROP COLUMN INFORME3"));
    TDatos(db, Program::Pos).open();
    try {
        TDatos(db, Program::Config).open();
        QFAIL("no error");
    } catch (const DbError &e) {
        // Only the dataset and the table.column are checked here, not the whole sentence.
        QVERIFY2(e.text().contains(QStringLiteral("\"Operadores\"")) && e.text().contains(QStringLiteral("\"operadores.INFORME3\"")),
                 qPrintable(e.text()));
    }
    // Dropping the whole table gives a different message, naming the table and not a column.
    db.exec(QStringLiteral("DROP TABLE turnos"));
    try {
        TDatos(db, Program::Pos).open();
        QFAIL("no error");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), QStringLiteral("The dataset \"Turnos\" cannot open: the database lacks the table \"turnos\"."));
    }
}

void TstDataModule::wrongKindNamed()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Seeded);
    Database &db = t.db();
    db.exec(QStringLiteral("DROP TABLE tasas"));
    // The table is recreated with valor as TEXT, so the column exists but holds the wrong kind,
    // and the error must mention its type.
    db.exec(QStringLiteral("CREATE TABLE tasas (IdTax INTEGER, Nombre TEXT, valor TEXT)"));
    try {
        TDatos(db, Program::Listings).open();
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("\"tasas\"")) && e.text().contains(QStringLiteral("\"tasas.valor\"")) &&
                     e.text().contains(QStringLiteral("type")),
                 qPrintable(e.text()));
    }
}

void TstDataModule::rowsAreFresh()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Seeded);
    Database &db = t.db();
    // The module is opened before the rows are inserted, so the counts below prove that the rows
    // are read on each request and are not kept from open().
    TDatos datos(db, Program::Console);
    datos.open();
    db.exec(QStringLiteral("INSERT INTO tasas (Nombre, valor) VALUES (?, ?)"), {QStringLiteral("IVA"), 21.0});
    db.exec(QStringLiteral("INSERT INTO tasas (Nombre, valor) VALUES (?, ?)"), {QStringLiteral("Reducido"), 10.0});
    auto first = datos.rows(QStringLiteral("tasas"));
    QCOMPARE(first.size(), 2);
    QCOMPARE(first.at(0).value(QStringLiteral("Nombre")).toString(), QStringLiteral("IVA"));   // by valor, descending
    // Another program adds a rate: the next request sees it.
    t.connect()->exec(QStringLiteral("INSERT INTO tasas (Nombre, valor) VALUES (?, ?)"), {QStringLiteral("Super"), 4.0});
    // The dataset name is matched without regard to case: "TASAS" finds tasas.
    QCOMPARE(datos.rows(QStringLiteral("TASAS")).size(), 3);

    // Detail rows of the current tariff, ordered by franja_fin.
    for (int tar : {1, 2})
        for (int fin : {60, 30, 90})
            db.exec(QStringLiteral("INSERT INTO lintarifas (id_tarifa, franja_ini, franja_fin, precio) VALUES (?, 0, ?, ?)"),
                    {tar, fin + tar, 100});
    // Only tariff 2 is read, with franja_fin values 62, 32 and 92, which come back sorted as 32,
    // 62 and 92.
    const auto lin = datos.rows(QStringLiteral("lintarifas"), 2);
    QCOMPARE(lin.size(), 3);
    QCOMPARE(lin.at(0).value(QStringLiteral("franja_fin")).toInt(), 32);
    QCOMPARE(lin.at(2).value(QStringLiteral("franja_fin")).toInt(), 92);

    // Accounts and prepaid codes go to their own lists.
    for (const auto &[login, tipo] : {std::pair{"B", "0"}, std::pair{"A", "2"}, std::pair{"C9", "9"}})
        db.exec(QStringLiteral("INSERT INTO cuentas (Login, Tipo) VALUES (?, ?)"), {QString::fromLatin1(login), QString::fromLatin1(tipo)});
    // Of the three rows inserted, the console's account list holds two and starts with A, even
    // though B was inserted first. Its prepaid list holds one row, and the listings program's
    // account list holds all three.
    const auto cuentas = datos.rows(QStringLiteral("QSQLCuentas"));
    QCOMPARE(cuentas.size(), 2);
    QCOMPARE(cuentas.at(0).value(0).toString(), QStringLiteral("A"));
    QCOMPARE(datos.rows(QStringLiteral("QSQLCodigos")).size(), 1);
    QCOMPARE(TDatos(db, Program::Listings).rows(QStringLiteral("QSQLCuentas")).size(), 3);

    // The point of sale fetches at most ten shifts.
    for (int i = 0; i < 12; ++i)
        db.exec(QStringLiteral("INSERT INTO turnos (TURNO) VALUES (?)"), {QStringLiteral("T%1").arg(i)});
    // All twelve shifts are in the table, but only ten are returned.
    QCOMPARE(TDatos(db, Program::Pos).rows(QStringLiteral("Turnos")).size(), 10);
    // A dataset that the module does not bind throws DbError; it does not return an empty list.
    QVERIFY_THROWS_EXCEPTION(DbError, datos.rows(QStringLiteral("Turnos")));   // not in the console's module
}

QTEST_GUILESS_MAIN(TstDataModule)
#include "tst_datamodule.moc"
