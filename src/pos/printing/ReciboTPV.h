#pragma once
// The point of sale's receipt of a stored ticket: plain text, lines ending with a line feed, the
// options' header and footer memos, the tax breakdown when asked, the tendered amount and the
// change of the payment in progress, then the printer's cut codes. Pure composition; widget-free.
#include <QString>
#include "shared/receipts/Recibo.h"

namespace orv::recibotpv {

// The payment a receipt is printed in: what was handed over and the change given, and, when the
// payment is not for the ticket's whole amount (lines added to a ticket paid before), what it pays:
// negative when the lines added give money back.
struct Pago {
    Money entregado, cambio;
    std::optional<Money> ahora;
};

// e.cabeceraCiber / e.pieCiber carry TEXTO_TICK / TEXTO_FINAL and e.desgloseIva desgloseiva_tpv
// (see entorno()). Without a payment (a copy printed later) the receipt has no payment lines: the
// amounts of the payment it was first printed in are not kept.
QString ticket(const EntornoRecibo &e, const std::optional<TicketLeido> &ticket, const QList<LineaLeida> &lineas,
               const std::optional<Pago> &pago);

// The breakdown block: "Subtotal" and one line per tax type, each label padded and cut to 27.
QString desglose(const EntornoRecibo &e, QList<LineaLeida> lineas);

// The shared slip environment with the point of sale's memos and breakdown switch.
EntornoRecibo entorno(Database &db, const QString &printerIni, std::function<QString(const QString &)> tr,
                      const QLocale &locale = QLocale());

} // namespace orv::recibotpv
