/*
 * Turns a built listing into a report-layer Report and supplies the named formatting handlers that
 * listing templates bind to. listingFormatters starts from the built-in formats and adds handlers.
 * Each handler formats either the item's own value or, when a row set is attached, a named field
 * of the current row read through rowValue. listingReport first translates the template, then
 * takes the title from it, moves it into the report, and attaches the rows, formatters, locale,
 * clock and labels. Last, it rebinds some items to handlers in code for the accounts, cash
 * movement and statistics kinds.
 */
#include "reports/ListingReport.h"
#include "platform/Translator.h"
#include "reports/Catalogue.h"
#include "shared/db/Database.h"
#include "shared/money/Money.h"

namespace orv::reports {

namespace {

using report::FormatArgs;

// Returns a null QVariant when there is no row set, the row index is negative, or the row set has
// no such field. Otherwise it returns the value at the current row.
QVariant rowValue(const FormatArgs &a, const char *field)
{
    if (!a.rows || a.row < 0)
        return {};
    const int f = a.rows->field(QString::fromLatin1(field));
    return f < 0 ? QVariant() : a.rows->value(a.row, f);
}

// Accepts any variant that converts to an integer. A null variant is refused even when the
// conversion reports success, so a missing value never prints as 0.
std::optional<qlonglong> whole(const QVariant &v)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || v.isNull())
        return std::nullopt;
    return n;
}

// Doubles are read as an amount through Money::fromDouble. Integers are read as raw money units
// through Money::fromRaw. Anything else yields no text.
std::optional<QString> currency(const QVariant &v, const QLocale &l)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::Double)
        return Money::fromDouble(v.toDouble()).toCurrencyString(l);
    if (const auto n = whole(v))
        return Money::fromRaw(*n).toCurrencyString(l);
    return std::nullopt;
}

} // namespace

report::Formatters listingFormatters(int kindTag, const Translator *tr)
{
    // Looks the key up in the translator, with the Spanish text as the fallback. Without a
    // translator the Spanish text is used as it is.
    const auto said = [tr](const char *key, const char *spanish) {
        return tr ? tr->str(QString::fromLatin1(key), QString::fromUtf8(spanish)) : QString::fromUtf8(spanish);
    };
    report::Formatters f = report::Formatters::builtins();
    // Prints only the time of day of a date-time, for example 14:05:09. A value that does not
    // convert to a valid date-time gives no text.
    f.add(QStringLiteral("ppDBText22Format"), [](const FormatArgs &a) -> std::optional<QString> {
        const QDateTime dt = Dialect::toDateTime(a.value);
        if (!dt.isValid())
            return std::nullopt;
        return dt.time().toString(QStringLiteral("hh:mm:ss"));
    });
    // The balance before and after of a movement: on time movements a duration ("---" below
    // zero), on money and copies the value as it is.
    auto balance = [kindTag](const char *field) {
        // Each handler captures the kind and the field name. It reads the named field of the
        // current row when rows are attached, otherwise the item's own value.
        return [kindTag, field](const FormatArgs &a) -> std::optional<QString> {
            const QVariant v = a.rows ? rowValue(a, field) : a.value;
            const auto n = whole(v);
            if (!n)
                return std::nullopt;
            // On time movements a balance of -5 prints "---", and 3600 goes through FormatoTiempo.
            if (kindTag == KindMovTiempo)
                return *n < 0 ? QStringLiteral("---") : FormatoTiempo(*n);
            // On money and copies the integer prints unformatted, for example 1500 as "1500".
            return QString::number(*n);
        };
    };
    f.add(QStringLiteral("ppDBText46Format"), balance("saldoti_ant_bono"));
    f.add(QStringLiteral("ppDBText48Format"), balance("saldoti_fin_bono"));
    // Both words are resolved once, when the formatters are built, not on each call.
    f.add(QStringLiteral("ppDBText105Format"), [venta = said("TipoVentaTPV", "Venta TPV"),
                                                ajuste = said("TipoAjusteStocks", "Ajuste STOCKS")](const FormatArgs &a) -> std::optional<QString> {
        const QVariant v = a.rows ? rowValue(a, "tipo") : a.value;
        // A tipo of 1 prints the sale text. Any other value, and a missing or non-numeric one
        // (read as 0), prints the stock adjustment text.
        return whole(v).value_or(0) == 1 ? venta : ajuste;
    });
    f.add(QStringLiteral("ppDBText32Format"), [](const FormatArgs &a) -> std::optional<QString> {
        const auto n = whole(a.rows ? rowValue(a, "BonoTiempo") : a.value);
        return n ? std::optional<QString>(FormatoTiempo(*n)) : std::nullopt;
    });
    f.add(QStringLiteral("ppDBText1Format"), [](const FormatArgs &a) -> std::optional<QString> {
        const auto n = whole(a.rows ? rowValue(a, "BonoCopias") : a.value);
        return n ? std::optional<QString>(QString::number(*n)) : std::nullopt;
    });
    f.add(QStringLiteral("ppDBText2Format"), [](const FormatArgs &a) -> std::optional<QString> {
        return currency(a.rows ? rowValue(a, "Credito") : a.value, a.locale);
    });
    f.add(QStringLiteral("ppDBText10Format"), [](const FormatArgs &a) { return currency(a.value, a.locale); });
    f.add(QStringLiteral("Estado_strGetText"), [vendida = said("EstadoVendida", "Vendida"),
                                                sinVender = said("EstadoSinVender", "Sin vender")](const FormatArgs &a) -> std::optional<QString> {
        // Without rows, or with an empty row set, the handler gives no text.
        if (!a.rows || a.rows->isEmpty())
            return std::nullopt;
        const auto n = whole(rowValue(a, "estado"));
        // Any non-zero estado prints "Vendida". Zero, missing or unreadable prints "Sin vender".
        return n.value_or(0) != 0 ? vendida : sinVender;
    });
    // Captures the translator pointer itself and passes it to EstCliText on every call.
    f.add(QStringLiteral("Est_cli_GetText"), [tr](const FormatArgs &a) -> std::optional<QString> {
        const auto n = whole(a.value);
        return n ? std::optional<QString>(EstCliText(*n, tr)) : std::nullopt;
    });
    return f;
}

