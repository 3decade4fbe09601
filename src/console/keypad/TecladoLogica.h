#pragma once
// The keypad dialog's steps without the window: what each action shows at each step (prompt,
// echo line, list rows and column widths), what the keys do to the typed entry, the amounts and
// times of prepaid sessions, the checks against a tariff's minimum, and the operations it calls
// once an action is confirmed. The window (TFrmOpen) only draws a Vista and forwards its keys.
//
// Widget-free; the operations are handed in as functions so that tests can watch them.
#include "console/grid/AccionesPuestos.h"
#include "console/sessions/SesionTickets.h"
#include "shared/tariffs/Tarifas.h"
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>

namespace orv {

class Database;
class StationModel;

// The options row's part the keypad reads.
struct OpcionesTeclado {
    int op4_1 = 0;          // default open mode row (0 counter .. 3 quick accounts)
    bool op4_2 = false;     // the open mode is fixed to op4_1
    bool op4_3 = false;     // the tariff is fixed to ini_tarifa_2
    QString ini_tarifa_2;   // default tariff name
    int cambiotarifa = 0;   // 0: prepaid time by the bands is priced by the bands
};

// What the close pass found: nothing to charge (only prepaid or account sessions), or the total
// of the counter sessions with their display (the shared ticket's lines when one was written).
// One ticket of a payment: its amount, what of it is asked now, and what of the rest is still
// owed (the rest of the rest was paid before).
struct ParteCobro {
    int idTick = 0;
    Money total;
    Money ahora;
    Money pendiente;
};

// What the change dialog asks and its receipt prints: the keypad's view, the tickets paid (each
// with what of it is paid now) and the rows owed on no ticket.
struct CobroTeclado {
    VistaTicket vista;
    QList<ParteCobro> partes;
    QList<VistaTicket::Fila> sueltas;
    // Quick accounts sold by this payment whose login cards were not printed: the receipt
    // carries their logins and passwords.
    QStringList cuentasSinTarjeta;
};

struct CierreTeclado {
    bool nadaQueCobrar = true;
    Money total;
    VistaTicket vista;
    QList<ParteCobro> partes;             // the tickets asked (whole, or a print still owed)
    QList<VistaTicket::Fila> sueltas;     // owed on no ticket
    QStringList errores;   // sessions whose close could not be written (the rest went on)
};

// The close of the selection: the counter sessions without a ticket share one new ticket (when
// there is a general tax), every station not yet finished is freed and its session closed now,
// so that the ticket is complete before the change dialog can show it. Throws DbError.
// textoPuesto: the translated "puesto_m" of the rows shown without a ticket.
CierreTeclado CerrarPuestosTeclado(StationModel &model, Database &db, SesionTickets &tickets,
                                   const QList<SeleccionPuesto> &lista, const QString &textoPuesto);

// Quick accounts made by the open action's option 4 (the account service does the writing).
struct CuentasRapidasHechas {
    QStringList logins, passwords;
    QList<bool> introPass;   // the customer chooses the password at the first login
    bool sinCredito = false; // the options give them no initial credit: free accounts
    VistaTicket vista;   // the amount due (total 0: nothing to charge) and its ticket
};

struct TecladoServicios {
    const TarifasCache *tarifas = nullptr;
    // Sessions (SesionTickets): open (opcion 1 counter, 2/3 prepaid), prepaid top-up, close.
    std::function<VistaTicket(const QList<SeleccionPuesto> &, int opcion, const QString &tarifa, bool porFranja, Money total)>
        abrirSesiones;
    std::function<VistaTicket(const QList<SeleccionPuesto> &, Money total)> recargarPrepago;
    std::function<CierreTeclado(const QList<SeleccionPuesto> &)> cerrar;
    // Station operations (AccionesPuestos).
    std::function<void(const QList<SeleccionPuesto> &, int modo)> detener, apagar;
    std::function<void(int modo)> apagarGrupo;
    std::function<void(const QList<SeleccionPuesto> &)> reanudar, desactivar, activar, admin, finAdmin;
    // Rights: station action of a shutdown row (refusal shown by the callee); account creation.
    std::function<bool(int fila)> permisoApagar;
    std::function<bool()> permisoCuentas;
    // Quick accounts: the logins and passwords of n accounts (shown to be handed over); then, at
    // the Enter the prompt asks for, the accounts written with their ticket; their login cards.
    std::function<CuentasRapidasHechas(int n)> generarCuentas;
    std::function<CuentasRapidasHechas(const CuentasRapidasHechas &)> crearCuentas;
    std::function<void(const CuentasRapidasHechas &)> imprimirTarjetas;
    // Attaching a ticket number: whether TICKET holds that number; write it into the stations;
    // the stations' current ticket (the first station's decides); clear their tickets.
    std::function<bool(int numero)> ticketExiste;
    std::function<void(const QList<SeleccionPuesto> &, int numero)> anotarTicket;
    std::function<QString(int npuesto)> ticketDePuesto;
    // The station outside the selection that holds that ticket number for its session (or for
    // what it still owes), 0 when none: a ticket is collected by one station only.
    std::function<int(int numero, const QList<SeleccionPuesto> &)> puestoConTicket;
    std::function<void(const QList<SeleccionPuesto> &)> quitarTicket;
    // The change dialog, shown modally with what is owed now.
    std::function<void(const CobroTeclado &)> cambio;
    // What a station has on its ticket that nobody was asked for yet (PorCobrar).
    std::function<Money(int npuesto)> porCobrarDe;
};

class TecladoLogica {
public:
    enum class Resultado { Abierto, Aceptado, Cancelado };
    struct Vista {
        QString labelTop;
        QString lblAux;
        bool listaVisible = false;
        QList<QStringList> filas;      // three cells each
        QList<int> anchos{250, 0, 0};
        // Titles over the list's columns (the tariffs' name, cost per hour and minimum), so they
        // stand over what they name; none for the other lists.
        QStringList cabecera;
        int filaSeleccionada = 0;
    };

