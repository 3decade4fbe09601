#pragma once
// Keeping a program working while its database is busy, read-only or gone: a short wait for
// locks around the work of timers and sockets, the reopening of a lost server connection, and
// the check at start that the database takes writes.
#include <QString>

namespace orv {

class Database;

// For its lifetime the connection waits at most `ms` for a lock held by another program
// (SQLite's busy timeout, PostgreSQL's lock_timeout), then the statement fails; the previous
// wait is restored afterwards. Use it outside transactions. Never throws.
class EsperaBreve {
public:
    EsperaBreve(Database &db, int ms);
    ~EsperaBreve();
    EsperaBreve(const EsperaBreve &) = delete;
    EsperaBreve &operator=(const EsperaBreve &) = delete;
private:
    Database &db_;
    QString anterior_;
    bool puesto_ = false;
};

// The wait used by timers and socket handlers (ORV_DB_SHORT_WAIT_MS, default 200 ms).
int esperaBreveMs();

// True when the connection answers. A PostgreSQL connection that does not is closed and opened
// again (with a short connect timeout) and re-checked; *error gets the reason when it stays down.
// SQLite files have no connection to lose: only the check is made.
bool asegurarConexion(Database &db, QString *error = nullptr);

// Empty when the database takes writes; otherwise a clear sentence saying why not (a read-only
// file or folder, a read-only server or user). Writes nothing.
QString comprobarEscritura(Database &db);

} // namespace orv
