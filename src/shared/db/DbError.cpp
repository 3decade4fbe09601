#include "shared/db/DbError.h"

namespace orv {

namespace {

// The engines' own texts for the kinds an operator must tell apart, for the faults raised without
// a kind (through Qt's drivers); the engines' own paths class them by SQLite's result code or
// PostgreSQL's SQLSTATE where they are thrown.
DbError::Kind kindFromText(const QString &text)
{
    static const char *const busy[] = {"database is locked", "database table is locked", "lock timeout",
                                       "statement timeout"};
    static const char *const unreachable[] = {"server closed the connection", "no connection to the server",
                                              "connection is closed", "could not connect", "Cannot connect",
                                              "terminating connection", "does not answer", "connection to server"};
    static const char *const readOnly[] = {"readonly database", "read-only transaction"};
    static const char *const constraint[] = {"constraint failed", "violates", "duplicate key"};
    const auto any = [&text](const auto &list) {
        for (const char *t : list)
            if (text.contains(QLatin1String(t), Qt::CaseInsensitive))
                return true;
        return false;
    };
    if (any(busy))
        return DbError::Kind::Busy;
    if (any(unreachable))
        return DbError::Kind::Unreachable;
    if (any(readOnly))
        return DbError::Kind::ReadOnly;
    if (any(constraint))
        return DbError::Kind::Constraint;
    return DbError::Kind::Other;
}

} // namespace

DbError::DbError(const QString &text, Kind kind, QByteArray sqlState)
    : std::runtime_error(text.toStdString()), text_(text), kind_(kind == Kind::Other ? kindFromText(text) : kind),
      sqlState_(std::move(sqlState))
{
}

} // namespace orv
