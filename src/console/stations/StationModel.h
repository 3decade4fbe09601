#pragma once
// The station model: the list of station records (ListaTareas), their creation from PUESTOS and
// the saving of their sessions back to it, and the two timers of the console's stations: the
// station timer (once a second: every session advances, sessions that ended are closed) and the
// autosave (once a minute).
//
// The calls out of the station timer that belong to other pieces go through small interfaces:
// ticket completion and account charge (StationTickets), the daily log (StationLogSink), the
// station grid (StationGrid), the message queue (StationChat) and the accounts in use
// (StationAccounts). The console plugs its pieces in (PuestosSubsystems); a piece that is not
// there (the grid while its page is hidden, the queue once its window is gone) is a
// NullStationPieces.
//
// Everything runs on the main thread: the list needs no lock. Widget-free.
#include "shared/stationlog/SessionLog.h"
#include "console/stations/TareaCliente.h"
#include "console/stations/CierresPendientes.h"
#include "console/stations/EscritorCierres.h"
#include "console/core/TextosAvisos.h"
#include <QDateTime>
#include "shared/money/Money.h"
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QSqlRecord;

namespace orv {

class Clock;
class Database;
class Query;
class TarifasCache;

// --- Calls out of the station timer ------------------------------------------------------------

// Session tickets and the end-of-session charge. Both run inside the close's one transaction on
// the model's database; a throw rolls the close's database work back.
class StationTickets {
public:
    virtual ~StationTickets() = default;
    // A counter session ended (acts only for a session without an account that has a ticket).
    virtual void CerrarTicketContador(const QString &tarifa, const QString &tipoTarifa, const QString &puesto,
                                      const QString &cuenta, std::int64_t segundosSesion, Money coste, int modo,
                                      const QString &ticket) = 0;
    // A session with an account ended: charge it. creditoTiempo is SegPrepago (the time credit
    // of the session), segundosContador Tiempo / 1000 rounded, creditoTiempoCuenta CreditoTiempo.
    virtual void CargarSesionCuenta(const QString &cuenta, const QString &puesto, Money credito, Money coste,
                                    std::int64_t creditoTiempo, std::int64_t segundosContador,
                                    std::int64_t creditoTiempoCuenta, const QString &ticket,
                                    const QString &tipoCuenta) = 0;
};

// The daily station log. The operator's name is the sink's business.
class StationLogSink {
public:
    virtual ~StationLogSink() = default;
    // Returns the text to show the operator when the line could not be written and that failure
    // is news; empty otherwise. Never throws.
    virtual QString EscribirLog(int puesto, const QString &cuenta, std::int64_t segundos, std::int64_t copias,
                                int modo, SessionLogEvent evento, const QString &ticket) = 0;
    // The operator the lines name now.
    virtual QString Operador() const { return {}; }
    // A close's "session ended" line, at the close's moment and by its operator. With unaVez the
    // line is not written when the day's file already holds it (a close taken up again after a
    // crash). Sinks that keep no file take it as any other line.
    virtual QString EscribirLogCierre(const QDateTime &momento, const QString &operador, bool unaVez, int puesto,
                                      const QString &cuenta, std::int64_t segundos, int modo, const QString &ticket)
    {
        Q_UNUSED(momento);
        Q_UNUSED(operador);
        Q_UNUSED(unaVez);
        return EscribirLog(puesto, cuenta, segundos, 0, modo, SessionLogEvent::SessionEnded, ticket);
    }
};

// The station grid: rows are a station's Indice (from 1; -1 not shown).
class StationGrid {
public:
    virtual ~StationGrid() = default;
    virtual void RepintarFila(int fila) = 0;
    virtual void RepintarCelda(int fila, int columna) = 0;
    // The grid panel is visible and the row is among the selected rows of the current view.
    virtual bool PuestoSeleccionado(int fila) = 0;
    virtual void HabilitarAccionesPuestos() = 0;
};

// The message queue.
class StationChat {
public:
    virtual ~StationChat() = default;
    virtual void MensajeRecibido(int puesto, const QString &texto) = 0;
};

// The logins in session (CuentasEnUso).
class StationAccounts {
public:
    virtual ~StationAccounts() = default;
    virtual void AnadirCuentaEnUso(const QString &cuenta) = 0;
    // One entry of the login leaves the list (its session was closed).
    virtual void QuitarCuentaEnUso(const QString &cuenta) = 0;
};

// Stands in for a piece that is not there: the grid while its page is not shown, the message
// queue once its window is gone, or any piece before the console plugs its own in. Every call
// does nothing; no station is selected.
class NullStationPieces final : public StationTickets, public StationLogSink, public StationGrid,
                                public StationChat, public StationAccounts {
public:
    void CerrarTicketContador(const QString &, const QString &, const QString &, const QString &, std::int64_t,
                              Money, int, const QString &) override {}
    void CargarSesionCuenta(const QString &, const QString &, Money, Money, std::int64_t, std::int64_t,
                            std::int64_t, const QString &, const QString &) override {}
    QString EscribirLog(int, const QString &, std::int64_t, std::int64_t, int, SessionLogEvent,
                        const QString &) override
    {
        return {};
    }
    void RepintarFila(int) override {}
    void RepintarCelda(int, int) override {}
    bool PuestoSeleccionado(int) override { return false; }
    void HabilitarAccionesPuestos() override {}
    void MensajeRecibido(int, const QString &) override {}
    void AnadirCuentaEnUso(const QString &) override {}
    void QuitarCuentaEnUso(const QString &) override {}
};

// --- The model ---------------------------------------------------------------------------------

class StationModel {
public:
    // db: the console's connection, asked for at each use (the login makes it late); clock:
    // nullptr uses Clock::instance(); tarifas: the tariff cache that prices every session.
    StationModel(std::function<Database *()> db, TarifasCache &tarifas, const Clock *clock = nullptr);
    ~StationModel();
    StationModel(const StationModel &) = delete;
    StationModel &operator=(const StationModel &) = delete;