    // tr: the window's language by key (the key itself when missing); trMain: the main window's.
    TecladoLogica(AccionTeclado accion, QList<SeleccionPuesto> lista, TecladoServicios servicios,
                  OpcionesTeclado opciones, std::function<QString(const QString &)> tr = {},
                  std::function<QString(const QString &)> trMain = {}, QLocale locale = QLocale());

    // The locale that reads and shows amounts: the program's language switched while the keypad
    // is open (its window passes the new one on).
    void setLocale(const QLocale &l) { locale_ = l; }

    // The ticket actions of the station view (they have no AccionTeclado): annotate or remove.
    enum class AccionTicket { Ninguna, Anotar, Quitar };
    void setAccionTicket(AccionTicket a) { accionTicket_ = a; }
    // The stations a ticket action collects (free, counter, prepaid, paused, free use).
    static bool EstadoCualificaTicket(StationState e);

    // The prepaid top-up's tariff, set by its opener.
    void setTarifaPrepago(const QString &nombre, bool porFranja);
    // An error found by the opener (5: no station; 1, 2: top-up checks): shown, input locked.
    void setErrorInicial(int n);
    // FormShow: step 0 (or the opener's error).
    void mostrar();

    // Keys.
    void digito(int d);
    void punto();
    void borrar();     // C
    void supr();
    void inicio();
    void esc();
    void intro();
    void seleccionarFila(int fila);
    // Whether a digit typed on the physical keyboard reaches the digit keys now.
    bool aceptaDigitoFisico() const;

