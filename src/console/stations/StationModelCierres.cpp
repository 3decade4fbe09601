#include "console/stations/StationModel.h"
#include "platform/Clock.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QObject>
#include <algorithm>
#include <atomic>
#include "shared/db/MensajesBD.h"

// The close of a session: taken from the station into the journal, applied in one transaction,
// and, when the database refuses it, kept and retried in order until it is applied once.

namespace orv {

void StationModel::cerrarSesion(TTareaCliente &t, Tick &tick)
{
    // What the close needs, taken before the station is cleared.
    const StationState anterior = t.EstadoAnterior;
    CierreSesion c;
    c.npuesto = t.NPuesto;
    c.anterior = toInt(anterior);
    c.tarifa = t.Tarifa;
    c.tipoTarifa = t.TipoTarifa;
    c.cuenta = t.Cuenta;
    c.ticket = t.Ticket;
    c.tiempo = t.Tiempo;
    c.segPrepago = t.SegPrepago;
    c.creditoTiempo = t.CreditoTiempo;
    c.segundosSesion = SegundosSesion(t);
    c.coste = t.Coste;
    c.pagado = t.Pagado;
    // A paused session is a prepaid one held still: ending from the pause it is closed like any
    // other (the login leaves the accounts in use, the time used is charged).
    const bool pausada = anterior == StationState::Pausado;
    const bool factura = anterior == StationState::Contador || anterior == StationState::Prepago || pausada;

    // What the session owes and no close asks stays on the free station, for the operator to
    // collect with its next close: never a box here, where the station timer may be running.
    if (factura && !cobrando_) {
        const bool enCobro = ticketEnCobro_ && !c.ticket.trimmed().isEmpty() && ticketEnCobro_(c.ticket.trimmed());
        if (anterior == StationState::Contador && c.cuenta.isEmpty() && !enCobro) {
            t.PorCobrar += c.coste;
            if (!c.ticket.trimmed().isEmpty()) {
                t.TicketPorCobrar = c.ticket;
                t.PorCobrarEntero = true;
            }
        } else if (t.PorCobrar > Money() && t.TicketPorCobrar.isEmpty()) {
            t.TicketPorCobrar = c.ticket;
        }
        if (t.PorCobrar > Money())
            aviso(QStringLiteral("cobros"),
                  textoAviso(TextoAviso::PorCobrar).arg(QString::number(t.NPuesto), t.PorCobrar.toCurrencyStringExact()));
    }

    // Chat texts that came with the session's last lines still reach the message queue.
    while (!t.ChatRecibido.isEmpty())
        chat_->MensajeRecibido(t.NPuesto, t.ChatRecibido.takeFirst());

    // The close goes to the journal before anything else: once its entry is on disk a crash can
    // neither lose it nor bring the session back (the journal is applied at the next start), and
    // before that the station's row still holds the session, as a crash a moment earlier would
    // have left it. Its log line is written when the entry is on disk.
    if (factura) {
        const QDateTime ahora = clock().now();
        c.id = IdDiario::nuevo(ahora.toMSecsSinceEpoch());
        // The pause already wrote the session's log line when it began.
        if (!pausada) {
            c.momentoLog = ahora.toMSecsSinceEpoch();
            c.operadorLog = log_->Operador();
            if (anterior == StationState::Contador) {
                c.modoLog = SessionLogModeCounter;
                c.segundosLog = c.tiempo / 1000;
            } else {
                c.modoLog = SessionLogModePrepaid;
                // Never a negative time, whatever the station reported.
                c.segundosLog = c.cuenta.isEmpty() ? c.segPrepago
                                                   : std::max<std::int64_t>(c.segPrepago - c.tiempo / 1000, 0);
            }
        }
        pendientes_.push_back(c);
        if (diario_.enDisco()) {
            enCamino_.insert(c.id);
            escritor().guardar(c);
            punto("cerrado");
        } else {
            punto("antes");
        }
    }

    // The station is cleared now: whatever the database does, this close is not run again.
    limpiarSesion(t);
    if (factura && !c.cuenta.isEmpty())
        cuentas_->QuitarCuentaEnUso(c.cuenta);
    repintar(t, tick);

    if (!factura)
        return;
    // Without a journal on disk the close is kept as it is, and applied at once.
    if (!diario_.enDisco())
        registrarCierre(c, false);
    // The ticket, the charge and the station's row: one transaction, applied once, when its entry
    // is on disk. A close the database refuses waits, behind any earlier one, and is retried.
    aplicarPendientes();
}

void StationModel::setCarpetaCierres(const QString &folder)
{
    diario_.setFolder(folder);
    // A journal elsewhere gets a worker of its own; the old one finishes what it was given.
    escritor_.reset();
    prepararEscritor();
}

void StationModel::prepararEscritor()
{
    Database *d = database();
    if (!d || d->engine() != DbEngine::SQLite)
        return;
    try {
        if (!diario_.enDisco()) {
            // Nobody to sync them: the connection's commits wait for the disk again.
            d->setSincroniaAparte(nullptr);
            return;
        }
        // The commits of this program (closes, sales, station rows) no longer wait for the disk on
        // this thread: the journal's worker syncs them, before any close leaves the journal.
        EscritorCierres &e = escritor();
        if (e.setBase(QFileInfo(d->params().file).absoluteFilePath()))
            d->setSincroniaAparte(e.avisoCommit());
        else
            d->setSincroniaAparte(nullptr);
    } catch (const DbError &) {
        // The connection keeps its own syncs, as before: slower, as safe.
    }
}

void StationModel::setPuntoDiario(std::function<void(const char *)> f)
{
    puntoDiario_ = std::move(f);
    if (escritor_)
        escritor_->setPunto(puntoDiario_);
}

EscritorCierres &StationModel::escritor()
{
    if (!escritor_) {
        if (!contexto_)
            contexto_ = std::make_unique<QObject>();
        // The worker's notice becomes a call on this thread; one waiting call is enough, since
        // each takes every result there is.
        QObject *contexto = contexto_.get();
        auto pedido = std::make_shared<std::atomic<bool>>(false);
        escritor_ = std::make_unique<EscritorCierres>(diario_.folder(), [this, contexto, pedido] {
            if (pedido->exchange(true))
                return;
            QMetaObject::invokeMethod(
                contexto,
                [this, pedido] {
                    pedido->store(false);
                    if (atenderDiario())
                        aplicarPendientes();
                },
                Qt::QueuedConnection);
        });
        escritor_->setPunto(puntoDiario_);
    }
    return *escritor_;
}

bool StationModel::atenderDiario()
{
    if (!escritor_)
        return false;
    const std::vector<EscritorCierres::Resultado> hechos = escritor_->tomar();
    for (const EscritorCierres::Resultado &r : hechos) {
        if (!r.guardar) {
            // An entry that could not leave the disk is told apart at the next start by the mark
            // in its station's row; meanwhile that row must stay.
            if (r.ok) {
                atascadas_.remove(r.id);
                quitarFilaSinTomar(r.id);
            }
            continue;
        }
        if (r.fila) {
            filaEnDisco(r);
            continue;
        }
        // A close applied before its entry reached the disk (a sale's transaction that waited for
        // the disk in vain took it) owes nothing more here.
        if (!enCamino_.remove(r.id))
            continue;
        const auto it = std::find_if(pendientes_.begin(), pendientes_.end(),
                                     [&r](const CierreSesion &p) { return p.id == r.id; });
        if (!r.ok) {
            // Kept in memory only: still applied, as soon as the database takes it.
            if (!avisoDiario_)
                aviso(QStringLiteral("cierres"),
                      conPuesto(it != pendientes_.end() ? it->npuesto : 0, textoAviso(TextoAviso::Diario).arg(r.error)));
            avisoDiario_ = true;
        } else {
            avisoDiario_ = false;
        }
        punto("antes");
        // Written before the close can leave the journal, so a crash after it cannot lose the line.
        if (it != pendientes_.end())
            registrarCierre(*it, false);
    }
    return !hechos.empty();
}

bool StationModel::VaciarDiario(int ms)
{
    if (!escritor_)
        return true;
    QDeadlineTimer plazo(std::max(ms, 0));
    for (;;) {
        const bool libre = escritor_->esperar(int(std::max<qint64>(plazo.remainingTime(), 0)));
        const bool habia = atenderDiario();
        if (habia)
            aplicarPendientes();
        if (libre && !habia)
            return true;
        if (plazo.hasExpired())
            return false;
    }
}

void StationModel::registrarCierre(const CierreSesion &c, bool unaVez)
{
    if (c.momentoLog == 0)
        return;
    const QString err = log_->EscribirLogCierre(QDateTime::fromMSecsSinceEpoch(c.momentoLog), c.operadorLog, unaVez,
                                                c.npuesto, c.cuenta, c.segundosLog, c.modoLog, c.ticket);
    if (!err.isEmpty())
        aviso(QStringLiteral("registro"), conPuesto(c.npuesto, textoAviso(TextoAviso::Registro).arg(err)));
}

bool StationModel::aplicarCierre(const CierreSesion &c, QString *error, QStringList *filas)
{
    filas->clear();
    try {
        // No connection: the close waits in the journal like one the database refused.
        Database *d = &requireDb();
        // A busy database is given a moment, not the whole busy timeout: the stations go on.
        EsperaBreve espera(*d, esperaBreveMs());
        Transaction tx(*d);
        // The mark of the last entry of this station the database took: a close up to it is
        // charged already, whatever became of its entry.
        const QString marca = d->scalar(QStringLiteral("SELECT desktop FROM puestos WHERE npuesto = ?"), {c.npuesto})
                                  .toString();
        if (!IdDiario::tomada(c.id, marca)) {
            const QString puesto = QString::number(c.npuesto);
            if (c.anterior == toInt(StationState::Contador))
                tickets_->CerrarTicketContador(c.tarifa, c.tipoTarifa, puesto, c.cuenta, c.segundosSesion, c.coste,
                                               SessionLogModeCounter, c.ticket);
            if (!c.cuenta.isEmpty())
                tickets_->CargarSesionCuenta(c.cuenta, puesto, c.pagado, c.coste, c.segPrepago,
                                             divRoundHalfEven(c.tiempo, 1000), c.creditoTiempo, c.ticket, c.tipoTarifa);
            // The station's row as it is now (free after its close, or its next session), so a
            // restart does not bring the closed session back. It takes the station's rows kept
            // before this close, and the later ones too when no later close of it waits (the
            // mark never passes a close not applied).
            QString nueva = c.id;
            if (const TTareaCliente *t = BuscarPuesto(c.npuesto); t && !t->eliminada_) {
                GuardarPuesto(*t);
                const bool ultimo = std::none_of(pendientes_.begin(), pendientes_.end(), [&c](const CierreSesion &p) {
                    return p.npuesto == c.npuesto && p.id > c.id;
                });
                for (const QString &id : filasSinTomar_.value(c.npuesto))
                    if (ultimo || id < c.id) {
                        *filas << id;
                        nueva = std::max(nueva, id);
                    }
            }
            d->exec(QStringLiteral("UPDATE puestos SET desktop = ? WHERE npuesto = ?"), {nueva, c.npuesto});
            punto("dentro");
        }
        tx.commit();
    } catch (const DbError &e) {
        filas->clear();
        if (error)
            *error = causaBD(e);
        return false;
    } catch (const std::exception &e) {
        filas->clear();
        if (error)
            *error = mensajeError(e);
        return false;
    }
    return true;
}

void StationModel::fallo(int npuesto, const QString &texto)
{
    // Shown once when the database starts refusing, and taken back once it takes them again; the
    // pending closes are shown by their count meanwhile.
    if (!fallandoDesde_.isValid()) {
        fallandoDesde_ = clock().now();
        avisoRechazo_ = conPuesto(npuesto, textoAviso(TextoAviso::CierreRechazado) + QLatin1Char('\n') + texto);
        aviso(QStringLiteral("cierres"), avisoRechazo_);
    }
    // Back-off: 1 s, doubling up to ORV_DB_RETRY_MAX_MS (default 4 s).
    static const int maximo = [] {
        bool ok = false;
        const int v = qEnvironmentVariableIntValue("ORV_DB_RETRY_MAX_MS", &ok);
        return ok && v > 0 ? v : 4000;
    }();
    esperaReintento_ = esperaReintento_ <= 0 ? std::min(1000, maximo) : std::min(esperaReintento_ * 2, maximo);
    proximoIntento_ = clock().monotonicMs() + esperaReintento_;
}

void StationModel::rechazoTerminado()
{
    fallandoDesde_ = QDateTime();
    esperaReintento_ = 0;
    // The closes it spoke of are applied: the notice has nothing left to say.
    if (!avisoRechazo_.isEmpty() && retirarAviso_)
        retirarAviso_(QStringLiteral("cierres"), avisoRechazo_);
    avisoRechazo_.clear();
}

bool StationModel::tieneCierrePendiente(int npuesto) const
{
    return std::any_of(pendientes_.begin(), pendientes_.end(), [npuesto](const CierreSesion &c) {
        return c.npuesto == npuesto;
    });
}

int StationModel::aplicarListos(bool *rechazado)
{
    int hechos = 0;
    // Each close is a transaction of its own, whose entry leaves the journal once it committed:
    // never from inside another one.
    if (Database *d = database(); d && d->transactionDepth() > 0)
        return 0;
    // A station with a close still on its way to the disk applies none: an earlier close writes
    // the station's row as it is now, which already shows the later session ended, and only that
    // later close's entry would keep it.
    QSet<int> detenidos;
    for (const CierreSesion &c : std::as_const(pendientes_))
            if (enCamino_.contains(c.id))
                detenidos.insert(c.npuesto);
    for (std::size_t i = 0; i < pendientes_.size();) {
        const CierreSesion c = pendientes_[i];
        if (detenidos.contains(c.npuesto)) {
            ++i;
            continue;
        }
        QString error;
        QStringList filas;
        if (!aplicarCierre(c, &error, &filas)) {
            fallo(c.npuesto, error);
            *rechazado = true;
            return hechos;
        }
        punto("despues");
        pendientes_.erase(pendientes_.begin() + std::ptrdiff_t(i));
        quitarDelDiario(c);
        filasTomadas(filas);
        ++hechos;
    }
    return hechos;
}

void StationModel::aplicarPendientes()
{
    if (fallandoDesde_.isValid() || pendientes_.empty())
        return;
    bool rechazado = false;
    aplicarListos(&rechazado);
}

void StationModel::quitarDelDiario(const CierreSesion &c)
{
    enCamino_.remove(c.id);
    if (!diario_.enDisco())
        return;
    atascadas_.insert(c.id, c.npuesto);
    escritor().quitar(c.id);
}

int StationModel::ReintentarCierres(bool forzar)
{
    atenderDiario();
    if (pendientes_.empty()) {
        rechazoTerminado();
        return 0;
    }
    if (!fallandoDesde_.isValid()) {
        // Not refused: what waits, waits for the disk, and is applied as soon as it is there.
        bool rechazado = false;
        return aplicarListos(&rechazado);
    }
    if (!forzar && clock().monotonicMs() < proximoIntento_)
        return 0;
    QString error;
    if (database() && asegurarConexion_ && !asegurarConexion_(&error)) {
        fallo(pendientes_.front().npuesto, error);
        return 0;
    }
    bool rechazado = false;
    const int hechos = aplicarListos(&rechazado);
    if (!rechazado && (hechos > 0 || pendientes_.empty()))
        rechazoTerminado();
    return hechos;
}

QStringList StationModel::aplicarCierresDentro(int npuesto)
{
    QStringList ids;
    if (!tieneCierrePendiente(npuesto))
        return ids;
    // Rare (a change with a ticket a moment after the station's close): the disk is waited for
    // here, so the station's new row is never written before its earlier close is kept. Inside
    // the caller's transaction nothing is applied on its own: only what is confirmed with it.
    if (escritor_) {
        QDeadlineTimer plazo(EscritorCierres::tiempoMaximoMs);
        while (escritor_->ocupado() && !plazo.hasExpired())
            escritor_->esperar(int(std::max<qint64>(plazo.remainingTime(), 0)));
        atenderDiario();
    }
    for (const CierreSesion &c : std::as_const(pendientes_)) {
        if (c.npuesto != npuesto)
            continue;
        QString error;
        QStringList filas;
        if (!aplicarCierre(c, &error, &filas))
            throw DbError(error);
        ids << c.id << filas;
    }
    return ids;
}

void StationModel::cierresConfirmados(const QStringList &ids)
{
    for (const QString &id : ids) {
        const auto it = std::find_if(pendientes_.begin(), pendientes_.end(),
                                     [&id](const CierreSesion &p) { return p.id == id; });
        if (it == pendientes_.end()) {
            // A kept row the transaction took.
            filasTomadas({id});
            continue;
        }
        const CierreSesion c = *it;
        pendientes_.erase(it);
        quitarDelDiario(c);
    }
}

} // namespace orv
