/*
 * Wraps the receipt printer and the change dialog for the console. The constructor builds the
 * printer, the scratch change row and the dialog, and hands the dialog print, drawer and close
 * callbacks that read this object's current payment state. MostrarCambio and MostrarCobro set that
 * state (cobro_ or cuentasRecibo_) and call mostrar, which resets the scratch row, reads the
 * ticket's amount and number and runs the dialog modally; the state is cleared once exec returns.
 * While the dialog is open, ActualizarTicket and CobrandoTicket work against the amount and number
 * that mostrar read.
 */
#include "console/receipts/ui/ReciboVentana.h"
#include "platform/MessageBox.h"
#include "platform/Translator.h"
#include "shared/change/ui/TFrmcambio.h"
#include "shared/db/Database.h"
#include "shared/tickets/TicketService.h"
#include "shared/db/MensajesBD.h"

namespace orv {

ImpresionConsola::ImpresionConsola(QWidget *ventana, std::function<Database *()> db, const Translator &lenguaje,
                                   ImpresionRecibos::Config config)
    : QObject(ventana), lenguaje_(lenguaje), db_(db)
{
    config.db = db;
    // The callback reads lenguaje_ each time it is called, so the slips follow later language
    // changes.
    config.tr = [this](const QString &k) { return lenguaje_.str(k); };
    recibos_ = std::make_unique<ImpresionRecibos>(std::move(config));
    fila_ = std::make_unique<FilaCambioDb>(std::move(db), FilaCambioDb::Tabla::Consola);

    TFrmcambio::Acciones a;
    // The slip is chosen by the payment state in effect during exec: accounts on a ticket first,
    // then a payment of several parts, then tag 1, else the plain ticket; the amount handed over
    // and the change come from the scratch row.
    a.imprimir = [this](const CambioModelo &m) {
        if (!cuentasRecibo_.isEmpty() && m.idTicket() != 0)
            recibos_->ImprimirTicketConCuentas(m.idTicket(), cuentasRecibo_, fila_->entregado(), fila_->cambio());
        else if (cobro_)
            recibos_->ImprimirCobro(cobro_->partes, cobro_->sueltas, fila_->entregado(), fila_->cambio());
        else if (m.tag() == 1)
            recibos_->ImprimirTicketConCuenta(m.idTicket(), m.loginCuenta(), fila_->entregado(), fila_->cambio());
        else
            recibos_->ImprimirTicket(m.idTicket());
    };
    a.abrirCajon = [this] { recibos_->AbrirCajon(); };
    a.alCerrar = [this] {
        if (alCerrar_)
            alCerrar_();
    };
    cambio_ = new TFrmcambio(*fila_, true, std::move(a), lenguaje.language(), ventana);
}

ImpresionConsola::~ImpresionConsola() = default;

void ImpresionConsola::MostrarCambio(Money total, int idTicket, const QString &loginCuenta, int tag)
{
    cobro_.reset();
    cuentasRecibo_.clear();
    mostrar(total, idTicket, loginCuenta, tag, false);
}

void ImpresionConsola::MostrarCobro(const CobroConsola &c)
{
    // Paid whole means one part, no loose rows and nothing left pending, and what is paid now
    // equals the stored ticket amount: ticket 20.00 with ahora 20.00 is whole, ahora 15.00 is not.
    bool entero = c.partes.size() == 1 && c.sueltas.isEmpty() && c.partes.first().pendiente == Money();
    if (entero) {
        try {
            Database *d = db_ ? db_() : nullptr;
            const std::optional<TicketLeido> t = d ? TicketService(*d).LeerTicket(c.partes.first().idTick) : std::nullopt;
            entero = t && t->importe == c.partes.first().ahora;
        } catch (const DbError &) {
            // A ticket that cannot be read is treated as not paid whole, so it goes through the
            // payment path.
            entero = false;
        }
    }
    if (c.partes.isEmpty() || entero) {
        cobro_.reset();
        // cuentasRecibo_ is set only for the modal exec inside mostrar, where the print action
        // reads it, and is cleared once the dialog closes.
        cuentasRecibo_ = c.cuentas;
        mostrar(c.total, c.partes.isEmpty() ? 0 : c.partes.first().idTick, QString(), 0, false);
        cuentasRecibo_.clear();
        return;
    }
    // cobro_ lives only while the dialog runs; ahora true names the amount on the display as due
    // now.
    cobro_ = c;
    mostrar(c.total, c.partes.first().idTick, QString(), 0, true);
    cobro_.reset();
}

void ImpresionConsola::mostrar(Money total, int idTicket, const QString &loginCuenta, int tag, bool ahora)
{
    try {
        // The scratch row is zeroed and given the total before the dialog opens; if writing it
        // fails, the dialog is not shown.
        fila_->guardar(Money(), Money());
        fila_->guardarImporte(total);
    } catch (const std::exception &err) {
        MessageBox::error(cambio_, mensajeError(err));
        return;
    }
    cambio_->setLanguage(lenguaje_.language());
    cambio_->preparar(total, idTicket, loginCuenta, tag);
    // What the ticket holds now, so that a session added to it while it is shown adds just that.
    importeTicket_.reset();
    numeroTicket_.clear();
    if (idTicket != 0) {
        try {
            if (Database *d = db_ ? db_() : nullptr)
                if (const std::optional<TicketLeido> t = TicketService(*d).LeerTicket(idTicket)) {
                    importeTicket_ = t->importe;
                    numeroTicket_ = t->numero.trimmed();
                }
        } catch (const DbError &) {
            // Unread: the dialog is not refreshed for this ticket.
        }
    }
    if (idTicket == 0)   // without a ticket the display names the total in the main window's words
        cambio_->mostrar({lenguaje_.str(QStringLiteral("totalimp"), QStringLiteral("Total :")), QString(),
                          total.toCurrencyStringExact(QLocale())});
    else if (ahora)
        cambio_->nombrarAhora();
    cambio_->exec();
}

bool ImpresionConsola::CobrandoTicket(const QString &numero) const
{
    // True only while the dialog is visible and a ticket was read for it; both numbers are
    // compared trimmed.
    return cambio_->isVisible() && importeTicket_ && !numeroTicket_.isEmpty() && numeroTicket_ == numero.trimmed();
}

std::optional<ImpresionConsola::Crecimiento> ImpresionConsola::ActualizarTicket(int idTick, Money importeTicket,
                                                                                bool ultimo)
{
    // Updates are ignored unless the open dialog shows this same ticket and its amount was read.
    if (!cambio_->isVisible() || idTick == 0 || cambio_->modelo().idTicket() != idTick || !importeTicket_)
        return std::nullopt;
    Crecimiento c;
    // Read at 10.00 and now 12.50 gives anadido 2.50; storing 12.50 means the next call adds only
    // further growth.
    c.anadido = importeTicket - *importeTicket_;
    importeTicket_ = importeTicket;
    // What was left pending for this ticket is released only on the last station (ultimo).
    if (ultimo && cobro_)
        for (const ImpresionRecibos::ParteCobro &p : std::as_const(cobro_->partes))
            if (p.idTick == idTick)
                c.liberado = p.pendiente;
    const Money anadido = c.anadido + c.liberado;
    if (anadido == Money())
        return c;
    const Money total = cambio_->modelo().total() + anadido;
    cambio_->modelo().setTotal(total);
    try {
        fila_->guardarImporte(total);
    } catch (const std::exception &) {
        // The scratch row only mirrors the amount: the dialog goes on with it.
    }
    if (cobro_) {
        for (ImpresionRecibos::ParteCobro &p : cobro_->partes)
            if (p.idTick == idTick) {
                // With ahora 5, pendiente 3, anadido 2 and liberado 3, the total grows by 5: ahora
                // becomes 10 and pendiente 0.
                p.ahora += anadido;
                p.pendiente -= c.liberado;
                break;
            }
        cobro_->total = total;
        // Asked whole now: the display names it as the ticket's total again.
        const ImpresionRecibos::ParteCobro &p = cobro_->partes.first();
        // Once the payment is again the whole ticket, the label is cleared and the display falls
        // back to "Total Ticket:".
        if (cobro_->partes.size() == 1 && cobro_->sueltas.isEmpty() && p.pendiente == Money() && p.ahora == importeTicket)
            cambio_->modelo().setEtiquetaTotal({});
    }
    const QString etiqueta = cambio_->modelo().etiquetaTotal();
    cambio_->mostrar({etiqueta.isEmpty() ? QStringLiteral("Total Ticket:") : etiqueta, QString(),
                      total.toCurrencyStringExact(QLocale())});
    return c;
}

} // namespace orv
