/*
 * FilaCambioDb reads and writes the scratch row of udart or udart_tpv, chosen once at
 * construction. It updates every row and inserts one when the update touched none. CambioModelo
 * holds one payment's total, ticket, login and tag, all set together by preparar. On leaving the
 * entry it writes the amount handed over and a change that is never negative to its FilaCambio,
 * then builds the display's eight lines. cerrar sets both amounts back to zero.
 */
#include "shared/change/Cambio.h"
#include "shared/db/Database.h"

namespace orv {

FilaCambioDb::FilaCambioDb(std::function<Database *()> db, Tabla tabla)
    : db_(std::move(db)), tabla_(tabla == Tabla::Consola ? QStringLiteral("udart") : QStringLiteral("udart_tpv"))
{
}

Database &FilaCambioDb::db()
{
    Database *d = db_ ? db_() : nullptr;
    if (!d)
        throw DbError(QStringLiteral("No database connection."));
    return *d;
}

Money FilaCambioDb::leer(const char *columna)
{
    // The column name is spliced into the SQL as text, so only the fixed names passed by entregado
    // and cambio reach it. A NULL value reads as zero.
    const QVariant v = db().scalar(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(columna), tabla_));
    return v.isNull() ? Money() : Dialect::toMoney(v);
}

Money FilaCambioDb::entregado() { return leer("ENTREGADO"); }
Money FilaCambioDb::cambio() { return leer("CAMBIO"); }

void FilaCambioDb::guardar(Money entregado, Money cambio)
{
    Database &d = db();
    // There is no WHERE clause, so every row of the table is updated. An insert follows only when
    // no row was affected.
    Query u(d, QStringLiteral("UPDATE %1 SET ENTREGADO = ?, CAMBIO = ?").arg(tabla_));
    u.bind(Dialect::moneyValue(entregado)).bind(Dialect::moneyValue(cambio)).exec();
    if (u.numRowsAffected() == 0)
        d.exec(QStringLiteral("INSERT INTO %1 (ENTREGADO, CAMBIO) VALUES (?, ?)").arg(tabla_),
               {Dialect::moneyValue(entregado), Dialect::moneyValue(cambio)});
}

void FilaCambioDb::guardarImporte(Money importe)
{
    Database &d = db();
    Query u(d, QStringLiteral("UPDATE %1 SET IMP = ?").arg(tabla_));
    u.bind(Dialect::moneyValue(importe)).exec();
    if (u.numRowsAffected() == 0)
        d.exec(QStringLiteral("INSERT INTO %1 (IMP) VALUES (?)").arg(tabla_), {Dialect::moneyValue(importe)});
}

void CambioModelo::preparar(Money total, int idTicket, const QString &loginCuenta, int tag)
{
    total_ = total;
    idTicket_ = idTicket;
    login_ = loginCuenta;
    tag_ = tag;
    // The label is cleared, so a custom label never carries over from the previous payment.
    etiquetaTotal_.clear();
}

std::optional<Money> CambioModelo::leerImporte(const QString &texto, const QLocale &locale)
{
    // Blank text counts as zero, not as "no amount".
    if (texto.trimmed().isEmpty())
        return Money();
    // Beyond what a typed amount may be it is no amount: the entry goes back to 0.
    return Money::parseBounded(texto, Money::typedLimit(), locale).value;
}

QStringList CambioModelo::salirEntrada(Money entregado, bool imprimirMostrado, const QString &textoTotal,
                                       const QString &textoCambio, const QLocale &locale, const QString &textoFalta)
{
    // Example: a total of 12.50 with 10.00 handed over gives change of -2.50. The row is given
    // 10.00 and 0. With textoFalta the last lines read textoFalta and 2.50; without it they read
    // textoCambio and -2.50.
    const Money cambio = entregado - total_;
    // Neither the display nor the receipt shows a negative change: short of the total, the
    // display tells what is still missing.
    if (imprimirMostrado)
        fila_.guardar(entregado, cambio < Money() ? Money() : cambio);
    const bool falta = cambio < Money() && !textoFalta.isEmpty();
    // A set label wins; otherwise "Total Ticket:" is used when printing is shown, and textoTotal
    // when it is not.
    return {!etiquetaTotal_.isEmpty() ? etiquetaTotal_ : imprimirMostrado ? QStringLiteral("Total Ticket:") : textoTotal,
            QString(),
            importeMostrado(total_).toCurrencyStringExact(locale),
            QString(),
            QString(),
            falta ? textoFalta : textoCambio,
            QString(),
            (falta ? Money() - cambio : cambio).toCurrencyStringExact(locale)};
}

void CambioModelo::cerrar()
{
    fila_.guardar(Money(), Money());
}

} // namespace orv
