/*
 * Turns a listing kind and its filter into a parameterised SQL statement and runs it into a
 * ListingRows table. Each kind's builder adds text lines and bound values together through
 * Composer, so each ? lines up with its value. The builder also picks a template from the kind's
 * catalogue entry and lets the Dialect shape the date expressions and the line order. runStatement
 * binds the values by position and names each result column with the spelling the statement or the
 * schema uses. It then picks a read mode per column (money, dates or plain values) and streams the
 * rows into the table through IntoTable. The filter defaults and the account sort columns are
 * defined here too.
 */
#include "reports/ListingQueries.h"
#include "reports/Catalogue.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"

#include <stdexcept>

namespace orv::reports {

namespace {

// A statement being composed: text parts and their bound values side by side.
struct Composer {
    // The Dialect is held by reference, so a Composer must not outlive the Dialect it was built
    // with.
    const Dialect &d;
    QStringList lines;
    // params grows only through the value-taking overloads, in the order lines are added, which is
    // the order of the ? marks in the joined text.
    QVariantList params;

    Composer &line(const QString &text) { lines << text; return *this; }
    Composer &line(const QString &text, const QVariant &value) { lines << text; params << value; return *this; }
    Composer &line(const QString &text, const QVariant &a, const QVariant &b)
    {
        lines << text;
        params << a << b;
        return *this;
    }
    // "<column> >= ? AND <column> < ?" over the whole days from..to.
    Composer &days(const QString &prefix, const QString &column, const QDate &from, const QDate &to)
    {
        // The end bound is the start of the day after to, so the last day is included whole. From
        // 1 Dec to 3 Dec gives FECHA >= 1 Dec 00:00 and FECHA < 4 Dec 00:00. An invalid date binds
        // a null value typed as a string.
        return line(QStringLiteral("%1%2 >= ? AND %2 < ?").arg(prefix, column), start(from),
                    to.isValid() ? start(to.addDays(1)) : QVariant(QMetaType::fromType<QString>()));
    }
    QVariant start(const QDate &day) const
    {
        return day.isValid() ? d.dateTimeValue(day.startOfDay()) : QVariant(QMetaType::fromType<QString>());
    }
    Statement done(const QString &templatePath) const
    {
        return Statement{lines.join(QLatin1Char('\n')), params, templatePath};
    }
};

bool everyOperator(const QString &op)
{
    // A blank or whitespace-only operator means no operator condition, the same as AllOperators.
    return op.trimmed().isEmpty() || op == AllOperators;
}

// The order in which a ticket's lines were written (as TicketService reads them).
QString lineOrder(const Dialect &d)
{
    // SQLite's rowid gives the order the lines were written. Other engines use id_lin.
    return d.engine() == DbEngine::SQLite ? QStringLiteral("lintick.rowid") : QStringLiteral("lintick.id_lin");
}

QString tpl(int kind, int index)
{
    const QStringList &t = kindInfo(kind).templates;
    // An index past the template list takes its last entry, and a negative one takes its first.
    return t.value(qBound(0, index, int(t.size()) - 1));
}

// Kind 0: the tickets of day D; from F to T (both included) when F is before T; from F on D to T
// on the day after when F is after T. Each window is one range of the stamp, the end second
// included whole.
Statement caja(const CajaFilter &f, const Dialect &d)
{
    Composer c{d, {}, {}};
    const QDate day = f.day;
    QDateTime from, to;   // [from, to)
    // The times are rebuilt from hour, minute and second, so milliseconds never shift the window.
    const QTime tf(f.from.hour(), f.from.minute(), f.from.second());
    const QTime tt(f.to.hour(), f.to.minute(), f.to.second());
    // Equal times mean the whole day. On day 5, 22:00:00 to 06:00:00 gives [5th 22:00:00, 6th
    // 06:00:01), and 08:00:00 to 14:00:00 gives [5th 08:00:00, 5th 14:00:01).
    if (tf == tt) {
        from = day.startOfDay();
        to = day.addDays(1).startOfDay();
    } else {
        from = QDateTime(day, tf);
        to = QDateTime(tf < tt ? day : day.addDays(1), tt).addSecs(1);
    }
    if (!f.details) {
        c.line(QStringLiteral("SELECT ticket.ID_TICK, ticket.NUM_TICKET, %1 AS FECHA, ticket.HORA, ticket.OPERADOR, "
                              "ticket.IMPORTE AS TOTAL")
                   .arg(d.dateOnly(QStringLiteral("ticket.FECHA"))));
        c.line(QStringLiteral("FROM ticket"));
    } else {
        c.line(QStringLiteral("SELECT ticket.ID_TICK, ticket.NUM_TICKET, %1 AS FECHA, ticket.HORA, ticket.OPERADOR, "
                              "lintick.CODIGO, lintick.ARTICULO, lintick.CANT, lintick.PRECIO, lintick.IMPORTE AS IMPORTE, "
                              "ticket.IMPORTE AS TOTAL")
                   .arg(d.dateOnly(QStringLiteral("ticket.FECHA"))));
        c.line(QStringLiteral("FROM ticket INNER JOIN lintick ON ticket.ID_TICK = lintick.ID_TICK"));
    }
    // These two values bind to the two ? here. The operator value, when there is one, binds after
    // them.
    c.line(QStringLiteral("WHERE ticket.FECHA >= ? AND ticket.FECHA < ?"),
           from.isValid() ? d.dateTimeValue(from) : QVariant(QMetaType::fromType<QString>()),
           to.isValid() ? d.dateTimeValue(to) : QVariant(QMetaType::fromType<QString>()));
    if (!everyOperator(f.operador))
        c.line(QStringLiteral("AND ticket.OPERADOR = ?"), f.operador);
    // With details, rows are ordered by ticket and then by the order the lines were written, so
    // each ticket's lines stay together.
    c.line(f.details ? QStringLiteral("ORDER BY ticket.ID_TICK, %1").arg(lineOrder(d))
                     : QStringLiteral("ORDER BY ticket.ID_TICK"));
    return c.done(tpl(KindCajaDiaria, f.details ? 1 : 0));
}

Statement tickets(const TicketsFilter &f, const Dialect &d)
{
    Composer c{d, {}, {}};
    const QString fecha = d.dateOnly(QStringLiteral("ticket.FECHA"));
    if (!f.details) {
        c.line(QStringLiteral("SELECT ticket.ID_TICK, ticket.NUM_TICKET, %1 AS FECHA, ticket.HORA, ticket.IMPORTE AS SUBTOTAL, "
                              "ticket.IMPORTE AS TOTAL, ticket.OPERADOR, ticket.OBSERVACIONES").arg(fecha));
        c.line(QStringLiteral("FROM ticket"));
    } else {
        c.line(QStringLiteral("SELECT ticket.ID_TICK, ticket.NUM_TICKET, %1 AS FECHA,").arg(fecha));
        c.line(QStringLiteral("ticket.HORA, ticket.IMPORTE AS SUBTOTAL, ticket.IMPORTE AS TOTAL, ticket.OPERADOR, "
                              "ticket.OBSERVACIONES, lintick.CODIGO, lintick.ARTICULO, lintick.CANT, lintick.PRECIO, "
                              "lintick.IMPORTE"));
        c.line(QStringLiteral("FROM ticket INNER JOIN lintick ON ticket.ID_TICK = lintick.ID_TICK"));
    }
    c.days(QStringLiteral("WHERE "), QStringLiteral("ticket.FECHA"), f.from, f.to);
    if (!everyOperator(f.operador))
        c.line(QStringLiteral("AND ticket.OPERADOR = ?"), f.operador);
    c.line(f.details ? QStringLiteral("ORDER BY ticket.ID_TICK, %1").arg(lineOrder(d))
                     : QStringLiteral("ORDER BY ticket.ID_TICK"));
    return c.done(tpl(KindTickets, f.details ? 1 : 0));
}

Statement cuentas(const CuentasFilter &f, const Dialect &d)
{
    Composer c{d, {}, {}};
    QStringList order;
    // Each item's two-digit prefix maps to a column, and unknown items and repeats are dropped.
    // The list ["02: Nombre", "02: Nombre", "xx"] gives "Nombre ASC", and then "Login ASC" is
    // appended below.
    for (const QString &item : f.order.isEmpty() ? CuentasFilter::defaultOrder() : f.order) {
        const QString col = sortColumn(item);
        if (!col.isEmpty() && !order.contains(col + QStringLiteral(" ASC")))
            order << col + QStringLiteral(" ASC");
    }
    if (!order.contains(QStringLiteral("Login ASC")))
        order << QStringLiteral("Login ASC");   // the key: a total order whatever the list holds
    // Accounts with Tipo '9' are left out, as in the login box of the filter lists.
    c.line(QStringLiteral("SELECT * FROM cuentas WHERE Tipo <> '9'"));
    c.line(QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", ")));
    return c.done(tpl(KindCuentas, f.personal ? 1 : 0));
}

