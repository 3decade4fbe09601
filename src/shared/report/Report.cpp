/*
 * Fills a template by item name and turns it into a laid-out Document. The setters edit the
 * Report's own copy of the template in place, rewriting an item's kind, text, field or picture.
 * Rows, formatters, locale and clock are stored alongside it. render() hands all of them to the
 * band layout, then checks the template's bindings against the rows and formats and logs each
 * problem.
 */
#include "shared/report/Report.h"

#include "shared/report/BandLayout.h"

namespace orv::report {

// Collects the one-line Text primitives whose item matches ignoring case, in drawing order;
// shapes, images and bars of the same item are left out.
QString PageModel::textOf(QStringView item) const
{
    QStringList lines;
    for (const Prim &p : prims)
        if (p.type == Prim::Type::Text && p.item.compare(item, Qt::CaseInsensitive) == 0)
            lines << p.text;
    return lines.join(u'\n');
}

Report::Report(Template t) : t_(std::move(t)) {}

bool Report::setText(QStringView name, const QString &text)
{
    Item *it = t_.find(name);
    if (!it || !isTextKind(it->kind))
        return false;
    // Memo and DataMemo become Memo, and every other text kind (a calc or sysvar too) becomes a
    // static Label; clearing the field stops the item reading rows.
    const bool multi = it->kind == ItemKind::Memo || it->kind == ItemKind::DataMemo;
    it->kind = multi ? ItemKind::Memo : ItemKind::Label;
    it->text = text;
    it->field.clear();
    return true;
}

bool Report::bindField(QStringView name, const QString &field, const QString &format)
{
    Item *it = t_.find(name);
    if (!it || !isTextKind(it->kind))
        return false;
    const bool multi = it->kind == ItemKind::Memo || it->kind == ItemKind::DataMemo;
    // Calc and rich text keep their kind and only change field; an empty format leaves the item's
    // own one in place.
    if (it->kind != ItemKind::Calc && it->kind != ItemKind::DataRichText)
        it->kind = multi ? ItemKind::DataMemo : ItemKind::DataText;
    it->field = field;
    if (!format.isEmpty())
        it->format = format;
    return true;
}

int Report::bindAllBarcodes(const QString &field)
{
    int n = 0;
    for (Band &b : t_.bands)
        for (Item &it : b.items)
            if (it.kind == ItemKind::Barcode) {
                it.field = field;
                ++n;
            }
    return n;
}

bool Report::setBarcodeData(QStringView name, const QString &data)
{
    Item *it = t_.find(name);
    if (!it || it->kind != ItemKind::Barcode)
        return false;
    it->text = data;
    it->field.clear();
    return true;
}

bool Report::setImageFile(QStringView name, const QString &path)
{
    Item *it = t_.find(name);
    if (!it || it->kind != ItemKind::Image)
        return false;
    it->file = path;
    // Embedded bytes win over the file, so they are dropped, and the field too, for the path to be
    // what prints.
    it->data.clear();
    it->field.clear();
    return true;
}

bool Report::bindImageField(QStringView name, const QString &field)
{
    Item *it = t_.find(name);
    if (!it || it->kind != ItemKind::Image)
        return false;
    it->field = field;
    return true;
}

bool Report::setFormatter(QStringView name, const QString &formatter)
{
    Item *it = t_.find(name);
    if (!it || !isTextKind(it->kind))
        return false;
    it->format = formatter;
    return true;
}

void Report::forEachItem(const std::function<void(Item &, Band &)> &fn)
{
    for (Band &b : t_.bands)
        for (Item &it : b.items)
            fn(it, b);
}

void Report::setRows(RowSet rows) { rows_ = std::move(rows); }

Document Report::render() const
{
    Document doc;
    doc.page = t_.page;
    doc.title = title_;
    layOut(t_, rows_, formatters_, locale_.value_or(QLocale()), now_, doc);
    // Template loader warnings come before the layout's own diagnostics.
    doc.diagnostics = t_.warnings + doc.diagnostics;
    const QStringList fields = rows_ ? rows_->fieldNames() : QStringList();
    // With no rows set, the null list tells checkTemplate to skip field checks; a set but empty
    // RowSet still has its names checked.
    doc.problems = checkTemplate(t_, rows_ ? &fields : nullptr, formatters_.names());
    for (const TemplateProblem &p : doc.problems)
        qWarning("report %s: %s", qUtf8Printable(t_.origin.isEmpty() ? title_ : t_.origin), qUtf8Printable(problemLogText(p)));
    return doc;
}

} // namespace orv::report
