// The options row: every column typed, load and save on both engines, blank runs, derived values.
#include <QtTest>
#include "common/TestDb.h"
#include "shared/options/Options.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"

using namespace orv;
using orvtest::TestDb;

// Each `*_data` slot calls `orvtest::addEngineRows()`, so the matching test runs once for every
// row that helper adds. Each test then opens its own seeded database with `ORV_TEST_DB_CONTENT`.
class TstOptions : public QObject {
    Q_OBJECT
private slots:
    void columnsMatchSchema();
    void pasoRedondeoRule();
    void defaultsRoundTrip_data() { orvtest::addEngineRows(); }
    void defaultsRoundTrip();
    void everyKindRoundTrip_data() { orvtest::addEngineRows(); }
    void everyKindRoundTrip();
    void blankRunsAndFixedWidth_data() { orvtest::addEngineRows(); }
    void blankRunsAndFixedWidth();
    void pageSaveKeepsOtherColumns_data() { orvtest::addEngineRows(); }
    void pageSaveKeepsOtherColumns();
    void loginCounterAndMissingRow_data() { orvtest::addEngineRows(); }
    void loginCounterAndMissingRow();
};

// Compares `optionColumns()` with the schema's "opciones" table position by position. A column
// added to only one of the two lists, or put in a different place, fails here.
void TstOptions::columnsMatchSchema()
{
    const QStringList cols = optionColumns();
    const TableDef *t = schemaTable(QStringLiteral("opciones"));
    // The count is pinned, so adding an option column means changing the schema, `optionColumns()`
    // and this number together.
    QCOMPARE(cols.size(), 111);
    QCOMPARE(t->columns.size(), cols.size());
    for (int i = 0; i < cols.size(); ++i)
        QCOMPARE(t->columns.at(i).name, cols.at(i));
}

// The table shows the rule: zero and negative amounts give a step of raw 100, and each positive
// amount shown is its own step. For example, raw -500 gives 100 and raw 1 gives 1.
void TstOptions::pasoRedondeoRule()
{
    Opciones o;
    const struct { qint64 raw, expected; } cases[] = {{0, 100}, {-500, 100}, {1, 1}, {500, 500}, {10000, 10000}};
    for (const auto &c : cases) {
        o.redondeo = Money::fromRaw(c.raw);
        QCOMPARE(pasoRedondeo(o.redondeo).raw(), c.expected);
    }
    // The default options must give a step of raw 500 through the same rule.
    QCOMPARE(pasoRedondeo(defaultOptions().redondeo), Money::fromRaw(500));
}

// A freshly seeded row must load as exactly `defaultOptions()`. The three single fields are
// checked apart because a failed `==` only reports false, while `QCOMPARE` names the field and
// both values.
void TstOptions::defaultsRoundTrip()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Seeded);
    const Opciones o = loadOptions(t.db());
    QVERIFY(o == defaultOptions());
    QCOMPARE(o.ping, 5);
    QCOMPARE(o.impresoratick, QStringLiteral("NoPrinter"));
    // The default for `ini_tarifa_2` is a run of 19 spaces, the same width
    // `blankRunsAndFixedWidth` expects `blankRunLength` to give for that column.
    QCOMPARE(o.ini_tarifa_2, QString(19, QLatin1Char(' ')));
    // Seeding leaves one options row, which load, save and the counter all work on.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT count(*) FROM opciones")).toInt(), 1);
}

