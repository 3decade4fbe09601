#include "shared/db/DbError.h"

namespace orv {

namespace {

// The engines' own texts for the two kinds an operator must tell apart (SQLite's are fixed
// English; a PostgreSQL error is classed by its SQLSTATE where it is thrown).
DbError::Kind kindFromText(const QString &text)
{
    static const char *const busy[] = {"database is locked", "database table is locked", "lock timeout",
                                       "statement timeout"};
    static const char *const unreachable[] = {"server closed the connection", "no connection to the server",
                                              "connection is closed", "could not connect", "Cannot connect",
                                              "terminating connection", "does not answer", "connection to server"};
    for (const char *t : busy)
        if (text.contains(QLatin1String(t), Qt::CaseInsensitive))
            return DbError::Kind::Busy;
    for (const char *t : unreachable)
        if (text.contains(QLatin1String(t), Qt::CaseInsensitive))
            return DbError::Kind::Unreachable;
    return DbError::Kind::Other;
}

} // namespace

DbError::DbError(const QString &text, Kind kind, QByteArray sqlState)
    : std::runtime_error(text.toStdString()), text_(text), kind_(kind == Kind::Other ? kindFromText(text) : kind),
      sqlState_(std::move(sqlState))
{
}

} // namespace orv
