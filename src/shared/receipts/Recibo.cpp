/*
 * Builds the text of each receipt slip from an EntornoRecibo and the caller's data, and reads that
 * environment from the options row, the `tasas` table and printer.ini. Every slip starts with a
 * header memo passed through memo(), so only LF separates its lines. It is then assembled with the
 * padding helpers and tr(), and passed through imprimible() before the cut codes in e.corte are
 * appended unfiltered. Tax breakdowns come from desgloseImportes, which sorts the lines by IdTax
 * and sums each run of one type. leerEntorno supplies the environment, and the other functions
 * only read it.
 */
#include "shared/receipts/Recibo.h"
#include "platform/TextoSinControles.h"
#include "platform/RawPrinter.h"
#include "shared/options/Options.h"
#include "shared/db/Database.h"
#include <algorithm>

namespace orv::recibo {

namespace {

const QChar LF = u'\n';

QString pad(const QString &s, int n)
{
    // pad never truncates: a string of n characters or more comes back unchanged, so callers that
    // need a fixed column width also cut with left().
    return s.size() >= n ? s : s + QString(n - s.size(), u' ');
}

// Memos written on other systems may carry CR LF; the printer must only ever see LF.
QString memo(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // This runs after the CR LF pass. Replacing a lone CR first would turn every CR LF into two
    // line feeds.
    s.replace(u'\r', u'\n');
    return s;
}

// Blanks and control characters removed at both ends.
QString recortar(const QString &s)
{
    qsizetype a = 0, b = s.size();
    // Every code up to 32 (space) counts as blank, so tabs and line feeds are trimmed as well; an
    // all-blank string gives an empty result.
    while (a < b && s.at(a).unicode() <= 32)
        ++a;
    while (b > a && s.at(b - 1).unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}

QString tr(const EntornoRecibo &e, const QString &key)
{
    // A missing tr function and an empty translation both fall back to the Spanish defaults. A key
    // missing from both prints as an empty string.
    QString t = e.tr ? e.tr(key) : QString();
    return t.isEmpty() ? textoPorDefecto(key) : t;
}

QString cur(const EntornoRecibo &e, Money m)
{
    return recibo::importe(e, m);
}

QString fechaTexto(const EntornoRecibo &e, const QDateTime &dt)
{
    return dt.isValid() ? e.locale.toString(dt, QLocale::ShortFormat) : QString();
}

QString tarjeta(const EntornoRecibo &e, const TarjetaCuenta &t, const QString &claveCredito)
{
    QString s;
    s += tr(e, QStringLiteral("Cuenta")) + QStringLiteral(" : ") + t.login + LF;
    s += tr(e, QStringLiteral("Password")) + QStringLiteral(" : ") + t.password + LF;
    s += tr(e, QStringLiteral("Tiempodisponible")) + QStringLiteral(" : ") + t.tiempo + LF;
    s += tr(e, QStringLiteral("Copiasdisponible")) + QStringLiteral(" : ") + t.copias + LF;
    // The credit key is the caller's, because the two callers pass keys that differ only in case.
    // textoPorDefecto lower-cases the key, so both reach the same default.
    if (!t.sinCredito)
        s += tr(e, claveCredito) + QStringLiteral(" : ") + t.credito + LF;
    return s;
}

// The field's display text of a quantity: the shortest number.
QString cantidad(const EntornoRecibo &e, double cant)
{
    // FloatingPointShortest prints the fewest digits that read back as the same double: 2 prints
    // with no decimals, 0.125 prints all three.
    return e.locale.toString(cant, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QString importe(const EntornoRecibo &e, Money m)
{
    return m.toCurrencyStringExact(e.locale);
}

QString cantidadLinea(const EntornoRecibo &e, double cant)
{
    // Four decimals first, then at most two trailing zero digits are chopped, so two decimals
    // always remain. For example, 1 becomes "1,0000" and then "1,00"; 0.125 becomes "0,1250" and
    // then "0,125"; 0.1234 stays as it is.
    QString s = e.locale.toString(cant, 'f', 4);
    // Trailing zeros of the third and fourth decimals dropped.
    const QString cero = e.locale.zeroDigit();
    // The chop uses the zero digit's own length, since a locale's zero digit may take more than
    // one UTF-16 unit.
    for (int i = 0; i < 2 && s.endsWith(cero); ++i)
        s.chop(cero.size());
    return s;
}

TasaRecibo nombreTasa(const EntornoRecibo &e, int idTax)
{
    if (auto it = e.tasas.constFind(idTax); it != e.tasas.cend())
        return *it;
    if (auto it = e.tasas.constFind(e.ivaGen); it != e.tasas.cend())
        return *it;
    return {};
}

Money sinImpuesto(Money importe, Money tasa)
{
    // net = importe × 100·Scale / (100·Scale + rate). A 21 % rate gives importe × 100/121, so
    // 121,00 becomes 100,00.
    return importe.mulDiv(100 * Money::Scale, 100 * Money::Scale + tasa.raw());
}

DesgloseImportes desgloseImportes(const EntornoRecibo &e, QList<LineaLeida> lineas)
{
    // Sorting brings the lines of one tax type together, which the grouping loop below needs: it
    // closes a group at the first different IdTax. Stable sorting keeps the original order within
    // a type.
    std::stable_sort(lineas.begin(), lineas.end(),
                     [](const LineaLeida &a, const LineaLeida &b) { return a.idTax < b.idTax; });
    DesgloseImportes d;
    for (const LineaLeida &l : lineas)
        d.subtotal += sinImpuesto(l.importe, nombreTasa(e, l.idTax).valor);
    for (qsizetype i = 0; i < lineas.size();) {
        const int t = lineas.at(i).idTax;
        // Lines of type 0 are stepped over one by one and produce no breakdown row.
        if (t == 0) {
            ++i;
            continue;
        }
        const TasaRecibo tasa = nombreTasa(e, t);
        Money impuesto;
        for (; i < lineas.size() && lineas.at(i).idTax == t; ++i)
            impuesto += lineas.at(i).importe - sinImpuesto(lineas.at(i).importe, tasa.valor);
        d.impuestos.append({tasa, impuesto});
    }
    return d;
}

QString desglose(const EntornoRecibo &e, QList<LineaLeida> lineas, bool conRelleno)
{
    const DesgloseImportes d = desgloseImportes(e, std::move(lineas));
    // Worked out from the lines, not stored: at the currency's decimals.
    QString s = tr(e, QStringLiteral("subtotal")) + d.subtotal.toCurrencyString(e.locale) + LF;
    for (const auto &[tasa, impuesto] : d.impuestos) {
        QString importe = impuesto.toCurrencyString(e.locale);
        if (conRelleno)
            importe = pad(importe, 13);
        s += tasa.nombre + QStringLiteral(" : ") + importe.left(13) + LF;
    }
    return s;
}

namespace {

// A ticket on the venue's receipt: its number and date, a line each (code, article, quantity, price,
// amount) between two rules, and the tax breakdown when the venue prints it.
QString lineasCiber(const EntornoRecibo &e, const std::optional<TicketLeido> &t, const QList<LineaLeida> &lineas)
{
    // Without a ticket the labels still print, with an empty number and date.
    QString s = tr(e, QStringLiteral("ReciboTicket")) + (t ? t->numero : QString()) + LF;
    s += tr(e, QStringLiteral("date")) + (t ? fechaTexto(e, t->fecha) : QString()) + LF + LF;
    s += tr(e, QStringLiteral("codigo")) + QString(11, u' ') + tr(e, QStringLiteral("Articulo")) + LF;
    s += tr(e, QStringLiteral("CANT")) + QString(3, u' ') + tr(e, QStringLiteral("PRECIO")) + QString(8, u' ')
         + tr(e, QStringLiteral("ReciboImporte")) + LF;
    s += Regla + LF;
    for (const LineaLeida &l : lineas) {
        // The code is cut to 15 and padded to 16, then a space, so the article starts at column
        // 17. On the second row the quantity takes 8 columns and the price 18, so the amount
        // starts at column 27 unless a value overflows its field.
        s += pad(l.codigo.left(15), 16) + u' ' + l.articulo + LF;
        s += pad(cantidadLinea(e, l.cant), 8) + pad(cur(e, l.precio), 18) + cur(e, l.importe) + LF;
    }
    s += Regla + LF;
    if (e.desgloseIva)
        s += LF + desglose(e, lineas, true);
    return s;
}

} // namespace

QString ticket(const EntornoRecibo &e, const std::optional<TicketLeido> &t, const QList<LineaLeida> &lineas,
               Money entregado, Money cambio)
{
    QString s = memo(e.cabeceraCiber) + LF;
    s += lineasCiber(e, t, lineas);
    s += tr(e, QStringLiteral("preciototal")) + cur(e, t ? t->importe : Money()) + LF + LF;
    // Labels are padded to 27 columns so the handed-over, change and total amounts line up.
    s += pad(tr(e, QStringLiteral("ENTREGADO")), 27) + cur(e, entregado) + LF;
    // A change below 0 (less handed over than due, or a row left by another program) is never printed.
    s += pad(tr(e, QStringLiteral("CAMBIO")), 27) + cur(e, cambio < Money() ? Money() : cambio) + LF;
    s += LF + memo(e.pieCiber);
    // The cut codes are appended after imprimible, so their control bytes are not stripped.
    return imprimible(s) + e.corte;
}

namespace {

QString ticketConTarjeta(const EntornoRecibo &e, const std::optional<TicketLeido> &t, const QList<LineaLeida> &lineas,
                         const TarjetaCuenta *card, const std::optional<PagoRecibo> &pago = std::nullopt)
{
    QString s = memo(e.cabeceraCuenta) + LF;
    s += tr(e, QStringLiteral("ReciboTicket")) + (t ? t->numero : QString()) + LF;
    s += tr(e, QStringLiteral("date")) + (t ? fechaTexto(e, t->fecha) : QString()) + LF + LF;
    s += tr(e, QStringLiteral("Articulo")) + LF;
    s += tr(e, QStringLiteral("CANT")) + QString(3, u' ') + tr(e, QStringLiteral("PRECIO")) + QString(8, u' ')
         + tr(e, QStringLiteral("ReciboImporte")) + LF;
    s += Regla + LF;
    for (const LineaLeida &l : lineas) {
        s += l.articulo + LF;
        // The quantity is padded and cut to exactly 7 columns, so a long quantity never shifts the
        // price. Quantity, space and price are then padded to 27, placing the amount at column 28
        // unless the price overflows.
        s += pad(pad(cantidad(e, l.cant), 7).left(7) + u' ' + cur(e, l.precio), 27) + cur(e, l.importe) + LF;
    }
    // ticketCuenta passes its card here, while ticketCuentas passes null and prints no card block.
    if (card)
        s += LF + tarjeta(e, *card, QStringLiteral("Creditodisponible"));
    s += LF + Regla + LF;
    if (e.desgloseIva)
        s += LF + desglose(e, lineas, false);
    s += tr(e, QStringLiteral("preciototal")) + cur(e, t ? t->importe : Money()) + LF + LF;
    // Without pago the slip goes straight from the total to the footer.
    if (pago) {
        s += pad(tr(e, QStringLiteral("ENTREGADO")), 27) + cur(e, pago->entregado) + LF;
        s += pad(tr(e, QStringLiteral("CAMBIO")), 27) + cur(e, pago->cambio < Money() ? Money() : pago->cambio) + LF;
    }
    s += LF + memo(e.pieCuenta);
    return imprimible(s) + e.corte;
}

} // namespace

QString cobro(const EntornoRecibo &e, const QList<TicketCobrado> &tickets,
              const QList<std::pair<QString, Money>> &sueltas, Money entregado, Money cambio)
{
    QString s = memo(e.cabeceraCiber) + LF;
    Money total;
    for (const TicketCobrado &c : tickets) {
        const std::optional<TicketLeido> &t = c.ticket;
        s += lineasCiber(e, t, c.lineas);
        const Money importe = t ? t->importe : Money();
        s += tr(e, QStringLiteral("preciototal")) + cur(e, importe) + LF;
        // The part earlier payments covered. Example: importe 30,00, ahora 10,00, pendiente 5,00
        // prints 15,00 already paid, 5,00 pending and 10,00 paid now.
        const Money antes = importe - c.ahora - c.pendiente;
        if (antes != Money())
            s += pad(tr(e, QStringLiteral("ReciboPagado")), 27) + cur(e, antes) + LF;
        if (c.pendiente != Money())
            s += pad(tr(e, QStringLiteral("ReciboPendiente")), 27) + cur(e, c.pendiente) + LF;
        // A ticket paid whole by this payment shows only its total.
        if (c.ahora != importe)
            s += pad(tr(e, QStringLiteral("ReciboAhora")), 27) + cur(e, c.ahora) + LF;
        s += LF;
        // The payment's total adds only what this payment covers of each ticket, plus each loose
        // row below.
        total += c.ahora;
    }
    if (!sueltas.isEmpty()) {
        s += Regla + LF;
        for (const auto &[articulo, importe] : sueltas) {
            s += articulo + LF;
            // A loose row's amount goes on its own line, indented 26 spaces under the article.
            s += QString(26, u' ') + cur(e, importe) + LF;
            total += importe;
        }
        s += Regla + LF;
    }
    s += tr(e, QStringLiteral("ReciboCobro")) + cur(e, total) + LF + LF;
    s += pad(tr(e, QStringLiteral("ENTREGADO")), 27) + cur(e, entregado) + LF;
    s += pad(tr(e, QStringLiteral("CAMBIO")), 27) + cur(e, cambio < Money() ? Money() : cambio) + LF;
    s += LF + memo(e.pieCiber);
    return imprimible(s) + e.corte;
}

QString ticketCuenta(const EntornoRecibo &e, const std::optional<TicketLeido> &t, const QList<LineaLeida> &lineas,
                     const TarjetaCuenta &card, const std::optional<PagoRecibo> &pago)
{
    return ticketConTarjeta(e, t, lineas, &card, pago);
}

QString ticketCuentas(const EntornoRecibo &e, const std::optional<TicketLeido> &t, const QList<LineaLeida> &lineas)
{
    return ticketConTarjeta(e, t, lineas, nullptr);
}

QString estadoCuenta(const EntornoRecibo &e, const QString &login, const QString &nombre, const QString &fecha,
                     const QString &hora, const QString &concepto, const QString &saldoAnterior,
                     const QString &movimiento, const QString &saldoActual)
{
    // Only the statement trims blanks and line feeds around its header memo.
    QString s = recortar(memo(e.cabeceraCuenta)) + LF;
    s += tr(e, QStringLiteral("ReciboEstado")) + login + LF;
    // Without a name, both the "De" line and its blank line are left out.
    if (!nombre.isEmpty())
        s += tr(e, QStringLiteral("DE")) + nombre + LF + LF;
    s += tr(e, QStringLiteral("date")) + fecha + QStringLiteral("  ") + hora + LF + LF;
    s += tr(e, QStringLiteral("CONCEPTO")) + concepto + LF + LF;
    s += pad(tr(e, QStringLiteral("SALDO_ANT")), 27) + saldoAnterior + LF;
    s += pad(tr(e, QStringLiteral("MOVIMIENTO")), 27) + movimiento + LF;
    s += pad(tr(e, QStringLiteral("SALDOACTUAL")), 27) + saldoActual + LF;
    s += LF + memo(e.pieCuenta);
    return imprimible(s) + e.corte;
}

QString datosCuenta(const EntornoRecibo &e, const QDateTime &ahora, const TarjetaCuenta &card)
{
    QString s = memo(e.cabeceraCuenta) + LF + LF;
    s += tr(e, QStringLiteral("date")) + fechaTexto(e, ahora) + LF + LF;
    s += Regla + LF + LF;
    s += tarjeta(e, card, QStringLiteral("creditodisponible"));
    s += LF + Regla + LF + LF;
    s += LF + memo(e.pieCuenta);
    return imprimible(s) + e.corte;
}

QString imprimible(const QString &texto)
{
    return sinControles(texto, true);
}

QByteArray bytes(const QString &texto)
{
    return RawPrinter::encode(texto);
}

QString codigosTexto(const QByteArray &codigos)
{
    QString s;
    for (const char c : codigos)
        s += QChar(char16_t(static_cast<unsigned char>(c)));
    return s;
}

// The receipt's ticket, amount and statement keys carry their own names: the main window's
// language file, which the receipts read too, has "Ticket", "Importe" and "Estado" (keys match
// without regard to case) with other texts.
QString textoPorDefecto(const QString &key)
{
    static const QHash<QString, QString> textos = {
        {QStringLiteral("reciboticket"), QStringLiteral("Ticket: ")},
        {QStringLiteral("date"), QStringLiteral("Fecha: ")},
        {QStringLiteral("codigo"), QStringLiteral("Código")},
        {QStringLiteral("articulo"), QStringLiteral("Artículo")},
        {QStringLiteral("cant"), QStringLiteral("Cant.")},
        {QStringLiteral("precio"), QStringLiteral("Precio")},
        {QStringLiteral("reciboimporte"), QStringLiteral("Importe")},
        {QStringLiteral("preciototal"), QStringLiteral("TOTAL: ")},
        {QStringLiteral("entregado"), QStringLiteral("Entregado:")},
        {QStringLiteral("cambio"), QStringLiteral("Cambio:")},
        {QStringLiteral("recibopagado"), QStringLiteral("Ya pagado:")},
        {QStringLiteral("recibopendiente"), QStringLiteral("Pendiente:")},
        {QStringLiteral("reciboahora"), QStringLiteral("Se paga ahora:")},
        {QStringLiteral("recibocobro"), QStringLiteral("TOTAL A PAGAR: ")},
        {QStringLiteral("subtotal"), QStringLiteral("Subtotal: ")},
        {QStringLiteral("cuenta"), QStringLiteral("Cuenta")},
        {QStringLiteral("password"), QStringLiteral("Password")},
        {QStringLiteral("tiempodisponible"), QStringLiteral("Tiempo disponible")},
        {QStringLiteral("copiasdisponible"), QStringLiteral("Copias disponibles")},
        {QStringLiteral("creditodisponible"), QStringLiteral("Crédito disponible")},
        {QStringLiteral("reciboestado"), QStringLiteral("Estado de cuenta: ")},
        {QStringLiteral("de"), QStringLiteral("De: ")},
        {QStringLiteral("concepto"), QStringLiteral("Concepto: ")},
        {QStringLiteral("saldo_ant"), QStringLiteral("Saldo anterior:")},
        {QStringLiteral("movimiento"), QStringLiteral("Movimiento:")},
        {QStringLiteral("saldoactual"), QStringLiteral("Saldo actual:")},
        {QStringLiteral("conf_imp"), QStringLiteral("No hay ninguna impresora de tickets configurada: elíjala en Parámetros, Tickets, página Impresora.")},
        {QStringLiteral("noimpresora"), QStringLiteral("No hay ninguna impresora instalada.")},
    };
    // The key is lower-cased first, so "Articulo" and "articulo" both match; an unknown key gives
    // an empty string.
    return textos.value(key.toLower());
}

EntornoRecibo leerEntorno(Database &db, const QString &printerIni, std::function<QString(const QString &)> tr,
                          const QLocale &locale, const QString &seccion)
{
    EntornoRecibo e;
    e.tr = std::move(tr);
    e.locale = locale;
    // The options row and the tax table are read again on each call, so a slip built after a
    // change in the options uses the new memos.
    const Opciones o = loadOptions(db);
    e.cabeceraCiber = o.TXTCIBER_INI;
    e.pieCiber = o.TXTCIBER_FIN;
    e.cabeceraCuenta = o.TXTCUENTA_INI;
    e.pieCuenta = o.TXTCUENTA_FIN;
    e.desgloseIva = o.desgloseiva;
    e.ivaGen = o.iva_gen;
    Query q(db, QStringLiteral("SELECT IdTax, Nombre, valor FROM tasas"));
    q.exec();
    // Each row is keyed by IdTax, and QHash::insert replaces an existing key, so a repeated IdTax
    // keeps the last row read.
    while (q.next())
        e.tasas.insert(q.value(0).toInt(),
                       {q.value(1).toString(), Money::fromDouble(q.value(2).toDouble())});
    // The cut codes of `seccion` become one character per byte, ready to follow the filtered text.
    e.corte = codigosTexto(CodigosImpresora::leer(printerIni, seccion).corte);
    return e;
}

} // namespace orv::recibo
