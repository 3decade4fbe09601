/*
 * Builds parameterised INSERT and UPDATE statements from name/value lists, checking every table
 * and column name against the shared schema before any SQL is sent. The private helpers split a
 * Values list into the schema's column names and the bound values in matching order, then build
 * the statement text with one "?" per column. insertRow, insertRowReturningId and updateAllRows
 * all start with checkedNames, so an unknown name throws VenueDbError before the database is
 * touched. price turns literal price text into Money for seeding code.
 */
#include "Rows.h"

#include <QLocale>
#include <QStringList>
#include "shared/db/Schema.h"
#include "VenueDb.h"

namespace orv::venuedb {

namespace {

// The table's name and the columns as the schema spells them; a name the schema does not know is
// a fault of this program, reported as such rather than sent to the database.
std::pair<QString, QStringList> checkedNames(const QString &table, const Values &values)
{
    const TableDef *def = schemaTable(table);
    if (!def)
        throw VenueDbError(QStringLiteral("Internal error: the schema has no table \"%1\".").arg(table));
    // Filled in the order of values, so position i here matches position i of valuesOf(values).
    QStringList cols;
    for (const auto &[name, value] : values) {
        const ColumnDef *c = def->column(name);
        if (!c)
            throw VenueDbError(QStringLiteral("Internal error: the table \"%1\" has no column \"%2\".").arg(table, name));
        cols << c->name;
    }
    return {def->name, cols};
}

// Walks values in the same order as checkedNames, which is what lets each "?" bind to the right
// column.
QVariantList valuesOf(const Values &values)
{
    QVariantList out;
    for (const auto &[name, value] : values)
        out << value;
    return out;
}

// For table "t" and columns ["a", "b"] this gives "INSERT INTO t (a, b) VALUES (?, ?)".
QString insertSql(const QString &table, const QStringList &cols)
{
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

} // namespace

Money price(const char *text)
{
    // The C locale makes "2.50" parse with a decimal point whatever the system locale is. An empty
    // result means the text is not a price, and the program is at fault.
    const auto m = Money::parse(QString::fromLatin1(text), QLocale::c());
    if (!m)
        throw VenueDbError(QStringLiteral("Internal error: \"%1\" is not a price.").arg(QString::fromLatin1(text)));
    return *m;
}

void insertRow(Database &db, const QString &table, const Values &values)
{
    const auto [name, cols] = checkedNames(table, values);
    db.exec(insertSql(name, cols), valuesOf(values));
}

qlonglong insertRowReturningId(Database &db, const QString &table, const Values &values, const QString &idColumn)
{
    const auto [name, cols] = checkedNames(table, values);
    // Cannot be null: checkedNames has already thrown for an unknown table.
    const TableDef *def = schemaTable(table);
    const ColumnDef *id = def->column(idColumn);
    if (!id)
        throw VenueDbError(QStringLiteral("Internal error: the table \"%1\" has no column \"%2\".").arg(table, idColumn));
    const QVariant v = db.insertReturning(insertSql(name, cols), valuesOf(values), id->name);
    bool ok = false;
    // ok stays false when the returned value is null or not a number.
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        throw VenueDbError(QStringLiteral("The database gave no number for %1.%2.").arg(name, id->name));
    return n;
}

void updateAllRows(Database &db, const QString &table, const Values &values)
{
    const auto [name, cols] = checkedNames(table, values);
    QStringList sets;
    for (const QString &c : cols)
        sets << c + QStringLiteral(" = ?");
    // There is no WHERE clause, so the new values are written to every row of the table.
    db.exec(QStringLiteral("UPDATE %1 SET %2").arg(name, sets.join(QStringLiteral(", "))), valuesOf(values));
}

} // namespace orv::venuedb
