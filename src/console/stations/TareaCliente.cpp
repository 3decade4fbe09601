#include "console/stations/TareaCliente.h"
#include "console/core/ConsoleSettings.h"

namespace orv {

int CodificarEstado(StationState anterior, StationState estado)
{
    return (toInt(anterior) + 1) * 10 + toInt(estado) + 1;
}

namespace {
StationState digito(QChar c)
{
    if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
        return StationState(c.unicode() - '1');
    return StationState::Libre;
}
}

EstadoGuardado DecodificarEstado(const QString &texto)
{
    EstadoGuardado e;
    if (texto.size() >= 1)
        e.anterior = digito(texto.at(0));
    if (texto.size() >= 2)
        e.estado = digito(texto.at(1));
    return e;
}

EstadoGuardado DecodificarEstado(qint64 valor)
{
    return DecodificarEstado(QString::number(valor));
}

int TareaClienteEntorno::intervalo() const
{
    const int ms = intervaloPing ? intervaloPing() : consoleSettings().IntervaloPing;
    return ms < IntervaloMinimo ? IntervaloMinimo : ms;
}

TTareaCliente::TTareaCliente(const TareaClienteEntorno *entorno, QObject *parent)
    : QObject(parent), entorno_(entorno)
{
    ping_.setSingleShot(false);
    connect(&ping_, &QTimer::timeout, this, &TTareaCliente::Ping);
}

TTareaCliente::~TTareaCliente() = default;

void TTareaCliente::Resume()
{
    if (ping_.isActive())
        return;
    ping_.start(entorno_ ? entorno_->intervalo() : TareaClienteEntorno{}.intervalo());
}

void TTareaCliente::Suspend()
{
    ping_.stop();
}

void TTareaCliente::Ping()
{
    StationLink *link = entorno_ ? entorno_->link : nullptr;
    if (link) {
        link->ConstruirLinea(*this);
        link->EnviarLinea(*this);
    } else {
        ++pingsSinEnlace_;
    }
    // The interval is read anew for every period, as a sleeping thread would.
    if (ping_.isActive()) {
        const int ms = entorno_ ? entorno_->intervalo() : TareaClienteEntorno{}.intervalo();
        if (ms != ping_.interval())
            ping_.setInterval(ms);
    }
}

bool TTareaCliente::enSesion() const
{
    switch (Estado) {
    case StationState::Contador:
    case StationState::Prepago:
    case StationState::Detenido:
    case StationState::PingTarifa:
        return true;
    default:
        return false;
    }
}

std::int64_t SegundosSesion(const TTareaCliente &t)
{
    const std::int64_t s = divRoundHalfEven(t.Tiempo, 1000);
    return t.SegPrepago == 0 ? s : t.SegPrepago - s;
}

} // namespace orv