    // --- Pieces plugged in (nullptr: none, the calls do nothing) ---
    void setTickets(StationTickets *p) { tickets_ = p ? p : &ninguna_; }
    void setLog(StationLogSink *p) { log_ = p ? p : &ninguna_; }
    void setGrid(StationGrid *p) { grid_ = p ? p : &ninguna_; }
    void setChat(StationChat *p) { chat_ = p ? p : &ninguna_; }
    void setAccounts(StationAccounts *p) { cuentas_ = p ? p : &ninguna_; }
    // The protocol's side of every station's ping (nullptr: pings are only counted).
    void setLink(StationLink *link) { entorno_.link = link; }
    // The ping interval in ms (default: consoleSettings().IntervaloPing).
    void setIntervaloPing(std::function<int()> f) { entorno_.intervaloPing = std::move(f); }
    StationTickets &tickets() { return *tickets_; }
    StationLogSink &log() { return *log_; }
    StationGrid &grid() { return *grid_; }
    StationChat &chat() { return *chat_; }
    StationAccounts &accounts() { return *cuentas_; }
    const TareaClienteEntorno &entorno() const { return entorno_; }
    TarifasCache &tarifas() { return tarifas_; }
    const Clock &clock() const;
    Database *database() const { return db_ ? db_() : nullptr; }

    // --- Settings the station timer reads ---
    // AlarmaCredito (as stored) and CambioTarifa come from the start-time settings.
    void setAlarmaCredito(Money m) { alarmaCredito_ = m; }
    Money AlarmaCredito() const { return alarmaCredito_; }
    void setCambioTarifa(int c) { cambioTarifa_ = c; }
    int CambioTarifa() const { return cambioTarifa_; }
    // opciones.alarmaprepago (seconds) and opciones.Host, as last read by LeerOpciones().
    void setAlarmaPrepago(int segundos) { alarmaPrepago_ = segundos; }
    int AlarmaPrepago() const { return alarmaPrepago_; }
    void setHost(bool host) { host_ = host; }
    bool Host() const { return host_; }
    // Reads opciones.Host and opciones.alarmaprepago; without the row both stay as they were
    // (throws DbError).
    void LeerOpciones();