Statement movimientos(int kind, const MovimientosFilter &f, const Dialect &d)
{
    Composer c{d, {}, {}};
    // TIPOMOV is 1 for money movements, 0 for time and 2 for copies.
    const int tipomov = kind == KindMovMetalico ? 1 : kind == KindMovTiempo ? 0 : 2;
    // The two tables are joined by the condition CUENTA = Login added below, not by a JOIN clause.
    c.line(QStringLiteral("SELECT * FROM movcuentas, cuentas"));
    c.days(QStringLiteral("WHERE "), QStringLiteral("movcuentas.FECHA"), f.from, f.to);
    const bool money = kind == KindMovMetalico;
    // Cargos keeps rows whose balance fell and Abonos keeps rows whose balance rose. Any other
    // choice adds no condition. Money compares SALDO_ANT with SALDO_FIN, while time and copies
    // compare the SALDOTI_*_BONO pair.
    if (f.movimiento == MovimientosFilter::Cargos)
        c.line(money ? QStringLiteral("AND movcuentas.SALDO_ANT > movcuentas.SALDO_FIN")
                     : QStringLiteral("AND movcuentas.SALDOTI_ANT_BONO > movcuentas.SALDOTI_FIN_BONO"));
    else if (f.movimiento == MovimientosFilter::Abonos)
        c.line(money ? QStringLiteral("AND movcuentas.SALDO_ANT < movcuentas.SALDO_FIN")
                     : QStringLiteral("AND movcuentas.SALDOTI_ANT_BONO < movcuentas.SALDOTI_FIN_BONO"));
    c.line(QStringLiteral("AND movcuentas.CUENTA = cuentas.Login AND cuentas.Tipo <> '9'"));
    if (f.account)
        c.line(QStringLiteral("AND movcuentas.CUENTA = ?"), *f.account);
    // TIPOMOV binds last, after the date pair and the optional account, which matches the order of
    // the ? marks.
    c.line(QStringLiteral("AND movcuentas.TIPOMOV = ?"), tipomov);
    c.line(QStringLiteral("ORDER BY movcuentas.ID"));
    return c.done(tpl(kind, 0));
}

