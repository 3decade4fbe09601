#pragma once
// Internal to the database layer: the client-side deadline on a PostgreSQL connection. A server
// that hangs (its processes stopped, a network path that drops packets) answers nothing and
// closes nothing, so a statement would hold its thread until the server comes back. While a
// statement runs, a watch thread waits for its answer; past the deadline it asks the server on a
// connection of its own whether it answers at all. A slow statement on a server that answers is
// left to finish (the server's own statement_timeout bounds it); one on a server that does not
// gets its socket shut, so the statement ends at once as a lost connection.
#include <QByteArray>
#include <QVariant>
#include <memory>

namespace orv::detail {

// Opens a connection with that conninfo and ends it: true when the server answered within ms
// (a refusal the server itself sends, such as too many clients, is an answer too).
bool servidorResponde(const QByteArray &conninfo, int ms);

// The socket of the libpq connection behind QSqlDriver::handle() (-1 when there is none), and
// whether libpq found that connection broken.
int socketPg(const QVariant &handle);
bool conexionPgRota(const QVariant &handle);

// Watches a statement on that socket for its lifetime (nothing when fd < 0 or deadlineMs <= 0).
class Vigia {
public:
    Vigia(int fd, const QByteArray &conninfo, int deadlineMs, int checkMs);
    ~Vigia();
    Vigia(const Vigia &) = delete;
    Vigia &operator=(const Vigia &) = delete;
    // True when the socket was shut because the server did not answer.
    bool cortado() const;

    struct Turno;
private:
    std::shared_ptr<Turno> turno_;
};

} // namespace orv::detail
