/*
 * Drives the point of sale's devices through settings read on each call. The database comes from a
 * getter, the printer and display settings from the options row, and the drawer codes from
 * printer.ini. Every operation returns a Resultado rather than throwing for device failures, and
 * imprimir is the one path to the ticket printer, used by both the receipt and the drawer.
 */
#include "pos/printing/DispositivosTPV.h"
#include "platform/RawPrinter.h"
#include "pos/printing/ReciboTPV.h"
#include "pos/printing/Visor.h"
#include "shared/db/Database.h"
#include "shared/options/Options.h"
#include "shared/receipts/Cajon.h"
#include "shared/tickets/TicketService.h"
#include <cerrno>

namespace orv {

DispositivosTPV::DispositivosTPV(std::function<Database *()> db, QString printerIni,
                                 std::function<QString(const QString &)> tr, QLocale locale)
    : db_(std::move(db)), printerIni_(std::move(printerIni)), tr_(std::move(tr)), locale_(std::move(locale))
{
}

Database &DispositivosTPV::db()
{
    // The getter is asked on each use, so a database opened or swapped after construction is
    // picked up. With none, the caller gets a DbError.
    Database *d = db_ ? db_() : nullptr;
    if (!d)
        throw DbError(QStringLiteral("No database is open."));
    return *d;
}

QString DispositivosTPV::impresora()
{
    return loadOptions(db()).impresoratick_tpv.trimmed();
}

QString DispositivosTPV::textoTicket(int idTick, const std::optional<recibotpv::Pago> &pago)
{
    TicketService tickets(db());
    // The receipt environment is rebuilt for each ticket, so header, footer and breakdown changes
    // apply to the next print.
    const EntornoRecibo e = recibotpv::entorno(db(), printerIni_, tr_, locale_);
    return recibotpv::ticket(e, tickets.LeerTicket(idTick), tickets.LineasTicket(idTick), pago);
}

DispositivosTPV::Resultado DispositivosTPV::imprimir(const QString &impresora, const QByteArray &bytes)
{
    const auto texto = [this](const char *clave, const char *def) {
        const QString v = tr_ ? tr_(QString::fromLatin1(clave)) : QString();
        // The Spanish default is used when there is no translator, or when it returns nothing or
        // echoes the key back.
        return v.isEmpty() || v == QLatin1String(clave) ? QString::fromUtf8(def) : v;
    };
    DispositivosTPV::Resultado r;
    // Only a usable printer goes on to print. When no printer is installed at all, the operator
    // gets an error. Any other state, such as none chosen, counts as SinImpresora with no message.
    switch (RawPrinter::availability(impresora)) {
    case RawPrinter::Availability::Usable:
        break;
    case RawPrinter::Availability::NoneInstalled:
        return {Resultado::Tipo::Error, texto("NoImpresora", "No hay ninguna impresora instalada.")};
    default:
        return {Resultado::Tipo::SinImpresora, {}};
    }
    const RawPrinter::Outcome o = RawPrinter::print(impresora, bytes);
    // A print that reports no printer chosen is treated like the availability case above, not as
    // an error.
    if (o.result == RawPrinter::Result::NoPrinterChosen)
        r.tipo = DispositivosTPV::Resultado::Tipo::SinImpresora;
    else if (!o.ok()) {
        r.tipo = DispositivosTPV::Resultado::Tipo::Error;
        // A device held by another job.
        r.error = RawPrinter::isPath(impresora) && o.error == qt_error_string(EBUSY)
                      ? texto("ImpresoraOcupada", "La impresora está ocupada.")
                      : o.error;
    }
    return r;
}

DispositivosTPV::Resultado DispositivosTPV::imprimirTicket(int idTick, const std::optional<recibotpv::Pago> &pago)
{
    return imprimir(impresora(), RawPrinter::encode(textoTicket(idTick, pago)));
}

DispositivosTPV::Resultado DispositivosTPV::abrirCajon()
{
    const CodigosImpresora c = CodigosImpresora::leer(printerIni_);
    // A drawer wired to the ticket printer opens by printing its codes there.
    if (c.cajonEnImpresora)
        return imprimir(impresora(), c.cajon);
    // The drawer's own port (Port, the index of "COM 1".."COM 4"), never the display's.
    const QString error = CajonSerie::abrir(dispositivoCom(qMax(0, c.puerto) + 1), c.cajon);
    if (!error.isEmpty())
        return {Resultado::Tipo::Error, error};
    return {};
}

DispositivosTPV::Resultado DispositivosTPV::enviarVisor(const QString &l1, const QString &l2)
{
    const Opciones o = loadOptions(db());
    // With the display switched off, the call reports success without touching any port.
    if (!o.activarvisor)
        return {};
    visor::Ajustes a;
    a.modo = o.modovisor;
    a.ancho = o.caractereslineavisor;
    a.alineacion = o.alingvisor.trimmed();
    QString error;
    if (!visor::enviar(dispositivoCom(o.puertovisor + 1), a, l1, l2, &error))
        return {Resultado::Tipo::Error, error};
    return {};
}

} // namespace orv
