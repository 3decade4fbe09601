/*
 * Provides the console's start-up reads and a default set of subsystems over a database connection
 * that is fetched through a callback at each use, never held. SqlConsoleData reads the options row
 * and looks up the general tax id. DefaultSubsystems passes the connection to its tariff cache
 * before each load and keeps a station list read from the puestos table.
 */
#include "console/ConsoleData.h"
#include "console/ConsoleSettings.h"
#include "console/Tarifas.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"

namespace orv {

SqlConsoleData::SqlConsoleData(std::function<Database *()> database, std::function<void()> openTables)
    : database_(std::move(database)), openTables_(std::move(openTables))
{
}

Database &SqlConsoleData::db()
{
    // The callback is asked on each call, so a connection made after construction is found. A
    // missing callback and a null result both throw DbError, so the query methods below never run
    // on a null connection.
    Database *d = database_ ? database_() : nullptr;
    if (!d)
        throw DbError(QStringLiteral("No database connection"));
    return *d;
}

void SqlConsoleData::openTables()
{
    // A supplied opener replaces the schema check. Only without one does the database check its
    // schema.
    if (openTables_)
        openTables_();
    else
        db().checkSchema();
}

StartOptions SqlConsoleData::readOptions()
{
    Query q = db().query(QStringLiteral(
        "SELECT idioma, ping, alarmacredito, cambiotarifa, redondeo, iva_gen, impresoratick, "
        "impresora_season_tick FROM opciones"));
    q.exec();
    // Only the first row is read. An empty table throws, and any extra rows are ignored.
    if (!q.next())
        throw DbError(QStringLiteral("The options row (table opciones) is missing"));
    StartOptions o;
    o.idioma = q.value(0).toInt();
    o.ping = q.value(1).toInt();
    o.alarmacredito = Dialect::toMoney(q.value(2));
    o.cambiotarifa = q.value(3).toInt();
    o.redondeo = Dialect::toMoney(q.value(4));
    o.ivaGen = q.value(5).toInt();
    o.impresoratick = q.value(6).toString().trimmed();
    o.impresoraSeasonTick = q.value(7).toString().trimmed();
    return o;
}

int SqlConsoleData::generalTaxId(int ivaGen)
{
    const QVariant v = db().scalar(QStringLiteral("SELECT IdTax FROM tasas WHERE IdTax = ?"), {ivaGen});
    // An invalid or NULL result gives -1. For example, ivaGen 7 gives 7 only when a tasas row has
    // IdTax 7.
    return v.isValid() && !v.isNull() ? v.toInt() : -1;
}

DefaultSubsystems::DefaultSubsystems(std::function<Database *()> database)
    : tarifas_(std::make_unique<TarifasCache>()), database_(std::move(database))
{
}

DefaultSubsystems::~DefaultSubsystems() = default;

void DefaultSubsystems::loadTimeBands(int)
{
    // The connection is fetched again and passed in before each load, so the cache gets the
    // current one. It may be null.
    tarifas_->setDatabase(database_ ? database_() : nullptr);
    tarifas_->CargarFranjasHoy();
}

void DefaultSubsystems::loadTariffs()
{
    tarifas_->setDatabase(database_ ? database_() : nullptr);
    tarifas_->CargarTarifas();
}

void DefaultSubsystems::timerFranjas()
{
    tarifas_->comprobarDia();
}

void DefaultSubsystems::startSettings(const StartSettings &settings)
{
    tarifas_->setPasoRedondeo(settings.PasoRedondeo);
    tarifas_->setCambioTarifa(settings.CambioTarifa);
}

void DefaultSubsystems::createStations()
{
    Database *d = database_ ? database_() : nullptr;
    // Without a connection no stations are added and no error is raised.
    if (!d)
        return;
    Query q = d->query(QStringLiteral("SELECT npuesto, estado FROM puestos"));
    q.exec();
    while (q.next())
        stations_.append(Station{q.value(0).toInt(), q.value(1).toInt(), false});
}

void DefaultSubsystems::resumeStations()
{
    for (Station &s : stations_)
        s.running = s.estado != 3;
}

} // namespace orv
