/*
 * Implements the start sequence's database reads over a connection fetched anew through database_
 * on every call. db() throws DbError when there is no connection yet, so each method fails the
 * same way before the login has made one.
 */
#include "console/app/ConsoleData.h"
#include "shared/db/DataModule.h"
#include "shared/options/Options.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"

namespace orv {

SqlConsoleData::SqlConsoleData(std::function<Database *()> database, std::function<void()> openTables)
    : database_(std::move(database)), openTables_(std::move(openTables))
{
}

Database &SqlConsoleData::db()
{
    Database *d = database_ ? database_() : nullptr;
    if (!d)
        throw DbError(QStringLiteral("No database connection"));
    return *d;
}

void SqlConsoleData::openTables()
{
    if (openTables_) {
        openTables_();
        return;
    }
    // The console's data module: every table, then the account and code queries.
    TDatos datos(db(), Program::Console);
    datos.open();
    datos.verify(QStringLiteral("QSQLCuentas"));
    datos.verify(QStringLiteral("QSQLCodigos"));
}

StartOptions SqlConsoleData::readOptions()
{
    const Opciones o = loadOptions(db());
    StartOptions s;
    // Only the options the start needs are copied; the field names differ only in case or
    // underscores, such as iva_gen to ivaGen.
    s.idioma = o.idioma;
    s.ping = o.ping;
    s.alarmacredito = o.alarmacredito;
    s.cambiotarifa = o.cambiotarifa;
    s.redondeo = o.redondeo;
    s.ivaGen = o.iva_gen;
    s.impresoratick = o.impresoratick;
    s.impresoraSeasonTick = o.impresora_season_tick;
    return s;
}

int SqlConsoleData::generalTaxId(int ivaGen)
{
    const QVariant v = db().scalar(QStringLiteral("SELECT IdTax FROM tasas WHERE IdTax = ?"), {ivaGen});
    // A missing row or a NULL gives -1. For example, ivaGen 3 with no tasas row whose IdTax is 3
    // gives -1.
    return v.isValid() && !v.isNull() ? v.toInt() : -1;
}

QString SqlConsoleData::writeProblem()
{
    return comprobarEscritura(db());
}

} // namespace orv