    // --- ListaTareas ---
    bool existeLista() const { return listed_; }
    // Creates the empty list (start sequence); DestruirLista() drops it and every record.
    void CrearLista();
    void DestruirLista();
    int count() const { return int(tareas_.size()); }
    TTareaCliente *at(int i) const { return tareas_.at(std::size_t(i)).get(); }
    const std::vector<std::unique_ptr<TTareaCliente>> &ListaTareas() const { return tareas_; }
    // First station in list order with that number; nullptr when none.
    TTareaCliente *BuscarPuesto(int npuesto) const;
    int indexOf(const TTareaCliente *t) const;
    // Reorders the list (the grid's sort); stable.
    void OrdenarTareas(const std::function<bool(const TTareaCliente &, const TTareaCliente &)> &antes);
    // Stops and removes the first station with that number (station editor); false when none.
    // The record is freed at the end of the next station-timer walk (or with the model), so a
    // removal from inside a walk, a save or the station's own ping leaves no dangling record.
    bool EliminarTarea(int npuesto);

    // --- Creation (throws DbError) ---
    // Creates the record of the PUESTOS row with that number (nothing when there is none),
    // appends it and, when resume is true and it is not deactivated, starts its ping.
    TTareaCliente *CrearTareaPuesto(int npuesto, bool resume);
    // One record per PUESTOS row, in the table's order; afterwards the closing flag is cleared.
    void CrearTareasPuestos(bool resume);
    // Starts the ping of every station that is not deactivated (end of the start sequence).
    void ReanudarTareas();

    // --- Saving (throws DbError) ---
    // One station's session to its PUESTOS row.
    void GuardarPuesto(const TTareaCliente &t);
    // A change to a session that no ticket goes with (its start by a login or a counter open, a
    // stop or resume, a swap, a tariff reported by the station) is saved at once, so a crash
    // before the next autosave keeps it. Several stations go in one transaction (a swap moves a
    // session between two rows). Never throws: what the database refuses, or what waits for a
    // connection, is kept in the journal (when it is on disk) until the database takes it, and
    // tried again at the next ticks. A station whose close waits in the journal is left to that
    // close (its row is kept in the journal meanwhile).
    void GuardarSesion(const TTareaCliente &t) { GuardarSesiones({&t}); }
    void GuardarSesiones(const QList<const TTareaCliente *> &puestos);
    // Keeps in the journal the row of every station in session (and of every change not saved
    // yet), or with todos of every station: what the database refused at the autosave or at
    // closing. Nothing without a journal on disk.
    void GuardarSesionesEnDiario(bool todos = false);
    // The same for those stations (closing: the ones the database refused).
    void GuardarSesionesEnDiario(const QList<int> &puestos);
    // One station's row on its own (closing, when the stations could not be saved together);
    // throws DbError.
    void GuardarPuestoSolo(const TTareaCliente &t);
    // How many rows the journal could not keep so far.
    int fallosDiario() const { return fallosFila_; }
    // The values of that row as GuardarPuesto writes them, in its statement's order.
    QVariantList valoresFila(const TTareaCliente &t) const;
    // At closing with the database unreachable: the rows of the stations whose close does not wait
    // in the journal are kept in this file (synced), and AplicarInstantanea writes them, in one
    // transaction, at the next start before the stations are made; the file goes once applied.
    bool GuardarInstantanea(const QString &file, QString *error);
    bool AplicarInstantanea(const QString &file, QString *error);
    // Every station, in list order, in one transaction. At closing with more than ten stations
    // the progress callbacks run (begin with the count, step after each station saved).
    struct Progreso {
        std::function<void(int total)> begin;
        std::function<void(int done, int total)> step;
        std::function<void()> end;
    };
    void GuardarPuestos(const Progreso &progreso = {});
    void GuardarPuestosAlCerrar(const Progreso &progreso = {});
    static constexpr int UmbralProgreso = 10;
    void setCerrando(bool c) { cerrando_ = c; }
    bool cerrando() const { return cerrando_; }

    // False when the station with that number is in state 1, 2, 5 or 6; true otherwise, also
    // when no station has that number.
    bool PuestoSinSesion(int npuesto) const;

    // --- Timers ---
    // One tick of the station timer. Failures while closing a session are caught (the session
    // is closed anyway, once) and collected: tomarErrores() hands them over.
    void TimerPuestosTimer();
    // GuardarPuestos without the closing flag; also re-reads the options the timer uses.
    void TimerAutoGuardarTimer();
    QStringList tomarErrores();
    // Where the failures go instead, with their kind ("cierres", "registro", "puestos"): the
    // console's notices. Unset, they are collected for tomarErrores().
    void setAvisos(std::function<void(const QString &tipo, const QString &texto)> f) { avisos_ = std::move(f); }
    // Takes back a notice text that no longer holds (the closes it spoke of were applied).
    void setRetirarAviso(std::function<void(const QString &tipo, const QString &texto)> f) { retirarAviso_ = std::move(f); }
    // The notices' texts in the console's language (unset: Spanish).
    void setTextoAviso(std::function<QString(TextoAviso)> f) { textoAviso_ = std::move(f); }
    // Whether the change dialog is asking that ticket now: a counter session that ends on it
    // while it is shown is asked there, not left owed on its station.
    void setTicketEnCobro(std::function<bool(const QString &numero)> f) { ticketEnCobro_ = std::move(f); }
    void aviso(const QString &tipo, const QString &texto);
    bool hayErrores() const { return !errores_.isEmpty(); }

