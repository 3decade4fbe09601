#pragma once
// Internal to the database layer: the client-side deadline on a PostgreSQL connection. A server
// that hangs (its processes stopped, a network path that drops packets) answers nothing and
// closes nothing, so a statement would hold its thread until the server comes back. While a
// statement runs, a watch thread waits for its answer; past the deadline it asks the server on a
// connection of its own whether it answers at all. A slow statement on a server that answers is
// left to finish (the server's own statement_timeout bounds it); one on a server that does not
// gets its socket shut, so the statement ends at once as a lost connection.
//
// A commit the server accepted but does not finish (it waits for a standby that is down, or for
// its disk) is not bounded by statement_timeout: past the deadline it is sent the server's cancel
// request. A commit whose wait is cancelled is committed locally and answers at once; one that
// ignores the cancel is then watched like any other statement.
//
// A server that takes long to take a connection (loaded, or behind a slow network) is alive: the
// check asks only for the server's first answer on a new connection, given before any
// authentication, and is given a few times what connections to that server have been taking,
// learnt from every attempt that got an answer, also from the checks that answered after their
// caller had stopped waiting.
#include <QByteArray>
#include <QVariant>
#include <memory>

namespace orv::detail {

// A check that the server answers, running on a thread of its own for as long as a connection
// may take (up to the programs' connect timeout), so a caller can wait for it briefly and ask
// again later without starting over. What it measures is learnt for that server.
class Sonda {
public:
    enum class Estado { Pendiente, Responde, NoResponde };
    static std::shared_ptr<Sonda> lanzar(const QByteArray &conninfo);
    // Waits at most ms for the outcome.
    Estado esperar(int ms);
    // Still without an outcome, or with one that came moments ago (so it still tells how the
    // server is).
    bool vigente() const;

    struct Datos;
private:
    std::shared_ptr<Datos> d_;
};

// True when the server of that conninfo answered a new connection within ms (a server that
// refuses it, such as one with too many clients, answers too).
bool servidorResponde(const QByteArray &conninfo, int ms);

// The same through the one check of that server the process keeps while it has no answer: a
// caller that stops waiting finds the same check going on at its next attempt, so a server slow
// to take connections is found however long it takes. Pendiente while it has no answer yet.
Sonda::Estado comprobarServidor(const QByteArray &conninfo, int ms);

// What a connection to that server takes now (ms), 0 while unknown: the time of the attempt begun
// last that got an answer. Every opening of a connection tells it too (aprenderConexion, with
// when it began on the steady clock, in ms).
int conexionAprendida(const QByteArray &conninfo);
void aprenderConexion(const QByteArray &conninfo, qint64 inicioMs, int ms);

// The socket of the libpq connection behind QSqlDriver::handle() (-1 when there is none), and
// whether libpq found that connection broken.
int socketPg(const QVariant &handle);
bool conexionPgRota(const QVariant &handle);

// Watches a statement on that connection (QSqlDriver::handle()) for its lifetime (nothing when
// there is no connection or deadlineMs <= 0). A statement that may end in a commit is cancelled
// past the deadline: a COMMIT at once, a write outside a transaction once the server was found
// to answer (its own work may just be slow).
class Vigia {
public:
    enum class Tipo { Lectura, Commit, Escritura };
    Vigia(const QVariant &handle, const QByteArray &conninfo, int deadlineMs, int checkMs, Tipo tipo);
    ~Vigia();
    Vigia(const Vigia &) = delete;
    Vigia &operator=(const Vigia &) = delete;
    // True when the socket was shut because the server did not answer.
    bool cortado() const;
    // True when the statement was sent the server's cancel request.
    bool cancelado() const;

    struct Turno;
private:
    std::shared_ptr<Turno> turno_;
};

} // namespace orv::detail
