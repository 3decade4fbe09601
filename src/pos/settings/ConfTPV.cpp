/*
 * Loads and saves AjustesTPV and manages the cash shifts. cargar takes the last ticket number from
 * TicketService, the TPV options from loadOptions, and the 25 codes, drawer and port from
 * printer.ini's section. guardar writes printer.ini first; only if every key is written does it
 * save the listed options and raise the ticket counter in one transaction. Shift names are trimmed
 * before they are stored or matched.
 */
#include "pos/settings/ConfTPV.h"
#include <QFile>
#include <QSqlRecord>
#include "platform/IniFile.h"
#include "platform/RawPrinter.h"
#include "shared/db/Database.h"
#include "shared/options/Options.h"
#include "shared/tickets/TicketService.h"

namespace orv::conftpv {

AjustesTPV cargar(Database &db, const QString &printerIni)
{
    AjustesTPV a;
    a.ultimoTicket = TicketService(db).UltimoNumTicket();
    // The next number proposed is one past the last: a last ticket of 120 proposes 121.
    a.proximoTicket = a.ultimoTicket + 1;
    const Opciones o = loadOptions(db);
    a.desglose = o.desgloseiva_tpv;
    a.impresora = o.impresoratick_tpv.trimmed();
    a.cabecera = o.TEXTO_TICK;
    a.pie = o.TEXTO_FINAL;
    a.visor = o.activarvisor;
    a.ancho = o.caractereslineavisor;
    a.alineacion = o.alingvisor.trimmed();
    a.modo = o.modovisor;
    a.puertoVisor = o.puertovisor;
    const IniFile ini(printerIni);
    for (int i = 1; i <= 25; ++i)
        a.codigos << ini.readString(CodigosImpresora::Seccion, QStringLiteral("Edit%1").arg(i));
    // A missing key reads as 1. Any value other than 1 is taken as 2, the serial-port drawer.
    a.cashDrawer = ini.readInt(CodigosImpresora::Seccion, QStringLiteral("CashDrawer"), 1) == 1 ? 1 : 2;
    a.port = ini.readInt(CodigosImpresora::Seccion, QStringLiteral("Port"), 1);
    return a;
}

bool guardar(Database &db, const QString &printerIni, const AjustesTPV &a, QString *error)
{
    // A read-only printer.ini is made writable first (a venue may have protected it).
    if (QFile::exists(printerIni))
        QFile::setPermissions(printerIni, QFile::permissions(printerIni) | QFile::WriteOwner);
    {
        IniFile ini(printerIni);
        bool ok = true;
        for (int i = 1; i <= 25; ++i)
            ok = ok && ini.writeString(CodigosImpresora::Seccion, QStringLiteral("Edit%1").arg(i), a.codigos.value(i - 1).trimmed());
        ok = ok && ini.writeInt(CodigosImpresora::Seccion, QStringLiteral("CashDrawer"), a.cashDrawer == 1 ? 1 : 2);
        ok = ok && ini.writeInt(CodigosImpresora::Seccion, QStringLiteral("Port"), a.port);
        if (!ok) {
            if (error)
                *error = QStringLiteral("printer.ini cannot be written: ") + printerIni;
            return false;
        }
    }
    Transaction tx(db);
    Opciones o = loadOptions(db);
    o.desgloseiva_tpv = a.desglose;
    o.TEXTO_TICK = a.cabecera;
    o.TEXTO_FINAL = a.pie;
    o.activarvisor = a.visor;
    o.caractereslineavisor = a.ancho;
    o.alingvisor = a.alineacion;
    o.modovisor = a.modo;
    o.puertovisor = a.puertoVisor;
    // An empty or blank printer name is stored as NoPrinter.
    o.impresoratick_tpv = a.impresora.trimmed().isEmpty() ? NoPrinter : a.impresora.trimmed();
    // Only the listed option columns are written.
    saveOptions(db, o,
                {QStringLiteral("desgloseiva_tpv"), QStringLiteral("TEXTO_TICK"), QStringLiteral("TEXTO_FINAL"),
                 QStringLiteral("activarvisor"), QStringLiteral("caractereslineavisor"), QStringLiteral("alingvisor"),
                 QStringLiteral("modovisor"), QStringLiteral("puertovisor"), QStringLiteral("impresoratick_tpv")});
    // The counter only moves up. With a last number of 120, next 121 changes nothing, while next
    // 150 calls SubirNumTicket(150). A lower number is ignored.
    if (a.proximoTicket > a.ultimoTicket + 1)
        TicketService(db).SubirNumTicket(a.proximoTicket);
    // The options and the counter are committed together, and only after both are done.
    tx.commit();
    return true;
}

QList<Turno> turnos(Database &db)
{
    QList<Turno> out;
    Query q = db.query(QStringLiteral("SELECT turno, hora_ini, hora_fin FROM turnos ORDER BY turno"));
    q.exec();
    while (q.next())
        out.append({q.value(0).toString(), Dialect::toDateTime(q.value(1)).time(), Dialect::toDateTime(q.value(2)).time()});
    return out;
}

ResultadoTurno anadirTurno(Database &db, const Turno &t)
{
    const QString nombre = t.nombre.trimmed();
    if (nombre.isEmpty())
        return ResultadoTurno::SinNombre;
    // The check runs on the trimmed name, so " Tarde" and "Tarde" count as the same shift.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM turnos WHERE turno = ?"), {nombre}).toInt() > 0)
        return ResultadoTurno::Duplicado;
    db.exec(QStringLiteral("INSERT INTO turnos (turno, hora_ini, hora_fin) VALUES (?, ?, ?)"),
            {nombre, db.dialect().timeOfDayValue(t.inicio), db.dialect().timeOfDayValue(t.fin)});
    return ResultadoTurno::Hecho;
}

void modificarTurno(Database &db, const Turno &t)
{
    // Only the times change, on the row whose name equals the trimmed name; nothing changes if
    // none matches.
    db.exec(QStringLiteral("UPDATE turnos SET hora_ini = ?, hora_fin = ? WHERE turno = ?"),
            {db.dialect().timeOfDayValue(t.inicio), db.dialect().timeOfDayValue(t.fin), t.nombre.trimmed()});
}

void borrarTurno(Database &db, const QString &nombre)
{
    db.exec(QStringLiteral("DELETE FROM turnos WHERE turno = ?"), {nombre.trimmed()});
}

} // namespace orv::conftpv