void scopeLine(Composer &c, const ArticleScope &s)
{
    // All adds no condition. An article is matched by code and a family by id_fam.
    if (s.kind == ArticleScope::Article)
        c.line(QStringLiteral("AND articulos.CODIGO = ?"), s.articleCode);
    else if (s.kind == ArticleScope::Family)
        c.line(QStringLiteral("AND articulos.id_fam = ?"), s.family);
}

Statement stocks(const StocksFilter &f, const Dialect &d)
{
    Composer c{d, {}, {}};
    const QString fromArt = QStringLiteral("FROM articulos INNER JOIN movtpv ON articulos.ID = movtpv.ID_ART");
    const QString fromSales = QStringLiteral("FROM ticket INNER JOIN lintick ON ticket.ID_TICK = lintick.ID_TICK "
                                             "INNER JOIN articulos ON articulos.ID = lintick.ID_ART");
    switch (f.movimiento) {
    case StocksFilter::EstadoActual:
        c.line(QStringLiteral("SELECT * FROM articulos"));
        // The current state matches an article by name rather than code. It has no days line, so
        // the dates play no part.
        if (f.scope.kind == ArticleScope::Article)
            c.line(QStringLiteral("WHERE articulos.ARTICULO = ?"), f.scope.articleName);
        else if (f.scope.kind == ArticleScope::Family)
            c.line(QStringLiteral("WHERE articulos.id_fam = ?"), f.scope.family);
        c.line(QStringLiteral("ORDER BY articulos.CODIGO, articulos.ID"));
        return c.done(tpl(KindStocks, 0));
    case StocksFilter::EntradasDetalladas:
        c.line(QStringLiteral("SELECT articulos.CODIGO, articulos.ARTICULO, movtpv.FECHA, movtpv.HORA, "
                              "movtpv.Num_Tick AS NUM_TICKET, movtpv.STOCK_MOV AS CANT, movtpv.OPERADOR, 2 AS TIPO"));
        c.line(fromArt);
        c.days(QStringLiteral("WHERE "), QStringLiteral("movtpv.FECHA"), f.from, f.to);
        scopeLine(c, f.scope);
        // Columns 1, 3 and 4 are code, date and time. A scoped listing also orders by quantity,
        // which is column 6.
        c.line(f.scope.kind == ArticleScope::All ? QStringLiteral("ORDER BY 1, 3, 4") : QStringLiteral("ORDER BY 1, 3, 4, 6"));
        return c.done(tpl(KindStocks, 1));
    case StocksFilter::SalidasDetalladas:
        // Sold quantities are negated. TIPO tells the template, shared with the detailed entries,
        // which statement a row came from.
        c.line(QStringLiteral("SELECT articulos.CODIGO, articulos.ARTICULO, ticket.ID_TICK, ticket.FECHA, ticket.HORA, "
                              "ticket.NUM_TICKET, lintick.CANT * (-1) AS CANT, ticket.OPERADOR, 1 AS TIPO"));
        c.line(fromSales);
        c.days(QStringLiteral("WHERE "), QStringLiteral("ticket.FECHA"), f.from, f.to);
        scopeLine(c, f.scope);
        // Rows are ordered by code, then ticket id, then the order the lines were written.
        c.line(QStringLiteral("ORDER BY 1, 3, %1").arg(lineOrder(d)));
        return c.done(tpl(KindStocks, 1));
    case StocksFilter::EntradasResumidas: {
        // One row per article and day: FECHA holds the moment, so the day is what groups.
        const QString day = d.dateOnly(QStringLiteral("movtpv.FECHA"));
        // The same dateOnly expression appears in SELECT and GROUP BY, so the grouped value is the
        // one shown as FECHA.
        c.line(QStringLiteral("SELECT articulos.CODIGO, articulos.ARTICULO, SUM(movtpv.STOCK_MOV) AS CANT, %1 AS FECHA").arg(day));
        c.line(fromArt);
        c.days(QStringLiteral("WHERE "), QStringLiteral("movtpv.FECHA"), f.from, f.to);
        scopeLine(c, f.scope);
        c.line(QStringLiteral("GROUP BY articulos.CODIGO, articulos.ARTICULO, %1").arg(day));
        // Column 4 is the day, so rows are ordered by code, day and name. The outflow summary
        // below uses column 3 for its day.
        c.line(QStringLiteral("ORDER BY 1, 4, 2"));
        return c.done(tpl(KindStocks, 2));
    }
    case StocksFilter::SalidasResumidas: {
        const QString day = d.dateOnly(QStringLiteral("ticket.FECHA"));
        c.line(QStringLiteral("SELECT articulos.CODIGO, articulos.ARTICULO, %1 AS FECHA, SUM(lintick.CANT * (-1)) AS CANT").arg(day));
        c.line(fromSales);
        c.days(QStringLiteral("WHERE "), QStringLiteral("ticket.FECHA"), f.from, f.to);
        scopeLine(c, f.scope);
        c.line(QStringLiteral("GROUP BY articulos.CODIGO, articulos.ARTICULO, %1").arg(day));
        c.line(QStringLiteral("ORDER BY 1, 3, 2"));
        return c.done(tpl(KindStocks, 2));
    }
    }
    // A movimiento value outside the cases gets the first template and no statement lines.
    return c.done(tpl(KindStocks, 0));
}

