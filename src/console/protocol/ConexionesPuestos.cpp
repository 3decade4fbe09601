#include "console/protocol/ConexionesPuestos.h"
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orv {

namespace {

QHostAddress direccionRemota(int fd)
{
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&a), &n) != 0)
        return {};
    const QHostAddress h(reinterpret_cast<const sockaddr *>(&a));
    bool v4 = false;
    const quint32 v = h.toIPv4Address(&v4);
    return v4 ? QHostAddress(v) : h;
}

} // namespace

// --- One connection --------------------------------------------------------------------------

ConexionPuesto::ConexionPuesto(ConexionesPuestos *conjunto, int fd, quint64 id, const QHostAddress &peer)
    : QObject(conjunto), conjunto_(conjunto), fd_(fd), id_(id), peer_(peer)
{
}

ConexionPuesto::~ConexionPuesto()
{
    if (fd_ < 0)
        return;
    if (conjunto_)
        conjunto_->quitar(this);
    ::close(fd_);
    fd_ = -1;
    if (conjunto_)
        emit conjunto_->cerrada();
}

namespace {

// Sends what the system takes now, counting it in hecho; false when the connection failed.
bool enviar(int fd, QByteArrayView bytes, qsizetype &hecho)
{
    while (hecho < bytes.size()) {
        const ssize_t r = ::send(fd, bytes.data() + hecho, size_t(bytes.size() - hecho), MSG_NOSIGNAL);
        if (r >= 0)
            hecho += r;
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        else if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

bool ConexionPuesto::escribir(QByteArrayView bytes)
{
    if (fd_ < 0)
        return false;
    if (bytes.isEmpty())
        return true;
    qsizetype hecho = 0;
    if (salida_.isEmpty()) {
        if (!enviar(fd_, bytes, hecho)) {
            cerrar();
            return false;
        }
        if (hecho == bytes.size())
            return true;
    }
    salida_.append(bytes.data() + hecho, bytes.size() - hecho);
    if (!vigilandoSalida_ && conjunto_)
        conjunto_->vigilar(this, true);
    return true;
}

bool ConexionPuesto::vaciarSalida()
{
    qsizetype hecho = 0;
    if (!enviar(fd_, salida_, hecho))
        return false;
    salida_.remove(0, hecho);
    if (salida_.isEmpty() && vigilandoSalida_ && conjunto_)
        conjunto_->vigilar(this, false);
    return true;
}

void ConexionPuesto::cerrar()
{
    if (fd_ < 0)
        return;
    if (conjunto_)
        conjunto_->quitar(this);
    ::close(fd_);
    fd_ = -1;
    salida_.clear();
    vigilandoSalida_ = false;
    deleteLater();
    if (auto f = std::move(alCerrar_)) {
        alCerrar_ = nullptr;
        f();
    }
    if (conjunto_)
        emit conjunto_->cerrada();
}

// --- The set ---------------------------------------------------------------------------------

ConexionesPuestos::ConexionesPuestos(QObject *parent)
    : QObject(parent), epfd_(::epoll_create1(EPOLL_CLOEXEC)), lectura_(new char[PresupuestoLectura])
{
    if (epfd_ < 0)
        return;   // tomar() refuses every connection
    aviso_ = new QSocketNotifier(epfd_, QSocketNotifier::Read, this);
    connect(aviso_, &QSocketNotifier::activated, this, &ConexionesPuestos::turno);
}

ConexionesPuestos::~ConexionesPuestos()
{
    // Connections others hold stay as closed ones; their descriptors go with the set.
    for (auto &[id, c] : porId_) {
        ::close(c->fd_);
        c->fd_ = -1;
        c->conjunto_ = nullptr;
    }
    porId_.clear();
    delete aviso_;
    if (epfd_ >= 0)
        ::close(epfd_);
}

ConexionPuesto *ConexionesPuestos::tomar(int fd)
{
    if (fd < 0)
        return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    if (epfd_ < 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    const quint64 id = siguienteId_++;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = id;
    if (::epoll_ctl(epfd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto *c = new ConexionPuesto(this, fd, id, direccionRemota(fd));
    porId_.emplace(id, c);
    return c;
}

void ConexionesPuestos::vigilar(ConexionPuesto *c, bool salida)
{
    epoll_event ev{};
    ev.events = salida ? EPOLLIN | EPOLLOUT : EPOLLIN;
    ev.data.u64 = c->id_;
    if (::epoll_ctl(epfd_, EPOLL_CTL_MOD, c->fd_, &ev) == 0)
        c->vigilandoSalida_ = salida;
}

void ConexionesPuestos::quitar(ConexionPuesto *c)
{
    ::epoll_ctl(epfd_, EPOLL_CTL_DEL, c->fd_, nullptr);
    porId_.erase(c->id_);
}

void ConexionesPuestos::turno()
{
    // Level-triggered: what a turn leaves ready wakes the next one. The notifier is off meanwhile,
    // so a loop run inside a handler cannot enter here again with the read buffer in use.
    std::array<epoll_event, 256> ev;
    const int n = ::epoll_wait(epfd_, ev.data(), int(ev.size()), 0);
    if (n <= 0)
        return;
    aviso_->setEnabled(false);
    const QPointer<ConexionesPuestos> vivo(this);
    for (int i = 0; i < n && vivo; ++i) {
        const auto it = porId_.find(ev[std::size_t(i)].data.u64);
        if (it == porId_.end())
            continue;
        ConexionPuesto *c = it->second;
        const quint32 e = ev[std::size_t(i)].events;
        if ((e & EPOLLOUT) && !c->vaciarSalida()) {
            c->cerrar();
            continue;
        }
        if (e & (EPOLLIN | EPOLLHUP | EPOLLERR))
            leer(c, e & (EPOLLHUP | EPOLLERR));
    }
    if (vivo)
        aviso_->setEnabled(true);
}

void ConexionesPuestos::leer(ConexionPuesto *c, bool colgada)
{
    const quint64 id = c->id_;
    qsizetype leido = 0;
    bool fin = false;
    while (leido < PresupuestoLectura) {
        const qsizetype pedido = PresupuestoLectura - leido;
        const ssize_t r = ::read(c->fd_, lectura_.get() + leido, size_t(pedido));
        if (r > 0) {
            leido += r;
            // Less than asked: the system has nothing more now.
            if (r < pedido)
                break;
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        fin = true;   // end of stream, or the connection failed
        break;
    }
    // Hung up or failed: once what it left is read, it is over.
    if (colgada && leido < PresupuestoLectura)
        fin = true;
    // What arrived before the end is read first, as a station's last words.
    if (leido > 0 && c->lector_)
        c->lector_(QByteArrayView(lectura_.get(), leido));
    if (fin) {
        // The reader may have closed or deleted it.
        const auto it = porId_.find(id);
        if (it != porId_.end())
            it->second->cerrar();
    }
}

} // namespace orv
