#pragma once
// The statements of the ten database kinds (0, 1, 3 to 10), composed from the filter values for
// either engine through its Dialect. Every filter value is a bound parameter; days are half-open
// ranges on the stored date-time ("FECHA >= day AND FECHA < day after"), which both engines answer
// from an index; every listing has a stable order (tickets in issue order, by id).
#include "reports/Filters.h"
#include "shared/report/RowSet.h"
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace orv {
class Database;
class Dialect;
}

namespace orv::reports {

struct Statement {
    QString sql;
    QVariantList params;     // positional, in the order of the "?" in sql
    QString templatePath;    // under the programs' folder
};

// The statement of a database kind; throws std::invalid_argument for kinds 2, 11 and 12.
Statement buildStatement(int kind, const Filters &filters, const Dialect &dialect);

// Rows as the report layer takes them: the field names (in the spellings the templates use on
// both engines) and the values. Money columns hold their 1/10000 units as qlonglong; date-times
// are QDateTime, days (the FECHA of kinds 0 and 1, the summaries' days) QDate.
struct ListingRows {
    QStringList fields;
    report::Table rows;
    int field(QStringView name) const;   // ignoring letter case; -1 when absent
    QVariant value(int row, QStringView field) const;
};

// Runs a statement (throws DbError).
ListingRows runStatement(Database &db, const Statement &statement);

// The sort list item ("01: Cuenta") to its column; empty for an unknown item.
QString sortColumn(const QString &item);

} // namespace orv::reports
