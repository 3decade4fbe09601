/*
 * Carries out the operator's actions on stations chosen in the grid: stop, resume, administrator
 * mode, deactivate, activate, shut down, volume, messages, group changes and session swaps. A
 * selection is kept as station number plus row position. Each action finds the station again,
 * closes any session that ended in between, and checks the state again before changing anything.
 * Holding or releasing a session writes the log, saves the session and repaints its row, and the
 * state-changing list actions end by enabling the grid's actions again. Shutdown, messages and
 * volume only set a pending command on the station.
 */
#include "console/grid/AccionesPuestos.h"
#include "shared/tariffs/Tarifas.h"
#include "platform/Clock.h"
#include <QSqlRecord>
#include "shared/db/Database.h"
#include <algorithm>
#include <utility>

namespace orv {

// Decides whether a station in state e may take the action. RecogerSeleccion uses it when
// collecting and paraAccion uses it again just before acting, since the state can change in
// between. Example: Cerrar accepts Contador or Prepago, so a Detenido station is skipped.
bool EstadoCualifica(AccionTeclado accion, StationState e)
{
    using S = StationState;
    switch (accion) {
    case AccionTeclado::Abrir: return e == S::Libre;
    case AccionTeclado::Cerrar:
    case AccionTeclado::Detener: return e == S::Contador || e == S::Prepago;
    case AccionTeclado::Incrementar: return e == S::Prepago;
    case AccionTeclado::Reanudar: return e == S::Detenido;
    case AccionTeclado::Admin:
        // Administrator mode may start from a free, running, paused or free-use station, but not
        // from a stopped or deactivated one.
        return e == S::Libre || e == S::Contador || e == S::Prepago || e == S::Pausado || e == S::UsoLibre;
    case AccionTeclado::FinAdmin: return e == S::Administrador;
    case AccionTeclado::Apagar:
    case AccionTeclado::Desactivar: return e != S::Desactivado;
    case AccionTeclado::Activar: return e == S::Desactivado;
    case AccionTeclado::ApagarTodos: return false;   // the whole view, no list
    }
    // Reached only by a value outside the enum's listed cases.
    return false;
}

// Appending keeps earlier texts that are not yet sent. Setting PendingCommand replaces whatever
// command was pending. Returns false when no station has that number.
bool EnviarMensajePuesto(StationModel &puestos, const QString &texto, int npuesto)
{
    TTareaCliente *t = puestos.BuscarPuesto(npuesto);
    if (!t)
        return false;
    t->ChatEnviar.append(texto);
    t->PendingCommand = Comando::Msg;
    return true;
}

bool AsignarGrupoPuesto(Database &db, StationModel &puestos, int npuesto, int idGrupo)
{
    TTareaCliente *t = puestos.BuscarPuesto(npuesto);
    if (!t)
        return false;
    QString nombre;
    // Group 0 clears the group: no lookup is made and the station's name becomes empty. An ID with
    // no Grupos row also leaves the name empty, but the update still runs.
    if (idGrupo != 0) {
        Query g = db.query(QStringLiteral("SELECT Nombre FROM Grupos WHERE ID = ?"));
        g.bind(idGrupo).exec();
        if (g.next())
            nombre = g.value(0).toString();
    }
    Query q = db.query(QStringLiteral("UPDATE puestos SET grupo = ? WHERE npuesto = ?"));
    q.bind(idGrupo).bind(npuesto).exec();
    // The station's cached group name changes only when the database row was updated, so a station
    // missing from the puestos table keeps its old name.
    if (q.numRowsAffected() <= 0)
        return false;
    t->Grupo = nombre;
    return true;
}

AccionesPuestos::AccionesPuestos(StationModel &puestos, RejillaPuestos *rejilla)
    : puestos_(puestos), rejilla_(rejilla)
{
}

QList<SeleccionPuesto> AccionesPuestos::RecogerSeleccion(AccionTeclado accion) const
{
    QList<SeleccionPuesto> r;
    if (!rejilla_)
        return r;
    for (int fila : rejilla_->filasSeleccionadas()) {
        const TTareaCliente *t = rejilla_->puestoDeFila(fila);
        // A station that still owes what a session left is closed to collect it, whatever its state.
        if (!t || !(EstadoCualifica(accion, t->Estado) || (accion == AccionTeclado::Cerrar && t->PorCobrar > Money())))
            continue;
        SeleccionPuesto s;
        s.NPuesto = t->NPuesto;
        // Grid rows count from 1 while MapaFilas is 0-based, hence fila - 1. The index is only a
        // hint that tarea() checks against the station number.
        s.IndiceTarea = rejilla_->MapaFilas()[std::size_t(fila - 1)];
        // Only opening and top-up carry the station's percentage; other actions leave the
        // selection's default.
        if (accion == AccionTeclado::Abrir || accion == AccionTeclado::Incrementar)
            s.Porcentaje = t->Porcentaje;
        r.append(s);
    }
    return r;
}

// Every pair of chosen stations must share the tariff type and have known tariffs of the same
// fixed kind (error 1), and the same Ticket (error 2). Each station is also paired with itself, so
// one station whose tariff is not in the cache already gives error 1. Stations that no longer
// exist are dropped first.
IncrementoPrepago AccionesPuestos::ComprobarIncremento(const QList<SeleccionPuesto> &lista) const
{
    IncrementoPrepago r;
    std::vector<const TTareaCliente *> ts;
    for (const SeleccionPuesto &s : lista)
        if (const TTareaCliente *t = tarea(s))
            ts.push_back(t);
    const TarifasCache &cache = puestos_.tarifas();
    for (const TTareaCliente *a : ts)
        for (const TTareaCliente *b : ts) {
            const Ttarifas *ta = cache.BuscarTarifa(a->Tarifa);
            const Ttarifas *tb = cache.BuscarTarifa(b->Tarifa);
            if (a->TipoTarifa != b->TipoTarifa || !ta || !tb || ta->esFija() != tb->esFija()) {
                r.error = 1;
                return r;
            }
            if (a->Ticket != b->Ticket) {
                r.error = 2;
                return r;
            }
        }
    // An empty or vanished selection returns the default result, with no tariff named.
    if (ts.empty())
        return r;
    const TTareaCliente *ultimo = ts.back();
    // Type "0" takes the last station's own tariff. Type "1" takes the current time band's tariff
    // and marks porFranja. Any other type leaves the name empty.
    if (ultimo->TipoTarifa == QLatin1String("0")) {
        r.nombreTarifa = ultimo->Tarifa;
    } else if (ultimo->TipoTarifa == QLatin1String("1")) {
        cache.TarifaFranjaActual(r.nombreTarifa);
        r.porFranja = true;
    }
    return r;
}

TTareaCliente *AccionesPuestos::tarea(const SeleccionPuesto &s) const
{
    // The position is the fast path; a list reordered or shortened since the collection must
    // not make the action land on another station.
    if (s.IndiceTarea >= 0 && s.IndiceTarea < puestos_.count()) {
        TTareaCliente *t = puestos_.at(s.IndiceTarea);
        if (t->NPuesto == s.NPuesto)
            return t;
    }
    return puestos_.BuscarPuesto(s.NPuesto);
}

TTareaCliente *AccionesPuestos::paraAccion(const SeleccionPuesto &s, AccionTeclado accion) const
{
    TTareaCliente *t = tarea(s);
    if (!t)
        return nullptr;
    // A session that ended since the station was chosen is closed (ticket, charge, log) before
    // the action changes anything, and the action applies only to the state it was chosen for.
    puestos_.CerrarSesionPendiente(*t);
    // A null result makes the caller skip this station without notice.
    return EstadoCualifica(accion, t->Estado) ? t : nullptr;
}

void AccionesPuestos::repintar(const TTareaCliente &t)
{
    puestos_.grid().RepintarFila(t.Indice);
}

void AccionesPuestos::habilitar()
{
    puestos_.grid().HabilitarAccionesPuestos();
}

// The session is held (not counted) from now; saved, so a restart does not count the hold.
void AccionesPuestos::retener(TTareaCliente &t, StationState estado, SessionLogEvent evento)
{
    // The log gets the state before the hold. EstadoAnterior then keeps it, so that liberar can
    // return to it.
    puestos_.EscribirLog(t, 0, 0, toInt(t.Estado), evento, QString());
    t.EstadoAnterior = t.Estado;
    t.Estado = estado;
    // Any command still pending for the station is dropped with the hold.
    t.PendingCommand = Comando::Ninguno;
    puestos_.GuardarSesion(t);
    repintar(t);
}

// The session counts again from now, not from when it was held.
void AccionesPuestos::liberar(TTareaCliente &t, StationState estado, SessionLogEvent evento, std::int64_t ahora)
{
    t.UltimoTick = ahora;
    // Logged with EstadoAnterior, the state being returned to, which retener recorded.
    puestos_.EscribirLog(t, 0, 0, toInt(t.EstadoAnterior), evento, QString());
    t.Estado = estado;
    t.PendingCommand = Comando::Ninguno;
    puestos_.GuardarSesion(t);
    repintar(t);
}

void AccionesPuestos::DetenerPuestos(const QList<SeleccionPuesto> &lista, int modo)
{
    for (const SeleccionPuesto &s : lista) {
        TTareaCliente *t = paraAccion(s, AccionTeclado::Detener);
        if (!t)
            continue;
        // Mode 0 sets TiempoIntercambio to -1. Mode 1 sets it from seconds to milliseconds, e.g.
        // 30 becomes 30000. Any other mode leaves it as it was.
        if (modo == 0)
            t->TiempoIntercambio = -1;
        else if (modo == 1)
            t->TiempoIntercambio = s.Segundos * 1000;
        retener(*t, StationState::Detenido, SessionLogEvent::CounterStopped);
    }
    habilitar();
}

void AccionesPuestos::ReanudarPuestos(const QList<SeleccionPuesto> &lista)
{
    // One clock reading serves the whole list, so every resumed station restarts from the same
    // instant.
    const std::int64_t ahora = puestos_.clock().monotonicMs();
    for (const SeleccionPuesto &s : lista) {
        if (TTareaCliente *t = paraAccion(s, AccionTeclado::Reanudar))
            liberar(*t, t->EstadoAnterior, SessionLogEvent::CounterResumed, ahora);
    }
    habilitar();
}

void AccionesPuestos::AbrirAdministradorPuestos(const QList<SeleccionPuesto> &lista)
{
    for (const SeleccionPuesto &s : lista) {
        if (TTareaCliente *t = paraAccion(s, AccionTeclado::Admin))
            retener(*t, StationState::Administrador, SessionLogEvent::AdminStarted);
    }
    habilitar();
}

void AccionesPuestos::CerrarAdministradorPuestos(const QList<SeleccionPuesto> &lista)
{
    const std::int64_t ahora = puestos_.clock().monotonicMs();
    for (const SeleccionPuesto &s : lista) {
        TTareaCliente *t = paraAccion(s, AccionTeclado::FinAdmin);
        if (!t)
            continue;
        // If the saved previous state is itself Administrador, the station goes to Libre instead,
        // so ending administrator mode cannot return it to that mode.
        liberar(*t, t->EstadoAnterior == StationState::Administrador ? StationState::Libre : t->EstadoAnterior,
                SessionLogEvent::AdminEnded, ahora);
    }
    habilitar();
}

void AccionesPuestos::DesactivarPuestos(const QList<SeleccionPuesto> &lista)
{
    for (const SeleccionPuesto &s : lista) {
        TTareaCliente *t = paraAccion(s, AccionTeclado::Desactivar);
        if (!t)
            continue;
        // A stopped station keeps the state its session had before the stop: storing "stopped"
        // there would bring it back stopped with nothing to resume to, stranded for good.
        // Its session comes back running at activation, the stopped and deactivated time not
        // charged (the tick base restarts).
        if (t->Estado != StationState::Detenido) {
            t->EstadoAnterior = t->Estado;
        } else {
            if (t->EstadoAnterior == StationState::Detenido || t->EstadoAnterior == StationState::Desactivado)
                t->EstadoAnterior = t->SegPrepago > 0 ? StationState::Prepago : StationState::Contador;
            t->TiempoIntercambio = -1;
            t->ReiniciarTick = true;
        }
        t->Estado = StationState::Desactivado;
        // The state is set before suspending, so the saved row already shows Desactivado.
        t->Suspend();
        puestos_.GuardarSesion(*t);
        repintar(*t);
    }
    habilitar();
}

void AccionesPuestos::ActivarPuestos(const QList<SeleccionPuesto> &lista)
{
    for (const SeleccionPuesto &s : lista) {
        TTareaCliente *t = paraAccion(s, AccionTeclado::Activar);
        if (!t)
            continue;
        // Example: a station deactivated while Contador comes back as Contador. One whose previous
        // state was Desactivado falls back to Libre.
        t->Estado = t->EstadoAnterior == StationState::Desactivado ? StationState::Libre : t->EstadoAnterior;
        t->PendingCommand = Comando::Ninguno;
        t->Resume();
        puestos_.GuardarSesion(*t);
        repintar(*t);
    }
    habilitar();
}

void AccionesPuestos::ApagarPuestos(const QList<SeleccionPuesto> &lista, int modo)
{
    for (const SeleccionPuesto &s : lista) {
        TTareaCliente *t = paraAccion(s, AccionTeclado::Apagar);
        if (!t)
            continue;
        // Only the shutdown mode and command are set: the state, the saved session and the row
        // stay as they are until the command is handled.
        t->ModoApagado = modo;
        t->PendingCommand = Comando::Off;
    }
}

void AccionesPuestos::ApagarGrupo(const QString &grupo, int modo)
{
    for (int i = 0; i < puestos_.count(); ++i) {
        TTareaCliente *t = puestos_.at(i);
        // Every station's ended session is closed, including stations outside the group or state
        // the shutdown targets.
        puestos_.CerrarSesionPendiente(*t);
        // Only Libre and UsoLibre stations are shut down, so sessions in progress are left
        // running.
        if (t->Estado != StationState::Libre && t->Estado != StationState::UsoLibre)
            continue;
        // An empty group name means every station.
        if (!grupo.isEmpty() && t->Grupo != grupo)
            continue;
        t->ModoApagado = modo;
        t->PendingCommand = Comando::Off;
    }
}

void AccionesPuestos::ApagarGrupoVista(int modo)
{
    // Without a grid the empty name reaches ApagarGrupo, which then targets every free station.
    ApagarGrupo(rejilla_ ? rejilla_->nombreGrupoVista() : QString(), modo);
}

void AccionesPuestos::FijarVolumen(int valor)
{
    // Volume goes to the first selected station only.
    TTareaCliente *t = rejilla_ ? rejilla_->primerSeleccionado() : nullptr;
    if (!t)
        return;
    // Out-of-range values are pinned: 70000 becomes 65000 and -5 becomes 0.
    t->Volumen = std::clamp(valor, 0, 65000);
    t->PendingCommand = Comando::Vol;
}

QList<int> AccionesPuestos::DestinosIntercambio(int origen) const
{
    QList<int> r;
    using S = StationState;
    for (int i = 0; i < puestos_.count(); ++i) {
        const TTareaCliente *t = puestos_.at(i);
        if (t->NPuesto == origen)
            continue;
        const S e = t->Estado;
        // Administrator, deactivated and free-use stations are not offered as destinations.
        if (e == S::Libre || e == S::Contador || e == S::Prepago || e == S::Detenido || e == S::Pausado)
            r.append(t->NPuesto);
    }
    return r;
}

bool AccionesPuestos::IntercambiarSesiones(int origen, int destino)
{
    TTareaCliente *a = puestos_.BuscarPuesto(origen);
    TTareaCliente *b = puestos_.BuscarPuesto(destino);
    // Fails for an unknown number on either side or when both numbers name the same station.
    if (!a || !b || a == b)
        return false;
    // Sessions that ended are closed where they ran, never moved to another station.
    puestos_.CerrarSesionPendiente(*a);
    puestos_.CerrarSesionPendiente(*b);
    // Whether each station was running is noted before both are suspended, so neither ticks
    // halfway through the swap.
    const bool aCorria = !a->Suspendida();
    const bool bCorria = !b->Suspendida();
    a->Suspend();
    b->Suspend();
    // Only the session's fields move. Fields not listed here, such as NPuesto, Indice, Grupo and
    // Volumen, stay with their station.
    auto cambiar = [](TTareaCliente &x, TTareaCliente &y) {
        using std::swap;
        swap(x.PendingCommand, y.PendingCommand);
        swap(x.ModoApagado, y.ModoApagado);
        swap(x.Estado, y.Estado);
        swap(x.EstadoAnterior, y.EstadoAnterior);
        swap(x.Tiempo, y.Tiempo);
        swap(x.TiempoRestante, y.TiempoRestante);
        swap(x.TiempoMinimo, y.TiempoMinimo);
        swap(x.Coste, y.Coste);
        swap(x.SegPrepago, y.SegPrepago);
        swap(x.Alarma, y.Alarma);
        swap(x.CostePrepago, y.CostePrepago);
        swap(x.ChatEnviar, y.ChatEnviar);
        swap(x.ChatRecibido, y.ChatRecibido);
        swap(x.ReiniciarTick, y.ReiniciarTick);
        swap(x.UltimoTick, y.UltimoTick);
        swap(x.TiempoIntercambio, y.TiempoIntercambio);
        swap(x.Cuenta, y.Cuenta);
        swap(x.CuentaNuevaClave, y.CuentaNuevaClave);
        swap(x.Pass, y.Pass);
        swap(x.Pagado, y.Pagado);
        swap(x.CodigoNoCli, y.CodigoNoCli);
        swap(x.CodigoCli, y.CodigoCli);
        swap(x.ResultadoSetPass, y.ResultadoSetPass);
        swap(x.Tarifa, y.Tarifa);
        swap(x.TipoTarifa, y.TipoTarifa);
        swap(x.TarifaFija, y.TarifaFija);
        swap(x.CerrarAut, y.CerrarAut);
        swap(x.Ticket, y.Ticket);
        swap(x.PorCobrar, y.PorCobrar);
        swap(x.TicketPorCobrar, y.TicketPorCobrar);
        swap(x.PorCobrarEntero, y.PorCobrarEntero);
        swap(x.RedibujarDetalle, y.RedibujarDetalle);
        swap(x.SeguridadUsuario, y.SeguridadUsuario);
        swap(x.CreditoTiempo, y.CreditoTiempo);
        swap(x.CreditoImpresion, y.CreditoImpresion);
        swap(x.Aci, y.Aci);
        swap(x.PausarImpresion, y.PausarImpresion);
    };
    cambiar(*a, *b);
    // Both rows at once: a crash can neither leave the session on both stations nor on neither.
    puestos_.GuardarSesiones({a, b});
    // A station that was not running (not yet started) is not started here.
    if (aCorria)
        a->Resume();
    if (bCorria)
        b->Resume();
    // Both rows are repainted, since each now shows the other's session.
    repintar(*a);
    repintar(*b);
    return true;
}

} // namespace orv