    // A station in state 0 whose session ended but has not been closed yet (EstadoAnterior not
    // 0) is closed at once, as the next tick would close it. Returns true when it closed one.
    // Callers use it before anything else changes that station (a login line, an operator action).
    bool CerrarSesionPendiente(TTareaCliente &t);
    // Ends a running session at once (state 0, Finalizada, PendingCommand 0) and closes it.
    // Nothing happens for a station not in state 1 or 2. cobrada: the caller asks what the session
    // owes itself (the keypad's close); otherwise a counter session's amount stays owed on the
    // station (PorCobrar) like anything else it owes, and the operator is told.
    bool FinalizarSesion(TTareaCliente &t, bool cobrada = false);

    // The log line through the model's sink; a failure worth showing joins tomarErrores().
    void EscribirLog(const TTareaCliente &t, std::int64_t segundos, std::int64_t copias, int modo,
                     SessionLogEvent evento, const QString &ticket);
    // The same for a login other than the station's current one (a print job of an earlier session).
    void EscribirLog(const TTareaCliente &t, const QString &cuenta, std::int64_t segundos, std::int64_t copias,
                     int modo, SessionLogEvent evento, const QString &ticket);

    // --- Closes not applied yet ---
    // Every close is kept in this folder's journal until its transaction committed, and every
    // station's row the database refused until it takes that row or a later one (empty: kept in
    // memory only). Set it before CargarCierresPendientes().
    //
    // The journal's disk work runs on a worker (EscritorCierres), so the station timer and the
    // stations' lines never wait on the disk. A close waits in cierresPendientes() until its entry
    // is on disk. No close of a station is applied while a later one of it is still on its way to
    // the disk (the row it writes already shows that session ended). Meanwhile the station's row
    // is left to its close, as for a close the database refused. The transaction that takes a
    // station's entries marks the station's row with the last one's id, so an entry still on disk
    // after it (its removal failed or a crash came first) is known as taken at the next start.
    void setCarpetaCierres(const QString &folder);
    DiarioCierres &diario() { return diario_; }
    // The closes not applied yet, oldest first.
    const std::vector<CierreSesion> &cierresPendientes() const { return pendientes_; }
    bool tieneCierrePendiente(int npuesto) const;
    // Waits for the journal's disk work, at most ms, and applies the closes it made ready: the
    // start and the console's closing, which must not leave a close half way, and an operator's
    // action that reads or removes what a close writes. False when disk work was still pending
    // at the end (those closes wait on, as for a close the database refused).
    bool VaciarDiario(int ms);
    // Called on the journal's worker before each batch of disk work ("diario"); none by default.
    // A build of the console that must hold or stop the journal there installs it through
    // ArranqueConsola, before the first close.
    void setPuntoDiario(std::function<void(const char *)> f);
    // The database refused a close and has not taken one since: when that began (local time),
    // invalid while it takes them.
    QDateTime fallandoDesde() const { return fallandoDesde_; }
    // At start, after the stations were created: the journal's closes are owed, so their
    // stations do not come back in session; then they are applied when the database takes them.
    // A station's row kept after its last close and not taken by the database is the station's
    // state (its session began or changed while the database refused it), saved when it can be.
    void CargarCierresPendientes();
    // An entry of that station is in the journal (a close not applied, a row not taken, or one
    // whose removal failed): its row must not go, it holds the mark that tells them apart.
    bool tieneEntradaEnDiario(int npuesto) const;
    // Applies the pending closes, oldest first, when the back-off allows (always with forzar).
    // Stops at the first the database refuses. Returns how many were applied. The station timer
    // calls it at each tick.
    int ReintentarCierres(bool forzar = false);
    // Checks (and reopens) the connection before a retry; false with the reason when it is down.
    void setAsegurarConexion(std::function<bool(QString *)> f) { asegurarConexion_ = std::move(f); }
    // Called at the moments of a close ("cerrado": the session ended and its entry is on its way
    // to the disk; "antes": kept, not begun; "dentro": written, not committed; "despues":
    // committed, still in the journal); none by default. A build of the console that must stop
    // at an exact point of a close installs it through ArranqueConsola.
    void setPuntoCierre(std::function<void(const char *)> f) { puntoCierre_ = std::move(f); }

private:
    // Keeps a walk over the list safe against removals made by the calls it makes: the records
    // removed meanwhile are freed when the outermost walk ends.
    struct Recorrido {
        StationModel &m;
        explicit Recorrido(StationModel &model) : m(model) { ++m.recorriendo_; }
        ~Recorrido()
        {
            if (--m.recorriendo_ == 0)
                m.eliminadas_.clear();
        }
    };
    struct Tick {
        std::int64_t ahora = 0;          // monotonic ms
        int msDelDia = -1;               // time of day, read once (-1 not yet)
        bool refrescar = false;          // a redrawn station is selected
    };
    // One station's step of the station timer, and the state it leaves noted.
    void pasoCompleto(TTareaCliente &t, Tick &tick);
    void pasoAntesDeLinea(TTareaCliente &t);
    void paso(TTareaCliente &t, Tick &tick);
    void pasoLibre(TTareaCliente &t, Tick &tick);
    void pasoContador(TTareaCliente &t, Tick &tick);
    void pasoPrepago(TTareaCliente &t, Tick &tick);
    void pasoDetenido(TTareaCliente &t, Tick &tick);
    void pasoPausado(TTareaCliente &t, Tick &tick);
    void cola(TTareaCliente &t, Tick &tick);
    void repintar(TTareaCliente &t, Tick &tick);
    int msDelDia(Tick &tick) const;
    std::unique_ptr<TTareaCliente> crearDeFila(const Query &q);
    // The record's fields from a row's columns (the columns of the station's select, by index).
    void llenarDeFila(TTareaCliente &t, const std::function<QVariant(int)> &columna);
    // The row kept in the journal becomes the station's state (start).
    bool aplicarFilaGuardada(TTareaCliente &t, const FilaPendiente &f);
    TTareaCliente *anadir(std::unique_ptr<TTareaCliente> t, bool resume);
    void enlazar(Query &q, const TTareaCliente &t) const;
    void guardar(Query &q, const TTareaCliente &t);
    Database &requireDb() const;
    void cerrarSesion(TTareaCliente &t, Tick &tick);
    void limpiarSesion(TTareaCliente &t);
    // One close's transaction; false (with the database's text) when it was refused. filas gets
    // the ids of the station's kept rows it took.
    bool aplicarCierre(const CierreSesion &c, QString *error, QStringList *filas);
    // The closes that may go now, oldest first (see setCarpetaCierres); stops at the first the
    // database refuses (rechazado).
    int aplicarListos(bool *rechazado);
    // aplicarListos unless the database is refusing closes (the retry's back-off knocks then).
    void aplicarPendientes();
    // A close committed: its entry leaves the journal.
    void quitarDelDiario(const CierreSesion &c);
    // Takes the worker's results; true when there were any.
    bool atenderDiario();
    EscritorCierres &escritor();
    // With a journal on disk and a SQLite database, the worker takes the connection's syncs.
    void prepararEscritor();
    friend class CambioSesiones;
    // The pending closes of that station applied inside the caller's transaction (throws DbError);
    // their ids, to confirm once it committed.
    QStringList aplicarCierresDentro(int npuesto);
    // The kept rows of a station whose row the current transaction wrote (no close of it waits):
    // the row is marked with the last one; their ids, to remove once it committed (throws DbError).
    QStringList marcarFilas(int npuesto, const QStringList &yaTomadas = {});
    void filasTomadas(const QStringList &ids);
    // Keeps those stations' rows in the journal, each in place of its earlier kept row.
    void guardarFilasEnDiario(const QList<int> &puestos);
    // The worker's result for a kept row.
    void filaEnDisco(const EscritorCierres::Resultado &r);
    void quitarFilaSinTomar(const QString &id);
    void cierresConfirmados(const QStringList &ids);
    void registrarCierre(const CierreSesion &c, bool unaVez);
    void fallo(int npuesto, const QString &texto);
    // The database takes the closes again.
    void rechazoTerminado();
    void punto(const char *p) { if (puntoCierre_) puntoCierre_(p); }