report::RowSet rowSet(const ListingRows &rows)
{
    return report::RowSet::fromTable(rows.fields, rows.rows);
}

QString listingTextsPrefix()
{
    return QStringLiteral("Listado.");
}

void translateTemplateTexts(report::Template &t, const Translator &tr)
{
    report::translateTexts(t, tr, listingTextsPrefix());
}

// The template is translated before the heading is read, so the title follows the translator's
// language.
report::Report listingReport(const BuiltListing &b, report::Template t, const QDateTime &now,
                             const std::optional<QLocale> &locale, const Translator *tr)
{
    if (tr)
        translateTemplateTexts(t, *tr);
    // The document is called as the listing's heading says (PDF title, print queue's job name).
    const report::Item *heading = t.find(u"Titulo");
    // Uses the trimmed text of a non-empty "Titulo" label. When there is no such label, or it is
    // blank, the build's own title is used.
    const QString title = heading && heading->kind == report::ItemKind::Label && !heading->text.trimmed().isEmpty()
        ? heading->text.trimmed() : b.title;
    // The template is moved into the report, so t must not be used after this line.
    report::Report rep(std::move(t));
    rep.setTitle(title);
    rep.setRows(rowSet(b.rows));
    rep.setFormatters(listingFormatters(b.kind, tr));
    if (locale)
        rep.setLocale(*locale);
    rep.setNow(now);
    for (const auto &[name, text] : b.labels)
        rep.setText(name, text);
    // Binds the accounts listing's ppDBText2 item to the credit handler, which reads the row's
    // Credito field.
    if (b.kind == KindCuentas)
        rep.setFormatter(u"ppDBText2", QStringLiteral("ppDBText2Format"));
    // On cash movements the three balance items use the plain currency handler instead of the
    // balance handlers.
    if (b.kind == KindMovMetalico)
        for (const char16_t *name : {u"ppDBText46", u"ppDBText47", u"ppDBText48"})
            rep.setFormatter(name, QStringLiteral("ppDBText10Format"));
    // Every Calc item over SUMADETIEMPO (in any letter case) prints through Est_cli_GetText.
    if (b.kind == KindEstClientes || b.kind == KindEstPuestos) {
        // Read before the loop. An empty name (a template without groups) leaves each item's reset
        // as it was.
        const QString firstGroup = rep.tpl().groups.empty() ? QString() : rep.tpl().groups.front().name;
        rep.forEachItem([&](report::Item &it, report::Band &) {
            if (it.kind != report::ItemKind::Calc || it.field.toUpper() != QLatin1String("SUMADETIEMPO"))
                return;
            it.format = QStringLiteral("Est_cli_GetText");
            // On station statistics the total restarts at the first group.
            if (b.kind == KindEstPuestos && !firstGroup.isEmpty())
                it.reset = firstGroup;
        });
    }
    return rep;
}

} // namespace orv::reports
