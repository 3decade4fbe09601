/*
 * Builds the supervision lists of today's account movements and station tickets that are not yet
 * accounted (CONTA = 0), and marks them accounted. Today comes from the injected clock, or the
 * process clock when none is given. The order flag lives in opciones.inf and is read again for
 * every list, so a change takes effect on the next list. Setting CONTA to 1, one row or all of
 * them, drops those rows from every later list.
 */
#include "console/supervision/Supervision.h"
#include "console/grid/RejillaPuestos.h"
#include "platform/Clock.h"
#include "platform/ProgramLanguage.h"
#include "shared/money/Money.h"
#include "shared/db/Database.h"
#include "shared/options/Options.h"

namespace orv {

namespace {
// Item pictures by TIPOMOV: time, money, copies; the tickets' picture.
int imagenMovimiento(int tipo)
{
    // An unknown TIPOMOV falls back to the time picture, the same as type 0.
    switch (tipo) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 15;
    default: return 2;
    }
}
constexpr int ImagenTicket = 8;

} // namespace

// clock may be null, and then hoy() asks Clock::instance().
Supervision::Supervision(Database &db, const Clock *clock, std::optional<QLocale> locale)
    : db_(db), clock_(clock), locale_(std::move(locale))
{
}

QDate Supervision::hoy() const
{
    return (clock_ ? *clock_ : Clock::instance()).now().date();
}

bool Supervision::ordenAscendente()
{
    // Loads only the inf column of the options, so this is a small query on every list.
    return loadOptions(db_, {QStringLiteral("inf")}).inf;
}

void Supervision::setOrdenAscendente(bool asc)
{
    // No WHERE clause: every opciones row gets the flag.
    db_.exec(QStringLiteral("UPDATE opciones SET inf = ?"), {asc ? 1 : 0});
}

QString Supervision::SaldoTiempo(const QVariant &segundos)
{
    // A NULL balance gives an empty cell, a negative one "---" (for example -5), and any other
    // value is formatted by FormatoHMS.
    if (segundos.isNull())
        return QString();
    const qint64 s = segundos.toLongLong();
    return s < 0 ? QStringLiteral("---") : FormatoHMS(s);
}

QList<FilaSupervision> Supervision::Movimientos()
{
    const bool asc = ordenAscendente();
    // Today is bound as a date, so the server reads the same calendar day whatever its locale.
    Query q = db_.query(QStringLiteral("SELECT ID, CUENTA, TIPOMOV, FECHA, HORA, CONCEPTO, SALDO_ANT, SALDO_MOV, "
                                       "SALDO_FIN, SALDOTI_ANT_BONO, SALDOTI_MOV, SALDOTI_FIN_BONO FROM movcuentas WHERE ")
                        + db_.dialect().dateOnly(QStringLiteral("FECHA")) + QStringLiteral(" = ? AND CONTA = 0 ORDER BY ID"));
    // Rows come ordered by ID; the loop below keeps or reverses that order.
    q.bind(db_.dialect().dateValue(hoy())).exec();
    QList<FilaSupervision> r;
    while (q.next()) {
        FilaSupervision f;
        const int tipo = q.value(2).toInt();
        f.dato = q.value(0).toLongLong();
        f.caption = q.value(1).toString();
        f.imagen = imagenMovimiento(tipo);
        const QVariant fecha = q.value(3), hora = q.value(4);
        // Date and time are formatted in the locale, and a NULL value gives an empty cell rather
        // than a default date.
        f.columnas << (fecha.isNull() ? QString() : locale().toString(Dialect::toDateTime(fecha).date(), QLocale::ShortFormat))
                   << (hora.isNull() ? QString() : longTimeWithoutZone(Dialect::toDateTime(hora).time(), locale()))
                   << q.value(5).toString();
        // Time movements show the bond balances (9, 11) as hours and the movement (10) as stored
        // text.
        if (tipo == 0) {
            f.columnas << SaldoTiempo(q.value(9)) << q.value(10).toString() << SaldoTiempo(q.value(11));
        } else if (tipo == 1) {
            // Money movements add their three amounts only when SALDO_ANT is set; otherwise the
            // row stops at three columns.
            if (!q.value(6).isNull())
                for (int c = 6; c <= 8; ++c)
                    f.columnas << (q.value(c).isNull() ? QString() : Dialect::toMoney(q.value(c)).toCurrencyString(locale()));
        } else {
            // Copy movements and any other type show columns 9 to 11 as raw text.
            f.columnas << q.value(9).toString() << q.value(10).toString() << q.value(11).toString();
        }
        // Descending order prepends, so IDs 5, 6, 7 are listed as 7, 6, 5.
        if (asc)
            r.append(f);
        else
            r.prepend(f);
    }
    return r;
}

QList<FilaSupervision> Supervision::TicketsPuestos()
{
    const bool asc = ordenAscendente();
    // NPUESTO <> 0 leaves out tickets made with no station.
    Query q = db_.query(QStringLiteral("SELECT ID_TICK, NPUESTO, NUM_TICKET, FECHA, HORA, MODO, IMPORTE FROM ticket WHERE ")
                        + db_.dialect().dateOnly(QStringLiteral("FECHA"))
                        + QStringLiteral(" = ? AND CONTA = 0 AND NPUESTO <> 0 ORDER BY ID_TICK"));
    q.bind(db_.dialect().dateValue(hoy())).exec();
    QList<FilaSupervision> r;
    while (q.next()) {
        FilaSupervision f;
        f.dato = q.value(0).toLongLong();
        f.caption = q.value(1).toString();
        f.imagen = ImagenTicket;
        const QVariant fecha = q.value(3), hora = q.value(4);
        // Columns are ticket number, date, time, MODO and the amount, and a NULL amount gives an
        // empty cell.
        f.columnas << q.value(2).toString()
                   << (fecha.isNull() ? QString() : locale().toString(Dialect::toDateTime(fecha).date(), QLocale::ShortFormat))
                   << (hora.isNull() ? QString() : longTimeWithoutZone(Dialect::toDateTime(hora).time(), locale()))
                   << q.value(5).toString()
                   << (q.value(6).isNull() ? QString() : Dialect::toMoney(q.value(6)).toCurrencyString(locale()));
        if (asc)
            r.append(f);
        else
            r.prepend(f);
    }
    return r;
}

void Supervision::ContabilizarMovimiento(qint64 id)
{
    db_.exec(QStringLiteral("UPDATE movcuentas SET CONTA = 1 WHERE ID = ?"), {id});
}

void Supervision::ContabilizarMovimientos()
{
    // One transaction, so either every pending movement is marked or, if the update fails before
    // commit, none is.
    Transaction tx(db_);
    db_.exec(QStringLiteral("UPDATE movcuentas SET CONTA = ? WHERE CONTA = ?"), {1, 0});
    tx.commit();
}

void Supervision::ContabilizarTicket(qint64 id)
{
    db_.exec(QStringLiteral("UPDATE ticket SET CONTA = 1 WHERE ID_TICK = ?"), {id});
}

void Supervision::ContabilizarTickets()
{
    Transaction tx(db_);
    // Same as for movements: all pending tickets are marked in one committed step.
    db_.exec(QStringLiteral("UPDATE ticket SET CONTA = ? WHERE CONTA = ?"), {1, 0});
    tx.commit();
}

} // namespace orv
