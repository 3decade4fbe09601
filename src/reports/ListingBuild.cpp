/*
 * Builds one listing of any kind. buildListing takes its rows either from the station logs, for
 * kinds marked fromStationLog, or from a statement made by buildStatement and run by runStatement.
 * It then adds the template path, a title and the label texts. periodOf maps a kind to the date
 * range its filter holds. filterText and readingText turn the filters and the log shortfalls into
 * header text, translated through the optional Translator with Spanish fallbacks. Time and copy
 * movements get three derived columns from addBalanceChange before the labels are added.
 */
#include "reports/ListingBuild.h"
#include "reports/Catalogue.h"
#include "platform/Translator.h"
#include "shared/db/Database.h"

#include <algorithm>

namespace orv::reports {

namespace {

// Kinds without a case of their own fall to default, which gives the single caja day as both ends.
QPair<QDate, QDate> periodOf(int kind, const Filters &f)
{
    switch (kind) {
    case KindTickets: return {f.tickets.from, f.tickets.to};
    case KindActividad: return {f.actividad.from, f.actividad.to};
    case KindMovMetalico:
    case KindMovTiempo:
    case KindMovCopias: return {f.movimientos.from, f.movimientos.to};
    case KindStocks: return {f.stocks.from, f.stocks.to};
    case KindVentasArticulos: return {f.ventas.from, f.ventas.to};
    case KindVentasContador: return {f.contador.from, f.contador.to};
    case KindVentasRecargas: return {f.recargas.from, f.recargas.to};
    case KindEstClientes: return {f.estClientes.from, f.estClientes.to};
    case KindEstPuestos: return {f.estPuestos.from, f.estPuestos.to};
    default: return {f.caja.day, f.caja.day};
    }
}

QString timeText(const QTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }

// Time and copy movements: the console's writers keep no signed change (a charge of time writes
// its size in SALDOTI_MOV_BONO and a credit 0; copies write nothing there), so each row's change
// is its balance after less its balance before. ABONO and CARGO split it for the totals.
void addBalanceChange(ListingRows &rows)
{
    // Either index is -1 when its column is absent, and the checks below then treat that value as
    // null.
    const int before = rows.field(u"SALDOTI_ANT_BONO");
    const int after = rows.field(u"SALDOTI_FIN_BONO");
    // The names are appended before the columns, so fields and rows stay aligned by index.
    rows.fields << QStringLiteral("MOVIMIENTO") << QStringLiteral("ABONO") << QStringLiteral("CARGO");
    QVariantList change, abono, cargo;
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        const QVariant a = before < 0 ? QVariant() : rows.rows.value(r, before);
        const QVariant b = after < 0 ? QVariant() : rows.rows.value(r, after);
        // A row missing either balance gets nulls in all three new columns, so the columns keep
        // the same row count.
        if (a.isNull() || b.isNull()) {
            change << QVariant();
            abono << QVariant();
            cargo << QVariant();
            continue;
        }
        // With before 120 and after 90, the change is -30, ABONO 0 and CARGO -30. With before 60
        // and after 100, the change is 40, ABONO 40 and CARGO 0.
        const qlonglong c = b.toLongLong() - a.toLongLong();
        change << c;
        abono << std::max(c, 0LL);
        cargo << std::min(c, 0LL);
    }
    rows.rows.addColumn(change);
    rows.rows.addColumn(abono);
    rows.rows.addColumn(cargo);
}

} // namespace

QString filterText(int kind, const Filters &f, const QLocale &locale, const Translator *tr)
{
    // said returns the translated label, or the Spanish text when there is no translator or key,
    // followed by a space so the value can be appended directly.
    const auto said = [tr](const char *key, const char *spanish) {
        const QString fallback = QString::fromUtf8(spanish);
        return (tr ? tr->str(QString::fromLatin1(key), fallback) : fallback) + u' ';
    };
    const auto date = [&](const QDate &d) { return locale.toString(d, QLocale::ShortFormat); };
    QStringList parts;
    // The day and times of kind 0 and the dates of kinds 4 to 12 have labels of their own.
    if (kind == KindTickets || kind == KindActividad) {
        const auto [from, to] = periodOf(kind, f);
        parts << date(from) + QStringLiteral(" - ") + date(to);
    }
    // Only the cash and tickets kinds carry an operator. An empty one adds no part, and
    // AllOperators prints as the translated word for all.
    const QString op = kind == KindCajaDiaria ? f.caja.operador : kind == KindTickets ? f.tickets.operador : QString();
    if ((kind == KindCajaDiaria || kind == KindTickets) && !op.isEmpty())
        parts << said("FiltroOperador", "Operador:")
                + (op == AllOperators ? (tr ? tr->str(QStringLiteral("TodosOperadores"), QStringLiteral("Todos")) : QStringLiteral("Todos")) : op);
    if (kind == KindActividad && f.actividad.station)
        parts << said("FiltroEquipo", "Equipo:") + *f.actividad.station;
    if (kind >= KindMovMetalico && kind <= KindMovCopias && f.movimientos.account)
        parts << said("FiltroCuenta", "Cuenta:") + *f.movimientos.account;
    // Stocks and article sales share ArticleScope. An article prints its name, or its code when
    // the name is empty. A family scope with no name adds nothing.
    const ArticleScope *scope = kind == KindStocks ? &f.stocks.scope : kind == KindVentasArticulos ? &f.ventas.scope : nullptr;
    if (scope && scope->kind == ArticleScope::Article)
        parts << said("FiltroArticulo", "Artículo:") + (scope->articleName.isEmpty() ? scope->articleCode : scope->articleName);
    if (scope && scope->kind == ArticleScope::Family && !scope->familyName.isEmpty())
        parts << said("FiltroFamilia", "Familia:") + scope->familyName;
    // A single voucher prints its code and description without a label.
    if (kind == KindVentasRecargas && f.recargas.voucher != RecargasFilter::Todos)
        parts << f.recargas.code + QStringLiteral(" ") + f.recargas.description;
    // The parts are joined with three spaces, and a listing with no filter parts gives an empty
    // string.
    return parts.join(QStringLiteral("   "));
}

