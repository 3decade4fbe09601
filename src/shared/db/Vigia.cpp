#include "shared/db/Vigia.h"

#include <QHash>
#include <libpq-fe.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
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

namespace {

// The programs' own connect timeout: no check waits longer for a first answer.
constexpr int LimiteSondaMs = 10000;

// Where the server of a conninfo listens: a unix socket's path, or a host and port.
struct Destino {
    QByteArray ruta;
    QByteArray host, puerto;
};

Destino destino(const QByteArray &conninfo)
{
    QByteArray host, hostaddr, puerto;
    char *error = nullptr;
    if (PQconninfoOption *opciones = PQconninfoParse(conninfo.constData(), &error)) {
        for (PQconninfoOption *o = opciones; o->keyword; ++o) {
            if (!o->val || !*o->val)
                continue;
            if (std::strcmp(o->keyword, "host") == 0)
                host = o->val;
            else if (std::strcmp(o->keyword, "hostaddr") == 0)
                hostaddr = o->val;
            else if (std::strcmp(o->keyword, "port") == 0)
                puerto = o->val;
        }
        PQconninfoFree(opciones);
    }
    if (error)
        PQfreemem(error);
    // libpq's own defaults: the environment, then the local socket folder and the usual port.
    if (host.isEmpty())
        host = qgetenv("PGHOST");
    if (hostaddr.isEmpty())
        hostaddr = qgetenv("PGHOSTADDR");
    if (puerto.isEmpty())
        puerto = qgetenv("PGPORT");
    host = host.split(',').first();
    hostaddr = hostaddr.split(',').first();
    puerto = puerto.split(',').first();
    if (puerto.isEmpty())
        puerto = "5432";
    Destino d;
    d.puerto = puerto;
    if (!hostaddr.isEmpty())
        d.host = hostaddr;
    else if (host.isEmpty())
        d.ruta = "/var/run/postgresql/.s.PGSQL." + puerto;
    else if (host.startsWith('/'))
        d.ruta = host + "/.s.PGSQL." + puerto;
    else
        d.host = host;
    return d;
}

// Waits for the socket to become ready for that event until fin; false at the time limit or on
// an error.
bool listo(int fd, short evento, Reloj::time_point fin)
{
    for (;;) {
        const auto quedan = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Reloj::now()).count();
        if (quedan <= 0)
            return false;
        pollfd p{fd, evento, 0};
        const int r = ::poll(&p, 1, int(quedan));
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 && (p.revents & evento);
    }
}

// A new connection to the server that asks for encryption, as every client may first do: the
// server answers that one byte as soon as it has taken the connection, before authenticating
// anyone, so a server slow to authenticate or to start a session still answers at once.
bool preguntar(const QByteArray &conninfo, Reloj::time_point fin)
{
    const Destino d = destino(conninfo);
    int fd = -1;
    if (!d.ruta.isEmpty()) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        if (size_t(d.ruta.size()) >= sizeof a.sun_path)
            return false;
        std::memcpy(a.sun_path, d.ruta.constData(), size_t(d.ruta.size()));
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        // A full backlog is a server slow to take connections: tried again until the limit.
        while (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            if (errno == EINPROGRESS)
                break;
            if ((errno != EAGAIN && errno != EINTR) || Reloj::now() >= fin) {
                ::close(fd);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } else {
        addrinfo pista{};
        pista.ai_family = AF_UNSPEC;
        pista.ai_socktype = SOCK_STREAM;
        addrinfo *lista = nullptr;
        if (::getaddrinfo(d.host.constData(), d.puerto.constData(), &pista, &lista) != 0 || !lista)
            return false;
        fd = ::socket(lista->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const bool conectando = fd >= 0
            && (::connect(fd, lista->ai_addr, lista->ai_addrlen) == 0 || errno == EINPROGRESS);
        ::freeaddrinfo(lista);
        if (!conectando) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
    }
    bool responde = false;
    int error = 0;
    socklen_t largo = sizeof error;
    if (listo(fd, POLLOUT, fin) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &largo) == 0 && error == 0) {
        // The request for encryption: its length (8) and its code (1234, 5679).
        static const unsigned char peticion[8] = {0, 0, 0, 8, 0x04, 0xd2, 0x16, 0x2f};
        if (::send(fd, peticion, sizeof peticion, MSG_NOSIGNAL) == ssize_t(sizeof peticion) && listo(fd, POLLIN, fin)) {
            char c = 0;
            responde = ::recv(fd, &c, 1, 0) == 1;
        }
    }
    ::close(fd);
    return responde;
}

qint64 msDesde(Reloj::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// What the last connection begun to each server took, with when it began.
struct Aprendido {
    qint64 inicio = 0;
    int ms = 0;
};

std::mutex &mutexAprendido()
{
    static std::mutex m;
    return m;
}

QHash<QByteArray, Aprendido> &aprendido()
{
    static QHash<QByteArray, Aprendido> h;
    return h;
}

} // namespace

int conexionAprendida(const QByteArray &conninfo)
{
    std::lock_guard lock(mutexAprendido());
    return aprendido().value(conninfo).ms;
}

void aprenderConexion(const QByteArray &conninfo, qint64 inicioMs, int ms)
{
    // The attempt begun last tells: attempts that waited through a stopped server all answer at
    // once when it goes on, and only the youngest of them took what a connection takes now.
    std::lock_guard lock(mutexAprendido());
    Aprendido &a = aprendido()[conninfo];
    if (inicioMs >= a.inicio)
        a = Aprendido{inicioMs, std::max(ms, 0)};
}

struct Sonda::Datos {
    std::mutex mutex;
    std::condition_variable fin;
    Estado estado = Estado::Pendiente;
    Reloj::time_point hecha;   // when the answer came (or the check gave up)
};

std::shared_ptr<Sonda> Sonda::lanzar(const QByteArray &conninfo)
{
    auto s = std::make_shared<Sonda>();
    s->d_ = std::make_shared<Datos>();
    std::thread([d = s->d_, conninfo] {
        const auto inicio = Reloj::now();
        const bool responde = preguntar(conninfo, inicio + std::chrono::milliseconds(LimiteSondaMs));
        if (responde)
            aprenderConexion(conninfo, msDesde(inicio), int(msDesde(Reloj::now()) - msDesde(inicio)));
        std::lock_guard lock(d->mutex);
        d->estado = responde ? Estado::Responde : Estado::NoResponde;
        d->hecha = Reloj::now();
        d->fin.notify_all();
    }).detach();
    return s;
}

Sonda::Estado Sonda::esperar(int ms)
{
    std::unique_lock lock(d_->mutex);
    d_->fin.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return d_->estado != Estado::Pendiente; });
    return d_->estado;
}

