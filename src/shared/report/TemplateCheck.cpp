// What a template asks that its rows or formats cannot give, in the log's words and the
// operator's.
#include "shared/report/Template.h"

#include "shared/report/Expression.h"
#include "platform/Translator.h"
#include <algorithm>
#include <functional>
#include <optional>

namespace orv::report {

// Collects every problem instead of stopping at the first. A null fields pointer skips every field
// check (group fields, bindings, fields used in expressions), but the format, expression syntax
// and reset checks still run. Field names match in any case.
QList<TemplateProblem> checkTemplate(const Template &t, const QStringList *fields, const QStringList &formats)
{
    QList<TemplateProblem> out;
    const auto hasField = [&](const QString &f) { return fields->contains(f, Qt::CaseInsensitive); };
    // A format passes when it is empty, listed in formats in any case, any "date:" pattern, or
    // "number:N" with N from 0 to 10. For example, "number:2" gives decimals 2 and passes,
    // "number:12" is out of range, and "number:x" fails toInt.
    const auto knownFormat = [&](const QString &f) {
        if (f.isEmpty() || formats.contains(f, Qt::CaseInsensitive) || f.startsWith(QLatin1String("date:")))
            return true;
        bool ok = false;
        const int decimals = f.startsWith(QLatin1String("number:")) ? f.mid(7).toInt(&ok) : -1;
        return ok && decimals >= 0 && decimals <= 10;
    };
    if (fields)
        for (const Group &g : t.groups)
            if (!hasField(g.field))
                out.push_back({TemplateProblem::NoGroupField, g.name, g.field, g.line.number});
    for (const Band &b : t.bands)
        for (const Item &it : b.items) {
            // These kinds read their value from the field attribute. An empty field is not
            // reported here as a missing field; the binding check below handles it.
            const bool bound = it.kind == ItemKind::DataText || it.kind == ItemKind::DataMemo || it.kind == ItemKind::Calc
                || it.kind == ItemKind::Barcode || it.kind == ItemKind::Image || it.kind == ItemKind::DataRichText;
            if (fields && bound && !it.field.isEmpty() && !hasField(it.field))
                out.push_back({TemplateProblem::NoField, it.name, it.field, it.line.number});
            // A variable's text is an expression. Unreadable text is reported once; otherwise each
            // field it refers to is checked against the list.
            if (it.kind == ItemKind::Variable) {
                const Expression e = Expression::parse(it.text);
                if (!e.isValid())
                    out.push_back({TemplateProblem::BadExpression, it.name, it.text, it.line.number});
                else if (fields)
                    for (const QString &f : e.fields())
                        if (!hasField(f))
                            out.push_back({TemplateProblem::NoField, it.name, f, it.line.number});
            }
            // A data text or memo, or a calculation other than a count, needs a field to print.
            const bool needsField = it.kind == ItemKind::DataText || it.kind == ItemKind::DataMemo || it.kind == ItemKind::DataRichText
                || (it.kind == ItemKind::Calc && it.function.compare(QLatin1String("count"), Qt::CaseInsensitive) != 0);
            if (fields && needsField && it.field.trimmed().isEmpty())
                out.push_back({TemplateProblem::NoBinding, it.name, QString(), it.line.number});
            // Only data items go through a format (a system variable's is its own pattern).
            const bool formatted = it.kind == ItemKind::DataText || it.kind == ItemKind::DataMemo || it.kind == ItemKind::Calc
                || it.kind == ItemKind::DataRichText || it.kind == ItemKind::Variable;
            if (formatted && !knownFormat(it.format))
                out.push_back({TemplateProblem::NoFormat, it.name, it.format, it.line.number});
            // The reset target may be empty or "page" in any case. Anything else must name a
            // declared group in any case: reset "Region" passes when a group "region" exists.
            if ((it.kind == ItemKind::Calc || it.kind == ItemKind::Variable) && !it.reset.isEmpty() && it.reset.compare(QLatin1String("page"), Qt::CaseInsensitive) != 0
                && std::none_of(t.groups.begin(), t.groups.end(),
                                [&](const Group &g) { return g.name.compare(it.reset, Qt::CaseInsensitive) == 0; }))
                out.push_back({TemplateProblem::NoResetGroup, it.name, it.reset, it.line.number});
        }
    return out;
}

QString problemLogText(const TemplateProblem &p)
{
    static const char *const what[] = {"no field", "no format", "no group", "no field", "expression cannot be read",
                                       "bound to no field"};
    const QString subject = p.kind == TemplateProblem::NoGroupField ? QStringLiteral("group") : QStringLiteral("item");
    QString s = QStringLiteral("%1 \"%2\"").arg(subject, p.item);
    if (p.line > 0)
        s += QStringLiteral(" (line %1)").arg(p.line);
    // A missing binding has no name to quote, so the line ends after the description.
    if (p.kind == TemplateProblem::NoBinding)
        return s + QStringLiteral(": ") + QLatin1String(what[p.kind]);
    return s + QStringLiteral(": %1 \"%2\"").arg(QLatin1String(what[p.kind]), p.name);
}

// Only label and memo texts and system-variable formats are translated; data items keep theirs. A
// text with no entry under prefix plus its trimmed key is returned unchanged, surrounding spaces
// included.
void translateTexts(Template &t, const Translator &tr, const QString &prefix)
{
    // Texts are split on the language file's delimiter ("%"): "%1" and "%2" are keyed "{1}", "{2}".
    const auto translated = [&tr, &prefix](const QString &text) {
        QString key = text.trimmed();
        if (key.isEmpty())
            return text;
        // Example: "Page %1 of %2" is looked up as prefix + "Page {1} of {2}", and a found "Página
        // {1} de {2}" comes back as "Página %1 de %2".
        key.replace(QStringLiteral("%1"), QStringLiteral("{1}")).replace(QStringLiteral("%2"), QStringLiteral("{2}"));
        const QString found = tr.str(prefix + key);
        if (found.isEmpty())
            return text;
        return QString(found).replace(QStringLiteral("{1}"), QStringLiteral("%1")).replace(QStringLiteral("{2}"), QStringLiteral("%2"));
    };
    for (Band &band : t.bands)
        for (Item &it : band.items) {
            if (it.kind == ItemKind::Label || it.kind == ItemKind::Memo)
                it.text = translated(it.text);
            else if (it.kind == ItemKind::SysVar && !it.format.isEmpty())
                it.format = translated(it.format);
        }
}

namespace {
// With no translator the fallback is returned as it is; otherwise the fallback is passed to the
// lookup as its default.
QString problemString(const Translator *tr, const char *key, const char *fallback)
{
    const QString f = QString::fromUtf8(fallback);
    return tr ? tr->str(QLatin1String(key), f) : f;
}
} // namespace

// The operator's wording: a group problem reads as grupo "name" and an item problem as the bare
// item name. The line follows when known, then the description and the quoted name from the
// problem.
QString problemText(const TemplateProblem &p, const Translator *tr)
{
    const auto quoted = [](const QString &s) { return u'"' + s + u'"'; };
    QString subject = p.kind == TemplateProblem::NoGroupField
        ? problemString(tr, "ProblemaGrupoDe", "grupo") + u' ' + quoted(p.item) : p.item;
    if (p.line > 0)
        subject += QStringLiteral(" (%1 %2)").arg(problemString(tr, "ProblemaLinea", "línea")).arg(p.line);
    QString what;
    switch (p.kind) {
    case TemplateProblem::NoField:
    case TemplateProblem::NoGroupField: what = problemString(tr, "ProblemaCampo", "no existe el campo"); break;
    case TemplateProblem::NoFormat: what = problemString(tr, "ProblemaFormato", "no existe el formato"); break;
    case TemplateProblem::NoResetGroup: what = problemString(tr, "ProblemaGrupo", "no existe el grupo"); break;
    case TemplateProblem::BadExpression: what = problemString(tr, "ProblemaExpresion", "no se puede leer la expresión"); break;
    // As in the log text, a missing binding has nothing to quote, so it returns before the common
    // ending.
    case TemplateProblem::NoBinding:
        return subject + QStringLiteral(": ") + problemString(tr, "ProblemaSinCampo", "no tiene campo asignado");
    }
    return subject + QStringLiteral(": ") + what + u' ' + quoted(p.name);
}

// With a null translator the built-in Spanish heading is returned.
QString problemsHeading(const Translator *tr)
{
    return problemString(tr, "ProblemasPlantilla", "La plantilla tiene elementos que se imprimen en blanco:");
}

} // namespace orv::report
