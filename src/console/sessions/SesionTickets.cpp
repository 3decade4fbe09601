#include "console/sessions/SesionTickets.h"
#include "console/core/ConsoleSettings.h"
#include "console/sessions/Cuentas.h"
#include "console/protocol/StationProtocolWire.h"
#include "shared/tariffs/Tarifas.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include <QHash>
#include <algorithm>
#include <optional>
#include "shared/options/Options.h"

namespace orv {

namespace {

bool esTiempo(const QString &tipo)
{
    return tipo == u"2" || tipo == u"9";
}

// A station opened from the keypad belongs to no account.
void sinCuenta(TTareaCliente &t)
{
    t.Cuenta.clear();
    t.CuentaNuevaClave.clear();
    t.Pass.clear();
}

} // namespace

// --- VistaTicket -----------------------------------------------------------------------------------

QString VistaTicket::labelTop(const QString &totalimp, const QLocale &locale) const
{
    if (conTicket)
        return QStringLiteral("Ticket : ") + numero + QStringLiteral("   ") + QStringLiteral("Total Ticket : ")
            + total.toCurrencyStringExact(locale);
    return totalimp + total.toCurrencyStringExact(locale);
}

QStringList VistaTicket::lineasCambio(const QString &totalimp, const QLocale &locale) const
{
    return {conTicket ? QStringLiteral("Total Ticket:") : totalimp, QString(), aCobrar().toCurrencyStringExact(locale)};
}

// --- SesionTickets ---------------------------------------------------------------------------------

SesionTickets::SesionTickets(std::function<Database *()> db, CuentasConsola &cuentas, StationModel *model)
    : db_(std::move(db)), cuentas_(cuentas), model_(model)
{
}

Database &SesionTickets::db()
{
    Database *d = db_ ? db_() : nullptr;
    if (!d)
        throw DbError(QStringLiteral("There is no database connection."));
    return *d;
}

TicketService SesionTickets::servicio()
{
    return TicketService(db(), operador_ ? operador_() : QString());
}

int SesionTickets::IdTaxGeneral() const
{
    return idTaxGeneral_ ? idTaxGeneral_() : consoleSettings().IdTaxGeneral;
}

bool SesionTickets::tickCargo()
{
    return loadOptions(db(), {QStringLiteral("tick_cargo")}).tick_cargo;
}

int SesionTickets::ivaGen()
{
    return loadOptions(db(), {QStringLiteral("iva_gen")}).iva_gen;
}

TTareaCliente *SesionTickets::puesto(int npuesto) const
{
    return model_ ? model_->BuscarPuesto(npuesto) : nullptr;
}

QString SesionTickets::TextoLineaPuesto(int npuesto, std::int64_t segundos) const
{
    const QString prefijo = textoPuesto_ ? textoPuesto_() : QStringLiteral("Puesto ");
    return (prefijo + QString::number(npuesto) + QLatin1Char(' ') + FormatoHMS(segundos))
        .left(AnchoTextoLinea);
}

LineaTicket SesionTickets::LineaPuesto(int npuesto, std::int64_t segundos, Money importe) const
{
    LineaTicket l;
    l.idArt = -1;
    l.importe = importe;
    l.cant = 1;
    l.precio = importe;
    l.articulo = TextoLineaPuesto(npuesto, segundos);
    l.bono = false;
    l.idTax = IdTaxGeneral();
    l.bajarStock = false;
    return l;
}

VistaTicket SesionTickets::VistaDeTicket(TicketService &s, int idTick)
{
    VistaTicket v;
    const std::optional<TicketLeido> t = s.LeerTicket(idTick);
    if (!t)
        return v;
    v.conTicket = true;
    v.numero = t->numero;
    v.idTick = t->idTick;
    v.total = t->importe;
    for (const LineaLeida &l : s.LineasTicket(idTick))
        v.filas << VistaTicket::Fila{l.articulo, l.cant, l.importe};
    return v;
}

// --- End of a session ------------------------------------------------------------------------------

void SesionTickets::CerrarTicketContador(const QString &, const QString &, const QString &puesto,
                                         const QString &cuenta, std::int64_t segundosSesion, Money coste, int modo,
                                         const QString &ticket)
{
    if (!cuenta.isEmpty() || modo != 1 || ticket.trimmed().isEmpty())
        return;
    TicketService s = servicio();
    const std::optional<TicketLeido> t = s.BuscarTicket(ticket);
    if (!t)
        return;
    const int npuesto = puesto.toInt();
    VistaTicket v;
    if (IdTaxGeneral() != 0) {
        Transaction tx(db());
        s.SumarSesion(t->idTick, npuesto, coste, ModoContador);
        s.InsertarLinTicket(t->idTick, LineaPuesto(npuesto, segundosSesion, coste));
        tx.commit();
        v = VistaDeTicket(s, t->idTick);
    } else {
        // No ticket is written: the window shows the ticket's lines and this session beside them.
        for (const LineaLeida &l : s.LineasTicket(t->idTick))
            v.filas << VistaTicket::Fila{l.articulo, l.cant, l.importe};
        v.filas << VistaTicket::Fila{TextoLineaPuesto(npuesto, segundosSesion), 1, coste};
        v.total = t->importe + coste;
    }
    if (alCompletar_)
        alCompletar_(v);
}

void SesionTickets::CargarSesionCuenta(const QString &cuenta, const QString &puesto, Money credito, Money coste,
                                       std::int64_t creditoTiempo, std::int64_t segundosContador, std::int64_t,
                                       const QString &ticket, const QString &tipoCuenta)
{
    // The login left the accounts in use when the station was cleared; this is the database's part.
    Database &d = db();
    Transaction tx(d);
    TicketService s = servicio();
    const bool porTiempo = esTiempo(tipoCuenta);

    // A point-of-sale ticket attached to the station goes on the account first.
    Money T;
    if (!ticket.trimmed().isEmpty() && tickCargo()) {
        if (const std::optional<TicketLeido> tk = s.BuscarTicket(ticket)) {
            T = tk->importe;
            const CambioSaldo c = cuentas_.CargarCreditoCuenta(cuenta, T);
            const Money antes = c.existe ? c.antes : credito;
            cuentas_.Update_Mov_Cuenta(cuenta, ticket, QStringLiteral("TICKET: ") + ticket, antes, -T, antes - T, false);
            const QString aCuenta = QStringLiteral("A CUENTA: ") + cuenta;
            d.exec(QStringLiteral("INSERT INTO lintick (id_tick, articulo, cant, importe, precio, idtax) "
                                  "VALUES (?, ?, 1, ?, ?, ?)"),
                   {tk->idTick, aCuenta.left(AnchoTextoLinea), Dialect::moneyValue(-T), Dialect::moneyValue(-T),
                    ivaGen()});
            // Lowered by what was put on the account, not set to 0: an amount added meanwhile stays due.
            d.exec(QStringLiteral("UPDATE ticket SET importe = COALESCE(importe, 0) - ?, observaciones = ? WHERE id_tick = ?"),
                   {Dialect::moneyValue(T), aCuenta, tk->idTick});
        }
    }

    const QString ticketMov = ticket + QLatin1Char(' ');
    if (!porTiempo) {
        // The session's cost, from the balance the account holds now (after the ticket).
        const CambioSaldo c = cuentas_.CargarCreditoCuenta(cuenta, coste);
        const Money antes = c.existe ? c.antes : credito - T;
        cuentas_.Update_Mov_Cuenta(cuenta, ticketMov,
                                   QStringLiteral("EQUIPO ") + puesto + QStringLiteral("  ")
                                       + FormatoHMS(segundosContador),
                                   antes, -coste, antes - coste, false);
    } else {
        // The time used: the session's time credit less what was left (never less than nothing).
        const std::int64_t queda = std::clamp<std::int64_t>(segundosContador, 0, std::max<std::int64_t>(creditoTiempo, 0));
        const std::int64_t usado = creditoTiempo - queda;
        const CambioTiempo c = cuentas_.CargarTiempoCuenta(cuenta, usado);
        const std::int64_t antes = c.existe ? c.antes : creditoTiempo;
        const std::int64_t despues = c.existe ? c.despues : queda;
        cuentas_.Update_Mov_Ti_Cuenta(cuenta, ticketMov,
                                      QStringLiteral("PUESTO ") + puesto + QStringLiteral("  ")
                                          + FormatoHMS(usado),
                                      antes - despues, antes, despues, false, true);
    }
    tx.commit();
}

// --- Keypad routines -------------------------------------------------------------------------------

SesionTickets::PuestosElegidos SesionTickets::PuestosLibres(const QList<SeleccionPuesto> &seleccion)
{
    // A session that ended but was not closed yet is closed first, and only free stations open:
    // a session running at a station is never taken over.
    PuestosElegidos libres;
    for (const SeleccionPuesto &sp : seleccion) {
        TTareaCliente *t = puesto(sp.NPuesto);
        if (!t)
            continue;
        if (model_)
            model_->CerrarSesionPendiente(*t);
        if (t->Estado == StationState::Libre)
            libres << std::make_pair(t, sp);
    }
    return libres;
}

void SesionTickets::AbrirContador(const PuestosElegidos &libres, const QString &nombreTarifa, const QString &tipo)
{
    for (const auto &[t, sp] : libres) {
        t->SegPrepago = 0;
        t->Estado = StationState::Contador;
        t->PendingCommand = Comando::Ninguno;
        t->TipoTarifa = tipo;
        t->Tarifa = nombreTarifa;
        t->TarifaActual = model_ ? model_->tarifas().BuscarTarifa(nombreTarifa) : nullptr;
        t->Descuento = 0;
        sinCuenta(*t);
    }
    if (model_) {
        QList<const TTareaCliente *> abiertos;
        for (const auto &[t, sp] : libres)
            abiertos << t;
        model_->GuardarSesiones(abiertos);
    }
}

VistaTicket SesionTickets::AbrirSesionesPuestos(const QList<SeleccionPuesto> &seleccion, int opcion,
                                                const QString &nombreTarifa, bool porFranja, Money totalPrepago)
{
    VistaTicket v;
    const QString tipo = porFranja ? QStringLiteral("1") : QStringLiteral("0");
    const PuestosElegidos libres = PuestosLibres(seleccion);
    if (opcion == 1) {
        AbrirContador(libres, nombreTarifa, tipo);
        v.puestosVendidos = int(libres.size());
        return v;
    }

    if (libres.isEmpty())
        return v;   // nothing to sell: no ticket
    const bool conTicket = IdTaxGeneral() != 0;
    Database &d = db();
    Transaction tx(d);
    TicketService s = servicio();
    // A station whose ticket is gone (its number names no ticket any more) is placed on the new
    // ticket like a station without one: a sale is always recorded. The new ticket carries exactly
    // the stations placed on it: its amount is the sum of theirs.
    QList<std::optional<TicketLeido>> suyo;
    Money importeNuevo;
    for (auto &[t, sp] : libres) {
        suyo << (t->Ticket.trimmed().isEmpty() ? std::nullopt : s.BuscarTicket(t->Ticket));
        if (!suyo.last())
            importeNuevo += sp.Importe;
    }
    std::optional<TicketEmitido> nuevo;
    QList<VistaTicket::Fila> filasNuevo;

    // The database first: should it fail, no station is left with a ticket that was rolled back.
    QList<QString> ticketDe;
    QHash<TTareaCliente *, Money> porCobrar;
    for (int i = 0; i < libres.size(); ++i) {
        auto &[t, sp] = libres[i];
        const QString texto = TextoLineaPuesto(t->NPuesto, sp.Segundos);
        QString ticket = t->Ticket;
        if (const std::optional<TicketLeido> &tk = suyo.at(i)) {
            // A sale annotated on the station was not paid with this prepaid time: it stays owed.
            porCobrar[t] += tk->importe;
            if (conTicket) {
                s.InsertarLinTicket(tk->idTick, LineaPuesto(t->NPuesto, sp.Segundos, sp.Importe));
                s.SumarSesion(tk->idTick, t->NPuesto, sp.Importe, ModoPrepago);
                v = VistaDeTicket(s, tk->idTick);
            } else {
                v = VistaTicket();
                for (const LineaLeida &l : s.LineasTicket(tk->idTick))
                    v.filas << VistaTicket::Fila{l.articulo, l.cant, l.importe};
                v.filas << VistaTicket::Fila{texto, 1, sp.Importe};
                v.total = tk->importe + sp.Importe;
            }
        } else if (conTicket) {
            if (!nuevo) {
                TicketEmitido e;
                e.numero = s.SiguienteNumTicket();
                e.idTick = s.InsertarTicket(e.numeroTexto(), importeNuevo, t->NPuesto, ModoPrepago, false);
                nuevo = e;
            }
            s.InsertarLinTicket(nuevo->idTick, LineaPuesto(t->NPuesto, sp.Segundos, sp.Importe));
            ticket = nuevo->numeroTexto();
            filasNuevo << VistaTicket::Fila{texto, 1, sp.Importe};
            v = VistaTicket();
            v.conTicket = true;
            v.numero = nuevo->numeroTexto();
            v.idTick = nuevo->idTick;
            v.total = importeNuevo;
            v.filas = filasNuevo;
        } else {
            filasNuevo << VistaTicket::Fila{texto, 1, sp.Importe};
            v = VistaTicket();
            v.total = totalPrepago;
            v.filas = filasNuevo;
            v.imprimir = false;
        }
        ticketDe << ticket;
    }

    // The sessions are written with their ticket: a crash after the commit cannot lose them.
    CambioSesiones cambio(model_);
    for (int i = 0; i < libres.size(); ++i) {
        auto &[t, sp] = libres[i];
        cambio.anotar(*t);
        t->Pagado = Money();
        t->SegPrepago = sp.Segundos;
        t->CostePrepago = sp.Importe;
        t->Ticket = ticketDe.at(i);
        if (porCobrar.contains(t)) {
            t->PorCobrar += porCobrar.value(t);
            if (t->TicketPorCobrar.isEmpty())
                t->TicketPorCobrar = ticketDe.at(i);
        }
        t->Tarifa = nombreTarifa;
        t->TipoTarifa = tipo;
        t->Estado = StationState::Prepago;
        t->PendingCommand = Comando::Ninguno;
        t->Descuento = 0;
        sinCuenta(*t);
    }
    cambio.guardar();
    tx.commit();
    cambio.confirmar();
    // What the change dialog asks: the prepaid time sold now (earlier sales on a ticket stay owed).
    Money venta;
    for (auto &[t, sp] : libres)
        venta += sp.Importe;
    v.venta = venta;
    v.puestosVendidos = int(libres.size());
    return v;
}

VistaTicket SesionTickets::RecargarPrepagoPuestos(const QList<SeleccionPuesto> &seleccion, Money totalPrepago)
{
    VistaTicket v;
    QList<std::pair<TTareaCliente *, SeleccionPuesto>> puestos;
    Money venta;
    for (const SeleccionPuesto &sp : seleccion) {
        TTareaCliente *t = puesto(sp.NPuesto);
        if (t) {
            puestos << std::make_pair(t, sp);
            venta += sp.Importe;
        }
    }
    if (puestos.isEmpty())
        return v;
    // The ticket and the sessions in one transaction: a top-up that could not be recorded is not
    // given, and one recorded is not lost by a crash before the next autosave.
    Database &d = db();
    Transaction tx(d);
    QList<QString> ticketDe;
    if (IdTaxGeneral() != 0) {
        // Every station's top-up goes on its ticket, not only the last one's: none is left
        // unrecorded. A station whose ticket is gone (removed, or its number names none) gets a
        // new one, shared by all such stations of the top-up, as a prepaid open would: a sale is
        // always recorded.
        TicketService s = servicio();
        Money importeNuevo;
        QList<bool> sinTicket;
        for (auto &[t, sp] : puestos) {
            const bool falta = t->Ticket.trimmed().isEmpty() || !s.BuscarTicket(t->Ticket);
            sinTicket << falta;
            if (falta)
                importeNuevo += sp.Importe;
        }
        std::optional<TicketEmitido> nuevo;
        for (int i = 0; i < puestos.size(); ++i) {
            auto &[t, sp] = puestos[i];
            int idTick;
            QString numero = t->Ticket;
            if (sinTicket.at(i)) {
                if (!nuevo) {
                    TicketEmitido e;
                    e.numero = s.SiguienteNumTicket();
                    e.idTick = s.InsertarTicket(e.numeroTexto(), importeNuevo, t->NPuesto, ModoPrepago, false);
                    nuevo = e;
                }
                idTick = nuevo->idTick;
                numero = nuevo->numeroTexto();
                s.InsertarLinTicket(idTick, LineaPuesto(t->NPuesto, sp.Segundos, sp.Importe));
            } else {
                idTick = s.BuscarTicket(t->Ticket)->idTick;
                s.InsertarLinTicket(idTick, LineaPuesto(t->NPuesto, sp.Segundos, sp.Importe));
                s.SumarSesion(idTick, t->NPuesto, sp.Importe, ModoPrepago);
            }
            ticketDe << numero;
            v = VistaDeTicket(s, idTick);
        }
    }
    CambioSesiones cambio(model_);
    QList<TTareaCliente *> otroTicket;
    for (int i = 0; i < puestos.size(); ++i) {
        auto &[t, sp] = puestos[i];
        cambio.anotar(*t);
        if (i < ticketDe.size() && ticketDe.at(i) != t->Ticket) {
            t->Ticket = ticketDe.at(i);
            otroTicket << t;
        }
        t->SegPrepago += sp.Segundos;
        t->CostePrepago += sp.Importe;
        t->Pagado += sp.Importe;
        t->Tiempo += sp.Segundos * 1000;
        if (t->TipoTarifa != u"3")
            t->Coste += sp.Importe;
        t->PendingCommand = Comando::OffGnip;
    }
    cambio.guardar();
    tx.commit();
    cambio.confirmar();
    if (model_)
        for (TTareaCliente *t : std::as_const(otroTicket))
            model_->grid().RepintarFila(t->Indice);
    if (IdTaxGeneral() == 0) {
        const auto &[t, sp] = puestos.last();
        v.total = totalPrepago;
        v.filas << VistaTicket::Fila{TextoLineaPuesto(t->NPuesto, t->SegPrepago), 1, sp.Importe};
        v.imprimir = false;
    }
    // What is owed now is this top-up, not the ticket's earlier sales, already paid.
    v.venta = venta;
    v.puestosVendidos = int(puestos.size());
    return v;
}

QString SesionTickets::TicketCierreContador(const QList<SeleccionPuesto> &seleccion)
{
    if (IdTaxGeneral() == 0)
        return {};
    QList<TTareaCliente *> sinTicket;
    for (const SeleccionPuesto &sp : seleccion) {
        TTareaCliente *t = puesto(sp.NPuesto);
        if (t && !t->Finalizada && t->Estado == StationState::Contador && t->Cuenta.isEmpty() && t->Ticket.isEmpty())
            sinTicket << t;
    }
    if (sinTicket.isEmpty())
        return {};
    // The stations carry the ticket on disk from the moment it exists: the sessions it waits for
    // are never closed without it.
    Database &d = db();
    Transaction tx(d);
    TicketService s = servicio();
    const TicketEmitido e = s.EmitirTicket(Money(), sinTicket.first()->NPuesto, QString(), false);
    CambioSesiones cambio(model_);
    for (TTareaCliente *t : sinTicket) {
        cambio.anotar(*t);
        t->Ticket = e.numeroTexto();
    }
    cambio.guardar();
    tx.commit();
    cambio.confirmar();
    return e.numeroTexto();
}

void SesionTickets::AnotarTicketPuestos(const QList<SeleccionPuesto> &seleccion, int numTicket)
{
    PonerTicketPuestos(seleccion, QString::number(numTicket));
}

void SesionTickets::QuitarTicketPuestos(const QList<SeleccionPuesto> &seleccion)
{
    PonerTicketPuestos(seleccion, QString());
}

void SesionTickets::PonerTicketPuestos(const QList<SeleccionPuesto> &seleccion, const QString &ticket)
{
    // Saved as it is made: the session's close completes this ticket even after a crash.
    Database &d = db();
    Transaction tx(d);
    CambioSesiones cambio(model_);
    QList<TTareaCliente *> cambiados;
    for (const SeleccionPuesto &sp : seleccion) {
        if (TTareaCliente *t = puesto(sp.NPuesto)) {
            cambio.anotar(*t);
            t->Ticket = ticket;
            cambiados << t;
        }
    }
    cambio.guardar();
    tx.commit();
    cambio.confirmar();
    if (model_)
        for (TTareaCliente *t : std::as_const(cambiados))
            model_->grid().RepintarFila(t->Indice);
}

} // namespace orv
