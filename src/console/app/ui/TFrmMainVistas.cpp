// The subsystems' views in the main window's panels: the station grid and trees, the content
// lists, the print monitor and message queue, the keypad, and the accounts page.
#include "console/app/ui/TFrmMain.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/app/PuestosSubsystems.h"
#include "console/grid/ui/GridConsole.h"
#include "console/keypad/ui/TFrmOpen.h"
#include "console/keypad/ui/TecladoConsola.h"
#include "console/layout/ui/CuerpoPanel.h"
#include "console/printmonitor/ui/MonitorConsola.h"
#include "console/app/ImagenesBarraEstado.h"
#include "console/receipts/ui/ReciboVentana.h"
#include "console/sessions/SesionTickets.h"
#include "console/stations/TareaCliente.h"
#include "console/supervision/ui/SupervisionListas.h"
#include "shared/change/ui/TFrmcambio.h"
#include "shared/db/Database.h"
#include "shared/login/ui/ProgramLogin.h"
#include "shared/tariffs/Tarifas.h"
#include "shared/tickets/TicketService.h"
#include <QSplitter>
#include <QVBoxLayout>

namespace orv {

void TFrmMain::instalarVistas(StationProtocol *protocolo)
{
    // The station views: grid, navigation trees and action panel in the panels' bodies.
    GridConsole::Entorno env;
    env.lenguaje = &lenguaje_;
    env.iconos = &icons_;
    env.iconoEstado = [this](int n) { return iconoEstado(n); };
    env.alturaFila = [this] { return rowHeight_; };
    env.operador = [this] { return login_.operatorName(); };
    env.database = [this]() -> Database * { return login_.database().get(); };
    env.barraEstado = [this](const QString &key, int tag) { ActualizarBarraEstado({}, {}, {}, key, tag); };
    grid_ = new GridConsole(this, subs_, std::move(env));
    // The content lists (movements, tickets, stations of a group) and the administration they offer.
    listas_ = InstalarListas(this, *grid_, subs_, lenguaje_, [this] { return login_.operatorName(); },
                   [this]() -> Database * { return login_.database().get(); },
                   impresion_ ? &impresion_->recibos() : nullptr);
    // Station-time lines on tickets carry the station's word in the console's language.
    subs_.sesionTickets().setTextoPuesto([this] { return lenguaje_.str(QStringLiteral("puesto_m"), QStringLiteral("Puesto ")); });
    // A counter session completed onto the ticket the change dialog shows (a station sharing
    // it whose client logged out): the dialog and the keypad show the ticket as it now stands.
    // Read once the close is committed: the hook runs inside its transaction.
    subs_.sesionTickets().setAlCompletarTicket([this](const VistaTicket &v) {
        if (v.idTick != 0)
            QTimer::singleShot(0, this, [this, id = v.idTick] { refrescarTicket(id); });
    });
    // ...and it is asked there, not left owed on the station.
    subs_.puestos().setTicketEnCobro([this](const QString &numero) { return impresion_ && impresion_->CobrandoTicket(numero); });
    // The print-job monitor and the message queue in their panels.
    cola_ = InstalarMonitorConsola(this, subs_, protocolo, grid_, lenguaje_.language(),
                           [this] { return login_.operatorName(); },
                           [this]() -> Database * { return login_.database().get(); },
                           {statusImages_, ImagenesMensajes(icons_)}).ventanaCola;
    // The keypad dialog confirms and parameterises the station actions.
    EntornoTeclado teclado;
    teclado.lenguaje = &lenguaje_;
    teclado.operador = [this] { return login_.operatorName(); };
    teclado.database = [this]() -> Database * { return login_.database().get(); };
    // A closed counter sale goes to the cash change dialog, which prints its receipt.
    teclado.cambio = [this](const CobroTeclado &c) {
        if (!impresion_)
            return;
        CobroConsola cobro;
        cobro.total = c.vista.aCobrar();
        for (const ParteCobro &p : c.partes)
            cobro.partes << ImpresionRecibos::ParteCobro{p.idTick, p.ahora, p.pendiente};
        for (const VistaTicket::Fila &f : c.sueltas)
            cobro.sueltas << std::make_pair(f.articulo, f.importe);
        cobro.cuentas = c.cuentasSinTarjeta;
        if (cobro.partes.isEmpty() && c.vista.idTick != 0)
            cobro.partes << ImpresionRecibos::ParteCobro{c.vista.idTick, cobro.total, Money()};
        impresion_->MostrarCobro(cobro);
    };
    teclado.cuentasCreadas = [this] {
        if (cuentas_) {
            cuentas_->MostrarTotalesCuentas();
            cuentas_->refrescar();
        }
    };
    InstalarTeclado(*grid_, subs_, std::move(teclado), this);
    instalarCuentas();
}

void TFrmMain::refrescarTicket(int idTick)
{
    if (!impresion_ || !impresion_->cambio().isVisible() || impresion_->cambio().modelo().idTicket() != idTick)
        return;
    Database *db = login_.database().get();
    if (!db)
        return;
    VistaTicket t;
    try {
        TicketService s(*db);
        t = subs_.sesionTickets().VistaDeTicket(s, idTick);
    } catch (const DbError &) {
        return;   // the dialog keeps what it shows: no box from the station timer's work
    }
    if (!t.conTicket)
        return;
    // The last station that held the ticket is gone: what was left owed for it is asked now.
    bool ultimo = true;
    for (const auto &p : subs_.puestos().ListaTareas())
        ultimo = ultimo && p->Ticket.trimmed() != t.numero.trimmed()
                 && !(p->PorCobrarEntero && p->TicketPorCobrar.trimmed() == t.numero.trimmed());
    const std::optional<ImpresionConsola::Crecimiento> c = impresion_->ActualizarTicket(idTick, t.total, ultimo);
    if (!c)
        return;
    for (TFrmOpen *k : findChildren<TFrmOpen *>())
        if (k->isVisible())
            k->logica().ticketCompletado(t, c->anadido, c->liberado);
}

void TFrmMain::instalarCuentas()
{
    // The accounts and prepaid codes page, below the station trees of the navigation panel.
    PaginaCuentas::Entorno env;
    env.database = [this]() -> Database * { return login_.database().get(); };
    env.cuentas = &subs_.cuentas();
    env.lenguaje = &lenguaje_;
    env.operador = [this] { return login_.operatorName(); };
    env.idTax = [] { return consoleSettings().IdTaxGeneral; };
    // Read when an editor opens, so a tariff added in Parametros is offered (and the default
    // position resolved) without a restart.
    env.tarifas = [this] {
        Database *db = login_.database().get();
        return db ? NombresTarifas(*db) : QStringList();
    };
    env.impresion = impresion_;
    env.barraEstado = [this](const QString &p1, const QString &p2) { ActualizarBarraEstado({}, p1, p2, {}, 0); };
    env.enSesion = [this](const QString &login) -> std::optional<SaldoEnSesion> {
        for (const auto &t : subs_.puestos().ListaTareas())
            if (t->conCuenta() && t->enSesion() && t->Cuenta.compare(login, Qt::CaseInsensitive) == 0) {
                SaldoEnSesion s;
                s.segundos = std::max<std::int64_t>(0, t->Tiempo / 1000);
                s.dinero = t->Pagado - t->Coste;
                return s;
            }
        return std::nullopt;
    };
    // A receipt's card printed during the account's session shows what the station shows.
    if (impresion_)
        impresion_->recibos().setSaldoEnSesion([enSesion = env.enSesion](const QString &login)
                                                   -> std::optional<ImpresionRecibos::SaldoVivo> {
            if (const auto s = enSesion(login))
                return ImpresionRecibos::SaldoVivo{s->segundos, s->dinero};
            return std::nullopt;
        });
    QVBoxLayout *nav = CuerpoPanel(this, QStringLiteral("JvNavegacionBody"));
    cuentas_ = new PaginaCuentas(std::move(env), nav ? nav->parentWidget() : this);
    if (nav) {
        // The navigation pane over the accounts, the bar between them moved by the operator.
        auto *pane = nav->parentWidget()->findChild<QWidget *>(QStringLiteral("JvNavegacionUp"), Qt::FindDirectChildrenOnly);
        spNavegacionUp_ = new QSplitter(Qt::Vertical, nav->parentWidget());
        spNavegacionUp_->setObjectName(QStringLiteral("SpNavegacionUp"));
        spNavegacionUp_->setChildrenCollapsible(false);
        spNavegacionUp_->setHandleWidth(4);
        if (pane) {
            nav->removeWidget(pane);
            spNavegacionUp_->addWidget(pane);
        }
        spNavegacionUp_->addWidget(cuentas_);
        spNavegacionUp_->setStretchFactor(0, 0);
        spNavegacionUp_->setStretchFactor(spNavegacionUp_->count() - 1, 1);
        nav->addWidget(spNavegacionUp_, 1);
        spNavegacionUp_->installEventFilter(this);
        connect(spNavegacionUp_, &QSplitter::splitterMoved, this, [this] { mitadNavegacion_ = false; });
    }
    // "Incrementar prepago" on a station in session with a login tops up that account or code.
    grid_->setRecargaCuenta([this](const TTareaCliente &t) { cuentas_->RecargarDesdePuesto(t.Cuenta, t.TipoTarifa); });
}

} // namespace orv
