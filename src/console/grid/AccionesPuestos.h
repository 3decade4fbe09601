#pragma once
// The station actions once confirmed: they change station fields (state, pending command,
// shutdown mode, volume, chat queue, stop countdown) and write the daily log for stop, resume and
// administrator mode; each station's next line carries the command. What holds or moves a session
// (stop, resume, administrator mode, deactivation, the swap) is saved to its row at once. Also the
// collection of the selected stations an action applies to, and the session swap.
//
// Widget-free.
#include "console/grid/RejillaPuestos.h"
#include "console/sessions/SesionTickets.h"
#include <QList>
#include <functional>

namespace orv {

class StationModel;
class TTareaCliente;

// SeleccionPuesto (one station of an action's selection, the keypad dialog's list) comes with
// the session tickets; the stop reads its Segundos as the stop time.

// The keypad dialog's action flags.
enum class AccionTeclado {
    Abrir, Cerrar, Incrementar, Detener, Reanudar, Apagar, ApagarTodos, Desactivar, Activar, Admin, FinAdmin,
};

class Database;

// A station dropped on a group node: PUESTOS.grupo := idGrupo (0 takes it out of every group) and
// the station's Grupo := the group's name (empty when the group does not exist). False, changing
// nothing, when no station or no PUESTOS row has that number. Throws DbError.
bool AsignarGrupoPuesto(Database &db, StationModel &puestos, int npuesto, int idGrupo);

// Queues a chat text for the station (its next line is the "MSG" command); false when no station
// has that number. The chat window sends through this.
bool EnviarMensajePuesto(StationModel &puestos, const QString &texto, int npuesto);

// Which stations each keypad action collects.
bool EstadoCualifica(AccionTeclado accion, StationState estado);

// What the prepaid top-up hands the keypad dialog: error 1 (tariff type or kind differ, or a
// tariff is missing from the cache), error 2 (tickets differ), else the tariff name to preset
// (by the current band when porFranja).
struct IncrementoPrepago {
    int error = 0;
    QString nombreTarifa;
    bool porFranja = false;
};

class AccionesPuestos {
public:
    // grid: the station grid (redraws, action enabling); rejilla may be nullptr (then collection
    // and the group shutdown take every station).
    AccionesPuestos(StationModel &puestos, RejillaPuestos *rejilla);

    // Selected stations of the current view that qualify for the action, in row order.
    QList<SeleccionPuesto> RecogerSeleccion(AccionTeclado accion) const;

    // The checks of the prepaid top-up over the collected stations (each pair, each station also
    // against itself), and the preset from the last one.
    IncrementoPrepago ComprobarIncremento(const QList<SeleccionPuesto> &lista) const;

    // --- Operations the keypad dialog calls when an action is confirmed ---
    // mode 0: stopped until resumed; 1: for each record's Segundos; other: countdown kept.
    void DetenerPuestos(const QList<SeleccionPuesto> &lista, int modo);
    void ReanudarPuestos(const QList<SeleccionPuesto> &lista);
    void AbrirAdministradorPuestos(const QList<SeleccionPuesto> &lista);
    void CerrarAdministradorPuestos(const QList<SeleccionPuesto> &lista);
    void DesactivarPuestos(const QList<SeleccionPuesto> &lista);
    void ActivarPuestos(const QList<SeleccionPuesto> &lista);
    void ApagarPuestos(const QList<SeleccionPuesto> &lista, int modo);
    // Every free or free-use station of the group (every such station when the name is empty).
    void ApagarGrupo(const QString &grupo, int modo);
    // The current view's group.
    void ApagarGrupoVista(int modo);
    // On the first selected station.
    void FijarVolumen(int valor);

    // --- Other operations ---
    // Exchanges the sessions of two stations; false when either number has no station.
    bool IntercambiarSesiones(int origen, int destino);
    // The numbers a session can move to (states 0, 1, 2, 5, 7, except the source), list order.
    QList<int> DestinosIntercambio(int origen) const;

private:
    TTareaCliente *tarea(const SeleccionPuesto &s) const;
    // The station of a confirmed action, its pending close done; nullptr when it no longer
    // qualifies for the action.
    TTareaCliente *paraAccion(const SeleccionPuesto &s, AccionTeclado accion) const;
    void repintar(const TTareaCliente &t);
    void habilitar();
    // Stopped and administrator mode hold a station: it keeps the state it left, to go back to.
    void retener(TTareaCliente &t, StationState estado, SessionLogEvent evento);
    void liberar(TTareaCliente &t, StationState estado, SessionLogEvent evento, std::int64_t ahora);
    StationModel &puestos_;
    RejillaPuestos *rejilla_;
};

} // namespace orv
