#pragma once
// The rules of the accounts and prepaid-codes pages that need neither a window nor a database:
// the actions and their rights, the pending credit lines of an account or code being created and
// their sums, the new-account and new-code defaults (generated logins and passwords), the
// editor's checks and what its save writes, the arithmetic of the three credit top-ups, the purge
// conditions, the search pattern, the label range and the list's sort clause.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include "shared/accounts/Cuentas.h"
#include "shared/money/Money.h"
#include "shared/options/Options.h"
#include "shared/tickets/TicketService.h"

namespace orv {

// --- Actions of the two views ------------------------------------------------------------------------

enum class AccionCuentas {
    Nueva, Modificar, Borrar, Ficha, ImprimirLogin, Etiquetas, Email, RecargaTiempo, RecargaDinero,
    RecargaCopias, Buscar, Purgar,
};
enum class AccionCodigos { Nuevo, Modificar, Borrar, ImprimirLogin, RecargaTiempo, RecargaCopias, Buscar, Purgar };

struct DefAccion {
    const char *clave;    // the menu's language key
    int derecho;          // action number of the rights check; -1 none
    bool necesitaFila;    // does nothing on an empty list
    int boton;            // lower tool-bar button (0..10), -1 none; upper bar: -2 add, -3 mod, -4 erase
};
DefAccion definicion(AccionCuentas a);
DefAccion definicion(AccionCodigos a);
// The order of each view's popup menu (a separator after the third entry).
QList<AccionCuentas> accionesCuentas();
QList<AccionCodigos> accionesCodigos();

// What "Incrementar prepago" opens for a station whose session runs on a login, by the station's
// kind of tariff: "9" the code's time top-up, "2" the account's time top-up, else its money top-up.
enum class RecargaPuesto { TiempoCodigo, TiempoCuenta, DineroCuenta };
RecargaPuesto recargaParaPuesto(const QString &tipoTarifa);

// --- Vouchers and pending lines ----------------------------------------------------------------------

enum class Credito { Tiempo, Dinero, Copias };

// A row of bonos (cantidad = TIEMPO_BONO minutes), copias (NUM_COPIAS pages) or recargas (0).
struct Bono {
    QString codigo, descripcion;
    Money precio;
    int cantidad = 0;
};

// A pending line of an account or code being created: units and unit price, and for time and
// copies the minutes or pages the line gives.
struct LineaPendiente {
    QString codigo, descripcion;
    double unidades = 0;
    Money precio;
    int cantidad = 0;    // minutes (time) or pages (copies); unused for money
    bool vacia() const { return unidades == 0; }
};
using Lineas = QList<LineaPendiente>;

// A typed quantity ("1,5" or "1.5"); nullopt for letters or an empty text.
std::optional<double> cantidadDe(const QString &texto);

// Half to even to a whole number (units, pages and minutes).
std::int64_t redondeoPar(double v);
// quantity x unit price, half to even to 1/10000 (saturating: check with importeAcotado first).
Money importe(double unidades, Money precio);
// quantity x unit price when it is within what a typed amount may be; nullopt beyond it.
std::optional<Money> importeAcotado(double unidades, Money precio);
// The lines' amounts, each and all together, within what a typed amount may be.
bool lineasAcotadas(const Lineas &l);

Money sumaImporte(const Lineas &l);            // SumaCreditoMetalico, SumaImporteTiempo, SumaImporteCopias
std::int64_t sumaCantidad(const Lineas &l);    // SumaTiempo (minutes), SumaCreditoCopias (pages)
// The line a pending window makes of a voucher and a quantity; nullopt when it gives nothing
// (time: quantity x minutes not above 0; copies: a voucher of no pages). Time and copies take
// whole units only, so what the ticket charges and what the balance receives agree.
std::optional<LineaPendiente> lineaDeBono(Credito k, const Bono &b, double unidades);
// A free money line (description, quantity and price as typed).
LineaPendiente lineaDinero(const QString &codigo, const QString &descripcion, double unidades, Money precio);

// Most time one balance may hold: 500 hours.
constexpr std::int64_t MaxSegundos = 1800000;

// --- Generated logins and passwords -------------------------------------------------------------------

// The decimal counter followed by the random digits, cut to 10 characters.
QString loginGenerado(int contador, const QString &digitos);
// Characters 4 to 7 of eight random digits.
QString passwordDeOcho(const QString &ochoDigitos);

// --- New account defaults (the editor's "new" mode) ---------------------------------------------------

struct Vales {
    QList<Bono> bonos, copias, recargas;
    std::optional<Bono> buscar(Credito k, const QString &codigo) const;
    const QList<Bono> &de(Credito k) const;
};

struct DefectoCuenta {
    QString login;             // generated, or empty
    QString password;
    bool passwordEditable = false;   // the edits enabled (op2_2 1 or 2)
    bool passwordEnClaro = false;    // op2_2 = 1: shown unmasked
    bool intropass = true;
    bool nomodpass = false;
    int tarifa = -1;           // item of the tariff list (0 the time bands); -1 none
    int nivel = 0;
    bool chkTiempo = false, chkDinero = false, chkCopias = false, pausar = false, bloquear = false;
    Lineas tiempo, dinero, copias;   // the default line, when its voucher exists
};
// o: the options row; vales: the voucher tables; items: number of items of the tariff list
// (time bands + tariffs); contador: takes the next login counter (called only with op2_1);
// digitos: n random digits.
DefectoCuenta defectoCuenta(const Opciones &o, const Vales &vales, int items, const std::function<int()> &contador,
                            const std::function<QString(int)> &digitos);

// --- The editor's save -------------------------------------------------------------------------------

struct FormCuenta {
    bool esNueva = false;
    bool modificando = false;
    QString login, loginOriginal, pass1, pass2;
    bool intropass = false, nomodpass = false, desactivada = false;
    bool chkTiempo = false, chkDinero = false, chkCopias = false, pausar = false, bloquear = false;
    int tarifa = -1;            // selected item; -1 none
    QString tarifaTexto;        // its text
    int nivel = 0;
    QString nombre, dir, localidad, cp, provincia, telf, dni, email, foto, observaciones;
    QDate fechaNac, alta, ultima;
    int edad = 0;
    // The credit panels not empty (a kind is sold only then) and the pending lines.
    bool panelTiempo = false, panelDinero = false, panelCopias = false;
    Lineas tiempo, dinero, copias;
};

enum class ErrorCuenta { Ninguno, LoginVacio, LoginCaracteres, CuentaExiste, PasswordDistinto, PassCaracteres, NoTarifa, Importe };
// A login or password a station can send back: every character is in the station protocol's
// code page (Windows-1252); any other could never log in.
bool textoDePuesto(const QString &s);
// Checks in the editor's order; existe(login) tells whether a row with that login exists.
ErrorCuenta validarCuenta(const FormCuenta &f, const std::function<bool(const QString &)> &existe);
// The language key of the refusal.
QString claveError(ErrorCuenta e);

struct MovCuenta {
    Credito kind = Credito::Dinero;
    QString concepto;
    Money antes, cambio, despues;                 // money
    std::int64_t sAntes = 0, sMovido = 0, sDespues = 0;   // seconds or pages
    bool cargo = false;                           // time: a charge
    QString texto;                                // copies: the movement text
};

struct PlanCuenta {
    DatosCuenta fila;
    QString nombre;
    bool vendido = false;
    Money total;
    QList<LineaTicket> lineas;   // ticket lines, in the order money, time, copies
    QList<MovCuenta> movimientos;
};
// A pending line as the ticket's voucher line, at the tax idTax.
LineaTicket lineaTicket(const LineaPendiente &l, int idTax);
// The row, the ticket lines and movements of a save (after validarCuenta). idTax: the general tax.
PlanCuenta planCuenta(const FormCuenta &f, int idTax);

// Age in whole years on `hoy`; nullopt when the birth year is not before this year.
std::optional<int> edad(const QDate &nacimiento, const QDate &hoy);

// Blank optional texts are stored as runs of blanks (two; five for e-mail and picture).
QString textoOpcional(const QString &s, int blancos);

// --- Direct top-ups ------------------------------------------------------------------------------------

struct EntradaRecarga {
    Credito kind = Credito::Tiempo;
    double ud = 0;              // quantity
    Money pre;                  // unit price
    int cantidad = 0;           // the voucher's minutes or pages
    QString articulo;           // description (voucher or free text)
    QString codigo;             // the chosen voucher's code; empty for free money text
    bool bono = false;          // a voucher was chosen (time and copies need one)
};

// A credit line as a credit window's boxes hold it: the quantity typed, the voucher chosen (none:
// nullptr) and, for money, the unit price and the description typed. ok is false when the
// quantity or the price is no number; a price beyond the typed limit is read as beyond it, so
// that the check names the limit.
EntradaRecarga leerEntradaRecarga(Credito kind, const Bono *vale, const QString &cantidad, const QString &precio,
                                  const QString &descripcion, bool *ok);

enum class ErrorRecarga { Ninguno, NoDescripcion, NoDes, Bono, Cantidad, Importe };
QString claveError(ErrorRecarga e);
// Checks before anything is written; saldoVentana: the balance the window shows (seconds).
ErrorRecarga validarRecarga(const EntradaRecarga &e, std::int64_t saldoVentana);

// A batch of prepaid codes as the codes window types it.
constexpr int MaxCodigos = 1000;
struct EntradaCodigos {
    QString cantidad;            // how many codes (1..MaxCodigos)
    QString login, password;     // a single code's own
    const Bono *bono = nullptr;  // the time voucher chosen
    QString unidades;            // how many of it each code gets
};
enum class ErrorCodigos { Ninguno, NumCodigos, NoLogin, LoginCaracteres, NoBono, Cantidad, Bono };
// The language key of an error's message.
QString claveError(ErrorCodigos e);
// Checks before anything is written: the number of codes, a single code's login and password,
// the voucher and its units (the same bounds as a top-up's). On success *cantidad and *unidades
// hold what was read.
ErrorCodigos validarCodigos(const EntradaCodigos &e, int *cantidad, double *unidades);

struct ResultadoRecarga {
    std::int64_t antes = 0, despues = 0, movido = 0;   // seconds or pages
    bool cargo = false;
    QString texto;                                      // copies movement text
    Money dAntes, dDespues, dCambio;                    // money
    Money importe;                                      // UD x PRE, charged on the ticket
};
// The new balance and the movement from the balance read in the database.
ResultadoRecarga calcularRecarga(const EntradaRecarga &e, std::int64_t antes, Money antesDinero);
// The result shown while a line is entered ("Editsaldores").
QString saldoResultante(const EntradaRecarga &e, std::int64_t saldo, Money saldoDinero, const QLocale &loc);

// What a login in session has left at its station now (the stored row holds the balance at the
// session's start until the session is charged).
struct SaldoEnSesion {
    std::int64_t segundos = 0;   // time left (time accounts and prepaid codes)
    Money dinero;                // money left (money accounts)
};
using SaldoEnSesionFn = std::function<std::optional<SaldoEnSesion>(const QString &login)>;

// "Money topped up since": the first day of each item of cmbDesde (0 the account's creation, 11
// another date: nullopt).
std::optional<QDate> desdeFecha(int item, const QDate &hoy, const QDate &alta);

// --- Prepaid codes -----------------------------------------------------------------------------------

struct DefectoCodigo {
    QString password;
    bool intropass = false;
    bool nomodpass = false;
};
// Password and flags of a code made at once (quick creation).
DefectoCodigo defectoCodigoRapido(const Opciones &o, const std::function<QString(int)> &digitos);
// Digits of a generated code login: cmb_2_val with op3_1, else 4 (quick creation).
int digitosCodigo(const Opciones &o, bool rapido);

// --- Purge -----------------------------------------------------------------------------------------

enum class CriterioPurga { Ninguno = -1, Alta = 0, Ultima = 1 };
struct PlanPurga {
    bool valido = false;          // false: "CodigoEliminar" (no criterion)
    QString condicion;            // fixed text appended after the kind's condition; "?" is the day
    bool conFecha = false;        // bind the day (midnight) once
    QString claveMensaje;         // message_0 .. message_4
    bool conDia = false;          // the day follows the key in the text
    bool gastados = false;        // message_5 follows
};
PlanPurga planPurga(bool codigos, CriterioPurga c, bool gastados);

// --- Search, labels, sort -----------------------------------------------------------------------------

// A LIKE pattern that matches the text literally ("\" escapes), at the start or anywhere.
QString patronBusqueda(const QString &texto, bool contiene);

// The label range: the first and last row of a login range in login order; a reversed range is
// swapped. nullopt when either login is not in the list.
std::optional<std::pair<int, int>> rangoEtiquetas(const QStringList &logins, const QString &desde, const QString &hasta);

// The columns of the list and the ORDER BY of a sorted column (only these names reach SQL).
QStringList columnasLista(bool codigos);
QString ordenLista(bool codigos, int columna, bool ascendente);

} // namespace orv
