#pragma once
// Keeping a program working while its database is busy, read-only or gone: a short wait for
// locks around the work of timers and sockets, the reopening of a lost server connection, and
// the check at start that the database takes writes.
#include <QString>
#include "shared/db/DataModule.h"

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
    int anterior_ = 0;
    bool puesto_ = false;
};

// For its lifetime a server that is slow to answer is given at least `deadlineMs` (and `checkMs`
// for the check that it answers at all) before the connection is dropped; the previous deadline
// is restored afterwards. Never throws.
class PlazoRespuesta {
public:
    PlazoRespuesta(Database &db, int deadlineMs, int checkMs);
    ~PlazoRespuesta();
    PlazoRespuesta(const PlazoRespuesta &) = delete;
    PlazoRespuesta &operator=(const PlazoRespuesta &) = delete;
private:
    Database &db_;
    int plazo_ = 0;
    int prueba_ = 0;
};

// The wait used by timers and socket handlers (ORV_DB_SHORT_WAIT_MS, default 200 ms).
int esperaBreveMs();

// The waits a program's connection keeps for its whole life. The console runs its statements on
// the thread that meters the stations, so every statement there, an operator's too, waits the
// short wait for a lock, and a server that does not answer is given up within a fraction of a
// second (ORV_DB_ANSWER_MS for the deadline, default 150 ms, and twice that for the check, or a
// few times what connections to the server take now; a server that answers but is slow has 5 s
// per statement; the console's start, before any station is metered, gives a silent server
// longer: see PlazoRespuesta). The other programs serve one operator: a lock is waited for a
// second, a silent server a second and a second more. In every program a commit the server does
// not finish within the deadline (it waits for a standby that is down) has its wait cancelled,
// so it is committed on the server without holding the program.
void ajustarEsperas(Database &db, Program program);

// True when the connection answers. A PostgreSQL connection that does not is closed and opened
// again (with a short connect timeout) and re-checked; *error gets the reason, in the program's
// language, when it stays down (the engine's own text goes to the log).
// SQLite files have no connection to lose: only the check is made.
bool asegurarConexion(Database &db, QString *error = nullptr);

// Empty when the database takes writes; otherwise a clear sentence in the program's language
// saying why not (a read-only file or folder, a read-only server or user). Writes nothing.
QString comprobarEscritura(Database &db);

} // namespace orv
