#pragma once
// The station record TTareaCliente: one per PUESTOS row, the station's state, its running session
// (account, tariff, time, cost, credit), the link to its client and the pending command.
//
// A station is an event-driven object on the main thread, not a thread: every IntervaloPing ms (the
// first time one interval after Resume()) the protocol builds the station's line and sends it
// (StationLink). Suspend() stops that, Resume() starts it again. The records of one model share
// one timer (RelojPing), each keeping its own moment. Every field is read and written on the main
// thread only.
//
// Widget-free.
#include "shared/money/Money.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>


namespace orv {

class ConexionPuesto;
struct Ttarifas;
class TTareaCliente;
struct TareaClienteEntorno;

// The nine station states, as PUESTOS.estado codes them (digit = state + 1).
enum class StationState : std::uint8_t {
    Libre = 0,          // free                                 "LIBRE"
    Contador = 1,       // busy on the counter                  "OCUPADO"
    Prepago = 2,        // busy prepaid (time counted down)     "PREPAGO"
    Desactivado = 3,    // deactivated: sends nothing
    Administrador = 4,  // administrator mode                   "ADM"
    Detenido = 5,       // stopped (counter held)               word of the state before
    PingTarifa = 6,     // reported by the station ("PINGTAR")  last line repeated
    Pausado = 7,        // paused                               "PAUSADO"
    UsoLibre = 8,       // free use, no session needed          "USOLIBRE"
};
constexpr int NumEstados = 9;
constexpr int toInt(StationState s) { return int(s); }

// PUESTOS.estado: two decimal digits, (EstadoAnterior + 1)(Estado + 1); 12 is a counter session
// opened from free, 11 a free station never used.
int CodificarEstado(StationState anterior, StationState estado);
struct EstadoGuardado {
    StationState anterior = StationState::Libre;
    StationState estado = StationState::Libre;
};
// Reads the decimal text of the value: its first character gives EstadoAnterior, its second
// Estado ('1' is 0 .. '9' is 8); a missing or other character leaves that part free (0).
EstadoGuardado DecodificarEstado(const QString &texto);
EstadoGuardado DecodificarEstado(qint64 valor);

// Codes of PendingCommand (the line sent instead of the status line; the protocol builds them).
namespace Comando {
constexpr std::uint8_t Ninguno = 0;     // status line
constexpr std::uint8_t Msg = 1;         // "MSG"     ChatEnviar
constexpr std::uint8_t Off = 6;         // "OFF"     ModoApagado
constexpr std::uint8_t Cli = 7;         // "CLI"     CodigoCli (21)
constexpr std::uint8_t NoCli = 8;       // "NOCLI"   CodigoNoCli
constexpr std::uint8_t SetPass = 9;     // "SETPASS" ResultadoSetPass
constexpr std::uint8_t OffGnip = 10;    // "_OFFGNIP" stop the low-credit alarm
constexpr std::uint8_t Vol = 12;        // "VOL"     Volumen
constexpr std::uint8_t ImpCon = 16;     // "IMPCON"  print decision
}

// The protocol's side of a station's ping: what runs every IntervaloPing ms for a running station.
class StationLink {
public:
    virtual ~StationLink() = default;
    // Builds t.Linea for this period: the text command, the pending command, or the status line.
    virtual void ConstruirLinea(TTareaCliente &t) = 0;
    // Sends t.Linea + "\r" on t.Socket; marks the station offline (SinConexion) when it cannot.
    virtual void EnviarLinea(TTareaCliente &t) = 0;
};

// The pings of many station records on one timer. Each running record has its next moment (one
// interval after Resume(), then one interval after the moment it was due); the timer fires at the
// earliest and pings every record that is due, in order. A ping is never early; one made late
// keeps the record's rhythm (the next is one interval after the moment it was due, or one interval
// from now when a whole interval was missed), so no burst of lines follows a busy moment.
// Thousands of records cost one timer instead of one each, which the event loop would re-file on
// every period.
class RelojPing {
public:
    explicit RelojPing(const TareaClienteEntorno &entorno);
    RelojPing(const RelojPing &) = delete;
    RelojPing &operator=(const RelojPing &) = delete;

