#include "console/core/VigiaHilo.h"
#include "platform/Clock.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QThread>

namespace orv {

namespace {
VigiaHilo *g_vigia = nullptr;
constexpr int IntervaloLatidoMs = 100;
}

VigiaHilo::VigiaHilo(QObject *parent) : QObject(parent)
{
    reloj_.start();
    g_vigia = this;
    if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(thread())) {
        connect(d, &QAbstractEventDispatcher::awake, this, &VigiaHilo::despierta, Qt::DirectConnection);
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &VigiaHilo::aEsperar, Qt::DirectConnection);
    }
    sink_ = [](const QString &texto) { qWarning("%s", qUtf8Printable(texto)); };
    latido_ = new QTimer(this);
    latido_->setTimerType(Qt::PreciseTimer);
    latido_->setInterval(IntervaloLatidoMs);
    connect(latido_, &QTimer::timeout, this, &VigiaHilo::latido);
    latido_->start();
}

VigiaHilo::~VigiaHilo()
{
    if (g_vigia == this)
        g_vigia = nullptr;
}

VigiaHilo *VigiaHilo::instance()
{
    return g_vigia;
}

// A turn of the loop runs from the moment it stops waiting to its next wait. Qt's loop serves the
// sockets and timers that woke it before it says it is awake again, so a turn begins at whichever
// comes first after a wait: the first event delivered, or that signal. A loop that does not wait
// (one run inside a handler, or one that only looks for events) ends its turn at each new pass
// instead: each of those let the stations' sockets and timers be served.
void VigiaHilo::despierta()
{
    if (!espero_)
        aPunto();
    espero_ = false;
    if (turno_ < 0)
        empezarTurno(reloj_.nsecsElapsed());
}

void VigiaHilo::aEsperar()
{
    aPunto();
    espero_ = true;
}

void VigiaHilo::empezarTurno(qint64 ns)
{
    turno_ = ns;
    paso_ = nullptr;
    pasoNs_ = eventoNs_ = 0;
    eventoClase_ = nullptr;
}

void VigiaHilo::aPunto()
{
    if (turno_ < 0)
        return;
    const qint64 ns = reloj_.nsecsElapsed() - turno_;
    turno_ = -1;
    if (ns > qint64(limiteMs_) * 1000000)
        informar(ns);
}

void VigiaHilo::antesDeEvento(const QObject *receiver, const QEvent *event)
{
    if (profundidad_++ != 0)
        return;
    clase_ = receiver ? receiver->metaObject()->className() : nullptr;
    nombre_ = receiver ? receiver->objectName() : QString();
    tipo_ = event ? int(event->type()) : 0;
    inicioEvento_ = reloj_.nsecsElapsed();
    // A timer or a socket served right after the wait.
    if (espero_ && turno_ < 0)
        empezarTurno(inicioEvento_);
}

void VigiaHilo::despuesDeEvento()
{
    if (--profundidad_ != 0)
        return;
    const qint64 ns = reloj_.nsecsElapsed() - inicioEvento_;
    if (ns <= eventoNs_)
        return;
    // Only the longest event of a turn is kept, with what names it.
    eventoNs_ = ns;
    eventoClase_ = clase_;
    eventoNombre_ = nombre_;
    eventoTipo_ = tipo_;
}

void VigiaHilo::pasoHecho(const char *que, const char *detalle, qint64 ns)
{
    if (ns > pasoNs_) {
        pasoNs_ = ns;
        paso_ = que;
        pasoDetalle_ = detalle;
    }
}

QString VigiaHilo::nombrePaso(const char *que, const char *detalle)
{
    QString s = QString::fromLatin1(que);
    if (detalle)
        s += QLatin1Char(' ') + QString::fromLatin1(detalle);
    return s;
}

void VigiaHilo::latido()
{
    const qint64 ahora = reloj_.nsecsElapsed();
    const qint64 previo = latidoPrevio_;
    latidoPrevio_ = ahora;
    if (previo < 0)
        return;
    const qint64 tarde = ahora - previo - qint64(IntervaloLatidoMs) * 1000000;
    // A long turn in between is written already, with what took the time; so is the one this
    // timer fires in, when it is long.
    const qint64 limite = qint64(limiteMs_) * 1000000;
    if (tarde <= limite || ultimoInforme_ >= previo || (turno_ >= 0 && ahora - turno_ > limite))
        return;
    sink_(Clock::instance().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
          + QStringLiteral(" main thread woke %1 ms late, with no turn of its loop as long: the program was "
                           "not given the processor, or was held outside its loop")
                .arg((tarde + 500000) / 1000000));
}

void VigiaHilo::informar(qint64 ns)
{
    ultimoInforme_ = reloj_.nsecsElapsed();
    const auto ms = [](qint64 n) { return QString::number((n + 500000) / 1000000); };
    // When it ended, so that it can be set beside what the stations or the operator saw.
    QString texto = Clock::instance().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        + QStringLiteral(" main thread held for %1 ms").arg(ms(ns));
    // A step or event that outlasts the turn ran a loop of its own (a box): it says nothing here.
    if (paso_ && pasoNs_ <= ns)
        texto += QStringLiteral(", %1 ms of it in %2").arg(ms(pasoNs_), nombrePaso(paso_, pasoDetalle_));
    if (eventoClase_ && eventoNs_ <= ns) {
        const char *tipo = QMetaEnum::fromType<QEvent::Type>().valueToKey(eventoTipo_);
        texto += QStringLiteral("; longest event %1 ms: %2 to %3%4")
                     .arg(ms(eventoNs_), tipo ? QString::fromLatin1(tipo) : QString::number(eventoTipo_),
                          QString::fromLatin1(eventoClase_),
                          eventoNombre_.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(eventoNombre_));
    }
    if (pasoActual_ && (pasoActual_ != paso_ || pasoActualDetalle_ != pasoDetalle_))
        texto += QStringLiteral(" (during %1)").arg(nombrePaso(pasoActual_, pasoActualDetalle_));
    sink_(texto);
}

VigiaHilo::Paso::Paso(const char *que, const char *detalle)
    : que_(que), detalle_(detalle), anterior_(nullptr), anteriorDetalle_(nullptr), inicio_(0)
{
    if (VigiaHilo *v = g_vigia; v && QThread::currentThread() == v->thread()) {
        anterior_ = v->pasoActual_;
        anteriorDetalle_ = v->pasoActualDetalle_;
        v->pasoActual_ = que;
        v->pasoActualDetalle_ = detalle;
        inicio_ = v->reloj_.nsecsElapsed();
    } else {
        que_ = nullptr;
    }
}

VigiaHilo::Paso::~Paso()
{
    if (!que_)
        return;
    if (VigiaHilo *v = g_vigia) {
        v->pasoActual_ = anterior_;
        v->pasoActualDetalle_ = anteriorDetalle_;
        // A step inside another counts within it; only the outermost is compared.
        if (!anterior_)
            v->pasoHecho(que_, detalle_, v->reloj_.nsecsElapsed() - inicio_);
    }
}

} // namespace orv
