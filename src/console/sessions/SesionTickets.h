#pragma once
// The ticket work of station sessions: the ticket of a counter session completed when it ends,
// an account charged when its session ends (with a point-of-sale ticket attached to the station
// put on that account), prepaid sessions opened and topped up with their ticket, and ticket
// numbers attached to stations or removed.
//
// Every ticket goes through the shared TicketService. The routines that write several rows run in
// one transaction (the station timer's close already holds one; these nest in it). The displays
// of the keypad and change dialogs are handed back as a VistaTicket; the windows draw it.
//
// Widget-free; database errors throw DbError.
#include <QList>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include "console/stations/StationModel.h"
#include "shared/money/Money.h"
#include "shared/tickets/TicketService.h"

namespace orv {

class CuentasConsola;
class Database;

// One station chosen in the keypad dialog (an action's selection): its prepaid time and amount,
// or the stop time of the stop action.
struct SeleccionPuesto {
    int NPuesto = 0;
    int IndiceTarea = -1;
    int Porcentaje = 100;
    std::int64_t Segundos = 0;   // prepaid seconds
    Money Importe;               // prepaid amount
};

// What the keypad dialog (LabelTop, StringGrid) and the change dialog show of a ticket.
struct VistaTicket {
    struct Fila {
        QString articulo;
        double cant = 1;
        Money importe;
    };
    bool conTicket = false;      // a ticket was written (IdTaxGeneral not 0)
    QString numero;              // its number
    int idTick = 0;              // the change dialog's IdTicket (0 without a ticket)
    Money total;                 // the change dialog's Total
    QList<Fila> filas;           // StringGrid
    bool imprimir = true;        // the change dialog's print button
    // A prepaid open or top-up: the amount of this sale, which is what is owed now (the ticket may
    // hold earlier sales already paid). None: the whole total is owed (a close).
    std::optional<Money> venta;
    // A prepaid or counter open, or a top-up: how many stations it reached (0: none could be
    // opened or topped up, nothing was sold).
    int puestosVendidos = 0;
    // What the change dialog asks.
    Money aCobrar() const { return venta.value_or(total); }
    // LabelTop: "Ticket : " + number + "   " + "Total Ticket : " + total with a ticket, else
    // totalimp + total.
    QString labelTop(const QString &totalimp, const QLocale &locale = QLocale()) const;
    // The change dialog's display: "Total Ticket:" (or totalimp), an empty line, what is owed.
    QStringList lineasCambio(const QString &totalimp, const QLocale &locale = QLocale()) const;
};

class SesionTickets : public StationTickets {
public:
    // db: the console's connection (asked for at each use); cuentas: the account store.
    SesionTickets(std::function<Database *()> db, CuentasConsola &cuentas, StationModel *model = nullptr);
    void setModel(StationModel *m) { model_ = m; }

    // --- Settings ------------------------------------------------------------------------------------
    // The operator recorded on the tickets.
    void setOperador(std::function<QString()> f) { operador_ = std::move(f); }
    // IdTaxGeneral (default: consoleSettings().IdTaxGeneral). 0 writes no ticket.
    void setIdTaxGeneral(std::function<int()> f) { idTaxGeneral_ = std::move(f); }
    int IdTaxGeneral() const;
    // The translated "puesto_m" that starts a station-time line (default "Puesto ").
    void setTextoPuesto(std::function<QString()> f) { textoPuesto_ = std::move(f); }
    // Called after a counter session's ticket is completed (the close window refreshes its display
    // while it is shown).
    void setAlCompletarTicket(std::function<void(const VistaTicket &)> f) { alCompletar_ = std::move(f); }

    // The station-time line: ID_ART -1, no code, 1 unit, price = amount, not a credit sale,
    // IdTaxGeneral, text puesto_m + station + " " + H:MM:SS cut to 20 characters; no stock change.
    LineaTicket LineaPuesto(int npuesto, std::int64_t segundos, Money importe) const;
    QString TextoLineaPuesto(int npuesto, std::int64_t segundos) const;

    // --- Called by the station timer (StationTickets) ------------------------------------------------
    // A counter session without an account ended with a ticket: the session's cost is added to the
    // ticket (station, mode "CONTADOR", not accounted) and its station-time line written.
    void CerrarTicketContador(const QString &tarifa, const QString &tipoTarifa, const QString &puesto,
                              const QString &cuenta, std::int64_t segundosSesion, Money coste, int modo,
                              const QString &ticket) override;
    // A session with an account ended (the station model took the login out of use): an attached ticket is
    // put on the account (opciones.tick_cargo); the session is charged with its movement.
    void CargarSesionCuenta(const QString &cuenta, const QString &puesto, Money credito, Money coste,
                            std::int64_t creditoTiempo, std::int64_t segundosContador,
                            std::int64_t creditoTiempoCuenta, const QString &ticket,
                            const QString &tipoCuenta) override;

    // --- Keypad routines ---------------------------------------------------------------------------
    // Opens the sessions of the selection: opcion 1 counter sessions (free stations only, no
    // ticket), any other prepaid sessions with their ticket.
    VistaTicket AbrirSesionesPuestos(const QList<SeleccionPuesto> &seleccion, int opcion,
                                     const QString &nombreTarifa, bool porFranja, Money totalPrepago);
    // Adds the keypad's time and amount to running prepaid sessions and to their ticket.
    VistaTicket RecargarPrepagoPuestos(const QList<SeleccionPuesto> &seleccion, Money totalPrepago);
    // The close of counter sessions (keypad): the stations of the selection on the counter without
    // an account and without a ticket share one new ticket (amount 0, the first one's station, no
    // mode, not accounted), which the station timer completes when it closes each session. Returns
    // its number (empty when no ticket was written).
    QString TicketCierreContador(const QList<SeleccionPuesto> &seleccion);
    // Attaches a ticket number to the stations of the selection, or removes it; the stations' rows
    // are written at once (throws DbError, the stations unchanged, when the database refuses).
    void AnotarTicketPuestos(const QList<SeleccionPuesto> &seleccion, int numTicket);
    void QuitarTicketPuestos(const QList<SeleccionPuesto> &seleccion);

    // A ticket's display: its lines and amount.
    VistaTicket VistaDeTicket(TicketService &s, int idTick);

private:
    using PuestosElegidos = QList<std::pair<TTareaCliente *, SeleccionPuesto>>;
    // The keypad's open: the stations chosen that are free once a pending close is done, and
    // the counter sessions opened on them.
    PuestosElegidos PuestosLibres(const QList<SeleccionPuesto> &seleccion);
    void AbrirContador(const PuestosElegidos &libres, const QString &nombreTarifa, const QString &tipo);
    Database &db();
    TicketService servicio();
    void PonerTicketPuestos(const QList<SeleccionPuesto> &seleccion, const QString &ticket);
    bool tickCargo();
    int ivaGen();
    TTareaCliente *puesto(int npuesto) const;

    std::function<Database *()> db_;
    CuentasConsola &cuentas_;
    StationModel *model_;
    std::function<QString()> operador_;
    std::function<int()> idTaxGeneral_;
    std::function<QString()> textoPuesto_;
    std::function<void(const VistaTicket &)> alCompletar_;
};

} // namespace orv
