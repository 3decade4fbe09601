#include "console/protocol/ServidorPuestos.h"
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orv {

namespace {

// The descriptor numbers from here on are the reserve.
int umbral()
{
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY || r.rlim_cur > (1u << 30))
        return 1 << 30;
    return int(r.rlim_cur) - ServidorPuestos::Reserva;
}

} // namespace

ServidorPuestos::ServidorPuestos(QObject *parent) : QTcpServer(parent), conexiones_(new ConexionesPuestos(this))
{
    reintento_.setSingleShot(true);
    reintento_.setInterval(250);
    connect(&reintento_, &QTimer::timeout, this, &ServidorPuestos::intentarReanudar);
    // Whatever else stopped an accept (the system's own table full), a moment later it is tried
    // again instead of leaving the port deaf.
    connect(this, &QTcpServer::acceptError, this, [this] { pausar(); });
    // A connection gone frees a descriptor: the port may take the next one.
    connect(conexiones_, &ConexionesPuestos::cerrada, this, [this] {
        if (enPausa_)
            intentarReanudar();
    });
}

bool ServidorPuestos::hayDescriptores()
{
    // The system hands out the lowest free number: a new one below the reserve means room.
    const int probe = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
    if (probe < 0)
        return false;
    ::close(probe);
    return probe < umbral();
}

void ServidorPuestos::incomingConnection(qintptr descriptor)
{
    if (descriptor >= umbral()) {
        // This one went into the reserve: it is closed, and no more are taken until there is room.
        ::close(int(descriptor));
        ++rechazadas_;
        pausar();
        return;
    }
    if (ConexionPuesto *c = conexiones_->tomar(int(descriptor)))
        emit conexionNueva(c);
}

void ServidorPuestos::pausar()
{
    if (!enPausa_)
        pauseAccepting();
    enPausa_ = true;
    if (!reintento_.isActive())
        reintento_.start();
}

void ServidorPuestos::intentarReanudar()
{
    if (!enPausa_ || !isListening())
        return;
    if (!hayDescriptores()) {
        if (!reintento_.isActive())
            reintento_.start();
        return;
    }
    reintento_.stop();
    enPausa_ = false;
    resumeAccepting();
}

} // namespace orv
