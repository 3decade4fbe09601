// The stored-ticket browser of the sale window: listing, viewing, modifying and printing a ticket.
#include "pos/sale/ui/TFrmTPV.h"
#include "pos/sale/ui/PanelTickets.h"
#include <QLabel>
#include "platform/Clock.h"
#include "platform/ProgramLanguage.h"
#include "pos/browser/BrowserTickets.h"

namespace orv {

// Works only while no sale is open. It switches to the ticket-browser panel, sets its day to the
// clock's today, lists the tickets and focuses the list.
void TFrmTPV::BtnF6Click()
{
    if (!venta_ || venta_->abierta())
        return;
    ejecutar([this] {
        mostrarPanel(PanelTPV::Buscar);
        panelTickets_->hoy(Clock::instance().now().date());
        // filtrarTickets does nothing unless the panel is Buscar, which is why the panel is
        // switched first.
        filtrarTickets();
        panelTickets_->enfocar();
    });
}

void TFrmTPV::filtrarTickets()
{
    if (!browser_ || !venta_ || venta_->panel() != PanelTPV::Buscar)
        return;
    panelTickets_->filtrar(*browser_);
}

void TFrmTPV::cargarSeleccionado(bool modificar)
{
    const std::optional<FilaTicket> fila = panelTickets_->elegida();
    if (!fila)
        return;
    // The row is copied so the lambda, which captures by reference, reads a value that lives
    // through the call.
    const FilaTicket f = *fila;
    ejecutar([&] {
        const QList<LineaTPV> ls = browser_->cargar(f.idTick);
        LabelTop2->setText(QStringLiteral("Ticket : ") + f.numero + u' ' + locale().toString(f.fecha.date(), QLocale::ShortFormat)
                           + QStringLiteral("  ") + longTimeWithoutZone(f.hora.time(), locale()));
        Labelfactor->clear();
        LabelBottom->setText(QStringLiteral("Total ticket : ") + f.importe.toCurrencyString(locale()));
        // Modify reopens the ticket in the sale for editing, shows the factor as 1.00 X and
        // returns to the buttons panel. Otherwise the lines are only shown.
        if (modificar) {
            venta_->modificar(f.idTick, ls);
            banner(true);
            Labelfactor->setText(locale().toString(1.0, 'f', 2) + QStringLiteral(" X"));
            mostrarPanel(PanelTPV::Botones);
        } else {
            venta_->ver(ls);
        }
        pintarLineas();
        aplicarEstado();
        // Each loaded line is also sent to the pole display.
        for (const LineaTPV &l : ls)
            enviarVisor(l);
    });
}

void TFrmTPV::BtnVerClick()
{
    if (venta_ && !venta_->abierta())
        cargarSeleccionado(false);
}

void TFrmTPV::BtnModificarClick()
{
    if (venta_ && !venta_->abierta())
        cargarSeleccionado(true);
}

void TFrmTPV::BtnImprimirClick()
{
    const std::optional<FilaTicket> fila = panelTickets_->elegida();
    if (!fila)
        return;
    const int id = fila->idTick;
    // enCobro is false, so this prints a copy of the chosen ticket.
    ejecutar([&] { imprimir(id, false); });
}

} // namespace orv
