/*
 * Wires the console's station pieces together and routes the console's station calls to the model.
 * The constructor builds the session log and its sink, the accounts, the session tickets and the
 * station model, then plugs each piece into the model. Start, save and timer calls each go to the
 * model. After a timer tick, the failures the model collected are thrown as one DbError. Saving
 * every station at closing first tries the model's single transaction, and if that throws it falls
 * back to DefaultSubsystems::saveStations with the same progress callback.
 */
#include "console/stations/PuestosSubsystems.h"
#include "shared/tariffs/Tarifas.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"

namespace orv {

// Adds the operator's name to each line, or an empty name when no operator callback was given. The
// error text comes back only when the write failed and reportNow marks the failure as news, so a
// repeated failure shows nothing.
QString PuestosSessionLog::EscribirLog(int puesto, const QString &cuenta, std::int64_t segundos,
                                       std::int64_t copias, int modo, SessionLogEvent evento,
                                       const QString &ticket)
{
    const SessionLogWrite w = log_.EscribirLog(puesto, cuenta, segundos, copias, modo,
                                               operador_ ? operador_() : QString(), evento, ticket);
    return !w.ok && w.reportNow ? w.error : QString();
}

PuestosSubsystems::PuestosSubsystems(std::function<Database *()> database, Clock *clock,
                                     const QString &logFolder)
    : DefaultSubsystems(database),
      log_(std::make_unique<SessionLog>(clock, logFolder)),
      logSink_(std::make_unique<PuestosSessionLog>(*log_, nullptr)),
      cuentas_(std::make_unique<CuentasConsola>(database)),
      sesionTickets_(std::make_unique<SesionTickets>(database, *cuentas_)),
      model_(std::make_unique<StationModel>(database, tarifas(), clock))
{
    // The tariff cache is given the clock only when one was passed; otherwise it keeps its own.
    if (clock)
        tarifas().setClock(clock);
    // Plugging in replaces the model's null pieces. cuentas_ and sesionTickets_ also get the
    // model, so each side can reach the other.
    model_->setLog(logSink_.get());
    cuentas_->setModel(model_.get());
    sesionTickets_->setModel(model_.get());
    model_->setAccounts(cuentas_.get());
    model_->setTickets(sesionTickets_.get());
}

PuestosSubsystems::~PuestosSubsystems() = default;

void PuestosSubsystems::createStationLists() { model_->CrearLista(); }

void PuestosSubsystems::createStations()
{
    model_->LeerOpciones();
    model_->CrearTareasPuestos(false);
}

void PuestosSubsystems::resumeStations() { model_->ReanudarTareas(); }
void PuestosSubsystems::abandonStations() { model_->DestruirLista(); }
bool PuestosSubsystems::hasStationList() const { return model_->existeLista(); }
int PuestosSubsystems::stationCount() const { return model_->count(); }

void PuestosSubsystems::saveStation(int index)
{
    // The closing flag is set before the index is checked, so an index outside the list saves
    // nothing but still leaves the flag set.
    model_->setCerrando(true);
    if (index >= 0 && index < model_->count())
        model_->GuardarPuesto(*model_->at(index));
}

QStringList PuestosSubsystems::saveStations(const std::function<void(int, int)> &step)
{
    // The progress never goes back: after a failed transaction the stations already counted
    // are saved again without being counted twice.
    int shown = 0;
    // Passes on only the steps past the highest one shown so far. For example, if the transaction
    // counted 7 stations and then failed, the fallback's steps 1 to 7 are skipped and the next
    // step shown is 8.
    const auto forward = [&](int done, int total) {
        if (step && done > shown) {
            shown = done;
            step(done, total);
        }
    };
    StationModel::Progreso progreso;
    progreso.step = forward;
    // Either kind of exception leads to the same fallback below; the exception itself is dropped.
    try {
        model_->GuardarPuestosAlCerrar(progreso);
        return {};
    } catch (const DbError &) {
    } catch (const std::exception &) {
    }
    // The transaction was rolled back, so nothing of it was kept.
    return DefaultSubsystems::saveStations(forward);
}

void PuestosSubsystems::lanzarErrores()
{
    // Taking the errors also clears them, so each failure is thrown only once. Several failures
    // are joined into one message, one per line.
    const QStringList e = model_->tomarErrores();
    if (!e.isEmpty())
        throw DbError(e.join(QLatin1Char('\n')));
}

void PuestosSubsystems::timerPuestos()
{
    model_->TimerPuestosTimer();
    lanzarErrores();
}

void PuestosSubsystems::timerAutoGuardar()
{
    model_->TimerAutoGuardarTimer();
    lanzarErrores();
}

void PuestosSubsystems::startSettings(const StartSettings &settings)
{
    // The default settings go first, then the credit alarm and the tariff-change mode that
    // pasoContador reads on every tick.
    DefaultSubsystems::startSettings(settings);
    model_->setAlarmaCredito(settings.AlarmaCredito);
    model_->setCambioTarifa(settings.CambioTarifa);
}

} // namespace orv