// The article a sold line is of: the one it was sold as (ID_ART), else the one whose code, else
// whose barcode, the line carries (a sale scanned by barcode keeps the barcode in CODIGO), looked up
// as the sale window looks a typed code up. Station time, vouchers and free lines name none.
// Scalar look-ups, so a line counts once even where two articles share a code.
QString articuloDeLinea()
{
    // Each subquery is scalar, so COALESCE takes the first non-null id. A line whose ID_ART
    // matches no article and whose CODIGO is empty or unknown gets null, and the INNER JOIN drops
    // it.
    return QStringLiteral("COALESCE((SELECT a.ID FROM articulos a WHERE a.ID = lintick.ID_ART), "
                          "(SELECT MIN(a.ID) FROM articulos a WHERE a.CODIGO = lintick.CODIGO AND lintick.CODIGO <> ''), "
                          "(SELECT MIN(a.ID) FROM articulos a WHERE a.BarCode = lintick.CODIGO AND lintick.CODIGO <> ''))");
}

Statement ventas(const VentasFilter &f, const Dialect &d)
{
    Composer c{d, {}, {}};
    if (!f.statistics) {
        c.line(QStringLiteral("SELECT articulos.CODIGO, articulos.ARTICULO, articulos.ARTICULO, lintick.CANT, lintick.PRECIO, "
                              "lintick.IMPORTE, ticket.ID_TICK, ticket.NUM_TICKET, ticket.FECHA, ticket.HORA, "
                              "ticket.OPERADOR, ticket.OBSERVACIONES"));
        c.line(QStringLiteral("FROM ticket INNER JOIN lintick ON ticket.ID_TICK = lintick.ID_TICK "
                              "INNER JOIN articulos ON articulos.ID = ") + articuloDeLinea());
        c.days(QStringLiteral("WHERE "), QStringLiteral("ticket.FECHA"), f.from, f.to);
        scopeLine(c, f.scope);
        // Rows are ordered by code, then ticket id (column 7), then the order the lines were
        // written.
        c.line(QStringLiteral("ORDER BY 1, 7, %1").arg(lineOrder(d)));
        return c.done(tpl(KindVentasArticulos, 0));
    }
    c.line(QStringLiteral("SELECT articulos.CODIGO, articulos.ARTICULO, SUM(lintick.CANT) AS SumaDeCANT, "
                          "SUM(lintick.IMPORTE) AS SumaDeIMPORTE"));
    c.line(QStringLiteral("FROM ticket INNER JOIN lintick ON lintick.ID_TICK = ticket.ID_TICK "
                          "INNER JOIN articulos ON articulos.ID = ") + articuloDeLinea());
    c.days(QStringLiteral("WHERE "), QStringLiteral("ticket.FECHA"), f.from, f.to);
    scopeLine(c, f.scope);
    // The statistics count only lines with BONO 0.
    c.line(QStringLiteral("AND lintick.BONO = 0"));
    c.line(QStringLiteral("GROUP BY articulos.ID, articulos.CODIGO, articulos.ARTICULO"));
    // The highest summed quantity comes first, with ties broken by code and then name.
    c.line(QStringLiteral("ORDER BY 3 DESC, 1, 2"));
    return c.done(tpl(KindVentasArticulos, 1));
}