    const Vista &vista() const { return v_; }
    Resultado resultado() const { return resultado_; }
    int paso() const { return paso_; }
    int opcion() const { return opcion_; }
    bool bloqueado() const { return bloqueado_; }
    const QString &entrada() const { return entrada_; }
    const QList<SeleccionPuesto> &lista() const { return lista_; }
    Money totalPrepago() const { return totalPrepago_; }
    const QString &nombreTarifa() const { return nombreTarifa_; }
    int numCuentas() const { return numCuentas_; }
    // A session's cost (anadido) was added to a ticket the window shows (t: the ticket as it
    // stands now): the prompt's total and what the change dialog asks grow by it, and by what of
    // the ticket was left owed and is asked now (liberado); when the window shows that ticket
    // alone, its list shows the ticket's lines.
    void ticketCompletado(const VistaTicket &t, Money anadido, Money liberado = {});
    // Called when the notifier must redraw (the window connects it).
    void setAlCambiar(std::function<void()> f) { alCambiar_ = std::move(f); }

    // The error shown when an open or a top-up reached none of its stations (they were taken or
    // removed meanwhile): nothing was sold.
    static constexpr int ErrorNingunoAbierto = 7;

    // --- Pure rules (tested as tables) ---
    // The open mode rows offered: all four, or the single op4_1 row when op4_2 and op4_3.
    static QList<int> ModosOfrecidos(const OpcionesTeclado &o);
    // Quick-account count after a digit: above 10 restarts with the digit, 0 or less is 1.
    static int NumCuentasTras(const QString &entrada, int digito);
    // Prepaid by amount at a fixed tariff: the seconds it buys for each price factor.
    static std::int64_t SegundosParaImporte(const TarifasCache &t, int porcentaje, bool porFranja, Money precioHora,
                                            Money importe);
    // Prepaid by time at a fixed tariff: the amount for a price factor.
    static Money ImporteParaSegundos(Money precioHora, std::int64_t segundos, int porcentaje);
    // The least time a fixed tariff sells (its minimum cost); -1 when the hourly price is not
    // above zero (then no time reaches a positive minimum).
    static std::int64_t SegundosMinimos(const Ttarifas &t);

private:
    QString t(const QString &k) const;
    QString tm(const QString &k) const;
    void cambiado();
    void paso0();
    void listaPuestos();
    void confirmarLista(const QString &singular, const QString &plural);
    void mostrarError(int n, const QString &extra = {});
    void terminar(Resultado r);
    void echoMinutos();
    std::int64_t entradaEntera() const;
    // The open action's and top-up's steps.
    void abrirPaso1();
    void abrirPaso2();
    void abrirPaso3();
    void abrirPaso4();
    void abrirPaso5();
    void mostrarVistaTicket(const VistaTicket &vt);
    // The tickets of the payment shown: the close's, or the open's or top-up's one ticket.
    QList<ParteCobro> partesCobro() const;
    void mostrarCambio();
    void cerrarPaso1();

    void anotarPaso2();
    // Enter at each action's step.
    void introTicket();
    void introPaso0();
    void introAbrir();
    void introCerrar();
    void introDetener();

    AccionTeclado accion_;
    AccionTicket accionTicket_ = AccionTicket::Ninguna;
    QList<SeleccionPuesto> lista_;
    TecladoServicios s_;
    OpcionesTeclado o_;
    std::function<QString(const QString &)> tr_, trMain_;
    QLocale locale_;
    std::function<void()> alCambiar_;
    Vista v_;
    Resultado resultado_ = Resultado::Abierto;

    QString entrada_;
    int paso_ = 0;
    int opcion_ = 0;
    bool bloqueado_ = false;
    bool hecho_ = false;   // stations already changed: leaving is no cancel
    int errorInicial_ = 0;
    int filaTarifa_ = 0;
    QString nombreTarifa_;
    bool porFranja_ = false;
    const Ttarifas *tarifaElegida_ = nullptr;
    QList<int> modos_;
    QList<int> filasTarifa_;   // tariff list row -> index in ListaTarifas + 1 (0 the bands)
    Money totalPrepago_;
    int numCuentas_ = 1;
    CuentasRapidasHechas cuentas_;
    bool tarjetasImpresas_ = false;
    VistaTicket vistaTicket_;
    QList<ParteCobro> partes_;            // a close's tickets
    QList<VistaTicket::Fila> sueltas_;    // a close's rows on no ticket
    bool vistaMostrada_ = false;   // the list and prompt show vistaTicket_
};

} // namespace orv