    void programar(TTareaCliente &t, std::int64_t cuando);   // replaces t's moment
    void quitar(TTareaCliente &t);
    static std::int64_t ahora();                              // monotonic ms, as the timer counts

private:
    void vencer();
    void armar();
    // The ms of pinging before the loop gets its turn again: a station's line read meanwhile waits
    // no longer than that for the pings of thousands of others. Not much less: every turn of the
    // loop polls every connection once.
    static constexpr int MsTanda = 20;
    const TareaClienteEntorno &entorno_;
    std::set<std::pair<std::int64_t, TTareaCliente *>> cola_;
    QTimer timer_;
    std::int64_t armadoPara_ = -1;
};

// What every station record shares: the protocol link, the ping interval and the ping timer.
// Owned by the station model; a record keeps a pointer to it.
struct TareaClienteEntorno {
    StationLink *link = nullptr;              // nullptr: nothing is built or sent (pings counted)
    // Run before every ping's line is built: the station model steps a record whose state changed
    // since the station timer last stepped it (empty: nothing runs).
    std::function<void(TTareaCliente &)> antesDeLinea;
    std::function<int()> intervaloPing;       // ms; empty: consoleSettings().IntervaloPing
    // Below this the interval is taken as this: an options row with ping 0 must not make every
    // station spin the main thread.
    static constexpr int IntervaloMinimo = 1000;
    int intervalo() const;
    mutable RelojPing reloj{*this};
};

class TTareaCliente : public QObject {
    Q_OBJECT
public:
    // Created suspended (no ping until Resume()). entorno may be nullptr (no link, settings' ping).
    explicit TTareaCliente(const TareaClienteEntorno *entorno = nullptr, QObject *parent = nullptr);
    ~TTareaCliente() override;

    // Starts the ping: the first line one interval from now, then one per interval.
    void Resume();
    // Stops the ping (deactivated, edited, swapped): nothing is sent while suspended.
    void Suspend();
    bool Suspendida() const { return proximoPing_ < 0; }
    // The monotonic ms (RelojPing::ahora()) of the next ping; -1 while suspended.
    std::int64_t proximoPing() const { return proximoPing_; }
    // Pings while the station ran without a protocol link (diagnostics and tests).
    int pingsSinEnlace() const { return pingsSinEnlace_; }

    // One ping: build the line and send it (what the timer does; tests call it directly).
    void Ping();

    // --- Fields (the station record) -----------------------------------------------------------
    const Ttarifas *TarifaActual = nullptr;   // tariff of the session; not kept across a restart
    QPointer<ConexionPuesto> Socket;          // connection of the station's last line
    QString DireccionSesion;                  // Host mode: the address the running session began from
    QString Recibido;                         // last received line without its identifiers
    QString Linea;                            // outgoing line last built
    QString IdPuesto;                         // StationKey: host or IP (opciones.Host)
    std::int32_t NPuesto = 0;
    std::int32_t NivelSeguridad = 0;
    QString Grupo;                            // group name; empty when the group does not exist
    std::uint8_t PendingCommand = Comando::Ninguno;
    QString ComandoTexto;                     // "CmIMPCON" takes precedence over PendingCommand
    std::int32_t ModoApagado = 0;             // 0..2, the "OFF" command's mode
    StationState Estado = StationState::Libre;
    StationState EstadoAnterior = StationState::Libre;
    std::int64_t Tiempo = 0;                  // ms: counter elapsed, prepaid remaining
    std::int64_t TiempoRestante = 0;          // ms the credit still buys
    std::int64_t TiempoMinimo = 0;            // ms the tariff's minimum charge buys
    Money Coste;                              // cost of the session so far
    std::int32_t Indice = -1;                 // row in the grid's view, from 1; -1 not shown
    std::int64_t SegPrepago = 0;              // s: prepaid seconds of the session
    bool Alarma = false;                      // low credit or time; state 7: blink phase
    bool Finalizada = false;                  // the end of this session was triggered
    bool SinConexion = false;                 // offline: no line could be delivered
    bool Oido = false;                        // a line of its client reached this console since its start
    // What the operator sees: offline until its client has spoken to this console, and whenever
    // no line could be delivered since.
    bool Desconectado() const { return SinConexion || !Oido; }
    Money CostePrepago;                       // price of the prepaid time, or PINGTAR's amount
    // Chat texts are kept in order, never overwritten: ChatEnviar is the queue still to send,
    // ChatRecibido what came from the station and waits for the station timer.
    QStringList ChatEnviar;
    QStringList ChatRecibido;
    bool ReiniciarTick = false;               // restart the tick base before the next time step
    std::int64_t UltimoTick = 0;              // monotonic ms of the last time step
    std::int64_t TiempoIntercambio = -1;      // ms left of a stop; -1 stopped without limit
    QString Cuenta;                           // login in session; empty without an account
    QString CuentaComprobada;
    QString CuentaNuevaClave;
    QString Pass;
    Money Pagado;                             // the session's money credit
    std::int32_t Descuento = 0;               // always 0
    std::int32_t CodigoNoCli = 0;
    bool IntroPass = false;
    std::int32_t CodigoCli = 0;
    bool SetPassInicial = false;
    QString ResultadoSetPass;
    QString NuevaClave;
    bool CuentaOcupada = false;
    QString Tarifa;                           // "FRANJAS", "BONO TIEMPO" or a tariff's name
    QString TipoTarifa;                       // "0", "1", "2", "3", "9"
    bool TarifaFija = false;
    bool CerrarAut = false;
    QString Ticket;
    // What the station owes that nobody was asked for yet: print jobs charged to an already-paid
    // prepaid ticket, a sale annotated before a prepaid open, a counter session that ended without
    // the close that asks it (a logout, another login). Kept when the session ends, shown in the
    // grid and the detail panel, and asked by the station's next close; not kept across a restart.
    Money PorCobrar;
    // The ticket that is on (for its receipt), and whether that whole ticket is owed (a counter
    // session's, whose amount is its sessions and any sale annotated on it).
    QString TicketPorCobrar;
    bool PorCobrarEntero = false;
    std::int32_t ResultadoLogin = 0;
    std::int32_t Volumen = 0;                 // 0..65000
    std::int32_t Porcentaje = 100;
    bool RedibujarDetalle = false;
    std::int32_t SeguridadUsuario = 0;
    std::int64_t CreditoTiempo = 0;           // s
    std::int32_t CreditoImpresion = -1;       // pages; -1 no account credit
    bool Aci = true;
    bool PausarImpresion = true;
    // The protocol's remembered alarm minute (a status line under an alarm becomes "GNIP" once
    // each time the whole minutes of Tiempo change). 0 when the record is created.
    std::int64_t MinutoAlarma = 0;

