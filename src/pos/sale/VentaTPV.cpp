/*
 * Holds one sale in memory and writes it only in cerrar, through TicketService. Lines enter
 * through anadir: directly, through anadirArticulo with the current factor as quantity, or through
 * anadirDeCodigo, which first parses the code panel's texts. Each accepted line makes recalcular
 * sum every line again and resets the factor to 1. Keypad keys go to tecla, which builds buffer_
 * and turns it into the factor, a button number or a deletion. In modify mode the first
 * lineasCargadas_ lines are the stored ticket's: Supr never removes them and cerrar writes only
 * the lines after them.
 */
#include "pos/sale/VentaTPV.h"
#include <algorithm>
#include <cmath>
#include "shared/tickets/TicketService.h"

namespace orv {

VentaTPV::VentaTPV(TicketService &tickets, QLocale locale) : tickets_(tickets), locale_(std::move(locale)) {}

void VentaTPV::setLocale(const QLocale &l)
{
    // A number half typed on the keypad keeps its value in the new separator.
    buffer_.replace(locale_.decimalPoint(), l.decimalPoint());
    locale_ = l;
}

void VentaTPV::recalcular()
{
    // The total is summed again from zero over every line, so deleting a line (Supr) or replacing
    // the whole list (ver, modificar) leaves it exact.
    total_ = Money();
    for (const LineaTPV &l : lineas_)
        total_ += l.importe;
}

void VentaTPV::abrir()
{
    lineas_.clear();
    factor_ = 1;
    total_ = Money();
    buffer_.clear();
    modificar_ = false;
    idTicketModificar_ = 0;
    lineasCargadas_ = 0;
    // Only the search panel gives way to the buttons on a new sale; any other panel stays as
    // chosen.
    if (panel_ == PanelTPV::Buscar)
        panel_ = PanelTPV::Botones;
    abierta_ = true;
}

void VentaTPV::cancelar()
{
    lineas_.clear();
    total_ = Money();
    factor_ = 1;
    // Unlike abrir, this leaves buffer_ and panel_ as they were.
    abierta_ = false;
    modificar_ = false;
    idTicketModificar_ = 0;
    lineasCargadas_ = 0;
}

void VentaTPV::ver(const QList<LineaTPV> &cargadas)
{
    // Only the lines and the total change here; abierta_, modificar_ and lineasCargadas_ keep
    // their values, so anadir still refuses lines while the sale is closed.
    lineas_ = cargadas;
    recalcular();
}

void VentaTPV::modificar(int idTick, const QList<LineaTPV> &cargadas)
{
    lineas_ = cargadas;
    recalcular();
    factor_ = 1;
    modificar_ = true;
    idTicketModificar_ = idTick;
    // The index where new lines start: Supr stops here and cerrar writes from here on.
    lineasCargadas_ = int(cargadas.size());
    panel_ = PanelTPV::Botones;
    abierta_ = true;
}

Money VentaTPV::importe(Money precio, double cant)
{
    return Money::multiply(precio, cant);
}

bool VentaTPV::cantidadValida(double cant)
{
    // Both signs pass, so a negative quantity is valid down to -MaxCantidad; NaN and infinities
    // fail before the range check.
    return std::isfinite(cant) && std::fabs(cant) <= MaxCantidad;
}

bool VentaTPV::importeValido(Money m)
{
    const Money max = Money::typedLimit();
    // Testing m and -m against the same limit bounds negative amounts by the same magnitude as
    // positive ones.
    return m <= max && -m <= max;
}

std::optional<double> VentaTPV::leerCantidad(const QString &texto) const
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The first reading turns a typed "." into the locale's separator. When that fails, the
    // original text is read again in the C locale with every comma turned into a point.
    t.replace(QLatin1Char('.'), locale_.decimalPoint());
    bool ok = false;
    double v = locale_.toDouble(t, &ok);
    if (!ok) {
        QString c = texto.trimmed();
        c.replace(QLatin1Char(','), QLatin1Char('.'));
        v = QLocale::c().toDouble(c, &ok);
    }
    // A text that reads but is not finite is refused as well.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

Money::Input VentaTPV::leerPrecio(const QString &texto) const
{
    // Read as the decimal it is (never through a double): a price keeps its four decimals. A "."
    // typed is the decimal separator, unless the text already has the locale's own.
    QString t = texto;
    const QString dp = locale_.decimalPoint();
    if (!t.contains(dp))
        t.replace(QLatin1Char('.'), dp);
    // This bound is the same Money::typedLimit that anadir checks the price against.
    return Money::parseBounded(t, Money::typedLimit(), locale_);
}

namespace {

// A quantity with all its digits, and at least two decimals ("1,00", "2,50", "0,125"): read back,
// it is the quantity it was.
QString textoCantidad(const QLocale &l, double cant)
{
    // Example in a comma locale: 2.5 gives "2,5", which has one decimal, so "2,50" is returned.
    // 0.125 gives "0,125", which keeps its three. 1 gives "1" with no separator (coma is -1), so
    // "1,00" is returned.
    const QString corto = l.toString(cant, 'f', QLocale::FloatingPointShortest);
    const qsizetype coma = corto.indexOf(l.decimalPoint());
    return coma >= 0 && corto.size() - coma - 1 > 2 ? corto : l.toString(cant, 'f', 2);
}

} // namespace

VentaTPV::EntradaCodigo VentaTPV::camposDeArticulo(const ArticuloTPV &a, double cant) const
{
    return {a.codigo, a.articulo, textoCantidad(locale_, cant), a.precio.toEditString(locale_)};
}

VentaTPV::ResultadoCodigo VentaTPV::anadirDeCodigo(const EntradaCodigo &e, const std::optional<ArticuloTPV> &hallado)
{
    ResultadoCodigo r;
    // The checks run in this order and the first failure is the only one reported. A quantity that
    // does not read and one out of range both give Cantidad.
    if (!abierta_) {
        r.rechazo = Rechazo::Cerrada;
        return r;
    }
    if (e.articulo.trimmed().isEmpty()) {
        r.rechazo = Rechazo::SinDescripcion;
        return r;
    }
    const auto cant = leerCantidad(e.cantidad);
    if (!cant || !cantidadValida(*cant)) {
        r.rechazo = Rechazo::Cantidad;
        return r;
    }
    const Money::Input precio = leerPrecio(e.precio);
    if (!precio.ok()) {
        r.rechazo = Rechazo::Precio;
        r.errorImporte = precio.error;
        return r;
    }
    LineaTPV &l = r.linea;
    // The found article supplies only the id and the tax type. Code, description, quantity and
    // price come from the edits, so an edited price wins. Without an article the id stays 0, a
    // free line that cerrar records without lowering stock.
    if (hallado) {
        l.id = hallado->id;
        l.idTax = hallado->idTax;
    }
    l.codigo = e.codigo;
    l.articulo = e.articulo;
    l.cant = *cant;
    l.precio = *precio.value;
    l.importe = importe(l.precio, l.cant);
    // anadir repeats the checks and adds the amount checks; its Importe rejection is reported as
    // an out-of-range amount.
    r.rechazo = anadir(l);
    if (r.rechazo == Rechazo::Importe)
        r.errorImporte = Money::InputError::OutOfRange;
    return r;
}

LineaTPV VentaTPV::lineaDeArticulo(const ArticuloTPV &a, double cant)
{
    LineaTPV l;
    l.id = a.id;
    l.codigo = a.codigo;
    l.articulo = a.articulo;
    l.cant = cant;
    l.precio = a.precio;
    l.importe = importe(a.precio, cant);
    l.idTax = a.idTax;
    return l;
}

VentaTPV::Rechazo VentaTPV::anadir(const LineaTPV &linea, bool vaciarBuffer)
{
    if (!abierta_)
        return Rechazo::Cerrada;
    if (linea.articulo.trimmed().isEmpty())
        return Rechazo::SinDescripcion;
    if (!cantidadValida(linea.cant))
        return Rechazo::Cantidad;
    // The total after adding is checked as well, so the running total never passes the limit
    // however many lines are added.
    if (!importeValido(linea.precio) || !importeValido(linea.importe) || !importeValido(total_ + linea.importe))
        return Rechazo::Importe;
    lineas_.append(linea);
    recalcular();
    if (vaciarBuffer)
        buffer_.clear();
    // The factor applies to one line only; the next line starts again at quantity 1.
    factor_ = 1;
    return Rechazo::Ninguno;
}

VentaTPV::Rechazo VentaTPV::anadirArticulo(const ArticuloTPV &a)
{
    // The factor is the quantity: "3" then × then a button gives a line of 3. The buffer is left
    // as it is.
    return anadir(lineaDeArticulo(a, factor_), false);
}

VentaTPV::Efecto VentaTPV::tecla(Tecla t, int digito)
{
    Efecto e;
    // On the code panel, digits, the point and × leave the buffer alone, since the edits take the
    // typing there.
    const bool codigo = panel_ == PanelTPV::Codigo;
    switch (t) {
    case Tecla::Digito:
        if (!codigo && digito >= 0 && digito <= 9 && buffer_.size() < 20)
            buffer_ += QChar(u'0' + digito);
        break;
    case Tecla::Barra:
    case Tecla::Intro:
        // "/" and Enter act only on the two button panels. "3" then "/" asks for family button 3,
        // and "12" then Enter asks for article button 12. "0" names none, and the buffer is
        // emptied either way.
        if (panel_ == PanelTPV::Botones || panel_ == PanelTPV::Imagenes) {
            bool ok = false;
            const int n = buffer_.toInt(&ok);
            // Only plain digits name a button: a sign or a separator names none.
            const bool digitos = !buffer_.isEmpty() && std::all_of(buffer_.cbegin(), buffer_.cend(),
                                                                   [](QChar c) { return c.isDigit(); });
            if (ok && digitos && n > 0)
                (t == Tecla::Barra ? e.familia : e.articulo) = n;
            buffer_.clear();
        }
        break;
    case Tecla::Punto:
        if (abierta_ && !codigo && !buffer_.contains(locale_.decimalPoint()))
            buffer_ += locale_.decimalPoint();
        break;
    case Tecla::C:
        if (abierta_) {
            factor_ = 1;
            buffer_.clear();
        }
        break;
    case Tecla::Por:
        if (abierta_ && !codigo) {
            bool ok = false;
            // An empty buffer or a lone "-" does not read, so the factor stays and the buffer is
            // still emptied. "-3" makes the factor -3.
            const double v = locale_.toDouble(buffer_, &ok);
            if (ok && cantidadValida(v))
                factor_ = v;
            buffer_.clear();
        }
        break;
    case Tecla::Menos:
        if (abierta_) {
            // The buffer's sign and the factor flip together: with factor 2 and buffer "5", Menos
            // gives "-5" and factor -2.
            if (buffer_.startsWith(QLatin1Char('-')))
                buffer_.remove(0, 1);
            else
                buffer_.prepend(QLatin1Char('-'));
            factor_ = -factor_;
        }
        break;
    case Tecla::Supr:
        // With 3 loaded lines and 5 on screen, Supr removes two lines and then does nothing.
        if (abierta_ && !lineas_.isEmpty() && (!modificar_ || lineas_.size() > lineasCargadas_)) {
            lineas_.removeLast();
            recalcular();
            e.suprimida = true;
        }
        break;
    }
    return e;
}

QString VentaTPV::factorTexto() const
{
    return textoCantidad(locale_, factor_) + QStringLiteral(" X");
}

QString VentaTPV::totalTexto() const
{
    return QStringLiteral("Total ticket : ") + total_.toCurrencyString(locale_);
}

VentaTPV::Cierre VentaTPV::cerrar()
{
    Cierre c;
    if (!abierta_)
        return c;
    QList<LineaTicket> nuevas;
    // A new sale writes every line; a modification writes only those after the loaded ones.
    const qsizetype desde = modificar_ ? lineasCargadas_ : 0;
    Money sumaNuevas;
    for (qsizetype i = desde; i < lineas_.size(); ++i) {
        const LineaTPV &l = lineas_.at(i);
        LineaTicket t;
        t.idArt = l.id;
        t.importe = l.importe;
        t.cant = l.cant;
        t.precio = l.precio;
        t.articulo = l.articulo;
        t.codigo = l.codigo;
        t.idTax = l.idTax;
        // Only lines bound to an article lower stock.
        t.bajarStock = l.id != 0;
        nuevas << t;
        sumaNuevas += l.importe;
    }
    // A modification with no new lines writes nothing, returns Nada and still closes below.
    if (modificar_) {
        if (!nuevas.isEmpty()) {
            // Raised by the new lines relative to the stored amount, so what the console added to
            // the ticket meanwhile stays.
            tickets_.AnadirLineas(idTicketModificar_, nuevas);
            c.tipo = Cierre::Tipo::Modificacion;
            c.idTick = idTicketModificar_;
            // The stored ticket was paid when it was recorded: only what the new lines add is owed.
            c.total = sumaNuevas;
            const auto t = tickets_.LeerTicket(idTicketModificar_);
            // When the ticket cannot be read back, the amount on screen stands in for it.
            c.importeTicket = t ? t->importe : total_;
        }
    } else if (!nuevas.isEmpty()) {
        const TicketEmitido t = tickets_.EmitirTicket(total_, 0, QString(), true, nuevas);
        c.tipo = Cierre::Tipo::Venta;
        c.idTick = t.idTick;
        c.numero = t.numero;
        c.total = c.importeTicket = total_;
    }
    // Reached only after the service calls return, so a thrown DbError leaves the sale open as it
    // was. lineas_ and total_ are kept after closing, and an open sale with no lines closes here
    // too, with nothing written.
    abierta_ = false;
    modificar_ = false;
    buffer_.clear();
    return c;
}

} // namespace orv