Statement contador(const ContadorFilter &f, const Dialect &d)
{
    Composer c{d, {}, {}};
    c.line(QStringLiteral("SELECT ticket.ID_TICK, ticket.NUM_TICKET, ticket.FECHA, ticket.HORA, ticket.OPERADOR, "
                          "ticket.OBSERVACIONES, lintick.ARTICULO, lintick.CANT, lintick.PRECIO, lintick.IMPORTE"));
    c.line(QStringLiteral("FROM ticket INNER JOIN lintick ON ticket.ID_TICK = lintick.ID_TICK"));
    c.days(QStringLiteral("WHERE "), QStringLiteral("ticket.FECHA"), f.from, f.to);
    // Only lines with ID_ART -1 are listed. They are not joined to articulos, so ARTICULO comes
    // from the line itself.
    c.line(QStringLiteral("AND lintick.ID_ART = -1"));
    c.line(QStringLiteral("ORDER BY 1, %1").arg(lineOrder(d)));
    return c.done(tpl(KindVentasContador, 0));
}

Statement recargas(const RecargasFilter &f, const Dialect &d)
{
    Composer c{d, {}, {}};
    const QString from = QStringLiteral("FROM lintick INNER JOIN ticket ON lintick.ID_TICK = ticket.ID_TICK");
    if (!f.statistics) {
        c.line(QStringLiteral("SELECT lintick.CODIGO, lintick.ARTICULO, lintick.CANT, lintick.PRECIO, lintick.IMPORTE, "
                              "ticket.ID_TICK, ticket.NUM_TICKET, ticket.FECHA, ticket.OPERADOR, ticket.OBSERVACIONES"));
        c.line(from);
        c.days(QStringLiteral("WHERE "), QStringLiteral("ticket.FECHA"), f.from, f.to);
        // The detail listing keeps only lines with BONO 1. A single voucher also narrows them by
        // code.
        c.line(QStringLiteral("AND lintick.BONO = 1"));
        if (f.voucher != RecargasFilter::Todos)
            c.line(QStringLiteral("AND lintick.CODIGO = ?"), f.code);
        // Rows are ordered by code, then ticket id (column 6), then the order the lines were
        // written.
        c.line(QStringLiteral("ORDER BY 1, 6, %1").arg(lineOrder(d)));
        return c.done(tpl(KindVentasRecargas, 0));
    }
    if (f.voucher == RecargasFilter::Todos) {
        c.line(QStringLiteral("SELECT lintick.CODIGO, lintick.ARTICULO, SUM(lintick.CANT) AS SumaDeCANT, "
                              "SUM(lintick.IMPORTE) AS SumaDeIMPORTE, lintick.BONO"));
        c.line(from);
        c.days(QStringLiteral("WHERE "), QStringLiteral("ticket.FECHA"), f.from, f.to);
        c.line(QStringLiteral("AND lintick.BONO = 1"));
        c.line(QStringLiteral("GROUP BY lintick.CODIGO, lintick.ARTICULO, lintick.BONO"));
        c.line(QStringLiteral("ORDER BY 3 DESC, 1, 2"));
        return c.done(tpl(KindVentasRecargas, 1));
    }
    // The alias is spelled SumadeCANT, and runStatement keeps that spelling because writtenName
    // finds it in the statement text.
    c.line(QStringLiteral("SELECT lintick.CODIGO, lintick.ARTICULO, SUM(lintick.CANT) AS SumadeCANT, "
                          "SUM(lintick.IMPORTE) AS SumadeIMPORTE"));
    c.line(from);
    c.days(QStringLiteral("WHERE "), QStringLiteral("ticket.FECHA"), f.from, f.to);
    c.line(QStringLiteral("AND lintick.CODIGO = ?"), f.code);
    // Sale lines keep the description cut to their 20 characters.
    c.line(QStringLiteral("AND lintick.ARTICULO = ?"), f.description.left(20));
    c.line(QStringLiteral("GROUP BY lintick.CODIGO, lintick.ARTICULO"));
    c.line(QStringLiteral("ORDER BY 3 DESC, 1, 2"));
    return c.done(tpl(KindVentasRecargas, 1));
}

