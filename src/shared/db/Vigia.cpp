#include "shared/db/Vigia.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

namespace orv::detail {

namespace {

using Reloj = std::chrono::steady_clock;

PGconn *conexion(const QVariant &handle)
{
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

} // namespace

bool servidorResponde(const QByteArray &conninfo, int ms)
{
    const auto fin = Reloj::now() + std::chrono::milliseconds(ms);
    PGconn *c = PQconnectStart(conninfo.constData());
    if (!c)
        return false;
    bool responde = false;
    PostgresPollingStatusType estado = PQstatus(c) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    for (;;) {
        if (estado == PGRES_POLLING_OK) {
            responde = true;
            break;
        }
        if (estado == PGRES_POLLING_FAILED) {
            // A refusal sent by the server (too many clients, starting up) is still an answer.
            responde = std::strstr(PQerrorMessage(c), "FATAL") != nullptr;
            break;
        }
        const auto quedan = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Reloj::now()).count();
        if (quedan <= 0)
            break;
        pollfd p{PQsocket(c), short(estado == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int r = ::poll(&p, 1, int(quedan));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        estado = PQconnectPoll(c);
    }
    PQfinish(c);
    return responde;
}

int socketPg(const QVariant &handle)
{
    PGconn *c = conexion(handle);
    return c ? PQsocket(c) : -1;
}

bool conexionPgRota(const QVariant &handle)
{
    PGconn *c = conexion(handle);
    return !c || PQstatus(c) == CONNECTION_BAD;
}

struct Vigia::Turno {
    int fd;
    QByteArray conninfo;
    int plazoMs;
    int pruebaMs;
    Reloj::time_point vence;
    bool activo = true;     // the statement still runs (guarded by the watch's mutex)
    bool cortado = false;
};

namespace {

// One thread watches every connection of the process; it sleeps while no statement runs long.
class Vigilante {
public:
    static Vigilante &instancia()
    {
        // Never destroyed: the thread may still sleep when the process ends.
        static Vigilante *v = new Vigilante;
        return *v;
    }

    void poner(const std::shared_ptr<Vigia::Turno> &t)
    {
        std::lock_guard lock(mutex_);
        if (!hilo_) {
            hilo_ = true;
            std::thread([this] { vigilar(); }).detach();
        }
        turnos_.push_back(t);
        // The thread is woken only when it sleeps past this deadline (or with nothing to watch).
        if (t->vence < esperaHasta_)
            cambio_.notify_one();
    }

    void quitar(const std::shared_ptr<Vigia::Turno> &t)
    {
        // Once this returns the socket is never touched for that statement: the connection may
        // close it and the number be reused.
        std::lock_guard lock(mutex_);
        t->activo = false;
        turnos_.remove(t);
    }

    bool cortado(const std::shared_ptr<Vigia::Turno> &t)
    {
        std::lock_guard lock(mutex_);
        return t->cortado;
    }

private:
    void vigilar()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (turnos_.empty()) {
                esperaHasta_ = Reloj::time_point::max();
                cambio_.wait(lock);
                continue;
            }
            std::shared_ptr<Vigia::Turno> primero;
            for (const auto &t : turnos_)
                if (!primero || t->vence < primero->vence)
                    primero = t;
            if (Reloj::now() < primero->vence) {
                esperaHasta_ = primero->vence;
                cambio_.wait_until(lock, primero->vence);
                continue;
            }
            esperaHasta_ = Reloj::time_point::min();
            // Past its deadline: is the server there at all? Asked without the lock, so the
            // statements that end meanwhile are not held.
            const QByteArray conninfo = primero->conninfo;
            const int prueba = primero->pruebaMs;
            lock.unlock();
            const bool responde = servidorResponde(conninfo, prueba);
            lock.lock();
            if (!primero->activo)
                continue;
            if (responde) {
                primero->vence = Reloj::now() + std::chrono::milliseconds(primero->plazoMs);
                continue;
            }
            // The blocked call sees the end of its connection and returns with an error.
            ::shutdown(primero->fd, SHUT_RDWR);
            primero->cortado = true;
            turnos_.remove(primero);
        }
    }

    std::mutex mutex_;
    std::condition_variable cambio_;
    std::list<std::shared_ptr<Vigia::Turno>> turnos_;
    Reloj::time_point esperaHasta_ = Reloj::time_point::max();
    bool hilo_ = false;
};

} // namespace

Vigia::Vigia(int fd, const QByteArray &conninfo, int deadlineMs, int checkMs)
{
    if (fd < 0 || deadlineMs <= 0)
        return;
    turno_ = std::make_shared<Turno>(Turno{fd, conninfo, deadlineMs, std::max(checkMs, 1),
                                           Reloj::now() + std::chrono::milliseconds(deadlineMs)});
    Vigilante::instancia().poner(turno_);
}

Vigia::~Vigia()
{
    if (turno_)
        Vigilante::instancia().quitar(turno_);
}

bool Vigia::cortado() const
{
    return turno_ && Vigilante::instancia().cortado(turno_);
}

} // namespace orv::detail