    std::function<Database *()> db_;
    TarifasCache &tarifas_;
    const Clock *clock_;
    NullStationPieces ninguna_;
    StationTickets *tickets_;
    StationLogSink *log_;
    StationGrid *grid_;
    StationChat *chat_;
    StationAccounts *cuentas_;
    TareaClienteEntorno entorno_;

    Money alarmaCredito_;
    int cambioTarifa_ = 0;
    int alarmaPrepago_ = 0;
    bool host_ = false;

    bool listed_ = false;
    bool cerrando_ = false;
    std::vector<std::unique_ptr<TTareaCliente>> tareas_;
    std::vector<std::unique_ptr<TTareaCliente>> eliminadas_;   // removed, freed after the next walk
    int recorriendo_ = 0;
    QStringList errores_;

    DiarioCierres diario_;
    bool avisoDiario_ = false;
    bool cobrando_ = false;   // the session being closed is asked for by its caller
    std::function<bool(const QString &)> ticketEnCobro_;
    std::vector<CierreSesion> pendientes_;
    QSet<QString> enCamino_;             // closes whose entry is not on disk yet
    QHash<int, QStringList> filasSinTomar_;   // station -> kept rows not taken yet, oldest first
    QHash<QString, int> atascadas_;      // entry id -> station, its removal not done (asked, or failed)
    QSet<int> sinDiario_;   // in sinGuardar_, changed since its row was last kept in the journal
    bool avisoFila_ = false;
    int fallosFila_ = 0;
    std::function<void(const char *)> puntoDiario_;
    std::unique_ptr<QObject> contexto_;  // where the worker's notices are delivered
    std::unique_ptr<EscritorCierres> escritor_;
    QSet<int> sinGuardar_;   // stations whose changed session the database has not taken yet
    bool guardarSinGuardar();
    QDateTime fallandoDesde_;
    std::int64_t proximoIntento_ = 0;
    int esperaReintento_ = 0;
    std::function<bool(QString *)> asegurarConexion_;
    std::function<void(const char *)> puntoCierre_;
    std::function<void(const QString &, const QString &)> avisos_;
    std::function<void(const QString &, const QString &)> retirarAviso_;
    QString avisoRechazo_;   // the notice of the refusal under way
    std::function<QString(TextoAviso)> textoAviso_;
    QString textoAviso(TextoAviso t) const { return textoAviso_ ? textoAviso_(t) : TextoAvisoPorDefecto(t); }
    QString conPuesto(int npuesto, const QString &texto) const;
};

// A change to running sessions that goes with a ticket or an account's credit (a prepaid open or
// top-up, a ticket annotated or removed, a credit pushed into a session): the stations' rows are
// written in the same transaction, so the sale and the session are kept together or not at all.
// Note each station before changing it, write the rows before the commit and confirm after it;
// unconfirmed (the database refused, the commit failed), the stations get back what they had.
class CambioSesiones {
public:
    // model: nullptr changes the stations in memory only.
    explicit CambioSesiones(StationModel *model) : model_(model) {}
    ~CambioSesiones();
    CambioSesiones(const CambioSesiones &) = delete;
    CambioSesiones &operator=(const CambioSesiones &) = delete;
    // Before the station's session is changed; a station noted twice keeps its first state.
    void anotar(TTareaCliente &t);
    // The noted stations' rows, in the caller's transaction (throws DbError).
    void guardar();
    // The transaction committed: the changes stay.
    void confirmar();

private:
    struct Antes {
        TTareaCliente *t;
        StationState estado, estadoAnterior;
        std::uint8_t pendingCommand;
        std::int64_t tiempo, tiempoRestante, segPrepago, creditoTiempo;
        Money coste, costePrepago, pagado, porCobrar;
        QString cuenta, cuentaNuevaClave, pass, tarifa, tipoTarifa, ticket, ticketPorCobrar;
        const Ttarifas *tarifaActual;
        bool tarifaFija, cerrarAut;
        std::int32_t descuento, creditoImpresion;
    };
    StationModel *model_;
    std::vector<Antes> antes_;
    QStringList cierres_;   // closes of the noted stations applied in this transaction
};

} // namespace orv
