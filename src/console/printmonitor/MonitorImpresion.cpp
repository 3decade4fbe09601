/*
 * Keeps the print monitor's state and takes the decisions on its jobs. The state is the printers
 * being watched and one list of jobs, each of them queued, cancelled or printed. Protocol signals
 * bring jobs in. A paused job is copied onto its station's task and listed. It is then decided at
 * once, approved or cancelled, unless the station pauses printing, in which case it waits for the
 * operator. A confirmed print charges the job to its account or to a ticket, logs it and moves it
 * to the printed list. Decisions go back through the task's IMPCON fields, and every change to the
 * list emits cambiado.
 */
#include "console/printmonitor/MonitorImpresion.h"
#include "console/sessions/Cuentas.h"
#include "shared/stationlog/SessionLog.h"
#include "console/stations/StationModel.h"
#include "console/protocol/StationProtocol.h"
#include "console/stations/TareaCliente.h"
#include "platform/Clock.h"
#include "shared/tickets/TicketService.h"
#include "shared/db/Database.h"
#include <QLocale>
#include <algorithm>
#include <utility>
#include <limits>
#include "shared/db/MensajesBD.h"
#include "shared/options/Options.h"

namespace orv {

std::int64_t TTrabajo::unidades() const
{
    // Negative pages or copies count as zero, and the product is taken in 64 bits. For example,
    // 100 pages × 3 copies is 300 units, and -5 pages × 3 copies is 0.
    return std::int64_t(std::max(Paginas, 0)) * std::int64_t(std::max(Copias, 0));
}

MonitorImpresion::MonitorImpresion(StationModel &model, CuentasConsola &cuentas, Entorno env, QObject *parent)
    : QObject(parent), model_(model), cuentas_(cuentas), env_(std::move(env))
{
}

void MonitorImpresion::conectar(StationProtocol *protocolo)
{
    if (!protocolo)
        return;
    // A signal that carries a null task is dropped.
    connect(protocolo, &StationProtocol::trabajoPausado, this,
            [this](TTareaCliente *t, const protocolo::Imppau &j) { if (t) TrabajoPausado(*t, j); });
    connect(protocolo, &StationProtocol::trabajoConfirmado, this,
            [this](TTareaCliente *t, const protocolo::Impcon &j) {
                if (!t)
                    return;
                // A database failure while charging a confirmed job is turned into an errorCobro
                // message, so it does not escape the slot.
                try {
                    TrabajoConfirmado(*t, j);
                } catch (const DbError &e) {
                    emit errorCobro(mensajeBD(e));
                }
            });
}

QString MonitorImpresion::tr2(const QString &key, const QString &fallback) const
{
    // Without a text function, every label is its Spanish fallback.
    return env_.texto ? env_.texto(key, fallback) : fallback;
}

TTareaCliente *MonitorImpresion::puesto(int npuesto) const
{
    // Null when the model has no task for that station number.
    return model_.BuscarPuesto(npuesto);
}

int MonitorImpresion::posicion(int id) const
{
    // Looks up the job's monitor Id, not its station job number; returns -1 when no entry has it.
    for (int i = 0; i < trabajos_.size(); ++i)
        if (trabajos_.at(i).Id == id)
            return i;
    return -1;
}

// --- The tree ------------------------------------------------------------------------------------

void MonitorImpresion::ConstruirMonitor(bool activar, const QList<TImpresora> &impresoras)
{
    // Rebuilding drops every listed job together with the printers. With activar false, the
    // monitor ends with neither.
    impresoras_.clear();
    trabajos_.clear();
    if (activar)
        for (const TImpresora &i : impresoras)
            if (indiceImpresora(i.Nombre) < 0)   // a name listed twice is one printer
                impresoras_ << i;
    emit cambiado();
}

void MonitorImpresion::ConstruirMonitorDesdeBase()
{
    Database *db = env_.database ? env_.database() : nullptr;
    // Throws DbError when there is no database. With Activar_Monitor off, no printer is read and
    // the monitor ends empty.
    if (!db)
        throw DbError(QStringLiteral("There is no database connection."));
    const bool activar = loadOptions(*db, {QStringLiteral("Activar_Monitor")}).Activar_Monitor;
    QList<TImpresora> lista;
    if (activar) {
        // Rows come in ID order. ConstruirMonitor keeps the first of any repeated name.
        Query q = db->query(QStringLiteral("SELECT Nom, cod_Art FROM impresoras ORDER BY ID"));
        q.exec();
        while (q.next())
            lista << TImpresora{q.value(0).toString(), q.value(1).toString()};
    }
    ConstruirMonitor(activar, lista);
}

int MonitorImpresion::indiceImpresora(const QString &nombre) const
{
    for (int i = 0; i < impresoras_.size(); ++i)
        if (impresoras_.at(i).Nombre == nombre)
            return i;
    return -1;
}

QList<TTrabajo> MonitorImpresion::enCola(const QString &impresora) const
{
    // Queued means neither printed nor cancelled; cancelled jobs are listed separately by
    // cancelados.
    QList<TTrabajo> r;
    for (const TTrabajo &j : trabajos_)
        if (!j.Impreso && !j.Cancelado && j.Impresora == impresora)
            r << j;
    return r;
}

QList<TTrabajo> MonitorImpresion::cancelados(const QString &impresora) const
{
    QList<TTrabajo> r;
    for (const TTrabajo &j : trabajos_)
        if (j.Cancelado && j.Impresora == impresora)
            r << j;
    return r;
}

QList<TTrabajo> MonitorImpresion::impresos() const
{
    QList<TTrabajo> r;
    // Printed jobs of every printer, in the order they printed, since TrabajoImpreso moves each
    // one to the end of the list.
    for (const TTrabajo &j : trabajos_)
        if (j.Impreso)
            r << j;
    return r;
}

const TTrabajo *MonitorImpresion::trabajo(int id) const
{
    const int i = posicion(id);
    // The pointer points into trabajos_ and is valid only until the list changes.
    return i < 0 ? nullptr : &trabajos_.at(i);
}

QString MonitorImpresion::textoImpresora(const QString &nombre) const
{
    const qsizetype n = enCola(nombre).size();
    // For example, printer P1 with one queued job gives "P1 - 1 documento en cola", and with two
    // jobs the plural text.
    return nombre + QStringLiteral(" - ") + QString::number(n) + u' '
           + (n == 1 ? tr2(QStringLiteral("DocumentoEnCola"), QStringLiteral("documento en cola"))
                     : tr2(QStringLiteral("DocumentosEnCola"), QStringLiteral("documentos en cola")));
}

QString MonitorImpresion::textoNoIniciado() const
{
    return tr2(QStringLiteral("MonitorNoIniciado"), QStringLiteral("Monitor no iniciado"));
}

QString MonitorImpresion::textoImpresos() const
{
    return tr2(QStringLiteral("TrabajosImpresos"), QStringLiteral("Trabajos impresos")) + QStringLiteral(" - ")
           + QString::number(impresos().size());
}

QString MonitorImpresion::textoTrabajo(const TTrabajo &j) const
{
    // Station, document, pages, copies, user (the anonymous label when there is no account) and
    // time. The cancelled note and the summary-sheet error are appended only when they apply.
    return tr2(QStringLiteral("Puesto"), QStringLiteral("Puesto")) + u' ' + QString::number(j.NPuesto)
           + QStringLiteral(" - ") + j.Documento + QStringLiteral(", ")
           + tr2(QStringLiteral("Paginas"), QStringLiteral("Páginas")) + QStringLiteral(": ") + QString::number(j.Paginas)
           + QStringLiteral(", ") + tr2(QStringLiteral("Copias"), QStringLiteral("Copias")) + QStringLiteral(": ")
           + QString::number(j.Copias) + QStringLiteral(" - ") + tr2(QStringLiteral("Usuario"), QStringLiteral("Usuario"))
           + QStringLiteral(": ") + (j.Cuenta.isEmpty() ? tr2(QStringLiteral("Anonimo"), QStringLiteral("Anónimo")) : j.Cuenta)
           + QStringLiteral(" - ") + j.Hora
           + (j.Cancelado ? QStringLiteral(" - ")
                                + tr2(QStringLiteral("CanceladoSinCredito"), QStringLiteral("Cancelado: sin crédito de impresión"))
                          : QString())
           + (j.ErrorResumen.isEmpty() ? QString()
                                       : QStringLiteral(" - ")
                                             + tr2(QStringLiteral("ResumenNoImpreso"), QStringLiteral("Resumen no impreso"))
                                             + QStringLiteral(": ") + j.ErrorResumen);
}

// --- Jobs arriving -------------------------------------------------------------------------------

int MonitorImpresion::TrabajoPausado(TTareaCliente &t, const protocolo::Imppau &p)
{
    // A job for a printer the monitor does not watch is ignored and answers 0.
    if (indiceImpresora(p.impresora) < 0)
        return 0;
    const QDateTime ahora = model_.clock().now();
    const QLocale loc;
    // The job is first stored on the station's task, with date and time in the default locale's
    // short formats. The list entry is then built from those task fields.
    t.TrabajoPuesto = t.NPuesto;
    t.TrabajoGrupo = t.Grupo;
    t.TrabajoCuenta = t.Cuenta;
    t.TrabajoImpresora = p.impresora;
    t.TrabajoNumero = p.numero;
    t.TrabajoDocumento = p.documento;
    t.TrabajoPaginas = p.paginas;
    t.TrabajoCopias = p.copias;
    t.TrabajoFecha = loc.toString(ahora.date(), QLocale::ShortFormat);
    t.TrabajoHora = loc.toString(ahora.time(), QLocale::ShortFormat);

    TTrabajo j;
    j.Id = siguienteId_++;
    j.NPuesto = t.TrabajoPuesto;
    j.Grupo = t.TrabajoGrupo;
    j.Cuenta = t.TrabajoCuenta;
    j.Anonimo = j.Cuenta.isEmpty();
    j.Impresora = t.TrabajoImpresora;
    j.Numero = t.TrabajoNumero;
    j.Documento = t.TrabajoDocumento;
    j.Paginas = t.TrabajoPaginas;
    j.Copias = t.TrabajoCopias;
    j.Fecha = t.TrabajoFecha;
    j.Hora = t.TrabajoHora;
    // The same job announced again (the station repeats its line) replaces the entry rather than
    // listing the job twice.
    for (int i = trabajos_.size() - 1; i >= 0; --i) {
        const TTrabajo &o = trabajos_.at(i);
        if (!o.Impreso && o.NPuesto == j.NPuesto && o.Impresora == j.Impresora && o.Numero == j.Numero)
            trabajos_.removeAt(i);
    }
    trabajos_ << j;
    // TrabajoEntrada ties the station to its latest job; cancelar resets it to -1 when that job
    // goes.
    t.TrabajoEntrada = j.Id;
    emit cambiado();
    emit trabajoAnadido(j.Id);

    // A station that pauses printing leaves the job queued for the operator's decision.
    if (!t.PausarImpresion) {
        // The automatic decision: approved when the credit covers it, cancelled otherwise.
        if (!AprobarTrabajo(t, j))
            cancelar(t, j.Id, protocolo::ImpconCanceladoAuto);
    }
    return j.Id;
}

int MonitorImpresion::TrabajoConfirmado(TTareaCliente &t, const protocolo::Impcon &c)
{
    // Only an approved job that the station reports as printed is charged. Any other confirmation
    // is ignored and answers 0.
    if (c.decision != protocolo::ImpconAprobado || !c.impreso)
        return 0;
    for (const TTrabajo &j : trabajos_) {
        // Takes the first queued entry with the same station, printer and station job number.
        if (!j.Impreso && !j.Cancelado && j.NPuesto == t.NPuesto && j.Impresora == c.impresora && j.Numero == c.numero) {
            const TTrabajo copia = j;
            t.TrabajoPaginas = copia.Paginas;
            t.TrabajoCopias = copia.Copias;
            t.TrabajoEntrada = copia.Id;
            // If CobrarTrabajo throws, TrabajoImpreso is not reached, so the job stays queued and
            // the exception reaches the handler in conectar.
            CobrarTrabajo(t, copia);
            TrabajoImpreso(copia.Id);
            return copia.Id;
        }
    }
    return 0;
}

// --- Decisions -----------------------------------------------------------------------------------

namespace {
// Queues a decision ("IMPCON") for the station: every decision goes out once, in the order taken.
// An approval goes as the text command (sent before any pending command); the others as the
// command, unless a chat text still waits to go out: then as the text command too, and the texts
// follow.
void enviarDecision(TTareaCliente &t, const QString &impresora, int numero, int decision)
{
    t.ImpconImpresora = impresora;
    t.ImpconTrabajo = numero;
    t.ImpconDecision = decision;
    // The Impcon fields hold only the latest decision, while DecisionesImpcon keeps every decision
    // in order.
    t.DecisionesImpcon.append({decision, impresora, numero});
    // A cancellation, with no command pending or with ImpCon already pending, becomes the pending
    // ImpCon command. With any other command pending, it goes as the text command.
    if (decision == protocolo::ImpconAprobado || (t.PendingCommand == Comando::Msg && !t.ChatEnviar.isEmpty())
        || (t.PendingCommand != Comando::Ninguno && t.PendingCommand != Comando::ImpCon))
        t.ComandoTexto = protocolo::ComandoTextoImpcon;
    else
        t.PendingCommand = Comando::ImpCon;
}
} // namespace

bool MonitorImpresion::AprobarTrabajo(TTareaCliente &t, const TTrabajo &j)
{
    // Requires Aci and units within the credit. For example, 10 pages × 2 copies = 20 passes with
    // credit 20 and fails with 19. Nothing is deducted here; CobrarTrabajo deducts when the print
    // is confirmed.
    if (!t.Aci || j.unidades() > std::int64_t(t.CreditoImpresion))
        return false;
    enviarDecision(t, j.Impresora, j.Numero, protocolo::ImpconAprobado);
    return true;
}

MonitorImpresion::Resultado MonitorImpresion::ComprobarUsuario(int id) const
{
    const TTrabajo *j = trabajo(id);
    if (!j || j->Impreso || j->Cancelado)
        return Resultado::NoTrabajo;
    const TTareaCliente *t = puesto(j->NPuesto);
    // Accounts are compared ignoring case. A station with no task answers NoUsuario.
    return t && t->Cuenta.compare(j->Cuenta, Qt::CaseInsensitive) == 0 ? Resultado::Hecho : Resultado::NoUsuario;
}

MonitorImpresion::Resultado MonitorImpresion::ImprimirTrabajo(int id, bool conResumen)
{
    const int i = posicion(id);
    if (i < 0 || trabajos_.at(i).Impreso || trabajos_.at(i).Cancelado)
        return Resultado::NoTrabajo;
    TTrabajo &j = trabajos_[i];
    TTareaCliente *t = puesto(j.NPuesto);
    if (!t || t->Cuenta.compare(j.Cuenta, Qt::CaseInsensitive) != 0)
        return Resultado::NoUsuario;
    // The summary choice is stored before the credit check, so it stays set even when the answer
    // is NoCreditoImpresion.
    j.ConResumen = conResumen;
    // A session without an account has no print credit: the operator's print grants exactly the
    // job's need (with or without the summary sheet).
    if (t->Cuenta.isEmpty()) {
        t->Aci = true;
        // The grant is clamped to the int32 range; a job of 3,000,000,000 units is granted
        // 2,147,483,647.
        t->CreditoImpresion = std::int32_t(std::min<std::int64_t>(j.unidades(), std::numeric_limits<std::int32_t>::max()));
    }
    if (!AprobarTrabajo(*t, j))
        return Resultado::NoCreditoImpresion;
    // The job stays queued until the station confirms that it printed.
    emit cambiado();
    return Resultado::Hecho;
}

void MonitorImpresion::cancelar(TTareaCliente &t, int id, int decision)
{
    const int i = posicion(id);
    if (i < 0)
        return;
    TTrabajo &j = trabajos_[i];
    // The decision is recorded on the entry before it is sent and before the entry is kept or
    // removed.
    j.Decision = decision;
    enviarDecision(t, j.Impresora, j.Numero, decision);
    if (decision == protocolo::ImpconCanceladoAuto) {
        // Nobody decided this one at the desk: it stays on show, marked, so the operator can see
        // (and tell the customer) that it was refused.
        j.Cancelado = true;
        // sobran starts at minus the limit, so it ends as the number of cancelled jobs above
        // MaxCancelados. With a limit of 20 and 22 cancelled, the two earliest in the list are
        // removed.
        int sobran = -MaxCancelados;
        for (const TTrabajo &o : std::as_const(trabajos_))
            sobran += o.Cancelado ? 1 : 0;
        for (int k = 0; k < trabajos_.size() && sobran > 0;) {
            if (trabajos_.at(k).Cancelado) {
                trabajos_.removeAt(k);
                --sobran;
            } else {
                ++k;
            }
        }
    } else {
        // An operator's cancellation, or any other decision code, drops the job from the list at
        // once.
        trabajos_.removeAt(i);
    }
    if (t.TrabajoEntrada == id)
        t.TrabajoEntrada = -1;
    emit cambiado();
}

// automatico picks the decision code. Only a queued job whose station has a task can be cancelled.
bool MonitorImpresion::CancelarTrabajo(int id, bool automatico)
{
    const TTrabajo *j = trabajo(id);
    if (!j || j->Impreso || j->Cancelado)
        return false;
    TTareaCliente *t = puesto(j->NPuesto);
    if (!t)
        return false;
    cancelar(*t, id, automatico ? protocolo::ImpconCanceladoAuto : protocolo::ImpconCanceladoOperador);
    return true;
}

void MonitorImpresion::CancelarTodosLosTrabajos(const QString &impresora)
{
    if (indiceImpresora(impresora) < 0)
        return;
    // Removes every unprinted job of the printer, cancelled ones included. Each task in the model
    // then gets a cancellation with job number 0 for that printer, whether or not it had jobs
    // there.
    trabajos_.erase(std::remove_if(trabajos_.begin(), trabajos_.end(),
                                   [&](const TTrabajo &j) { return !j.Impreso && j.Impresora == impresora; }),
                    trabajos_.end());
    for (const auto &t : model_.ListaTareas()) {
        enviarDecision(*t, impresora, 0, protocolo::ImpconCanceladoOperador);
    }
    emit cambiado();
}

bool MonitorImpresion::IntentarReimprimir(int id)
{
    const TTrabajo *j = trabajo(id);
    // Only printed jobs can be retried; the entry stays in the printed list.
    if (!j || !j->Impreso)
        return false;
    TTareaCliente *t = puesto(j->NPuesto);
    if (!t)
        return false;
    enviarDecision(*t, j->Impresora, j->Numero, protocolo::ImpconReintentar);
    return true;
}

bool MonitorImpresion::EliminarTrabajo(int id)
{
    const int i = posicion(id);
    // Removes one printed or cancelled job; a queued job is refused.
    if (i < 0 || !(trabajos_.at(i).Impreso || trabajos_.at(i).Cancelado))
        return false;
    trabajos_.removeAt(i);
    emit cambiado();
    return true;
}

void MonitorImpresion::EliminarTodosLosTrabajos()
{
    // Clears the printed list only; queued and cancelled jobs stay.
    trabajos_.erase(std::remove_if(trabajos_.begin(), trabajos_.end(), [](const TTrabajo &j) { return j.Impreso; }),
                    trabajos_.end());
    emit cambiado();
}

// --- The charge ----------------------------------------------------------------------------------

void MonitorImpresion::CobrarTrabajo(TTareaCliente &t, const TTrabajo &j)
{
    const std::int64_t n = j.unidades();
    if (!j.Cuenta.isEmpty()) {
        // The job's account. While its session runs the station holds its copies; a report that
        // comes after the session ended (or under another one) is charged from the stored balance
        // and leaves the station's credit alone.
        const bool enSesion = t.Cuenta.compare(j.Cuenta, Qt::CaseInsensitive) == 0;
        Database *dbc = env_.database ? env_.database() : nullptr;
        if (!dbc)
            throw DbError(QStringLiteral("There is no database connection."));
        // Off session, the balance is read from the stored BonoCopias of the job's account.
        const int antes = enSesion ? t.CreditoImpresion
                                   : dbc->scalar(QStringLiteral("SELECT BonoCopias FROM cuentas WHERE login = ?"), {j.Cuenta}).toInt();
        // The balance may go negative. The subtraction is done in 64 bits and clamped at the int32
        // minimum; for example, 5 - 8 gives -3.
        const int despues = int(std::max<std::int64_t>(std::int64_t(antes) - n, std::numeric_limits<std::int32_t>::min()));
        const QString concepto = tr2(QStringLiteral("Puesto"), QStringLiteral("Puesto")) + u' '
                                 + QString::number(j.NPuesto) + QStringLiteral(" - ") + j.Impresora + QStringLiteral(" - ")
                                 + QString::number(n) + u' ' + tr2(QStringLiteral("Copias"), QStringLiteral("Copias"));
        // The movement and the new balance are written in one transaction. The station's credit is
        // updated only after the commit.
        Transaction tx(*dbc);
        // The movement records the amount as "-n", together with the balances before and after.
        cuentas_.Update_Mov_Copias_Cuenta(j.Cuenta, QString(), concepto, u'-' + QString::number(n), antes, despues, false);
        cuentas_.Update_CopiasCuenta(j.Cuenta, despues);
        tx.commit();
        if (enSesion)
            t.CreditoImpresion = despues;
    } else {
        cobrarTicket(t, j);
    }
    // The job's login, not the station's current one: the session may have changed meanwhile.
    model_.EscribirLog(t, j.Cuenta, 0, n, 0, SessionLogEvent::PrintJob, j.Impresora);
}

void MonitorImpresion::cobrarTicket(TTareaCliente &t, const TTrabajo &j)
{
    Database *db = env_.database ? env_.database() : nullptr;
    if (!db)
        throw DbError(QStringLiteral("There is no database connection."));
    const std::int64_t n = j.unidades();
    TicketService s(*db, env_.operador ? env_.operador() : QString());
    Transaction tx(*db);
    // The printer's article code sets the price. Without a code or a matching article no line is
    // made, yet a ticket is still found or issued.
    const QString codigo = db->scalar(QStringLiteral("SELECT cod_Art FROM impresoras WHERE Nom = ?"), {j.Impresora}).toString();
    QList<LineaTicket> lineas;
    if (!codigo.isEmpty()) {
        Query a = db->query(QStringLiteral("SELECT PRECIO, ARTICULO, CODIGO FROM ARTICULOS WHERE CODIGO = ?"));
        a.bind(codigo);
        a.exec();
        if (a.next()) {
            LineaTicket l;
            l.idArt = 0;
            l.precio = Dialect::toMoney(a.value(0));
            // For example, price 0.10 and 30 units give an amount of 3.00 and the article text
            // "Name (30)".
            l.importe = l.precio * n;
            l.cant = double(n);
            const QString articulo = a.value(1).toString();
            // A job with 0 pages keeps the bare article name.
            l.articulo = (j.Paginas == 0 ? articulo : articulo + QStringLiteral(" (") + QString::number(n) + u')').trimmed();
            l.codigo = a.value(2).toString();
            l.bono = true;
            l.idTax = env_.idTaxGeneral ? env_.idTaxGeneral() : 0;
            // The line names no article (0): no stock is lowered for a page.
            l.bajarStock = false;
            lineas << l;
        }
    }
    std::optional<TicketLeido> ticket;
    if (!t.Ticket.isEmpty())
        ticket = s.BuscarTicket(t.Ticket);
    QString numero;
    // An existing ticket gets the lines added to it; otherwise a new ticket is issued for their
    // summed amount.
    if (ticket) {
        if (!lineas.isEmpty())
            s.AnadirLineas(ticket->idTick, lineas);
        numero = ticket->numero;
    } else {
        // No ticket yet (or its number names none any more): one is opened for the job, accounted,
        // station 0, no mode.
        Money importe;
        for (const LineaTicket &l : lineas)
            importe += l.importe;
        const TicketEmitido e = s.EmitirTicket(importe, 0, QString(), true, lineas);
        numero = e.numeroTexto();
    }
    // The added lines and any new ticket are committed together.
    tx.commit();
    // A counter session's close asks its whole ticket, and a free station's ticket is asked by the
    // session that takes it over; a prepaid ticket was paid when it was sold, so nobody would be
    // asked for these copies: the station keeps them owed, for its detail and its next close.
    using S = StationState;
    const bool prepago = t.Estado == S::Prepago || t.Estado == S::Pausado
                         || (t.EstadoAnterior == S::Prepago
                             && (t.Estado == S::Detenido || t.Estado == S::Desactivado || t.Estado == S::Administrador));
    if (prepago) {
        for (const LineaTicket &l : lineas)
            t.PorCobrar += l.importe;
        // Only the first owed ticket number is kept; later ones only add to PorCobrar.
        if (t.TicketPorCobrar.isEmpty())
            t.TicketPorCobrar = numero;
        t.RedibujarDetalle = true;
    }
    // The station takes the ticket number when it had none or when its number named no ticket, and
    // is then repainted.
    if (t.Ticket.isEmpty() || !ticket) {
        t.Ticket = numero;
        if (env_.repintar)
            env_.repintar(t);
    }
}

void MonitorImpresion::TrabajoImpreso(int id)
{
    const int i = posicion(id);
    if (i < 0)
        return;
    TTrabajo &j = trabajos_[i];
    j.Impreso = true;
    // The copy survives the move below and is what the summary printer receives.
    const TTrabajo copia = j;
    // Moved to the end of the list: the printed branch lists jobs in the order they printed.
    trabajos_.move(i, trabajos_.size() - 1);
    emit cambiado();
    if (copia.ConResumen && env_.imprimirResumen) {
        // The sheet is a courtesy: the move, the charge and the log line stand without it, and
        // the job's line in the monitor says it was not printed.
        QString error;
        try {
            // Any exception from the sheet becomes its error text; an exception that is not a
            // std::exception becomes "?".
            error = env_.imprimirResumen(copia);
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            error = QStringLiteral("?");
        }
        if (!error.isEmpty()) {
            // The entry is looked up again by Id. The error is dropped if no entry has that Id any
            // more.
            const int k = posicion(copia.Id);
            if (k >= 0) {
                trabajos_[k].ErrorResumen = error;
                emit cambiado();
            }
        }
    }
}

} // namespace orv
