#include "console/stations/StationModel.h"
#include "platform/Clock.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include <algorithm>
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

    // Chat texts that came with the session's last lines still reach the message queue.
    while (!t.ChatRecibido.isEmpty())
        chat_->MensajeRecibido(t.NPuesto, t.ChatRecibido.takeFirst());

    // The close is kept on disk before anything else: from here a crash can neither lose it nor
    // bring the session back (the journal is applied at the next start). Its log line goes with it.
    if (factura) {
        const QDateTime ahora = clock().now();
        c.id = CierreSesion::nuevoId(ahora.toMSecsSinceEpoch());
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
        if (diario_.enDisco() && !diario_.guardar(c)) {
            if (!avisoDiario_)
                aviso(QStringLiteral("cierres"), conPuesto(t.NPuesto, textoAviso(TextoAviso::Diario).arg(diario_.error())));
            avisoDiario_ = true;
        } else {
            avisoDiario_ = false;
        }
        punto("antes");
    }

    // The station is cleared now: whatever the database does, this close is not run again.
    limpiarSesion(t);
    if (factura && !c.cuenta.isEmpty())
        cuentas_->QuitarCuentaEnUso(c.cuenta);
    repintar(t, tick);

    if (!factura)
        return;

    // Written before the close can leave the journal, so a crash after it cannot lose the line.
    registrarCierre(c, false);

    // The ticket, the charge and the station's row: one transaction, applied once. A close the
    // database refuses waits in the journal, behind any earlier one, and is retried.
    const bool esperar = fallandoDesde_.isValid() || tieneCierrePendiente(c.npuesto);
    QString error;
    if (esperar || !aplicarCierre(c, &error)) {
        pendientes_.push_back(c);
        if (!esperar)
            fallo(c.npuesto, error);
    } else {
        diario_.quitar(c.id);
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

bool StationModel::aplicarCierre(const CierreSesion &c, QString *error)
{
    try {
        // No connection: the close waits in the journal like one the database refused.
        Database *d = &requireDb();
        // A busy database is given a moment, not the whole busy timeout: the stations go on.
        EsperaBreve espera(*d, esperaBreveMs());
        Transaction tx(*d);
        // The id of the last close applied at this station: a close already there is not charged again.
        const QString marca = d->scalar(QStringLiteral("SELECT desktop FROM puestos WHERE npuesto = ?"), {c.npuesto})
                                  .toString();
        if (marca != c.id) {
            const QString puesto = QString::number(c.npuesto);
            if (c.anterior == toInt(StationState::Contador))
                tickets_->CerrarTicketContador(c.tarifa, c.tipoTarifa, puesto, c.cuenta, c.segundosSesion, c.coste,
                                               SessionLogModeCounter, c.ticket);
            if (!c.cuenta.isEmpty())
                tickets_->CargarSesionCuenta(c.cuenta, puesto, c.pagado, c.coste, c.segPrepago,
                                             divRoundHalfEven(c.tiempo, 1000), c.creditoTiempo, c.ticket, c.tipoTarifa);
            // The station's row as it is now (free after its close, or its next session), so a
            // restart does not bring the closed session back.
            if (const TTareaCliente *t = BuscarPuesto(c.npuesto); t && !t->eliminada_) {
                GuardarPuesto(*t);
            }
            d->exec(QStringLiteral("UPDATE puestos SET desktop = ? WHERE npuesto = ?"), {c.id, c.npuesto});
            punto("dentro");
        }
        tx.commit();
    } catch (const DbError &e) {
        if (error)
            *error = causaBD(e);
        return false;
    } catch (const std::exception &e) {
        if (error)
            *error = mensajeError(e);
        return false;
    }
    punto("despues");
    return true;
}

void StationModel::fallo(int npuesto, const QString &texto)
{
    // Shown once when the database starts refusing; the pending closes are shown by their count.
    if (!fallandoDesde_.isValid()) {
        fallandoDesde_ = clock().now();
        aviso(QStringLiteral("cierres"),
              conPuesto(npuesto, textoAviso(TextoAviso::CierreRechazado) + QLatin1Char('\n') + texto));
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

bool StationModel::tieneCierrePendiente(int npuesto) const
{
    return std::any_of(pendientes_.begin(), pendientes_.end(), [npuesto](const CierreSesion &c) {
        return c.npuesto == npuesto;
    });
}

int StationModel::ReintentarCierres(bool forzar)
{
    if (pendientes_.empty()) {
        fallandoDesde_ = QDateTime();
        esperaReintento_ = 0;
        return 0;
    }
    if (!forzar && clock().monotonicMs() < proximoIntento_)
        return 0;
    QString error;
    if (database() && asegurarConexion_ && !asegurarConexion_(&error)) {
        fallo(pendientes_.front().npuesto, error);
        return 0;
    }
    int hechos = 0;
    while (!pendientes_.empty()) {
        const CierreSesion c = pendientes_.front();
        if (!aplicarCierre(c, &error)) {
            fallo(c.npuesto, error);
            return hechos;
        }
        diario_.quitar(c.id);
        pendientes_.erase(pendientes_.begin());
        ++hechos;
    }
    fallandoDesde_ = QDateTime();
    esperaReintento_ = 0;
    return hechos;
}

void StationModel::CargarCierresPendientes()
{
    const QList<CierreSesion> kept = diario_.cargar();
    if (!diario_.error().isEmpty())
        aviso(QStringLiteral("cierres"), textoAviso(TextoAviso::DiarioIlegible).arg(diario_.error()));
    for (const CierreSesion &c : kept) {
        if (std::any_of(pendientes_.begin(), pendientes_.end(), [&c](const CierreSesion &p) { return p.id == c.id; }))
            continue;
        pendientes_.push_back(c);
        // Its log line may or may not have been written before the crash: once, either way.
        registrarCierre(c, true);
        // The session this close ended may have been saved as running: it is over.
        if (TTareaCliente *t = BuscarPuesto(c.npuesto)) {
            if (!t->Cuenta.isEmpty())
                cuentas_->QuitarCuentaEnUso(t->Cuenta);
            switch (t->Estado) {
            case StationState::Libre:
            case StationState::Contador:
            case StationState::Prepago:
            case StationState::Detenido:
            case StationState::PingTarifa:
                t->Estado = StationState::Libre;
                break;
            default:
                break;
            }
            limpiarSesion(*t);
        }
    }
    ReintentarCierres(true);
}

} // namespace orv
