#include "console/app/PuestosSubsystems.h"
#include "shared/tariffs/Tarifas.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include "platform/ProgramPaths.h"
#include "platform/Clock.h"
#include <QFile>
#include <algorithm>
#include <optional>
#include "shared/db/MensajesBD.h"

namespace orv {

QString PuestosSessionLog::EscribirLog(int puesto, const QString &cuenta, std::int64_t segundos,
                                       std::int64_t copias, int modo, SessionLogEvent evento,
                                       const QString &ticket)
{
    return motivo(log_.EscribirLog(puesto, cuenta, segundos, copias, modo, Operador(), evento, ticket));
}

QString PuestosSessionLog::EscribirLogCierre(const QDateTime &momento, const QString &operador, bool unaVez,
                                             int puesto, const QString &cuenta, std::int64_t segundos, int modo,
                                             const QString &ticket)
{
    return motivo(log_.EscribirLogEn(momento, unaVez, puesto, cuenta, segundos, 0, modo, operador,
                                     SessionLogEvent::SessionEnded, ticket));
}

QString PuestosSessionLog::motivo(const SessionLogWrite &w) const
{
    if (w.ok || !w.reportNow)
        return {};
    // The notice says what failed in the console's language; the file and the system's reason
    // are what is left of the log's own text.
    const QString marca = QStringLiteral(" could not be written: ");
    const int i = w.error.indexOf(marca);
    if (w.path.isEmpty() || i < 0)
        return w.error;
    return w.path + QStringLiteral(" (") + w.error.mid(i + marca.size()) + QLatin1Char(')');
}

PuestosSubsystems::PuestosSubsystems(std::function<Database *()> database, Clock *clock,
                                     const QString &logFolder)
    : database_(database),
      tarifas_(std::make_unique<TarifasCache>()),
      logFolder_(logFolder),
      avisos_(std::make_unique<AvisosConsola>()),
      log_(std::make_unique<SessionLog>(clock, logFolder)),
      logSink_(std::make_unique<PuestosSessionLog>(*log_, nullptr)),
      cuentas_(std::make_unique<CuentasConsola>(database)),
      sesionTickets_(std::make_unique<SesionTickets>(database, *cuentas_)),
      model_(std::make_unique<StationModel>(database, tarifas(), clock))
{
    if (clock)
        tarifas_->setClock(clock);
    model_->setLog(logSink_.get());
    cuentas_->setModel(model_.get());
    sesionTickets_->setModel(model_.get());
    model_->setAccounts(cuentas_.get());
    model_->setTickets(sesionTickets_.get());
    model_->setAvisos([this](const QString &tipo, const QString &texto) { avisos_->avisar(tipo, texto); });
    model_->setRetirarAviso([this](const QString &tipo, const QString &texto) { avisos_->retirar(tipo, texto); });
    model_->setTextoAviso([this](TextoAviso t) { return avisos_->texto(t); });
    // A lost server connection is opened again before the refused closes are retried.
    model_->setAsegurarConexion([this](QString *error) {
        Database *d = model_->database();
        return d && asegurarConexion(*d, error);
    });
}

QString PuestosSubsystems::carpetaCierres() const
{
    return (logFolder_.isEmpty() ? ProgramPaths::databaseDir() : logFolder_) + QStringLiteral("/cierres");
}

PuestosSubsystems::~PuestosSubsystems() = default;

void PuestosSubsystems::createStationLists() { model_->CrearLista(); }

void PuestosSubsystems::createStations()
{
    model_->LeerOpciones();
    // The stations kept on this computer when the last close found the database gone.
    const QString instantanea = carpetaCierres() + QStringLiteral("/puestos.json");
    QString error;
    if (!model_->AplicarInstantanea(instantanea, &error)) {
        avisos_->avisar(AvisosConsola::Cierres, avisos_->texto(TextoAviso::Instantanea).arg(error));
        QFile::rename(instantanea, instantanea + QStringLiteral(".") + QString::number(QDateTime::currentSecsSinceEpoch()));
    }
    model_->CrearTareasPuestos(false);
    // Closes a crash or a refusing database left in the journal are owed before anything else.
    model_->setCarpetaCierres(carpetaCierres());
    model_->CargarCierresPendientes();
}

void PuestosSubsystems::resumeStations() { model_->ReanudarTareas(); }
void PuestosSubsystems::abandonStations() { model_->DestruirLista(); }
bool PuestosSubsystems::hasStationList() const { return model_->existeLista(); }
int PuestosSubsystems::stationCount() const { return model_->count(); }

void PuestosSubsystems::saveStation(int index)
{
    model_->setCerrando(true);
    if (index < 0 || index >= model_->count())
        return;
    // A station whose close waits in the journal is saved by that close.
    const TTareaCliente &t = *model_->at(index);
    if (model_->tieneCierrePendiente(t.NPuesto))
        return;
    Database *d = model_->database();
    std::optional<EsperaBreve> espera;
    if (d)
        espera.emplace(*d, esperaBreveMs());
    model_->GuardarPuestoSolo(t);
}

QStringList PuestosSubsystems::saveStations(const std::function<void(int, int)> &step)
{
    // The progress never goes back: after a failed transaction the stations already counted
    // are saved again without being counted twice.
    int shown = 0;
    const auto forward = [&](int done, int total) {
        if (step && done > shown) {
            shown = done;
            step(done, total);
        }
    };
    StationModel::Progreso progreso;
    progreso.step = forward;
    // The closes still waiting get one more chance, once the journal's disk work is done; those
    // the database refuses stay in the journal.
    model_->VaciarDiario(EscritorCierres::tiempoMaximoMs);
    model_->ReintentarCierres(true);
    // Their entries leave the journal before the console goes.
    struct Vaciar {
        StationModel &m;
        ~Vaciar() { m.VaciarDiario(EscritorCierres::tiempoMaximoMs); }
    } vaciar{*model_};
    Database *d = model_->database();
    try {
        // At closing a busy database gets a couple of seconds, not the whole busy timeout.
        std::optional<EsperaBreve> espera;
        if (d)
            espera.emplace(*d, 2000);
        model_->GuardarPuestosAlCerrar(progreso);
        return {};
    } catch (const DbError &) {
    } catch (const std::exception &) {
    }
    // A database that is gone takes no station at all: say it once instead of once per station.
    QString error;
    if (d && !asegurarConexion(*d, &error)) {
        // Kept on this computer instead (in the journal, or else in a file of their own), and
        // written when the database takes them, at the latest at the next start.
        const int fallos = model_->fallosDiario();
        if (model_->diario().enDisco()) {
            model_->GuardarSesionesEnDiario(true);
            if (model_->VaciarDiario(EscritorCierres::tiempoMaximoMs) && model_->fallosDiario() == fallos)
                return {avisos_->texto(TextoAviso::PuestosEnOrdenador)};
        }
        QString e;
        if (model_->GuardarInstantanea(carpetaCierres() + QStringLiteral("/puestos.json"), &e))
            return {avisos_->texto(TextoAviso::PuestosEnOrdenador)};
        return {avisos_->texto(TextoAviso::PuestosSinGuardar).arg(e)};
    }
    // The transaction was rolled back, so nothing of it was kept: each station on its own; those
    // the database refuses are kept in the journal until it takes them.
    QList<int> rechazadas;
    const QStringList errores = saveEachStation(forward, &rechazadas);
    QList<int> puestos;
    for (int i : std::as_const(rechazadas))
        if (i < model_->count())
            puestos << model_->at(i)->NPuesto;
    model_->GuardarSesionesEnDiario(puestos);
    return errores;
}

void PuestosSubsystems::vigilarConexion()
{
    if (!sospecha_ && !inaccesibleDesde_.isValid())
        return;
    const std::int64_t ahora = model_->clock().monotonicMs();
    if (ahora < proximaComprobacion_)
        return;
    Database *d = model_->database();
    if (!d)
        return;
    QString error;
    if (asegurarConexion(*d, &error)) {
        if (inaccesibleDesde_.isValid())
            avisos_->avisar(AvisosConsola::BaseDatos, avisos_->texto(TextoAviso::BaseDatosVuelve)
                                                          .arg(model_->clock().now().toString(QStringLiteral("HH:mm:ss"))));
        sospecha_ = false;
        inaccesibleDesde_ = QDateTime();
        esperaComprobacion_ = 0;
        return;
    }
    if (!inaccesibleDesde_.isValid()) {
        inaccesibleDesde_ = model_->clock().now();
        avisos_->avisar(AvisosConsola::BaseDatos, avisos_->texto(TextoAviso::BaseDatosCaida)
                                                      .arg(inaccesibleDesde_.toString(QStringLiteral("HH:mm:ss"))));
    }
    // Back-off: 1 s doubling to 4 s, so the server is found again within seconds of its return.
    esperaComprobacion_ = esperaComprobacion_ <= 0 ? 1000 : std::min(esperaComprobacion_ * 2, 4000);
    proximaComprobacion_ = ahora + esperaComprobacion_;
}

void PuestosSubsystems::timerPuestos()
{
    vigilarConexion();
    try {
        model_->TimerPuestosTimer();
    } catch (const std::exception &e) {
        avisos_->avisar(AvisosConsola::Puestos, mensajeError(e));
    }
}

void PuestosSubsystems::loadTimeBands(int)
{
    tarifas_->setDatabase(database_ ? database_() : nullptr);
    tarifas_->CargarFranjasHoy();
}

void PuestosSubsystems::loadTariffs()
{
    tarifas_->setDatabase(database_ ? database_() : nullptr);
    tarifas_->CargarTarifas();
}

void PuestosSubsystems::timerFranjas()
{
    // The day's time bands are read at midnight: a database away then is a notice, not a box.
    try {
        tarifas_->comprobarDia();
    } catch (const DbError &e) {
        sospecha_ = true;
        avisos_->avisar(AvisosConsola::Puestos, mensajeBD(e));
    } catch (const std::exception &e) {
        avisos_->avisar(AvisosConsola::Puestos, mensajeError(e));
    }
}

void PuestosSubsystems::timerAutoGuardar()
{
    try {
        model_->TimerAutoGuardarTimer();
    } catch (const DbError &e) {
        sospecha_ = true;
        avisos_->avisar(AvisosConsola::Guardado, avisos_->texto(TextoAviso::Guardado) + QLatin1Char('\n') + causaBD(e));
    } catch (const std::exception &e) {
        avisos_->avisar(AvisosConsola::Guardado, mensajeError(e));
    }
}

void PuestosSubsystems::startSettings(const StartSettings &settings)
{
    tarifas_->setPasoRedondeo(settings.PasoRedondeo);
    tarifas_->setCambioTarifa(settings.CambioTarifa);
    model_->setAlarmaCredito(settings.AlarmaCredito);
    model_->setCambioTarifa(settings.CambioTarifa);
}

} // namespace orv
