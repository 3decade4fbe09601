#pragma once
// What the connection and its statements share inside the database layer.
#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QString>
#include <QtGlobal>

namespace orv::detail {

// The database's own text of a driver error, with the driver's when it adds something.
QString errorText(const QSqlError &e);
qint64 monotonicMs();

// A stored day ("yyyy-MM-dd") and date-time ("yyyy-MM-dd HH:mm:ss[.zzz]", also with 'T') read
// from the engine's text in place, as Dialect::toDate() and toDateTime() read those shapes;
// invalid for any other text.
QDate storedDate(QLatin1String text);
QDateTime storedDateTime(QLatin1String text);
// The day and time storedDateTime() makes its value of (QDateTime(day, time)); false when it makes none.
bool storedDayTime(QLatin1String text, QDate &day, QTime &time);

} // namespace orv::detail