// Sets at least one field of each kind (int, bool, Money, QDateTime, short and long text) away
// from its default, saves, and expects the whole struct back unchanged.
void TstOptions::everyKindRoundTrip()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Seeded);
    Opciones o = defaultOptions();
    o.ping = 60;
    o.Host = true;
    o.idioma = 3;
    // Single quotes, a non-ASCII letter and newlines in one text, so any loss in quoting or
    // encoding on either engine shows up as a mismatch.
    o.TXTCIBER_INI = QStringLiteral("CIBER 'L'Àrea'\nC/ Mayor, 5\n");
    // A large raw amount and a negative whole amount, so both the size and the sign of Money must
    // survive storage.
    o.redondeo = Money::fromRaw(123456789);
    o.alarmacredito = Money::fromUnits(-2);
    o.cambiotarifa = 1;
    o.pass_ini = QStringLiteral("abc");
    o.ini_tarifa_2 = QStringLiteral("Tarifa normal");
    o.contador = 41;
    // The 7 ms checks that sub-second precision survives the store.
    o.stringtiempo = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 7));
    o.caractereslineavisor = 40;
    o.alingvisor = QStringLiteral("Centro");
    // A 255-character text.
    o.ID = QString(255, QLatin1Char('x'));
    o.ini_time_act_cod = true;
    saveOptions(t.db(), o);
    const Opciones back = loadOptions(t.db());
    // These three are compared singly before the whole struct so a failure shows which kind was
    // lost.
    QCOMPARE(back.TXTCIBER_INI, o.TXTCIBER_INI);
    QCOMPARE(back.redondeo, o.redondeo);
    QCOMPARE(back.stringtiempo, o.stringtiempo);
    QVERIFY(back == o);
    // A few columns read alone come back as the whole row has them (any case of the name); the
    // others are left as a new row has them, and a name that is no option is refused.
    const Opciones algunas = loadOptions(t.db(), {QStringLiteral("host"), QStringLiteral("TXTCIBER_INI"), QStringLiteral("redondeo")});
    QCOMPARE(algunas.Host, true);
    QCOMPARE(algunas.TXTCIBER_INI, o.TXTCIBER_INI);
    QCOMPARE(algunas.redondeo, o.redondeo);
    // The comparison is with a default-constructed `Opciones`, not `defaultOptions()`: unlisted
    // fields are not read at all.
    QCOMPARE(algunas.ping, Opciones().ping);
    // Any name outside the option columns makes `loadOptions` throw `DbError`, including one made
    // of several words and punctuation.
    QVERIFY_THROWS_EXCEPTION(DbError, loadOptions(t.db(), {QStringLiteral("nombre; DROP TABLE opciones")}));
}

// Some text settings are stored as a fixed run of spaces when blank, whether the value given is
// null, empty or a shorter run of spaces. `blankRunLength` reports that width per column, and 0
// for columns without one.
void TstOptions::blankRunsAndFixedWidth()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Seeded);
    Database &db = t.db();
    Opciones o = defaultOptions();
    const QStringList blanks{QStringLiteral("ini_tarifa_2"), QStringLiteral("pass_ini"), QStringLiteral("pass_ini2"),
                             QStringLiteral("ini_time_cod"), QStringLiteral("ini_time"), QStringLiteral("ini_met"),
                             QStringLiteral("ini_copias"), QStringLiteral("ini_copias_cod")};
    // Five columns get a null QString here. The next lines give `ini_time` three spaces, `ini_met`
    // an empty string and `ini_copias` null, so every form of blank is covered.
    o.ini_tarifa_2 = o.pass_ini = o.pass_ini2 = o.ini_time_cod = o.ini_copias_cod = QString();
    o.ini_time = QStringLiteral("   ");
    o.ini_met = QStringLiteral("");
    o.ini_copias = QString();
    saveOptions(db, o);
    // Widths in the same order as the `blanks` list: `ini_tarifa_2` is 19, `pass_ini` 10,
    // `pass_ini2` 9, `ini_time_cod` 7, and the last four are 5.
    const QList<int> runs{19, 10, 9, 7, 5, 5, 5, 5};
    for (int i = 0; i < blanks.size(); ++i) {
        QCOMPARE(blankRunLength(blanks.at(i)), runs.at(i));
        // The column name is put into the query text from the fixed list above. Reading the raw
        // stored value shows the padding is really written, not only reported.
        const QString stored = db.scalar(QStringLiteral("SELECT %1 FROM opciones").arg(blanks.at(i))).toString();
        QCOMPARE(stored, QString(runs.at(i), QLatin1Char(' ')));
    }
    const Opciones back = loadOptions(db);
    // On reading, `pass_ini` and `ini_copias` still count as blank settings, while
    // `ini_copias_cod` comes back as an empty string.
    QVERIFY(isBlankSetting(back.pass_ini) && isBlankSetting(back.ini_copias) && back.ini_copias_cod.isEmpty());
    // `impresoratick` has no blank run, so its width is 0.
    QCOMPARE(blankRunLength(QStringLiteral("impresoratick")), 0);

    // Fixed-width settings lose their padding on reading; other texts keep theirs.
    db.exec(QStringLiteral("UPDATE opciones SET impresora_season_tick = ?, ini_copias_cod = ?, impresoratick = ?"),
            {QStringLiteral("Tarjetas    "), QStringLiteral("C10   "), QStringLiteral(" Caja ")});
    // The row is changed behind `saveOptions` so that `loadOptions` alone is tested. Trailing
    // spaces go from the fixed-width `impresora_season_tick` and `ini_copias_cod`, while
    // `impresoratick` keeps both its leading and its trailing space.
    const Opciones padded = loadOptions(db);
    QCOMPARE(padded.impresora_season_tick, QStringLiteral("Tarjetas"));
    QCOMPARE(padded.ini_copias_cod, QStringLiteral("C10"));
    QCOMPARE(padded.impresoratick, QStringLiteral(" Caja "));
}

