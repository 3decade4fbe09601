#include "shared/report/RowSet.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace orv::report {

RowSet RowSet::fromQuery(QSqlQuery &q)
{
    RowSet r;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        r.fields_ << rec.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        r.rows_.push_back(std::move(row));
    }
    return r;
}

RowSet RowSet::fromRows(QStringList fields, std::vector<QVariantList> rows)
{
    RowSet r;
    r.fields_ = std::move(fields);
    r.rows_ = std::move(rows);
    return r;
}

int RowSet::field(QStringView name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowSet::value(int row, int field) const
{
    if (row < 0 || row >= size() || field < 0)
        return {};
    const QVariantList &r = rows_[size_t(row)];
    return field < r.size() ? r[field] : QVariant();
}

RowSet RowSet::slice(int first, int count) const
{
    RowSet r;
    r.fields_ = fields_;
    first = std::clamp(first, 0, size());
    count = std::clamp(count, 0, size() - first);
    r.rows_.assign(rows_.begin() + first, rows_.begin() + first + count);
    return r;
}

void RowSet::sort(const QList<SortKey> &keys)
{
    QList<std::pair<int, bool>> idx;
    for (const SortKey &k : keys)
        if (int f = field(k.field); f >= 0)
            idx << std::make_pair(f, k.descending);
    if (idx.isEmpty())
        return;
    std::stable_sort(rows_.begin(), rows_.end(), [&](const QVariantList &a, const QVariantList &b) {
        for (const auto &[f, desc] : idx) {
            const QVariant va = f < a.size() ? a[f] : QVariant(), vb = f < b.size() ? b[f] : QVariant();
            const auto c = QVariant::compare(va, vb);
            int o = c == QPartialOrdering::Less ? -1 : c == QPartialOrdering::Greater ? 1 : 0;
            if (o == 0 && c == QPartialOrdering::Unordered)
                o = QString::compare(va.toString(), vb.toString(), Qt::CaseInsensitive);
            if (o != 0)
                return desc ? o > 0 : o < 0;
        }
        return false;
    });
}

} // namespace orv::report