// Field names as the templates spell them, whatever case the engine gives back (PostgreSQL
// lower-cases unquoted names).
const QHash<QString, QString> &spellings()
{
    // The map is built once, on first use. The listing aliases go in first, so a schema column
    // with the same lower-cased name cannot change their spelling.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const char *alias : {"TOTAL", "SUBTOTAL", "TIPO", "SumaDeCANT", "SumaDeIMPORTE", "NUM_TICKET", "CANT"})
            m.insert(QString::fromLatin1(alias).toLower(), QString::fromLatin1(alias));
        for (const TableDef &t : schemaTables())
            for (const ColumnDef &c : t.columns)
                if (!m.contains(c.name.toLower()))
                    m.insert(c.name.toLower(), c.name);
        return m;
    }();
    return map;
}

// How a field is read: money as its units, dates as days or date-times, the rest as it is.
Query::ReadAs readAsOf(const QString &field)
{
    // Names are compared upper-cased. SumaDeIMPORTE reads as money, while SumaDeCANT and CANT read
    // as plain values.
    static const QStringList money{"IMPORTE", "TOTAL", "SUBTOTAL", "PRECIO", "SALDO_ANT", "SALDO_MOV", "SALDO_FIN",
                                   "CREDITO", "SUMADEIMPORTE", "COSTE", "PAGADO"};
    static const QStringList dates{"FECHA", "HORA", "ALTA", "ULTIMA", "FECHA_NAC"};
    const QString u = field.toUpper();
    if (money.contains(u))
        return Query::ReadAs::MoneyUnits;
    if (dates.contains(u))
        return Query::ReadAs::Date;
    return Query::ReadAs::Value;
}

