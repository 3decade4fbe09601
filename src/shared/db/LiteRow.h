#pragma once
// Internal to the database layer: the row a SQLite statement stands on, read in place by the
// statement itself and by Query's row readers, without a call through Statement per value.
#include "shared/db/EngineStatements.h"

#include <sqlite3.h>

namespace orv::detail {

// Set while the statement streams the rows of a read and stands on one (`on`); its columns are
// then read with sqlite3_column_value() and the value's own calls, which skip the mutex and error
// bookkeeping every sqlite3_column_*() call does. The library allows that only on a connection
// without a mutex (Qt's driver opens it so): on any other the statement gives no LiteRow.
struct LiteRow {
    sqlite3_stmt *stmt = nullptr;
    int columns = 0;   // of the current run
    bool on = false;
    // A reader may step to the next row itself; a step that gives no row leaves its code here
    // for the statement's next() to end the rows with (or to report).
    int ended = 0;
    bool has(int i) const { return on && unsigned(i) < unsigned(columns); }
};

// SQLite keeps every integer in up to eight bytes and names no width: one that fits an int is
// handed out as an int, as PostgreSQL's INTEGER columns are, so that the usual toInt() on it is a
// plain read instead of a conversion; a larger one (a big amount, an id past 2^31) as a qlonglong.
inline unsigned char liteWidth(sqlite3_int64 n)
{
    return n == sqlite3_int64(int(n)) ? 4 : 8;
}

inline QVariant liteInteger(sqlite3_int64 n)
{
    return liteWidth(n) == 4 ? QVariant(int(n)) : QVariant(qlonglong(n));
}

// A column's value as a Cell: numbers and texts in place, NULL, and Other for bytes.
inline Cell liteCell(sqlite3_value *v)
{
    Cell c;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        c.kind = Cell::Kind::Integer;
        c.integer = sqlite3_value_int64(v);
        c.width = liteWidth(c.integer);
        break;
    case SQLITE_FLOAT:
        c.kind = Cell::Kind::Real;
        c.real = sqlite3_value_double(v);
        break;
    case SQLITE_NULL:
        c.kind = Cell::Kind::Null;
        break;
    case SQLITE_TEXT:
        c.kind = Cell::Kind::Text;
        c.text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        c.size = sqlite3_value_bytes(v);
        break;
    default:
        break;
    }
    return c;
}

} // namespace orv::detail