    // Print-job fields: the last job reported by "IMPPAU"/"IMPCON" and the next "IMPCON" decision.
    std::int32_t TrabajoPuesto = 0;
    QString TrabajoGrupo;
    QString TrabajoCuenta;
    QString TrabajoImpresora;
    std::int32_t TrabajoNumero = 0;
    QString TrabajoDocumento;
    std::int32_t TrabajoPaginas = 0;
    std::int32_t TrabajoCopias = 0;
    QString TrabajoFecha;
    QString TrabajoHora;
    std::int32_t TrabajoDecision = 0;
    std::int32_t TrabajoEntrada = -1;         // the print monitor's entry of the job; -1 none
    std::int32_t ImpconDecision = 0;
    QString ImpconImpresora;
    std::int32_t ImpconTrabajo = 0;
    // Decisions not sent yet, oldest first: each goes out once, in order, one per line (two
    // jobs decided within one line interval must both reach the station).
    struct DecisionImpcon {
        std::int32_t decision = 0;
        QString impresora;
        std::int32_t trabajo = 0;
    };
    QList<DecisionImpcon> DecisionesImpcon;

    // --- Small questions every caller asks -----------------------------------------------------
    bool conCuenta() const { return !Cuenta.isEmpty(); }
    // The session is charged in time (time accounts, prepaid codes): TipoTarifa "2" or "9".
    bool tarifaDeTiempo() const { return TipoTarifa == QLatin1String("2") || TipoTarifa == QLatin1String("9"); }
    // In session: states 1, 2, 5 and 6 (what the station editor refuses to change).
    bool enSesion() const;

private:
    friend class StationModel;
    friend class RelojPing;
    // The state the station timer's last step left (pasado_ false: never stepped).
    bool pasado_ = false;
    StationState pasoEstado_ = StationState::Libre;
    StationState pasoAnterior_ = StationState::Libre;
    const TareaClienteEntorno &entorno() const;
    bool eliminada_ = false;   // removed from the list during a walk; freed after it
    const TareaClienteEntorno *entorno_;
    std::int64_t proximoPing_ = -1;
    int pingsSinEnlace_ = 0;
};

// The session seconds handed to the ticket: Tiempo / 1000 rounded when SegPrepago is 0, else
// SegPrepago minus that.
std::int64_t SegundosSesion(const TTareaCliente &t);

} // namespace orv