bool wordChar(QChar c)
{
    // Combining marks count as word characters, so a name written with decomposed accents stays
    // one word.
    return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

// The column's name as the statement writes it: its first occurrence, in any case, after a blank,
// '.', ',' or '(' and ending where a word does. Empty when the statement does not write it.
QString writtenName(const QString &sql, const QString &name)
{
    if (name.isEmpty())
        return {};
    // When the name ends in a word character, a match counts only if a non-word character follows
    // it. Searching CANT in "SUM(lintick.CANT) AS SumaDeCANT" accepts "CANT)" after the '.' and
    // rejects the CANT inside SumaDeCANT, which follows 'e'.
    const bool wordEnd = wordChar(name.back());
    // The search starts at index 1, so a character always precedes the match and a match at
    // position 0 is never taken.
    for (qsizetype at = sql.indexOf(name, 1, Qt::CaseInsensitive); at > 0;
         at = sql.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        const QChar before = sql.at(at - 1);
        if (!before.isSpace() && before != u'.' && before != u',' && before != u'(')
            continue;
        const qsizetype end = at + name.size();
        const bool nextWord = end < sql.size() && wordChar(sql.at(end));
        if (wordEnd != nextWord)
            return sql.mid(at, name.size());
    }
    return {};
}

} // namespace

QStringList CuentasFilter::defaultOrder()
{
    // The two-digit prefixes are what sortColumn reads. The text after them only labels the item.
    return {QStringLiteral("01: Cuenta"), QStringLiteral("02: Nombre"), QStringLiteral("03: Crédito"),
            QStringLiteral("04: Bono Tiempo"), QStringLiteral("05: Bono Copias"), QStringLiteral("06: Alta"),
            QStringLiteral("07: Ultima visita")};
}

Filters Filters::defaults(const QDate &today, const QString &operador)
{
    Filters f;
    f.caja.day = today;
    f.caja.operador = operador;
    f.tickets.operador = operador;
    // Every period filter starts and ends on today.
    for (QDate *d : {&f.tickets.from, &f.tickets.to, &f.actividad.from, &f.actividad.to, &f.movimientos.from,
                     &f.movimientos.to, &f.stocks.from, &f.stocks.to, &f.ventas.from, &f.ventas.to, &f.contador.from,
                     &f.contador.to, &f.recargas.from, &f.recargas.to, &f.estClientes.from, &f.estClientes.to,
                     &f.estPuestos.from, &f.estPuestos.to})
        *d = today;
    f.cuentas.order = CuentasFilter::defaultOrder();
    return f;
}

