/*
 * Keeps the console's station records and steps each one once per station-timer tick. Records live
 * in tareas_. A removed record is suspended, flagged eliminada_ and moved to eliminadas_; it is
 * freed only when the outermost Recorrido ends or the model is destroyed, so a walk never follows
 * a freed pointer. Each tick first retries closes the database refused and session changes it has
 * not taken yet. It then walks a snapshot of the list: each station takes its state's step, then
 * its redraw flag and received chat lines are handled. pasoAntesDeLinea lets a changed station
 * take its step early, just before its line is built. Failures go to the notice callback or
 * collect in errores_ for tomarErrores.
 */
#include "console/stations/StationModel.h"
#include "shared/tariffs/Tarifas.h"
#include "platform/Clock.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include <algorithm>
#include "shared/db/MensajesBD.h"

// The station model's list of stations and its station timer: once a second every session
// advances by its state's step, and a session that ended is closed (StationModelCierres.cpp).
// Its rows in PUESTOS are StationModelPuestos.cpp's.

namespace orv {

// Every piece starts as the model's own null object, so calls do nothing until the console plugs
// its pieces in. entorno_'s hook routes each station's call before its line is built to
// pasoAntesDeLinea.
StationModel::StationModel(std::function<Database *()> db, TarifasCache &tarifas, const Clock *clock)
    : db_(std::move(db)), tarifas_(tarifas), clock_(clock), tickets_(&ninguna_), log_(&ninguna_),
      grid_(&ninguna_), chat_(&ninguna_), cuentas_(&ninguna_)
{
    entorno_.antesDeLinea = [this](TTareaCliente &t) { pasoAntesDeLinea(t); };
}

StationModel::~StationModel()
{
    // The records go before the rest of the model they point to.
    tareas_.clear();
    // Records removed outside a walk wait in eliminadas_ until the next walk ends, so they are
    // freed here as well.
    eliminadas_.clear();
}

const Clock &StationModel::clock() const
{
    // A null clock falls back to the process-wide Clock::instance().
    return clock_ ? *clock_ : Clock::instance();
}

Database &StationModel::requireDb() const
{
    // The callback is asked on every use, so a connection made after construction is seen. Having
    // no connection throws instead of returning null.
    Database *d = database();
    if (!d)
        throw DbError(QStringLiteral("No database connection"));
    return *d;
}

// --- List --------------------------------------------------------------------------------------

void StationModel::CrearLista()
{
    // Any earlier records are dropped (into eliminadas_) before the list is marked as existing
    // again.
    DestruirLista();
    listed_ = true;
}

void StationModel::DestruirLista()
{
    listed_ = false;
    for (auto &t : tareas_) {
        // Each record is suspended and flagged before it leaves tareas_, so a walk still holding
        // its pointer skips it.
        t->Suspend();
        t->eliminada_ = true;
        eliminadas_.push_back(std::move(t));
    }
    tareas_.clear();
}

TTareaCliente *StationModel::BuscarPuesto(int npuesto) const
{
    // Linear search in list order; when two stations share a number, the first one wins.
    for (const auto &t : tareas_)
        if (t->NPuesto == npuesto)
            return t.get();
    return nullptr;
}

int StationModel::indexOf(const TTareaCliente *t) const
{
    for (std::size_t i = 0; i < tareas_.size(); ++i)
        if (tareas_[i].get() == t)
            return int(i);
    return -1;
}

void StationModel::OrdenarTareas(const std::function<bool(const TTareaCliente &, const TTareaCliente &)> &antes)
{
    // stable_sort keeps stations that compare equal in their current order.
    std::stable_sort(tareas_.begin(), tareas_.end(),
                     [&](const auto &a, const auto &b) { return antes(*a, *b); });
}

bool StationModel::EliminarTarea(int npuesto)
{
    for (auto it = tareas_.begin(); it != tareas_.end(); ++it) {
        if ((*it)->NPuesto != npuesto)
            continue;
        (*it)->Suspend();
        (*it)->eliminada_ = true;
        // The record is moved out first, then its now-empty slot is erased. Only the first station
        // with that number is removed.
        eliminadas_.push_back(std::move(*it));
        tareas_.erase(it);
        return true;
    }
    return false;
}

TTareaCliente *StationModel::anadir(std::unique_ptr<TTareaCliente> t, bool resume)
{
    TTareaCliente *p = t.get();
    tareas_.push_back(std::move(t));
    // Indice is the record's 1-based grid row at the time it is appended: the first record gets 1.
    p->Indice = count();
    // A deactivated station is appended without starting its ping.
    if (resume && p->Estado != StationState::Desactivado)
        p->Resume();
    return p;
}

void StationModel::ReanudarTareas()
{
    for (const auto &t : tareas_)
        if (t->Estado != StationState::Desactivado)
            t->Resume();
}

bool StationModel::PuestoSinSesion(int npuesto) const
{
    const TTareaCliente *t = BuscarPuesto(npuesto);
    // An unknown station number counts as having no session.
    return !t || !t->enSesion();
}

QString StationModel::conPuesto(int npuesto, const QString &texto) const
{
    return textoAviso(TextoAviso::Puesto).arg(QString::number(npuesto), texto);
}

void StationModel::aviso(const QString &tipo, const QString &texto)
{
    // With a notice callback set, the text goes there and is not kept. Without one, it waits in
    // errores_.
    if (avisos_)
        avisos_(tipo, texto);
    else
        errores_ << texto;
}

QStringList StationModel::tomarErrores()
{
    QStringList e;
    // Swapping hands over the list and leaves errores_ empty.
    e.swap(errores_);
    return e;
}

// --- Station timer -----------------------------------------------------------------------------

int StationModel::msDelDia(Tick &tick) const
{
    // The time of day is read at most once per tick, and only when some station needs it. Every
    // station priced in the same tick then uses the same value.
    if (tick.msDelDia < 0)
        tick.msDelDia = MsDelDia(clock().now());
    return tick.msDelDia;
}

void StationModel::repintar(TTareaCliente &t, Tick &tick)
{
    grid_->RepintarFila(t.Indice);
    // A redraw of a selected row sets the tick's flag, so the action buttons are refreshed once at
    // the end rather than once per station.
    if (grid_->PuestoSeleccionado(t.Indice))
        tick.refrescar = true;
}

void StationModel::TimerPuestosTimer()
{
    // Before CrearLista, and after DestruirLista, a tick does nothing.
    if (!listed_)
        return;
    // Closes the database refused are tried again first, when their back-off allows; then the
    // session changes not saved yet.
    ReintentarCierres();
    if (!sinGuardar_.isEmpty())
        guardarSinGuardar();
    Tick tick;
    // One monotonic reading serves the whole walk, so every station's elapsed time is measured to
    // the same moment.
    tick.ahora = clock().monotonicMs();
    {
        Recorrido r(*this);
        // The walk goes over a copy of the pointers, so a step that removes or adds stations does
        // not disturb the loop. Recorrido keeps removed records alive until the walk ends, and
        // eliminada_ skips them.
        std::vector<TTareaCliente *> lista;
        lista.reserve(tareas_.size());
        for (const auto &t : tareas_)
            lista.push_back(t.get());
        for (TTareaCliente *t : lista) {
            if (t->eliminada_)
                continue;
            // One station's failure (a redraw, the message queue) does not hold the others still.
            try {
                pasoCompleto(*t, tick);
                cola(*t, tick);
            } catch (const DbError &e) {
                aviso(QStringLiteral("puestos"), conPuesto(t->NPuesto, mensajeBD(e)));
            } catch (const std::exception &e) {
                aviso(QStringLiteral("puestos"), conPuesto(t->NPuesto, mensajeError(e)));
            }
        }
    }
    // Done once per tick, after every station has stepped.
    if (tick.refrescar)
        grid_->HabilitarAccionesPuestos();
}

void StationModel::pasoCompleto(TTareaCliente &t, Tick &tick)
{
    paso(t, tick);
    // Notes the state the step left behind. pasoAntesDeLinea compares against it to tell whether
    // the station changed since its last step.
    t.pasado_ = true;
    t.pasoEstado_ = t.Estado;
    t.pasoAnterior_ = t.EstadoAnterior;
}

void StationModel::pasoAntesDeLinea(TTareaCliente &t)
{
    // A station's line never shows it a state the station timer has not stepped yet. The pings
    // run on their own timer, so a login (or an operator's open, a swap) handled between the
    // station timer's tick and the station's ping would otherwise reach the station before its
    // session was started and saved, and a logout sent at once would leave the session unbilled.
    // Such a station takes its step here, just before its line is built; an unchanged one waits
    // for the timer.
    if (!listed_ || t.eliminada_)
        return;
    // A station steps here only if it was never stepped, or if Estado or EstadoAnterior moved
    // since its last step. A station unchanged since the timer stepped it waits for the next tick.
    if (t.pasado_ && t.pasoEstado_ == t.Estado && t.pasoAnterior_ == t.EstadoAnterior)
        return;
    Tick tick;
    tick.ahora = clock().monotonicMs();
    try {
        pasoCompleto(t, tick);
    } catch (const DbError &e) {
        aviso(QStringLiteral("puestos"), conPuesto(t.NPuesto, mensajeBD(e)));
    } catch (const std::exception &e) {
        aviso(QStringLiteral("puestos"), conPuesto(t.NPuesto, mensajeError(e)));
    }
    // The same button refresh that ends a tick, applied to this single station's step.
    if (tick.refrescar)
        grid_->HabilitarAccionesPuestos();
}

void StationModel::paso(TTareaCliente &t, Tick &tick)
{
    // Estado is the state wanted now and EstadoAnterior the state the steps last handled. Where
    // they differ, the state's step performs the transition and then updates EstadoAnterior.
    switch (t.Estado) {
    case StationState::Libre:
        pasoLibre(t, tick);
        break;
    case StationState::Contador:
        pasoContador(t, tick);
        break;
    case StationState::Prepago:
        pasoPrepago(t, tick);
        break;
    case StationState::Desactivado:
        // While EstadoAnterior is not Desactivado, the row is redrawn on each step; nothing else
        // changes.
        if (t.EstadoAnterior != StationState::Desactivado)
            repintar(t, tick);
        break;
    case StationState::Administrador:
    case StationState::PingTarifa:
        break;
    case StationState::Detenido:
        pasoDetenido(t, tick);
        break;
    case StationState::Pausado:
        pasoPausado(t, tick);
        break;
    case StationState::UsoLibre:
        // On entering free use, the figures and the tariff are zeroed once; setting EstadoAnterior
        // marks that as done.
        if (t.EstadoAnterior != StationState::UsoLibre) {
            t.EstadoAnterior = StationState::UsoLibre;
            repintar(t, tick);
            t.Tiempo = 0;
            t.Coste = Money();
            t.Pagado = Money();
            t.CostePrepago = Money();
            t.SegPrepago = 0;
            t.Tarifa.clear();
        }
        break;
    }
}

void StationModel::pasoLibre(TTareaCliente &t, Tick &tick)
{
    // A session that ended (EstadoAnterior still names its old state) is closed before the figures
    // are looked at.
    if (t.EstadoAnterior != StationState::Libre)
        cerrarSesion(t, tick);
    // A free station without an account shows zero figures. With an account set, its last figures
    // are kept.
    if (t.Cuenta.isEmpty()) {
        t.Tiempo = 0;
        t.Coste = Money();
        t.Pagado = Money();
        t.CostePrepago = Money();
        t.SegPrepago = 0;
        t.Tarifa.clear();
    }
}

void StationModel::limpiarSesion(TTareaCliente &t)
{
    t.Cuenta.clear();
    t.Pass.clear();
    t.Finalizada = false;
    t.Tiempo = 0;
    t.CreditoTiempo = 0;
    t.Coste = Money();
    t.Pagado = Money();
    t.CostePrepago = Money();
    t.SegPrepago = 0;
    // -1 means no timed stop is under way; pasoDetenido does nothing below 0.
    t.TiempoIntercambio = -1;
    t.TipoTarifa.clear();
    t.Alarma = false;
    t.Aci = true;
    t.CreditoImpresion = -1;
    t.PausarImpresion = true;
    t.EstadoAnterior = StationState::Libre;
    t.ReiniciarTick = false;
    t.ChatEnviar.clear();
    t.ChatRecibido.clear();
    t.Ticket.clear();
    t.DireccionSesion.clear();
    // The next session must not be sent the last account's level.
    t.SeguridadUsuario = t.NivelSeguridad;
}


void StationModel::pasoContador(TTareaCliente &t, Tick &tick)
{
    // The first step after Libre starts counting from zero at this tick's time.
    if (t.EstadoAnterior == StationState::Libre) {
        t.Tiempo = 0;
        t.UltimoTick = tick.ahora;
        t.EstadoAnterior = StationState::Contador;
        repintar(t, tick);
        // However it began (a login, an open, a swap), a session is on disk from its first second.
        GuardarSesion(t);
        return;
    }
    // Any other earlier state, for example after a pause, is left alone.
    if (t.EstadoAnterior != StationState::Contador)
        return;
    // ReiniciarTick moves the base to now, so the gap since UltimoTick is not billed.
    if (t.ReiniciarTick)
        t.UltimoTick = tick.ahora;
    t.ReiniciarTick = false;
    // Elapsed milliseconds are added: with UltimoTick 10000 and ahora 11000, Tiempo grows by 1000.
    t.Tiempo += tick.ahora - t.UltimoTick;
    t.UltimoTick = tick.ahora;

    // Pricing by time bands applies only to tariff type "1" when CambioTarifa is 0.
    const bool porFranjas = t.TipoTarifa == QLatin1String("1") && cambioTarifa_ == 0;
    if (!t.Cuenta.isEmpty()) {
        // The remaining time comes from the credit left (Pagado minus the previous Coste) and is
        // converted from a fraction of a day into milliseconds.
        t.TiempoRestante = MsDeFraccionDia(
            tarifas_.TiempoParaCredito(t.TipoTarifa.toInt(), t.Tarifa, t.Pagado - t.Coste, t.Porcentaje, msDelDia(tick)));
        // A time tariff puts no money cost on the session here.
        if (t.tarifaDeTiempo()) {
            t.Coste = Money();
        } else {
            const Money c = porFranjas
                ? tarifas_.CostePorFranjas(t.Descuento, t.Tiempo, t.Cuenta, false, t.Porcentaje, msDelDia(tick))
                : tarifas_.CosteSesion(t.Descuento, t.Tiempo, t.Porcentaje, t.Tarifa, t.Cuenta);
            const Money queda = t.Pagado - c;
            t.Alarma = t.CerrarAut && queda < alarmaCredito_;
            // With auto-close on, a fixed tariff counts as exhausted at zero credit left, and any
            // other tariff only below zero. For example, with Pagado 2.00 and a cost of 2.00, the
            // fixed tariff ends and the other keeps running.
            const bool agotado = t.CerrarAut && (t.TarifaFija ? queda <= Money() : queda < Money());
            if (!agotado) {
                t.Coste = c;
            } else {
                // A fixed tariff is charged exactly what was paid. Otherwise Coste keeps the
                // previous tick's value.
                if (t.TarifaFija)
                    t.Coste = t.Pagado;
                // Finalizada makes the session end only once. Estado Libre with EstadoAnterior
                // still Contador makes the next step close the session.
                if (!t.Finalizada) {
                    t.Finalizada = true;
                    t.Estado = StationState::Libre;
                    t.PendingCommand = Comando::Ninguno;
                }
            }
        }
    } else if (t.TipoTarifa == QLatin1String("1")) {
        t.Coste = porFranjas
            ? tarifas_.CostePorFranjas(t.Descuento, t.Tiempo, QString(), false, t.Porcentaje, msDelDia(tick))
            : tarifas_.CosteSesion(t.Descuento, t.Tiempo, t.Porcentaje, t.Tarifa, QString());
    } else if (t.TipoTarifa == QLatin1String("0")) {
        t.Coste = tarifas_.CosteSesion(t.Descuento, t.Tiempo, t.Porcentaje, t.Tarifa, QString());
    }
    grid_->RepintarCelda(t.Indice, 4);
    grid_->RepintarCelda(t.Indice, 5);
}

void StationModel::pasoPrepago(TTareaCliente &t, Tick &tick)
{
    switch (t.EstadoAnterior) {
    case StationState::Libre:
        // A prepaid session starts at its full credit: SegPrepago 1800 gives Tiempo 1,800,000 ms,
        // counting down.
        t.Tiempo = t.SegPrepago * 1000;
        t.UltimoTick = tick.ahora;
        t.EstadoAnterior = StationState::Prepago;
        repintar(t, tick);
        GuardarSesion(t);
        return;
    case StationState::Pausado:
        // Leaving a pause resets an account's session to its full credit. A session without an
        // account keeps the time it had left.
        if (!t.Cuenta.isEmpty())
            t.Tiempo = t.SegPrepago * 1000;
        t.UltimoTick = tick.ahora;
        t.EstadoAnterior = StationState::Prepago;
        repintar(t, tick);
        return;
    case StationState::Prepago:
        break;
    default:
        return;
    }
    if (t.ReiniciarTick)
        t.UltimoTick = tick.ahora;
    t.ReiniciarTick = false;
    // Once the time reaches zero, the session ends once here. The Libre step of a later tick then
    // closes it.
    if (t.Tiempo <= 0) {
        if (!t.Finalizada) {
            t.Finalizada = true;
            t.Tiempo = 0;
            t.Estado = StationState::Libre;
            t.PendingCommand = Comando::Ninguno;
        }
        return;
    }
    t.Tiempo -= tick.ahora - t.UltimoTick;
    // Never below zero: the remaining time is what an account's time credit is set to.
    if (t.Tiempo < 0)
        t.Tiempo = 0;
    t.TiempoRestante = t.Tiempo;
    t.UltimoTick = tick.ahora;
    // The alarm is on when the time left is under alarmaPrepago_ seconds: 60 seconds against
    // Tiempo 59,000 ms turns it on.
    t.Alarma = std::int64_t(alarmaPrepago_) * 1000 > t.Tiempo;
    // A prepaid session's cost is its prepaid price, whatever time it used.
    t.Coste = t.CostePrepago;
    grid_->RepintarCelda(t.Indice, 4);
    grid_->RepintarCelda(t.Indice, 5);
}

void StationModel::pasoDetenido(TTareaCliente &t, Tick &tick)
{
    // With no timed stop, the station stays stopped here until something else changes its state.
    if (t.TiempoIntercambio <= -1)
        return;
    // A stop restored after a restart counts from the first tick, not from before the restart.
    if (t.ReiniciarTick)
        t.UltimoTick = tick.ahora;
    t.ReiniciarTick = false;
    // The countdown is in milliseconds: at 5000 with 1000 per tick, the fifth tick reaches 0 and
    // the station resumes.
    t.TiempoIntercambio -= tick.ahora - t.UltimoTick;
    t.UltimoTick = tick.ahora;
    if (t.TiempoIntercambio > 0)
        return;
    t.TiempoIntercambio = -1;
    EscribirLog(t, 0, 0, toInt(t.EstadoAnterior), SessionLogEvent::CounterResumed, QString());
    // EstadoAnterior holds the state the station was stopped from, so the counter resumes in that
    // same state.
    t.Estado = t.EstadoAnterior;
    t.PendingCommand = Comando::Ninguno;
    repintar(t, tick);
    // Counting again: a restart must not bring the stop back.
    GuardarSesion(t);
}

void StationModel::pasoPausado(TTareaCliente &t, Tick &tick)
{
    // The alarm flips on every step, so a paused row blinks.
    t.Alarma = !t.Alarma;
    repintar(t, tick);
    if (t.EstadoAnterior != StationState::Pausado) {
        // The seconds used are logged once, on entering the pause. Without an account this is
        // SegPrepago; with one it is SegPrepago minus the time left, so 1800 with Tiempo 600,000
        // gives 1200.
        const std::int64_t segundos = t.Cuenta.isEmpty() ? t.SegPrepago : t.SegPrepago - t.Tiempo / 1000;
        EscribirLog(t, segundos, 0, SessionLogModePrepaid, SessionLogEvent::SessionEnded, QString());
        t.EstadoAnterior = StationState::Pausado;
    }
}

void StationModel::cola(TTareaCliente &t, Tick &tick)
{
    if (t.RedibujarDetalle) {
        // The one-shot flag is cleared before column 2 is redrawn.
        t.RedibujarDetalle = false;
        grid_->RepintarCelda(t.Indice, 2);
        if (grid_->PuestoSeleccionado(t.Indice))
            tick.refrescar = true;
    }
    while (!t.ChatRecibido.isEmpty())
        chat_->MensajeRecibido(t.NPuesto, t.ChatRecibido.takeFirst());
}

void StationModel::EscribirLog(const TTareaCliente &t, std::int64_t segundos, std::int64_t copias, int modo,
                               SessionLogEvent evento, const QString &ticket)
{
    // This overload uses the station's current login.
    EscribirLog(t, t.Cuenta, segundos, copias, modo, evento, ticket);
}

void StationModel::EscribirLog(const TTareaCliente &t, const QString &cuenta, std::int64_t segundos,
                               std::int64_t copias, int modo, SessionLogEvent evento, const QString &ticket)
{
    const QString err = log_->EscribirLog(t.NPuesto, cuenta, segundos, copias, modo, evento, ticket);
    // The sink returns text only when the failure is news, so a repeated failure raises no new
    // notice.
    if (!err.isEmpty())
        aviso(QStringLiteral("registro"), conPuesto(t.NPuesto, textoAviso(TextoAviso::Registro).arg(err)));
}

// --- Closing at once ---------------------------------------------------------------------------

bool StationModel::CerrarSesionPendiente(TTareaCliente &t)
{
    // Acts only on a station whose session ended but was not closed yet.
    if (t.Estado != StationState::Libre || t.EstadoAnterior == StationState::Libre)
        return false;
    Tick tick;
    tick.ahora = clock().monotonicMs();
    // Runs the same Libre step the next tick would run, timed at this call.
    pasoLibre(t, tick);
    if (tick.refrescar)
        grid_->HabilitarAccionesPuestos();
    return true;
}

bool StationModel::FinalizarSesion(TTareaCliente &t, bool cobrada)
{
    // Only a counter or prepaid session can be ended here.
    if (t.Estado != StationState::Contador && t.Estado != StationState::Prepago)
        return false;
    t.Finalizada = true;
    t.Estado = StationState::Libre;
    t.PendingCommand = Comando::Ninguno;
    t.TiempoRestante = 0;
    const bool antes = cobrando_;
    // cobrando_ applies only to this close and is restored afterwards, so an enclosing close keeps
    // its own value.
    cobrando_ = cobrada;
    CerrarSesionPendiente(t);
    cobrando_ = antes;
    return true;
}

} // namespace orv
