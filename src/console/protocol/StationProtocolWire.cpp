/*
 * Converts between the station protocol's bytes and text, and parses and builds its lines. A read
 * goes through CortarLectura, then LeerMensaje for each piece, then ClasificarLinea on its
 * recibido part. The Leer* functions then pull typed fields out through Campo, which skips the
 * keyword length that longitudClave gives each LineaPuesto and counts TABs. Going out,
 * ConstruirLinea picks a line from an EstadoLinea snapshot, CamposSesion supplies the session
 * fields, and LineaParaEnviar encodes the result. No state is kept here apart from the alarm
 * minute the caller passes by reference.
 */
#include "console/protocol/StationProtocolWire.h"
#include "shared/money/Formatos.h"
#include "shared/tariffs/Tarifas.h"
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace orv::protocolo {

namespace {

// 0x80..0x9F of Windows-1252; the five unassigned bytes stand for the C1 control of that value.
constexpr char16_t Cp1252Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Maps one UTF-16 unit to a byte: units below 0x80 and from 0xA0 to 0xFF keep their value, the
// rest are looked up in Cp1252Alto, where index i gives byte 0x80+i, and a unit found nowhere
// becomes '?'.
char aByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // Each half of a surrogate pair is absent from the table, so a character beyond the BMP
    // becomes two '?'.
    for (int i = 0; i < 32; ++i)
        if (Cp1252Alto[i] == c)
            return char(0x80 + i);
    return '?';
}

// Replaces each CR and LF with a blank without changing the length, so no embedded line end can
// split the outgoing line.
QString sinSaltos(QString s)
{
    for (QChar &c : s)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return s;
}

// Keyword length including its TAB. Adm and Finadm count no TAB because their prefixes carry none;
// Desconocida gives 0, so TextoTrasClave then returns the whole text.
qsizetype longitudClave(LineaPuesto t)
{
    switch (t) {
    case LineaPuesto::Msg: return 4;
    case LineaPuesto::Clino: return 6;
    case LineaPuesto::Tarno: return 6;
    case LineaPuesto::Pingtar: return 8;
    case LineaPuesto::Ack: return 4;
    case LineaPuesto::Setpass: return 8;
    case LineaPuesto::Cli: return 4;
    case LineaPuesto::Adm: return 3;
    case LineaPuesto::Finpau: return 7;
    case LineaPuesto::Imppau: return 7;
    case LineaPuesto::Impcon: return 7;
    case LineaPuesto::Finadm: return 6;
    case LineaPuesto::Desconocida: break;
    }
    return 0;
}

// Text that is empty, holds other characters or does not fit in int gives nullopt rather than 0,
// so callers can tell a bad field from a zero.
std::optional<int> entero(const QString &s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// One pass over the pattern, so a "%1" inside the printer's name stays text.
QString lineaImpcon(const EstadoLinea &e)
{
    return QStringLiteral("IMPCON\t%1\t%2\t%3")
        .arg(QString::number(e.ImpconDecision), e.ImpconImpresora, QString::number(e.ImpconTrabajo));
}

std::int64_t segundosRedondeados(std::int64_t ms) { return divRoundHalfEven(ms, 1000); }

} // namespace

// Always gives one QChar per byte, so no input fails and the text has the input's length.
QString DeWindows1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(Cp1252Alto[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

QByteArray AWindows1252(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = aByte(text[i].unicode());
    return out;
}

QByteArray LineaParaEnviar(const QString &linea)
{
    QByteArray out = AWindows1252(linea);
    out.append('\r');
    return out;
}

// The loop runs to i == n, so the text after the last line end is also a piece. Adjacent
// separators add no empty piece: 'a\r\nb' gives 'a' at index 1, nothing at index 2, and 'b' at the
// end. Once 64 pieces are collected the loop stops and the remaining bytes are discarded.
QList<QByteArray> CortarLectura(QByteArrayView datos)
{
    QList<QByteArray> piezas;
    qsizetype inicio = 0;
    const qsizetype n = datos.size();
    for (qsizetype i = 0; i <= n && piezas.size() < MaxMensajesPorLectura; ++i) {
        if (i == n || datos[i] == '\r' || datos[i] == '\n') {
            if (i > inicio)
                piezas.append(datos.sliced(inicio, i - inicio).toByteArray());
            inicio = i + 1;
        }
    }
    return piezas;
}

std::optional<MensajePuesto> LeerMensaje(QByteArrayView mensaje)
{
    // The limit is checked on the raw bytes; decoding keeps one character per byte, so it also
    // bounds the text.
    if (mensaje.size() > MaxMensajeBytes)
        return std::nullopt;
    const QString texto = DeWindows1252(mensaje);
    if (texto.trimmed().isEmpty())
        return std::nullopt;
    const qsizetype tab1 = texto.indexOf(u'\t');
    if (tab1 < 0)
        return std::nullopt;
    const qsizetype tab2 = texto.indexOf(u'\t', tab1 + 1);
    if (tab2 < 0)
        return std::nullopt;
    MensajePuesto m;
    // Only the first two TABs delimit; further TABs stay in recibido for Campo. 'P1\tX\tMSG\thola'
    // gives id1 'P1', id2 'X', recibido 'MSG\thola'.
    m.id1 = texto.left(tab1);
    m.id2 = texto.mid(tab1 + 1, tab2 - tab1 - 1);
    m.recibido = texto.mid(tab2 + 1);
    // A message with one empty identifier is kept; only both empty, as in '\t\tMSG\thi', is
    // dropped.
    if (m.id1.isEmpty() && m.id2.isEmpty())
        return std::nullopt;
    return m;
}

LineaPuesto ClasificarLinea(QStringView r, bool modoAdministrador)
{
    // FINADM and ADM are matched without a TAB, so any text beginning with those letters counts,
    // such as 'ADMIN'.
    if (modoAdministrador) {
        if (r.startsWith(u"FINADM"))
            return LineaPuesto::Finadm;
        if (r.startsWith(u"MSG\t"))
            return LineaPuesto::Msg;
        return LineaPuesto::Desconocida;
    }
    if (r.startsWith(u"MSG\t")) return LineaPuesto::Msg;
    if (r.startsWith(u"CLINO\t")) return LineaPuesto::Clino;
    if (r.startsWith(u"TARNO\t")) return LineaPuesto::Tarno;
    if (r.startsWith(u"PINGTAR\t")) return LineaPuesto::Pingtar;
    if (r.startsWith(u"ACK\t")) return LineaPuesto::Ack;
    if (r.startsWith(u"SETPASS\t")) return LineaPuesto::Setpass;
    if (r.startsWith(u"CLI\t")) return LineaPuesto::Cli;
    if (r.startsWith(u"ADM")) return LineaPuesto::Adm;
    if (r.startsWith(u"FINPAU\t")) return LineaPuesto::Finpau;
    if (r.startsWith(u"IMPPAU\t")) return LineaPuesto::Imppau;
    if (r.startsWith(u"IMPCON\t")) return LineaPuesto::Impcon;
    return LineaPuesto::Desconocida;
}

QString TextoTrasClave(const QString &recibido, LineaPuesto tipo)
{
    return recibido.mid(longitudClave(tipo));
}

// Returns field i up to the next TAB or the end. For 'PINGTAR\t12\t3.50' the rest is '12\t3.50':
// field 0 is '12', field 1 is '3.50', field 2 is empty. A negative i never matches, so the loop
// runs out of TABs and returns empty.
QString Campo(const QString &recibido, LineaPuesto tipo, int i)
{
    const QString resto = TextoTrasClave(recibido, tipo);
    const QStringView v(resto);
    int n = 0;
    qsizetype inicio = 0;
    for (;;) {
        const qsizetype tab = v.indexOf(u'\t', inicio);
        if (n == i)
            return (tab < 0 ? v.mid(inicio) : v.mid(inicio, tab - inicio)).toString();
        if (tab < 0)
            return {};
        inicio = tab + 1;
        ++n;
    }
}

Pingtar LeerPingtar(const QString &recibido)
{
    Pingtar p;
    bool ok = false;
    // A count outside the int32 range leaves tiempo at 0; for example, '5000000000' gives 0.
    const qlonglong t = Campo(recibido, LineaPuesto::Pingtar, 0).trimmed().toLongLong(&ok);
    if (ok && t >= std::numeric_limits<std::int32_t>::min() && t <= std::numeric_limits<std::int32_t>::max())
        p.tiempo = t;
    // Accepts only a plain decimal with an optional sign and '.', such as '3.50', '.5' or '-2.'.
    // Exponents and commas are refused, and the C locale then parses with '.' whatever the user's
    // locale is.
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString importe = Campo(recibido, LineaPuesto::Pingtar, 1).trimmed();
    if (numero.match(importe).hasMatch()) {
        const double v = QLocale::c().toDouble(importe, &ok);
        // Far beyond any session amount: not a number the station means.
        if (ok && std::isfinite(v) && std::fabs(v) < 1e12)
            p.coste = Money::fromDouble(v);
    }
    return p;
}

Credenciales LeerCredenciales(const QString &texto)
{
    // Without a TAB the whole text is the login and the password is empty. Each part is cut to 10
    // characters before trimming, so leading blanks use up part of the 10: '   abcdefghij' keeps
    // 'abcdefg'.
    const qsizetype tab = texto.indexOf(u'\t');
    const QString login = tab < 0 ? texto : texto.left(tab);
    const QString pass = tab < 0 ? QString() : texto.mid(tab + 1);
    return {login.left(10).trimmed(), pass.left(10).trimmed()};
}

Setpass LeerSetpass(const QString &recibido)
{
    // Neither field is trimmed; the flag is true only for exactly '1'.
    return {Campo(recibido, LineaPuesto::Setpass, 0), Campo(recibido, LineaPuesto::Setpass, 1) == u"1"};
}

std::optional<Imppau> LeerImppau(const QString &r)
{
    // Fields 1, 3 and 4 must be integers, or the whole line gives nullopt; fields 0 and 2 stay
    // untrimmed text.
    const auto numero = entero(Campo(r, LineaPuesto::Imppau, 1));
    const auto paginas = entero(Campo(r, LineaPuesto::Imppau, 3));
    const auto copias = entero(Campo(r, LineaPuesto::Imppau, 4));
    if (!numero || !paginas || !copias)
        return std::nullopt;
    return Imppau{Campo(r, LineaPuesto::Imppau, 0), *numero, Campo(r, LineaPuesto::Imppau, 2), *paginas, *copias};
}

std::optional<Impcon> LeerImpcon(const QString &r)
{
    const auto decision = entero(Campo(r, LineaPuesto::Impcon, 0));
    const auto numero = entero(Campo(r, LineaPuesto::Impcon, 2));
    if (!decision || !numero)
        return std::nullopt;
    return Impcon{*decision, Campo(r, LineaPuesto::Impcon, 1), *numero, Campo(r, LineaPuesto::Impcon, 3) == u"1"};
}

int DecimalesMoneda(const QLocale &locale)
{
    // Looks for zero written with d decimals in the formatted currency, starting from 4. The
    // search runs downward because a shorter form is a substring of a longer one: '0,00 €' fails
    // for 4 and 3 and matches at 2.
    const QString plantilla = locale.toCurrencyString(0.0);
    for (int d = 4; d >= 1; --d)
        if (plantilla.contains(locale.toString(0.0, 'f', d)))
            return d;
    return 0;
}

QString CamposSesion(const EstadoLinea &e, const OpcionesLinea &o)
{
    QString t1, t2;
    // TipoTarifa '2' or '9' selects the porTiempo layout; any other value, empty included, takes
    // the money layout.
    const bool porTiempo = e.TipoTarifa == u"2" || e.TipoTarifa == u"9";
    if (!porTiempo) {
        if (o.tiemporestante && !e.Cuenta.isEmpty() && e.TiempoRestante != 0)
            t1 = FormatoHoraMinutos(segundosRedondeados(e.TiempoRestante));
        else
            t1 = FormatoHMS(segundosRedondeados(e.Tiempo));
        t2 = (e.Pagado - e.Coste).toCurrencyString(o.locale);
    } else if (!e.Cuenta.isEmpty()) {
        // Prepaid seconds less the rounded elapsed seconds: SegPrepago 3600 with Tiempo 600000 ms
        // gives 3000.
        t1 = FormatoHMS(e.SegPrepago - segundosRedondeados(e.Tiempo));
        t2 = FormatoHMS(segundosRedondeados(e.Tiempo));
    } else {
        // Without an account the first field truncates the milliseconds instead of rounding them.
        t1 = FormatoHMS(e.Tiempo / 1000);
        t2 = FormatoHMS(segundosRedondeados(e.Tiempo));
    }
    // Eight TAB-separated fields in a fixed order; an empty Cuenta or Pass still keeps its TABs,
    // so field positions never shift.
    return QStringLiteral("0\t") + t1 + u'\t' + e.Coste.toCurrencyString(o.locale) + u'\t' + e.Cuenta + u'\t'
        + e.Pass + u'\t' + t2 + QStringLiteral("\t0123456789\t") + QString::number(e.SeguridadUsuario);
}

LineaConstruida ConstruirLinea(const EstadoLinea &e, const OpcionesLinea &o, int &minutoAlarma)
{
    // Starting from the last line means every path that builds nothing resends it.
    LineaConstruida r;
    r.linea = e.Linea;
    // ComandoTexto takes precedence over PendingCommand and status. Any text other than
    // ComandoTextoImpcon resends the last line with both flags false.
    if (!e.ComandoTexto.isEmpty()) {
        if (e.ComandoTexto == ComandoTextoImpcon) {
            r.linea = lineaImpcon(e);
            r.limpiarComandoTexto = true;
        }
        r.linea = sinSaltos(r.linea);
        return r;
    }
    bool conSesion = false;
    // Set here so each command case sets nothing; only the no-command and unknown-code paths clear
    // it again.
    r.resetPendingCommand = true;
    switch (e.PendingCommand) {
    case CmdNinguno:
        r.resetPendingCommand = false;
        switch (e.Estado) {
        case 0: r.linea = QStringLiteral("PING\tLIBRE\t"); break;
        case 1: r.linea = QStringLiteral("PING\tOCUPADO\t") + CamposSesion(e, o); conSesion = true; break;
        case 2: r.linea = QStringLiteral("PING\tPREPAGO\t") + CamposSesion(e, o); conSesion = true; break;
        case 4: r.linea = QStringLiteral("PING\tADM\t"); break;
        case 5:
            // A stop over anything but a counter or prepaid session repeats the last line.
            if (e.EstadoAnterior == 1) {
                r.linea = QStringLiteral("PING\tOCUPADO\t") + CamposSesion(e, o);
                conSesion = true;
            } else if (e.EstadoAnterior == 2) {
                r.linea = QStringLiteral("PING\tPREPAGO\t") + CamposSesion(e, o);
                conSesion = true;
            }
            break;
        case 7: r.linea = QStringLiteral("PING\tPAUSADO\t"); break;
        case 8: r.linea = QStringLiteral("PING\tUSOLIBRE\t") + QString::number(e.SeguridadUsuario); break;
        default: break;   // 3 and 6: the last line again
        }
        break;
    case CmdMsg: r.linea = QStringLiteral("MSG\t") + e.ChatEnviar; break;
    case CmdOff: r.linea = QStringLiteral("OFF\t") + QString::number(e.ModoApagado); break;
    case CmdCli: r.linea = QStringLiteral("CLI\t") + QString::number(e.CodigoCli); break;
    case CmdNocli: r.linea = QStringLiteral("NOCLI\t") + QString::number(e.CodigoNoCli); break;
    case CmdSetpass: r.linea = QStringLiteral("SETPASS\t") + e.ResultadoSetPass; break;
    case CmdOffGnip: r.linea = QStringLiteral("_OFFGNIP\t"); break;
    case CmdVol: r.linea = QStringLiteral("VOL\t") + QString::number(e.Volumen); break;
    case CmdImpcon:
        r.linea = lineaImpcon(e);
        break;
    default: r.resetPendingCommand = false; break;   // unknown code: the last line, kept queued
    }
    // Only session lines can become GNIP, at most once per change of elapsed whole minute. Tiempo
    // 125000 ms gives minute 2; with minutoAlarma 1, GNIP is sent and 2 stored, and a ping at
    // 130000 ms sends the status line again.
    if (conSesion && e.Alarma) {
        const int minuto = int(e.Tiempo / 60000);
        if (minuto != minutoAlarma) {
            r.linea = QStringLiteral("GNIP\t");
            minutoAlarma = minuto;
        }
    }
    // Blanking applies on every path, a resent last line included.
    r.linea = sinSaltos(r.linea);
    return r;
}

} // namespace orv::protocolo