QString sortColumn(const QString &item)
{
    static const char *const columns[] = {"Login", "Nombre", "Credito", "BonoTiempo", "BonoCopias", "Alta", "Ultima"};
    bool ok = false;
    // "03: Crédito" gives 3 and so Credito. "3: x" gives "3:", which fails toInt, so an item
    // without its leading zero is ignored.
    const int n = item.left(2).toInt(&ok);
    if (!ok || n < 1 || n > 7)
        return {};
    return QString::fromLatin1(columns[n - 1]);
}

Statement buildStatement(int kind, const Filters &f, const Dialect &d)
{
    switch (kind) {
    case KindCajaDiaria: return caja(f.caja, d);
    case KindTickets: return tickets(f.tickets, d);
    case KindCuentas: return cuentas(f.cuentas, d);
    case KindMovMetalico:
    case KindMovTiempo:
    case KindMovCopias: return movimientos(kind, f.movimientos, d);
    case KindStocks: return stocks(f.stocks, d);
    case KindVentasArticulos: return ventas(f.ventas, d);
    case KindVentasContador: return contador(f.contador, d);
    case KindVentasRecargas: return recargas(f.recargas, d);
    default: break;
    }
    // Any kind without a case here throws, and buildListing lets the exception through.
    throw std::invalid_argument("not a database listing");
}

int ListingRows::field(QStringView name) const
{
    // The search is case-insensitive and linear, the first match wins, and the result is -1 when
    // no field matches.
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ListingRows::value(int row, QStringView name) const
{
    const int f = field(name);
    // A negative row or an unknown name gives a null QVariant.
    if (row < 0 || f < 0)
        return {};
    return rows.value(size_t(row), f);
}

namespace {

// The statement's values straight into the listing's columns.
class IntoTable final : public Query::RowSink {
public:
    // The sink keeps a reference, so the table must outlive it.
    explicit IntoTable(report::Table &t) : t_(t) {}
    void null(const QVariant &v) override { t_.addNull(v); }
    void integer(qlonglong n, bool narrow) override { t_.addInteger(n, narrow); }
    void real(double x) override { t_.addReal(x); }
    void localDateTime(QDate day, QTime time) override { t_.addLocalDateTime(day, time); }
    void value(QVariant v) override { t_.addValue(std::move(v)); }
    void text(const char *utf8, int size) override { t_.addUtf8(utf8, size); }
private:
    report::Table &t_;
};

} // namespace

ListingRows runStatement(Database &db, const Statement &s)
{
    Query q(db, s.sql);
    // The values are bound in params order, which matches the ? marks the Composer wrote.
    for (const QVariant &p : s.params)
        q.bind(p);
    q.exec();
    ListingRows out;
    const QSqlRecord rec = q.record();
    std::vector<Query::ReadAs> columns;
    for (int i = 0; i < rec.count(); ++i) {
        QString name = rec.fieldName(i);
        // A name written in the statement keeps that spelling ("SumadeCANT" of the one-voucher
        // statistics); a column of "SELECT *" takes the schema's.
        if (const QString written = writtenName(s.sql, name); !written.isEmpty()) {
            name = written;
        } else {
            // Otherwise the lower-cased engine name is looked up in spellings, so a PostgreSQL
            // "saldo_ant" takes the schema's spelling. A name found nowhere stays as the engine
            // gave it.
            const auto it = spellings().constFind(name.toLower());
            if (it != spellings().constEnd())
                name = *it;
        }
        out.fields << name;
        // The read mode follows the final name, so money and date columns are recognised whatever
        // case the engine used.
        columns.push_back(readAsOf(name));
    }
    out.rows.setColumnCount(int(columns.size()));
    // The rows are reserved only when the query reports a positive size. Otherwise the table grows
    // as rows arrive.
    if (const int n = q.size(); n > 0)
        out.rows.reserve(size_t(n));
    IntoTable into(out.rows);
    // Each row is read with the per-column modes and appended to the table through the sink.
    while (q.next())
        q.readRow(columns, into);
    return out;
}

} // namespace orv::reports