// Saving with a column list writes only those columns. The second connection's value for
// `impresoratick_tpv`, written after `mine` was loaded, must survive the later save of `mine`.
void TstOptions::pageSaveKeepsOtherColumns()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Seeded);
    Database &db = t.db();
    Opciones mine = loadOptions(db);
    // Another program saves its page meanwhile.
    auto other = t.connect();
    Opciones theirs = loadOptions(*other);
    theirs.impresoratick_tpv = QStringLiteral("TPV-1");
    saveOptions(*other, theirs, {QStringLiteral("impresoratick_tpv")});
    mine.ping = 10;
    mine.idioma = 1;
    // `mine` still holds the old `impresoratick_tpv`, so a full save here would overwrite the
    // other connection's value. The list is given as "PING" in upper case and still matches
    // `ping`.
    saveOptions(db, mine, {QStringLiteral("PING"), QStringLiteral("idioma")});
    const Opciones back = loadOptions(db);
    QCOMPARE(back.ping, 10);
    QCOMPARE(back.idioma, 1);
    QCOMPARE(back.impresoratick_tpv, QStringLiteral("TPV-1"));
    // A name that is no column makes the save throw `DbError`.
    QVERIFY_THROWS_EXCEPTION(DbError, saveOptions(db, mine, {QStringLiteral("no_such_column")}));
}

// `nextLoginCounter` calls on two connections, interleaved, give 1, 2, 3. Each call therefore
// works from the stored `contador`, and the value it returns is what `loadOptions` reads
// afterwards.
void TstOptions::loginCounterAndMissingRow()
{
    ORV_TEST_DB_CONTENT(t, TestDb::Seeded);
    Database &db = t.db();
    auto other = t.connect();
    QCOMPARE(nextLoginCounter(db), 1);
    QCOMPARE(nextLoginCounter(*other), 2);
    QCOMPARE(nextLoginCounter(db), 3);
    QCOMPARE(loadOptions(db).contador, 3);
    // `loadOptionsIfPresent` returns something that dereferences to the options while the row
    // exists. The next block shows it tests false once the row is gone.
    QCOMPARE(loadOptionsIfPresent(db, {QStringLiteral("contador")})->contador, 3);

    // With the row deleted, `loadOptionsIfPresent` reports absence, while `loadOptions`,
    // `saveOptions` and `nextLoginCounter` each throw a `DbError` whose text names the table. The
    // save does not create a new row.
    db.exec(QStringLiteral("DELETE FROM opciones"));
    QVERIFY(!loadOptionsIfPresent(db, {QStringLiteral("contador")}));
    // The three calls are wrapped as `std::function` so one try/catch checks all of them, and
    // `QFAIL` catches any call that returns normally.
    for (auto f : {std::function<void()>([&] { loadOptions(db); }),
                   std::function<void()>([&] { saveOptions(db, defaultOptions()); }),
                   std::function<void()>([&] { nextLoginCounter(db); })}) {
        try {
            f();
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("opciones")), qPrintable(e.text()));
        }
    }
    // A row that exists but lacks a column makes loading fail with the missing column named as
    // `"opciones.textovisor"`, quotes included.
    db.exec(QStringLiteral("ALTER TABLE opciones DROP COLUMN textovisor"));
    db.exec(QStringLiteral("INSERT INTO opciones (ping) VALUES (5)"));
    try {
        loadOptions(db);
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("\"opciones.textovisor\"")), qPrintable(e.text()));
    }
}

QTEST_GUILESS_MAIN(TstOptions)
#include "tst_options.moc"