bool Sonda::vigente() const
{
    std::lock_guard lock(d_->mutex);
    return d_->estado == Estado::Pendiente || Reloj::now() - d_->hecha < std::chrono::seconds(2);
}

bool servidorResponde(const QByteArray &conninfo, int ms)
{
    return Sonda::lanzar(conninfo)->esperar(ms) == Sonda::Estado::Responde;
}

Sonda::Estado comprobarServidor(const QByteArray &conninfo, int ms)
{
    static std::mutex mutex;
    static QHash<QByteArray, std::shared_ptr<Sonda>> enCurso;
    std::shared_ptr<Sonda> s;
    {
        std::lock_guard lock(mutex);
        s = enCurso.value(conninfo);
        if (!s || !s->vigente()) {
            s = Sonda::lanzar(conninfo);
            enCurso.insert(conninfo, s);
        }
    }
    const Sonda::Estado e = s->esperar(ms);
    if (e != Sonda::Estado::Pendiente) {
        std::lock_guard lock(mutex);
        if (enCurso.value(conninfo) == s)
            enCurso.remove(conninfo);
    }
    return e;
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
    Tipo tipo;
    std::shared_ptr<PGcancel> cancelar;   // for a statement that may end in a commit
    // Set once the cancel request was delivered (the server took it and hung up).
    struct Entregado {
        std::mutex mutex;
        std::condition_variable listo;
        bool hecho = false;
    };
    std::shared_ptr<Entregado> entregado = nullptr;
    bool activo = true;     // the statement still runs (guarded by the watch's mutex)
    bool cortado = false;
    bool cancelado = false;
    bool responde = false;  // a check found the server answering during this statement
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

    bool cancelado(const std::shared_ptr<Vigia::Turno> &t)
    {
        std::lock_guard lock(mutex_);
        return t->cancelado;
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
            if (primero->cancelar && !primero->cancelado
                && (primero->tipo == Vigia::Tipo::Commit || primero->responde)) {
                // Accepted but not finished: the server is asked to stop waiting. A commit whose
                // wait ends so is committed; a write stopped in its own work is not made. The
                // request goes on a thread of its own, as it waits for the server's goodbye.
                primero->cancelado = true;
                primero->vence = Reloj::now() + std::chrono::milliseconds(primero->plazoMs);
                primero->entregado = std::make_shared<Vigia::Turno::Entregado>();
                std::thread([c = primero->cancelar, e = primero->entregado] {
                    char error[256];
                    PQcancel(c.get(), error, sizeof error);
                    std::lock_guard lock(e->mutex);
                    e->hecho = true;
                    e->listo.notify_all();
                }).detach();
                continue;
            }
            // Past its deadline: is the server there at all? Asked without the lock, so the
            // statements that end meanwhile are not held. A check that gets no answer in time
            // goes on by itself and teaches how long the server takes.
            const QByteArray conninfo = primero->conninfo;
            const int prueba = primero->pruebaMs;
            lock.unlock();
            const bool responde = servidorResponde(conninfo, prueba);
            lock.lock();
            if (!primero->activo)
                continue;
            if (responde) {
                primero->responde = true;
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

Vigia::Vigia(const QVariant &handle, const QByteArray &conninfo, int deadlineMs, int checkMs, Tipo tipo)
{
    PGconn *c = conexion(handle);
    const int fd = c ? PQsocket(c) : -1;
    if (fd < 0 || deadlineMs <= 0)
        return;
    turno_ = std::make_shared<Turno>(Turno{fd, conninfo, deadlineMs, std::max(checkMs, 1),
                                           Reloj::now() + std::chrono::milliseconds(deadlineMs), tipo, nullptr});
    if (tipo != Tipo::Lectura)
        turno_->cancelar = std::shared_ptr<PGcancel>(PQgetCancel(c), [](PGcancel *p) {
            if (p)
                PQfreeCancel(p);
        });
    Vigilante::instancia().poner(turno_);
}

Vigia::~Vigia()
{
    if (!turno_)
        return;
    Vigilante::instancia().quitar(turno_);
    // A cancel request still on its way could stop the next statement of this connection
    // instead: it is given the check's time to arrive (the server ignores it between statements).
    if (const auto e = turno_->entregado) {
        std::unique_lock lock(e->mutex);
        e->listo.wait_for(lock, std::chrono::milliseconds(turno_->pruebaMs), [&] { return e->hecho; });
    }
}

bool Vigia::cortado() const
{
    return turno_ && Vigilante::instancia().cortado(turno_);
}

bool Vigia::cancelado() const
{
    return turno_ && Vigilante::instancia().cancelado(turno_);
}

} // namespace orv::detail
