/*
 * Composes the point of sale receipt as one text string from an EntornoRecibo, the ticket, its
 * lines and an optional payment. Labels come from the translator with Spanish defaults. Labels in
 * the totals block are padded to 27 characters so the amounts line up. entorno adds the options'
 * memos and breakdown switch to the shared slip environment that the composition reads.
 */
#include "pos/printing/ReciboTPV.h"
#include "shared/options/Options.h"

namespace orv::recibotpv {

namespace {

const QChar LF = u'\n';

QString pad(const QString &s, int n)
{
    // Pads only: a text longer than n is kept whole.
    return s.size() >= n ? s : s + QString(n - s.size(), u' ');
}

QString fijo(const QString &s, int n)
{
    // Pads first and then cuts, so the result is exactly n characters, for example a 30-character
    // tax name becomes 27.
    return pad(s, n).left(n);
}

QString memo(QString s)
{
    // CRLF must be replaced before lone CR, or "a\r\nb" would become "a\n\nb" with an extra blank
    // line.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

QString tr(const EntornoRecibo &e, const QString &key, const QString &def)
{
    const QString t = e.tr ? e.tr(key) : QString();
    // Unlike DispositivosTPV's lookup, a translation equal to its key is kept; only an empty one
    // falls back.
    return t.isEmpty() ? def : t;
}

QString cur(const EntornoRecibo &e, Money m)
{
    return recibo::importe(e, m);
}

} // namespace

QString desglose(const EntornoRecibo &e, QList<LineaLeida> lineas)
{
    const auto d = recibo::desgloseImportes(e, std::move(lineas));
    // Worked out from the lines, not stored: at the currency's decimals.
    QString s = pad(QStringLiteral("Subtotal"), 27) + d.subtotal.toCurrencyString(e.locale) + LF;
    // One line for each tax type, with both the name and the amount forced to fixed widths so the
    // columns hold.
    for (const auto &[tasa, impuesto] : d.impuestos)
        s += fijo(tasa.nombre, 27) + fijo(impuesto.toCurrencyString(e.locale), 13) + LF;
    return s;
}

QString ticket(const EntornoRecibo &e, const std::optional<TicketLeido> &t, const QList<LineaLeida> &lineas,
               const std::optional<Pago> &pago)
{
    QString s = memo(e.cabeceraCiber) + LF;
    // A missing ticket still prints its labels, with empty values and a zero total.
    s += tr(e, QStringLiteral("TICKET"), QStringLiteral("TICKET: ")) + (t ? t->numero : QString()) + LF;
    s += tr(e, QStringLiteral("date"), QStringLiteral("FECHA: "))
         + (t && t->fecha.isValid() ? e.locale.toString(t->fecha, QLocale::ShortFormat) : QString()) + LF + LF;
    s += tr(e, QStringLiteral("codigo"), QStringLiteral("CODIGO")) + QString(11, u' ')
         + tr(e, QStringLiteral("Articulo"), QStringLiteral("ARTICULO")) + LF;
    s += tr(e, QStringLiteral("CANT"), QStringLiteral("CANT")) + QString(3, u' ')
         + tr(e, QStringLiteral("PRECIO"), QStringLiteral("PRECIO")) + QString(8, u' ')
         + tr(e, QStringLiteral("preciototal"), QStringLiteral("IMPORTE")) + LF;
    s += recibo::Regla + LF;
    for (const LineaLeida &l : lineas) {
        // The code is cut to 15 characters and padded to 16, and a blank is added, so the article
        // name always starts at column 18.
        s += pad(l.codigo.left(15), 16) + u' ' + l.articulo + LF;
        s += pad(recibo::cantidadLinea(e, l.cant), 8) + pad(cur(e, l.precio), 18) + cur(e, l.importe) + LF;
    }
    s += recibo::Regla + LF;
    if (e.desgloseIva)
        s += LF + desglose(e, lineas);
    const Money importe = t ? t->importe : Money();
    s += pad(QStringLiteral("TOTAL"), 27) + cur(e, importe) + LF;
    if (pago && pago->ahora) {
        const Money ahora = *pago->ahora;
        // For example, a ticket total of 30 with 10 paid now prints "already paid 20" and "paying
        // now 10". A payment of -5 prints 35 already paid and 5 given back.
        s += pad(tr(e, QStringLiteral("ReciboPagado"), QStringLiteral("Ya pagado:")), 27) + cur(e, importe - ahora) + LF;
        s += ahora < Money()
                 ? pad(tr(e, QStringLiteral("ReciboDevuelto"), QStringLiteral("Se devuelve:")), 27) + cur(e, Money() - ahora) + LF
                 : pad(tr(e, QStringLiteral("ReciboAhora"), QStringLiteral("Se paga ahora:")), 27) + cur(e, ahora) + LF;
    }
    s += LF;
    if (pago) {
        s += pad(tr(e, QStringLiteral("ENTREGADO"), QStringLiteral("ENTREGADO")), 27) + cur(e, pago->entregado) + LF;
        s += pad(tr(e, QStringLiteral("CAMBIO"), QStringLiteral("CAMBIO")), 27) + cur(e, pago->cambio) + LF;
    }
    s += LF + memo(e.pieCiber);
    // The printer's cut codes are appended after imprimible, so they are not passed through it.
    return recibo::imprimible(s) + e.corte;
}

EntornoRecibo entorno(Database &db, const QString &printerIni, std::function<QString(const QString &)> tr,
                      const QLocale &locale)
{
    // Starts from the shared environment and then overrides the three fields that ticket() reads
    // for the point of sale.
    EntornoRecibo e = recibo::leerEntorno(db, printerIni, std::move(tr), locale);
    const Opciones o = loadOptions(db);
    e.cabeceraCiber = o.TEXTO_TICK;
    e.pieCiber = o.TEXTO_FINAL;
    e.desgloseIva = o.desgloseiva_tpv;
    return e;
}

} // namespace orv::recibotpv
