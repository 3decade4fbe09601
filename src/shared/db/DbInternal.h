#pragma once
// What the connection and its statements share inside the database layer.
#include <QSqlError>
#include <QString>
#include <QtGlobal>

namespace orv::detail {

// The database's own text of a driver error, with the driver's when it adds something.
QString errorText(const QSqlError &e);
qint64 monotonicMs();

} // namespace orv::detail
