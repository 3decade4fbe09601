#pragma once
// Row inserts for the seeding code: column names are checked against the shared schema, values
// are always bound.
#include <QString>
#include <QVariant>
#include <QList>
#include <utility>
#include "shared/money/Money.h"
#include "shared/db/Database.h"

namespace orv::venuedb {

using Values = QList<std::pair<QString, QVariant>>;

inline QVariant bit(bool on) { return QVariant(on ? 1 : 0); }
inline QVariant money(Money m) { return Dialect::moneyValue(m); }
// Prices are written as text so that they read as the price list does ("2.50"); exact.
Money price(const char *text);

void insertRow(Database &db, const QString &table, const Values &values);
// Inserts and returns the value the database gave the identity column.
qlonglong insertRowReturningId(Database &db, const QString &table, const Values &values,
                               const QString &idColumn);
// UPDATE of every row of a one-row table.
void updateAllRows(Database &db, const QString &table, const Values &values);

} // namespace orv::venuedb
