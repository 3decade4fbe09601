#pragma once
// The slips the console prints on the ticket printer: the receipt of a ticket, the receipt with an
// account holder's login card, the statement of an account movement and the login card alone.
// Each is plain text whose lines end with a line feed (never a carriage return), the footer memo
// followed directly by the printer's cut codes; bytes() turns it into the one RAW job.
//
// Composition is pure: the callers hand in the ticket, its lines, the options' memos, the tax
// types and the translated texts. Widget-free.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <functional>
#include <optional>
#include "platform/RawPrinter.h"
#include "shared/money/Money.h"
#include "shared/tickets/TicketService.h"

namespace orv {

class Database;

// A tax type of `tasas`.
struct TasaRecibo {
    QString nombre;
    Money valor;   // percent
};

// What every slip needs besides its own data.
struct EntornoRecibo {
    // tr K: the text of key K in the main window's language file.
    std::function<QString(const QString &key)> tr;
    QLocale locale;
    QString cabeceraCiber, pieCiber;     // TXTCIBER_INI, TXTCIBER_FIN
    QString cabeceraCuenta, pieCuenta;   // TXTCUENTA_INI, TXTCUENTA_FIN
    bool desgloseIva = false;            // desgloseiva
    QHash<int, TasaRecibo> tasas;        // tasas by IdTax
    int ivaGen = 0;                      // the general tax type
    QString corte;                       // CodigosCorte, one character per code (0..255)
};

// A login card's data (the callers format time, copies and credit).
struct TarjetaCuenta {
    QString login, password, tiempo, copias, credito;
    bool sinCredito = false;   // prepaid codes: no credit line
};

namespace recibo {

inline const QString Regla = QString(40, u'-');

// An amount as the slips print it: the currency format with every decimal the amount holds, so
// a line reads as what was stored (0,125 x 1,2345 = 0,1543).
QString importe(const EntornoRecibo &e, Money m);
// A line's quantity: two decimals, or up to four when it has them ("1,00", "0,125").
QString cantidadLinea(const EntornoRecibo &e, double cant);

// NombreTasa: the tax type's name and rate; a type that no longer exists is taken at the general
// type's rate. Neither found: an empty name and 0 % (never an earlier slip's rate).
TasaRecibo nombreTasa(const EntornoRecibo &e, int idTax);

// ImprimirTicket's text. ticket nullopt (no such ticket): header, empty number and date, total 0.
QString ticket(const EntornoRecibo &e, const std::optional<TicketLeido> &ticket, const QList<LineaLeida> &lineas,
               Money entregado, Money cambio);
// One ticket of a payment: the ticket as stored, and what of it this payment pays. ahora below
// the ticket's amount: the rest was paid before, or is still owed (pendiente).
struct TicketCobrado {
    std::optional<TicketLeido> ticket;
    QList<LineaLeida> lineas;
    Money ahora;
    Money pendiente;
};

// The receipt of a payment that is not one ticket paid whole: several tickets closed together, a
// prepaid sale added to a ticket paid before, a print still owed on a paid ticket. One slip: each
// ticket with its lines and amount, what of it was paid before, is still owed and is paid now;
// the rows owed on no ticket; then the amount of this payment, handed over and change.
QString cobro(const EntornoRecibo &e, const QList<TicketCobrado> &tickets,
              const QList<std::pair<QString, Money>> &sueltas, Money entregado, Money cambio);
// What was handed over for a receipt, and the change given.
struct PagoRecibo {
    Money entregado, cambio;
};
// ImprimirTicketCuenta's text; with pago (a sale paid through the change dialog) the amounts
// handed over and the change follow the total, as on every other paid receipt.
QString ticketCuenta(const EntornoRecibo &e, const std::optional<TicketLeido> &ticket,
                     const QList<LineaLeida> &lineas, const TarjetaCuenta &tarjeta,
                     const std::optional<PagoRecibo> &pago = std::nullopt);
// The receipt of a ticket shared by several prepaid codes: ticketCuenta's layout without a card
// (each code's card is printed on its own slip).
QString ticketCuentas(const EntornoRecibo &e, const std::optional<TicketLeido> &ticket,
                      const QList<LineaLeida> &lineas);
// ImprimirEstadoCuenta's text.
QString estadoCuenta(const EntornoRecibo &e, const QString &login, const QString &nombre, const QString &fecha,
                     const QString &hora, const QString &concepto, const QString &saldoAnterior,
                     const QString &movimiento, const QString &saldoActual);
// ImprimirDatosCuenta's text; ahora: the current date and time.
QString datosCuenta(const EntornoRecibo &e, const QDateTime &ahora, const TarjetaCuenta &tarjeta);

// An amount net of its tax: importe / (1 + rate / 100), to 1/10000.
Money sinImpuesto(Money importe, Money tasa);

// The amounts of a tax breakdown: the lines' total net of tax, then per tax type (in IdTax order;
// lines of type 0 count in the subtotal only) the tax its lines hold.
struct DesgloseImportes {
    Money subtotal;
    QList<std::pair<TasaRecibo, Money>> impuestos;
};
DesgloseImportes desgloseImportes(const EntornoRecibo &e, QList<LineaLeida> lineas);

// The tax breakdown: the subtotal line and one line per tax type (lines ordered by IdTax).
// conRelleno: the group amount padded to 13 before the cut (the receipt); without it cut only.
QString desglose(const EntornoRecibo &e, QList<LineaLeida> lineas, bool conRelleno);

// A slip's text as it may reach the printer: its line feeds and tabs, no other control character (a name
// or memo holding a printer's codes prints without them). The cut codes are added after.
QString imprimible(const QString &texto);

// The slip as the printer's bytes: the text in the printer's code page, the characters of the
// codes as their own byte values.
QByteArray bytes(const QString &texto);

// The cut codes (or drawer codes) as text: one character per byte.
QString codigosTexto(const QByteArray &codigos);

// Texts of the slips when the language file has none (Spanish).
QString textoPorDefecto(const QString &key);

// The options, tax types and cut codes read for a slip: the options row, `tasas`, printer.ini
// (the codes of `seccion`: the console's or the point of sale's, CodigosImpresora).
EntornoRecibo leerEntorno(Database &db, const QString &printerIni, std::function<QString(const QString &)> tr,
                          const QLocale &locale = QLocale(), const QString &seccion = CodigosImpresora::Seccion);

} // namespace recibo
} // namespace orv
