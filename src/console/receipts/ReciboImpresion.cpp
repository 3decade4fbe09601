/*
 * Turns the console's print requests into receipt texts, sends them as RAW jobs to the ticket
 * printer, and opens the cash drawer. Each Imprimir* method reads its data through db() and
 * entorno() and builds text with the recibo functions. That text ends in ImprimirRaw, which
 * converts it with recibo::bytes and passes it to enviar. enviar checks the printer named by
 * impresora() before printing. The database, texts, locale and clock come from Config callbacks at
 * each call; between calls only the last printer name read and the live-balance callback are kept.
 */
#include "console/receipts/ReciboImpresion.h"
#include "shared/receipts/Cajon.h"
#include "console/grid/RejillaPuestos.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/options/Options.h"
#include "shared/db/Database.h"

namespace orv {

ImpresionRecibos::ImpresionRecibos(Config c) : c_(std::move(c)) {}

Database &ImpresionRecibos::db()
{
    // The connection is fetched at every call; a missing callback or a null result throws, so any
    // method that reads data can throw before printing.
    Database *d = c_.db ? c_.db() : nullptr;
    if (!d)
        throw ErrorImpresion(QStringLiteral("No database connection."));
    return *d;
}

QString ImpresionRecibos::printerIni() const
{
    return c_.printerIni.isEmpty() ? ProgramPaths::resolve(QStringLiteral("database/printer.ini")) : c_.printerIni;
}

CodigosImpresora ImpresionRecibos::codigos() const
{
    return CodigosImpresora::leer(printerIni(), CodigosImpresora::SeccionConsola);
}

EntornoRecibo ImpresionRecibos::entorno()
{
    return recibo::leerEntorno(db(), printerIni(), c_.tr, c_.locale.value_or(QLocale()), CodigosImpresora::SeccionConsola);
}

bool ImpresionRecibos::enviar(const QByteArray &bytes)
{
    // A non-empty translation wins; otherwise the recibo default text for the key is used.
    auto tr = [&](const QString &k) {
        const QString t = c_.tr ? c_.tr(k) : QString();
        return t.isEmpty() ? recibo::textoPorDefecto(k) : t;
    };
    const QString nombre = impresora();
    // A usable printer prints, and no printer installed throws. Any other problem shows a warning
    // and returns false, meaning nothing was printed and the caller goes on.
    switch (const RawPrinter::Availability a = RawPrinter::availability(nombre)) {
    case RawPrinter::Availability::Usable:
        break;
    case RawPrinter::Availability::NoneInstalled:
        throw ErrorImpresion(tr(RawPrinter::problemKey(a)));
    default:
        MessageBox::warning(nullptr, tr(RawPrinter::problemKey(a)), tr(QStringLiteral("Atencion")));
        return false;
    }
    const RawPrinter::Outcome r = RawPrinter::print(nombre, bytes);
    // A failed print throws with the returned error text rather than returning false.
    if (!r.ok())
        throw ErrorImpresion(r.error);
    return true;
}

QString ImpresionRecibos::impresora()
{
    // Read at every slip, so a printer set in Parametros serves the next receipt; when the read
    // fails the last printer known still prints.
    try {
        // ErrorImpresion is a std::runtime_error, so a missing connection is caught here too and
        // the cached name serves. The error reaches the caller only when no name was ever read.
        impresoraLeida_ = loadOptions(db()).impresoratick;
    } catch (const std::exception &) {
        if (!impresoraLeida_)
            throw;
    }
    return *impresoraLeida_;
}

void ImpresionRecibos::ElegirImpresora()
{
    try {
        impresoraLeida_ = loadOptions(db()).impresoratick;
    } catch (const std::exception &) {
        impresoraLeida_.reset();   // the first slip reads it again and reports what is wrong then
    }
}

bool ImpresionRecibos::ImprimirRaw(const QString &texto)
{
    return enviar(recibo::bytes(texto));
}

bool ImpresionRecibos::ImprimirTicket(int idTick)
{
    TicketService ts(db());
    const EntornoRecibo e = entorno();
    Money entregado, cambio;
    // The first row of udart supplies the amount handed over and the change; with no row both stay
    // default Money values.
    Query q(db(), QStringLiteral("SELECT ENTREGADO, CAMBIO FROM udart"));
    q.exec();
    if (q.next()) {
        entregado = Dialect::toMoney(q.value(0));
        cambio = Dialect::toMoney(q.value(1));
    }
    return ImprimirRaw(recibo::ticket(e, ts.LeerTicket(idTick), ts.LineasTicket(idTick), entregado, cambio));
}

bool ImpresionRecibos::ImprimirTicketCuenta(int idTick, bool sinCredito, const QString &login,
                                           const QString &password, const QString &tiempo, const QString &copias,
                                           const QString &credito)
{
    TicketService ts(db());
    const EntornoRecibo e = entorno();
    return ImprimirRaw(recibo::ticketCuenta(e, ts.LeerTicket(idTick), ts.LineasTicket(idTick),
                                            {login, password, tiempo, copias, credito, sinCredito}));
}

bool ImpresionRecibos::ImprimirCobro(const QList<ParteCobro> &partes, const QList<std::pair<QString, Money>> &sueltas,
                                     Money entregado, Money cambio)
{
    TicketService ts(db());
    QList<recibo::TicketCobrado> tickets;
    for (const ParteCobro &p : partes)
        tickets << recibo::TicketCobrado{ts.LeerTicket(p.idTick), ts.LineasTicket(p.idTick), p.ahora, p.pendiente};
    return ImprimirRaw(recibo::cobro(entorno(), tickets, sueltas, entregado, cambio));
}

bool ImpresionRecibos::ImprimirCodigos(int idTick, const QList<TarjetaCuenta> &tarjetas)
{
    // An empty list prints nothing, reads nothing and reports success.
    if (tarjetas.isEmpty())
        return true;
    const EntornoRecibo e = entorno();
    if (idTick) {
        TicketService ts(db());
        const auto t = ts.LeerTicket(idTick);
        const auto lineas = ts.LineasTicket(idTick);
        // With a ticket and one card, the combined receipt is the whole job. With several cards, a
        // false from the shared receipt stops before any card; idTick 0 goes straight to the
        // cards.
        if (tarjetas.size() == 1)
            return ImprimirRaw(recibo::ticketCuenta(e, t, lineas, tarjetas.first()));
        if (!ImprimirRaw(recibo::ticketCuentas(e, t, lineas)))
            return false;
    }
    const QDateTime ahora = c_.ahora ? c_.ahora() : Clock::instance().now();
    // Stops at the first card that returns false, so the later cards are not attempted.
    for (const TarjetaCuenta &c : tarjetas)
        if (!ImprimirRaw(recibo::datosCuenta(e, ahora, c)))
            return false;
    return true;
}

TarjetaCuenta ImpresionRecibos::TarjetaDe(const QString &login, bool sinCredito)
{
    Query q(db(), QStringLiteral("SELECT Pass, Credito, BonoTiempo, BonoCopias, Tipo FROM cuentas WHERE Login = ?"));
    q.bind(login).exec();
    QString pass;
    Money credito;
    std::int64_t tiempo = 0, copias = 0;
    // An unknown login leaves an empty password, zero credit, and zero time and copies: an empty
    // card, not an error.
    if (q.next()) {
        pass = q.value(0).toString();
        credito = Dialect::toMoney(q.value(1));
        tiempo = q.value(2).toLongLong();
        copias = q.value(3).toLongLong();
        const QString tipo = q.value(4).toString().trimmed();
        // In session, the card shows what the station shows: the stored balance less what the
        // session has used of the kind it spends.
        if (const auto vivo = saldoEnSesion_ ? saldoEnSesion_(login) : std::nullopt) {
            // Through std::min the live figures can only lower the stored ones. A type other than
            // '0', '1', '2' or '9' keeps both stored values.
            if (tipo == u"2" || tipo == u"9")
                tiempo = std::min(tiempo, vivo->segundos);
            else if (tipo == u"0" || tipo == u"1")
                credito = std::min(credito, vivo->dinero);
        }
    }
    // With sinCredito the credit text stays empty.
    return TarjetaCuenta{login, pass, FormatoHMS(tiempo), QString::number(copias),
                         sinCredito ? QString() : credito.toCurrencyString(c_.locale.value_or(QLocale())), sinCredito};
}

bool ImpresionRecibos::ImprimirTicketConCuenta(int idTick, const QString &login, Money entregado, Money cambio)
{
    const TarjetaCuenta card = TarjetaDe(login, false);
    TicketService ts(db());
    return ImprimirRaw(recibo::ticketCuenta(entorno(), ts.LeerTicket(idTick), ts.LineasTicket(idTick), card,
                                            recibo::PagoRecibo{entregado, cambio}));
}

bool ImpresionRecibos::ImprimirTicketConCuentas(int idTick, const QStringList &logins, Money entregado, Money cambio)
{
    // A single login goes through ImprimirTicketConCuenta.
    if (logins.size() == 1)
        return ImprimirTicketConCuenta(idTick, logins.first(), entregado, cambio);
    QList<TarjetaCuenta> tarjetas;
    // All cards are read before anything prints, so a database error for any login throws before
    // the receipt is on paper.
    for (const QString &l : logins)
        tarjetas << TarjetaDe(l, false);
    const EntornoRecibo e = entorno();
    TicketService ts(db());
    if (!ImprimirRaw(recibo::ticket(e, ts.LeerTicket(idTick), ts.LineasTicket(idTick), entregado, cambio)))
        return false;
    const QDateTime ahora = c_.ahora ? c_.ahora() : Clock::instance().now();
    for (const TarjetaCuenta &t : std::as_const(tarjetas))
        if (!ImprimirRaw(recibo::datosCuenta(e, ahora, t)))
            return false;
    return true;
}

bool ImpresionRecibos::ImprimirLoginDe(const QString &login, bool codigo)
{
    const QDateTime ahora = c_.ahora ? c_.ahora() : Clock::instance().now();
    return ImprimirRaw(recibo::datosCuenta(entorno(), ahora, TarjetaDe(login, codigo)));
}

bool ImpresionRecibos::ImprimirEstadoCuenta(const QString &login, const QString &nombre, const QString &fecha,
                                           const QString &hora, const QString &concepto,
                                           const QString &saldoAnterior, const QString &movimiento,
                                           const QString &saldoActual)
{
    return ImprimirRaw(recibo::estadoCuenta(entorno(), login, nombre, fecha, hora, concepto, saldoAnterior,
                                            movimiento, saldoActual));
}

bool ImpresionRecibos::ImprimirDatosCuenta(bool sinCredito, const QString &login, const QString &password,
                                          const QString &tiempo, const QString &copias, const QString &credito)
{
    const QDateTime ahora = c_.ahora ? c_.ahora() : Clock::instance().now();
    return ImprimirRaw(recibo::datosCuenta(entorno(), ahora, {login, password, tiempo, copias, credito, sinCredito}));
}

bool ImpresionRecibos::AbrirCajon()
{
    const CodigosImpresora c = codigos();
    // With the drawer on the printer, its codes go through enviar and get the same warning and
    // false. Otherwise they go to the serial port from Config, and a non-empty error text throws.
    if (c.cajonEnImpresora)
        return enviar(c.cajon);
    const QString error = CajonSerie::abrir(c_.puertoCajon, c.cajon);
    if (!error.isEmpty())
        throw ErrorImpresion(error);
    return true;
}

} // namespace orv
