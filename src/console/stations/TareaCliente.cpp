#include "console/stations/TareaCliente.h"
#include "console/core/ConsoleSettings.h"
#include <QElapsedTimer>
#include <algorithm>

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

RelojPing::RelojPing(const TareaClienteEntorno &entorno) : entorno_(entorno)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { vencer(); });
}

std::int64_t RelojPing::ahora()
{
    static const QElapsedTimer reloj = [] {
        QElapsedTimer r;
        r.start();
        return r;
    }();
    return reloj.elapsed();
}

void RelojPing::programar(TTareaCliente &t, std::int64_t cuando)
{
    if (t.proximoPing_ >= 0)
        cola_.erase({t.proximoPing_, &t});
    t.proximoPing_ = cuando;
    cola_.insert({cuando, &t});
    armar();
}

void RelojPing::quitar(TTareaCliente &t)
{
    if (t.proximoPing_ < 0)
        return;
    cola_.erase({t.proximoPing_, &t});
    t.proximoPing_ = -1;
    armar();
}

void RelojPing::armar()
{
    if (cola_.empty()) {
        timer_.stop();
        return;
    }
    // Re-armed only for an earlier moment, not for every record filed behind it (a timer that
    // fires with nothing due arms itself again).
    const std::int64_t primero = cola_.begin()->first;
    if (timer_.isActive() && armadoPara_ <= primero)
        return;
    armadoPara_ = primero;
    timer_.start(int(std::clamp<std::int64_t>(primero - ahora(), 0, 24 * 3600 * 1000)));
}

void RelojPing::vencer()
{
    armadoPara_ = -1;
    const std::int64_t ahora = RelojPing::ahora();
    QElapsedTimer tanda;
    tanda.start();
    for (int n = 0; !cola_.empty() && cola_.begin()->first <= ahora; ++n) {
        if (n % 64 == 63 && tanda.elapsed() >= MsTanda)
            break;
        // Filed again before the ping, which may suspend the record (or remove it from the list);
        // the set's node is reused, so a ping allocates nothing here.
        auto nodo = cola_.extract(cola_.begin());
        TTareaCliente *t = nodo.value().second;
        std::int64_t proximo = nodo.value().first + entorno_.intervalo();
        if (proximo <= ahora)
            proximo = ahora + entorno_.intervalo();
        t->proximoPing_ = proximo;
        nodo.value().first = proximo;
        cola_.insert(std::move(nodo));
        t->Ping();
    }
    armar();
}

namespace {
const TareaClienteEntorno &entornoPorDefecto()
{
    // Records made without a model: the settings' interval, no link. Never freed, so its timer
    // outlives every record.
    static const TareaClienteEntorno *e = new TareaClienteEntorno;
    return *e;
}
} // namespace

TTareaCliente::TTareaCliente(const TareaClienteEntorno *entorno, QObject *parent)
    : QObject(parent), entorno_(entorno)
{
}

TTareaCliente::~TTareaCliente()
{
    Suspend();
}

const TareaClienteEntorno &TTareaCliente::entorno() const
{
    return entorno_ ? *entorno_ : entornoPorDefecto();
}

void TTareaCliente::Resume()
{
    if (proximoPing_ >= 0)
        return;
    const TareaClienteEntorno &e = entorno();
    e.reloj.programar(*this, RelojPing::ahora() + e.intervalo());
}

void TTareaCliente::Suspend()
{
    entorno().reloj.quitar(*this);
}

void TTareaCliente::Ping()
{
    const TareaClienteEntorno &e = entorno();
    // A line only ever shows a state the station timer has stepped: the model steps a changed
    // record here first (StationModel::pasoAntesDeLinea).
    if (e.antesDeLinea)
        e.antesDeLinea(*this);
    if (StationLink *link = e.link) {
        link->ConstruirLinea(*this);
        link->EnviarLinea(*this);
    } else {
        ++pingsSinEnlace_;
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
