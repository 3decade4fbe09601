/*
 * Builds the single options row of a new database. deliveredValues holds the settings that differ
 * from the empty or zero value of their column's kind. insertOptionsRow walks every schema column
 * of "opciones". It takes the delivered value when one exists, matching names without regard to
 * case, and otherwise the kind's zero from zeroOf. The row then goes through insertRow, so the
 * column names are checked once more.
 */
#include "SeedOptions.h"

#include <QHash>
#include "Rows.h"
#include "shared/db/Schema.h"
#include "VenueDb.h"

namespace orv::venuedb {

namespace {

// A string of n spaces; blanks(5) is "     ".
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// Values of a new database that differ from the kind's zero or empty text. Text settings left
// blank are the runs of blanks the programs compare against.
QHash<QString, QVariant> deliveredValues(qlonglong generalTaxId)
{
    // The three ticket printer settings share this value.
    const QString noPrinter = QStringLiteral("NoPrinter");
    return {
        {QStringLiteral("ping"), 1},
        {QStringLiteral("impresoratick"), noPrinter},
        {QStringLiteral("impresora_season_tick"), noPrinter},
        {QStringLiteral("impresoratick_tpv"), noPrinter},
        {QStringLiteral("redondeo"), money(price("0.01"))},
        {QStringLiteral("alarmacredito"), money(price("1"))},
        {QStringLiteral("alarmaprepago"), 5},
        {QStringLiteral("iva_gen"), generalTaxId},
        {QStringLiteral("ini_tarifa_2"), blanks(19)},
        {QStringLiteral("op2_1"), 1},
        {QStringLiteral("cmb_1"), 0},
        {QStringLiteral("cmb_1_val"), 4},
        {QStringLiteral("op2_2"), 1},
        {QStringLiteral("pass_ini"), blanks(10)},
        {QStringLiteral("op2_4"), 1},
        {QStringLiteral("ini_time"), blanks(5)},
        {QStringLiteral("ini_met"), blanks(5)},
        {QStringLiteral("ini_copias"), blanks(5)},
        {QStringLiteral("cad_cue"), 1},
        {QStringLiteral("dias_cad_cue"), 365},
        {QStringLiteral("op3_1"), 1},
        {QStringLiteral("cmb_2"), 1},
        {QStringLiteral("cmb_2_val"), 6},
        {QStringLiteral("op3_2"), 1},
        {QStringLiteral("pass_ini2"), blanks(9)},
        {QStringLiteral("ini_time_cod"), blanks(7)},
        {QStringLiteral("ini_copias_cod"), blanks(5)},
        {QStringLiteral("cad_cod"), 0},
        {QStringLiteral("dias_cad_cod"), 30},
        {QStringLiteral("contador"), 0},
        {QStringLiteral("caractereslineavisor"), 20},
    };
}

// The value a column of this kind gets when no delivered value is given. Date, time and identity
// kinds give an invalid QVariant, which leaves the column out of the row.
QVariant zeroOf(ColKind kind)
{
    switch (kind) {
    case ColKind::Text:
    case ColKind::Memo:
        return QString();
    case ColKind::Int:
    case ColKind::Small:
    case ColKind::Byte:
    case ColKind::Bit:
        return 0;
    case ColKind::Money:
        return money(Money());
    case ColKind::Float:
        return 0.0;
    case ColKind::DateTime:
    case ColKind::TimeOfDay:
    case ColKind::Identity:
        break;
    }
    return QVariant();
}

} // namespace

void insertOptionsRow(Database &db, qlonglong generalTaxId)
{
    const TableDef *def = schemaTable(QStringLiteral("opciones"));
    if (!def)
        throw VenueDbError(QStringLiteral("Internal error: the schema has no options table."));
    const QHash<QString, QVariant> delivered = deliveredValues(generalTaxId);
    QHash<QString, QVariant> byLower;
    // Keys are lowercased so that a delivered name matches the schema column however either one is
    // capitalised.
    for (auto it = delivered.begin(); it != delivered.end(); ++it)
        byLower.insert(it.key().toLower(), it.value());
    Values row;
    for (const ColumnDef &c : def->columns) {
        // The database fills identity columns itself.
        if (c.kind == ColKind::Identity)
            continue;
        const auto it = byLower.constFind(c.name.toLower());
        const QVariant v = it != byLower.cend() ? it.value() : zeroOf(c.kind);
        // An invalid value means no zero exists for the kind, so the column is left to its
        // database default.
        if (v.isValid())
            row.append({c.name, v});
    }
    // def->name is the schema's spelling, not the literal "opciones" passed to schemaTable.
    insertRow(db, def->name, row);
}

} // namespace orv::venuedb
