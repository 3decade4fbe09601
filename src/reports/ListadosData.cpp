/*
 * Fills the listings window's filter boxes from the database. Each box has its own query, run to
 * the end inside its own scope, and its rows become plain value structs. The account logins and
 * two options are added last. Nothing is cached, so every call reads all the tables again, and a
 * failing query leaves through the DbError the header declares.
 */
#include "reports/ListadosData.h"
#include "shared/db/Database.h"
#include "shared/options/Options.h"

namespace orv::reports {

QStringList loadAccountLogins(Database &db)
{
    QStringList logins;
    // Accounts whose Tipo is '9' are left out, and the logins come back in login order.
    Query q(db, QStringLiteral("SELECT Login FROM cuentas WHERE Tipo <> '9' ORDER BY Login"));
    q.exec();
    while (q.next())
        logins << q.value(0).toString();
    return logins;
}

FilterLists loadFilterLists(Database &db)
{
    FilterLists l;
    {
        Query q(db, QStringLiteral("SELECT NOMBRE FROM operadores ORDER BY ID"));
        q.exec();
        while (q.next())
            l.operators << q.value(0).toString();
    }
    {
        Query q(db, QStringLiteral("SELECT npuesto FROM puestos ORDER BY npuesto"));
        q.exec();
        while (q.next())
            l.stations << QString::number(q.value(0).toInt());
    }
    {
        // LIMIT caps the shifts at MaxShifts. Only the time part of HORA_INI and HORA_FIN is kept,
        // after the Dialect converts them to date-times.
        Query q(db, QStringLiteral("SELECT TURNO, HORA_INI, HORA_FIN FROM turnos ORDER BY TURNO LIMIT %1").arg(MaxShifts));
        q.exec();
        while (q.next())
            l.shifts << Shift{q.value(0).toString(), Dialect::toDateTime(q.value(1)).time(),
                              Dialect::toDateTime(q.value(2)).time()};
    }
    {
        // ID breaks ties between articles that share a name, so equal names keep a fixed order.
        Query q(db, QStringLiteral("SELECT ID, CODIGO, ARTICULO, id_fam FROM articulos ORDER BY ARTICULO, ID"));
        q.exec();
        while (q.next())
            l.articles << Article{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()};
    }
    {
        Query q(db, QStringLiteral("SELECT ID_fam, familia FROM familias ORDER BY familia, ID_fam"));
        q.exec();
        while (q.next())
            l.families << Family{q.value(0).toInt(), q.value(1).toString()};
    }
    // The three voucher tables share one column shape, so one loop fills each list through a
    // pointer. The table name spliced into the text is always one of these three literals.
    for (auto [table, list] : {std::pair{"bonos", &l.bonos}, std::pair{"recargas", &l.recargas},
                               std::pair{"copias", &l.copias}}) {
        Query q(db, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM %1 ORDER BY CODIGO").arg(QLatin1String(table)));
        q.exec();
        while (q.next())
            *list << Voucher{q.value(0).toString(), q.value(1).toString()};
    }
    l.accounts = loadAccountLogins(db);
    {
        // Only the two named options are read. venue takes the first non-blank line of
        // TXTCIBER_INI, trimmed: "\n  Bar Sol \nCalle" gives "Bar Sol". If every line is blank,
        // venue stays empty.
        const Opciones o = loadOptions(db, {QStringLiteral("idioma"), QStringLiteral("TXTCIBER_INI")});
        l.idioma = o.idioma;
        for (const QString &line : o.TXTCIBER_INI.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) {
                l.venue = line.trimmed();
                break;
            }
    }
    return l;
}

} // namespace orv::reports
