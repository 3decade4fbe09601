/*
 * Backs the options pages without any widgets. columnasPagina names the options-table columns each
 * page owns, comprobarPagina range-checks those fields, and guardarPagina validates, writes the
 * columns in one transaction and then writes the ini files. printer.ini holds 25 ASCII codes, the
 * cash drawer type and its port: leerPrinterIni replaces bad values when reading, while
 * comprobarPrinterIni rejects them when saving. An optional columnas list limits both the checks
 * and the writes to the columns it names; a null list means every column of the page.
 */
#include "config/options/OpcionesPaginas.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/tariffs/Tarifas.h"
#include "shared/tickets/TicketService.h"
#include <QFile>
#include <QFileInfo>

namespace orv {

QStringList columnasPagina(OpcionesPagina pagina)
{
    // Pages that return an empty list own no options-table columns, so guardarPagina writes
    // nothing to that table for them.
    switch (pagina) {
    case OpcionesPagina::Generales:
        return QString::fromLatin1("alarmacredito alarmaprepago ping idioma op4_1 op4_2 op4_3 ini_tarifa_2 "
                                   "impresora_season_tick").split(QLatin1Char(' '));
    case OpcionesPagina::Cuentas:
        return QString::fromLatin1("op2_1 cmb_1 cmb_1_val op2_6 op2_2 pass_ini ini_time_act ini_met_act op2_4 op2_5 "
                                   "ini_pausar_imp ini_copias_act ini_time ini_met ini_copias ini_level dias_cad_cue "
                                   "cad_cue tiemporestante op2_7 op2_8").split(QLatin1Char(' '));
    case OpcionesPagina::Codigos:
        return QString::fromLatin1("op3_1 cmb_2 cmb_2_val op3_6 op3_2 pass_ini2 ini_time_cod ini_pausar_imp_cod "
                                   "ini_copias_cod_act ini_copias_cod ini_level_cod dias_cad_cod cad_cod op3_3 op3_4")
            .split(QLatin1Char(' '));
    case OpcionesPagina::Tarifas: return {QStringLiteral("cambiotarifa")};
    case OpcionesPagina::Tickets:
        return QString::fromLatin1("desgloseiva tick_cargo TXTCUENTA_INI TXTCUENTA_FIN TXTCIBER_INI TXTCIBER_FIN "
                                   "impresoratick").split(QLatin1Char(' '));
    case OpcionesPagina::MonitorImp: return {QStringLiteral("Activar_Monitor")};
    case OpcionesPagina::Iva: return {QStringLiteral("iva_gen")};
    case OpcionesPagina::BonosTiempo:
    case OpcionesPagina::Recargas:
    case OpcionesPagina::BonosCopias: return {};
    }
    // Reached only for a value outside the enum.
    return {};
}

const QList<int> &valoresPing()
{
    static const QList<int> v{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 30, 60};
    return v;
}

// Returns -1 for a value not in the list; for example, a ping of 12 gives -1, which
// comprobarPagina rejects.
int posicionPing(int ping) { return int(valoresPing().indexOf(ping)); }

// Position 1 gives 6 and position 2 gives 8; every other position, 0 included, gives 4.
int longitudLogin(int posicion) { return posicion == 1 ? 6 : posicion == 2 ? 8 : 4; }

QStringList listaTarifas(Database &db)
{
    // Builds a new cache on each call, so the names come straight from the database in the cache's
    // order.
    TarifasCache cache(&db);
    cache.CargarTarifas();
    QStringList names;
    for (const Ttarifas &t : cache.ListaTarifas())
        names << t.Nombre;
    return names;
}

QString printerIniPath() { return ProgramPaths::resolve(QStringLiteral("database/printer.ini")); }

namespace {
const QString Ascii = QStringLiteral("ASCIICodes");

// An empty code is valid and means no code. Otherwise it must be one to three decimal digits worth
// at most 255, so "256" and "+1" both fail.
bool codigoValido(const QString &c)
{
    if (c.isEmpty())
        return true;
    if (c.size() > 3)
        return false;
    for (QChar ch : c)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return c.toInt() <= 255;
}
} // namespace

PrinterIni leerPrinterIni(const QString &path)
{
    IniFile ini(path);
    PrinterIni p;
    for (int i = 0; i < 25; ++i) {
        const QString v = ini.readString(Ascii, QStringLiteral("Edit%1").arg(i + 1));
        // An invalid entry is read as empty rather than failing the whole file.
        p.codes[size_t(i)] = codigoValido(v) ? v : QString();
    }
    // A missing or unknown drawer type becomes 1; only an explicit 2 is kept.
    p.cashDrawer = ini.readInt(Ascii, QStringLiteral("CashDrawer"), 1) == 2 ? 2 : 1;
    const int port = ini.readInt(Ascii, QStringLiteral("Port"), 1);
    // A port outside 0 to 3 falls back to 1; for example, 7 reads as 1.
    p.port = port >= 0 && port <= 3 ? port : 1;
    return p;
}

std::optional<Rechazo> comprobarPrinterIni(const PrinterIni &p)
{
    for (const QString &c : p.codes)
        if (!codigoValido(c))
            return Rechazo{QStringLiteral("CodigoAscii"), QStringLiteral("Los códigos de corte y de cajón son números de 0 a 255.")};
    if (p.cashDrawer != 1 && p.cashDrawer != 2)
        return Rechazo{QStringLiteral("CodigoAscii"), QStringLiteral("Elija el tipo de cajón.")};
    if (p.port < 0 || p.port > 3)
        return Rechazo{QStringLiteral("CodigoAscii"), QStringLiteral("Elija el puerto del cajón.")};
    return std::nullopt;
}

bool escribirPrinterIni(const QString &path, const PrinterIni &p)
{
    QFile f(path);
    // An existing file whose owner lacks write permission gets that permission added before the
    // ini is saved.
    if (f.exists() && !(f.permissions() & QFileDevice::WriteOwner))
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    IniFile ini(path);
    // With autosave off, the 27 keys go out in the single save, whose result is returned.
    ini.setAutoSave(false);
    for (int i = 0; i < 25; ++i)
        ini.writeString(Ascii, QStringLiteral("Edit%1").arg(i + 1), p.codes[size_t(i)]);
    ini.writeInt(Ascii, QStringLiteral("CashDrawer"), p.cashDrawer);
    ini.writeInt(Ascii, QStringLiteral("Port"), p.port);
    return ini.save();
}

QString textoIcono(const QString &file, int index)
{
    // Joins the file and the index with a comma; for example, "a.ico" and 3 give "a.ico,3".
    return file + QLatin1Char(',') + QString::number(index);
}

std::optional<Rechazo> comprobarPagina(OpcionesPagina pagina, const Opciones &o, const PaginaGeneral *general,
                                       const QStringList *columnas)
{
    // True when there is no column list or it names the column, ignoring case, so fields that are
    // not being saved are not checked.
    auto cambia = [columnas](const char *c) { return !columnas || columnas->contains(QLatin1String(c), Qt::CaseInsensitive); };
    const Rechazo elegir{QStringLiteral("ElegirOpcion"), QStringLiteral("Elija una opción.")};
    switch (pagina) {
    case OpcionesPagina::Generales:
        if (cambia("ping") && posicionPing(o.ping) < 0)
            return Rechazo{QStringLiteral("ElegirPing"), QStringLiteral("Elija el intervalo de comprobación de los puestos.")};
        if (cambia("alarmacredito") && o.alarmacredito < Money())
            return Rechazo{QStringLiteral("ValorNegativo"), QStringLiteral("El importe no puede ser negativo.")};
        if (cambia("alarmaprepago") && o.alarmaprepago < 0)
            return Rechazo{QStringLiteral("ValorNegativo"), QStringLiteral("El importe no puede ser negativo.")};
        if (cambia("op4_1") && (o.op4_1 < 0 || o.op4_1 > 3))
            return elegir;
        // The language check does not depend on the column list and runs whenever page data is
        // given.
        if (general && (general->idiomaPos < 0 || general->idiomaPos >= general->numIdiomas))
            return Rechazo{QStringLiteral("ElegirIdioma"), QStringLiteral("Elija un idioma de la lista.")};
        break;
    case OpcionesPagina::Cuentas:
        // Length is measured after trimming, so surrounding spaces do not count toward the
        // 10-character limit.
        if (cambia("pass_ini") && o.pass_ini.trimmed().size() > 10)
            return Rechazo{QStringLiteral("PassLarga"), QStringLiteral("La contraseña no puede tener más de 10 caracteres.")};
        if ((cambia("dias_cad_cue") && (o.dias_cad_cue < 0 || o.dias_cad_cue > 999)) || (cambia("op2_2") && (o.op2_2 < 0 || o.op2_2 > 2))
            || (cambia("ini_level") && (o.ini_level < 0 || o.ini_level > 4)))
            return elegir;
        break;
    case OpcionesPagina::Codigos:
        if (cambia("pass_ini2") && o.pass_ini2.trimmed().size() > 9)
            return Rechazo{QStringLiteral("PassLarga"), QStringLiteral("La contraseña no puede tener más de 9 caracteres.")};
        if ((cambia("dias_cad_cod") && (o.dias_cad_cod < 0 || o.dias_cad_cod > 999)) || (cambia("op3_2") && (o.op3_2 < 0 || o.op3_2 > 2))
            || (cambia("ini_level_cod") && (o.ini_level_cod < 0 || o.ini_level_cod > 4)))
            return elegir;
        break;
    case OpcionesPagina::Tarifas:
        if (cambia("cambiotarifa") && (o.cambiotarifa < 0 || o.cambiotarifa > 1))
            return elegir;
        break;
    // The other pages have no field checks.
    default:
        break;
    }
    return std::nullopt;
}

GuardarResultado guardarPagina(Database &db, OpcionesPagina pagina, const Opciones &o, const QString &configIni,
                               const PaginaGeneral *general, const PrinterIni *printer, int siguienteTicket,
                               const QStringList *columnas)
{
    GuardarResultado r;
    r.rechazo = comprobarPagina(pagina, o, general, columnas);
    // Printer codes are checked only after the page's own fields pass, so the first rejection
    // found is the one returned.
    if (!r.rechazo && pagina == OpcionesPagina::Tickets && printer)
        r.rechazo = comprobarPrinterIni(*printer);
    if (r.rechazo)
        return r;

    Opciones row = o;
    if (pagina == OpcionesPagina::Generales && general)
        row.idioma = general->idiomaPos;
    QStringList cols = columnasPagina(pagina);
    if (columnas)
        cols.removeIf([columnas](const QString &c) { return !columnas->contains(c, Qt::CaseInsensitive); });
    // The database first: when it fails nothing else has been written.
    {
        Transaction tx(db);
        // A negative ticket number leaves the ticket counter as it is. Any other value moves it up
        // inside the same transaction as the options.
        if (pagina == OpcionesPagina::Tickets && siguienteTicket >= 0)
            TicketService(db).SubirNumTicket(siguienteTicket);
        if (!cols.isEmpty())
            saveOptions(db, row, cols);
        tx.commit();
    }
    if (pagina == OpcionesPagina::Generales && general) {
        IniFile ini(configIni);
        ini.setAutoSave(false);
        // The icon keys are numbered from 0 (Icon0 to Icon7), unlike the printer codes, which
        // start at Edit1.
        for (int n = 0; n < 8; ++n)
            ini.writeString(QStringLiteral("JvContenidoStringGrid"), QStringLiteral("Icon%1").arg(n), general->rutasIconos[size_t(n)]);
        // The ini stores the language one-based, so list position 0 is written as 1.
        ini.writeInt(QStringLiteral("Language"), QStringLiteral("Language"), general->idiomaPos + 1);
        // A file failure is reported separately from a rejection, since by this point the database
        // has already been committed.
        r.ficheroFallido = !ini.save();
    }
    if (pagina == OpcionesPagina::Tickets && printer)
        r.ficheroFallido = !escribirPrinterIni(printerIniPath(), *printer);
    return r;
}

} // namespace orv