QString readingText(const LogReading &r, const Translator *tr)
{
    QStringList parts;
    // Each count appears only when positive, so a complete reading gives an empty string. With no
    // translator, 2 missing days and 0 skipped lines give "2 día(s) sin registro".
    if (r.daysMissing > 0)
        parts << QStringLiteral("%1 %2").arg(r.daysMissing).arg(
            tr ? tr->str(QStringLiteral("DiasSinRegistro"), QStringLiteral("día(s) sin registro"))
               : QStringLiteral("día(s) sin registro"));
    if (r.linesSkipped > 0)
        parts << QStringLiteral("%1 %2").arg(r.linesSkipped).arg(
            tr ? tr->str(QStringLiteral("LineasIlegibles"), QStringLiteral("línea(s) ilegibles omitidas"))
               : QStringLiteral("línea(s) ilegibles omitidas"));
    return parts.join(QStringLiteral(", "));
}

BuiltListing buildListing(int kind, const Filters &f, Database &db, const ListingContext &ctx)
{
    BuiltListing b;
    // A kind out of range is clamped to the nearest valid one instead of failing: -3 becomes 0.
    b.kind = qBound(0, kind, KindCount - 1);
    if (kindInfo(b.kind).fromStationLog) {
        LogListing l;
        if (b.kind == KindActividad)
            l = listActividad(f.actividad, ActividadTexts::fromTranslator(ctx.tr), ctx.logFolder, ctx.locale);
        else if (b.kind == KindEstClientes)
            l = listEstClientes(f.estClientes, ctx.logFolder);
        else
            l = listEstPuestos(f.estPuestos, ctx.logFolder);
        b.rows = std::move(l.rows);
        b.templatePath = l.templatePath;
        b.reading = l.reading;
        // ppLog is added even when its text is empty.
        b.labels << qMakePair(QStringLiteral("ppLog"), readingText(l.reading, ctx.tr));
    } else {
        const Statement s = buildStatement(b.kind, f, db.dialect());
        b.rows = runStatement(db, s);
        b.templatePath = s.templatePath;
        // Only time and copy movements get the derived balance columns.
        if (b.kind == KindMovTiempo || b.kind == KindMovCopias)
            addBalanceChange(b.rows);
    }
    const auto date = [&](const QDate &d) { return ctx.locale.toString(d, QLocale::ShortFormat); };
    // Labels follow the kind order. Every kind from KindMovMetalico on gets ppDate1 and ppDate2
    // from periodOf, except stocks in their current-state mode. Kinds before it, other than the
    // cash kind, get no date labels here.
    if (b.kind == KindCajaDiaria) {
        b.labels << qMakePair(QStringLiteral("ppDay"), date(f.caja.day))
                 << qMakePair(QStringLiteral("ppTime1"), timeText(f.caja.from))
                 << qMakePair(QStringLiteral("ppTime2"), timeText(f.caja.to));
    } else if (b.kind >= KindMovMetalico && !(b.kind == KindStocks && f.stocks.movimiento == StocksFilter::EstadoActual)) {
        // The current stock has no period: its dates would print figures that play no part.
        const auto [from, to] = periodOf(b.kind, f);
        b.labels << qMakePair(QStringLiteral("ppDate1"), date(from)) << qMakePair(QStringLiteral("ppDate2"), date(to));
    }
    const QString kindName = kindInfo(b.kind).pageTitle;
    // The translation key is "Item" followed by the clamped kind number, such as Item5, and the
    // kind's page title is the fallback.
    b.title = ctx.tr ? ctx.tr->str(QStringLiteral("Item%1").arg(b.kind), kindName) : kindName;
    // ppVenue and ppFilter are added for every kind, after the kind-specific labels.
    b.labels << qMakePair(QStringLiteral("ppVenue"), ctx.venue)
             << qMakePair(QStringLiteral("ppFilter"), filterText(b.kind, f, ctx.locale, ctx.tr));
    return b;
}

} // namespace orv::reports
