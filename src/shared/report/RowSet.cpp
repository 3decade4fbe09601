#include "shared/report/RowSet.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <bit>
#include <numeric>

namespace orv::report {

QVariant Table::value(size_t row, int column) const
{
    if (row >= rows_ || column < 0 || column >= columnCount())
        return {};
    Column &c = columns_[size_t(column)];
    if (row >= c.cells.size())
        return {};
    Cell &cell = c.cells[row];
    switch (cell.kind) {
    case Kind::Invalid: return {};
    case Kind::Null: return c.null;
    case Kind::Int: return QVariant(int(cell.n));
    case Kind::LongLong: return QVariant(qlonglong(cell.n));
    case Kind::Real: return QVariant(std::bit_cast<double>(cell.n));
    case Kind::Date: return QVariant(QDate::fromJulianDay(cell.n));
    case Kind::LocalDateTime:
        c.pool.emplace_back(QDateTime(QDate::fromJulianDay(cell.n), QTime::fromMSecsSinceStartOfDay(int(cell.extra))));
        cell.kind = Kind::Pooled;
        cell.extra = quint32(c.pool.size() - 1);
        return c.pool.back();
    case Kind::Pooled: return c.pool[cell.extra];
    }
    return {};
}

void Table::push_back(const QVariantList &row)
{
    if (row.size() > columnCount()) {
        // The rows before had no such column: they read as invalid there.
        columns_.resize(size_t(row.size()));
        for (Column &c : columns_)
            c.cells.resize(rows_);
    }
    for (int i = 0; i < columnCount(); ++i) {
        if (i < row.size())
            add(columns_[size_t(i)], row.at(i));
        else
            columns_[size_t(i)].cells.push_back(Cell{});
    }
    ++rows_;
    next_ = 0;
}

void Table::setColumnCount(int n)
{
    columns_.resize(size_t(n));
    next_ = 0;
}

void Table::added()
{
    if (++next_ == columnCount()) {
        next_ = 0;
        ++rows_;
    }
}

void Table::addNull(const QVariant &null)
{
    Column &c = columns_[size_t(next_)];
    if (!c.hasNull) {
        c.null = null;
        c.hasNull = true;
    }
    c.cells.push_back(Cell{0, 0, Kind::Null});
    added();
}

void Table::addInteger(qlonglong n, bool narrow)
{
    columns_[size_t(next_)].cells.push_back(Cell{n, 0, narrow ? Kind::Int : Kind::LongLong});
    added();
}

void Table::addReal(double x)
{
    columns_[size_t(next_)].cells.push_back(Cell{std::bit_cast<qint64>(x), 0, Kind::Real});
    added();
}

void Table::addLocalDateTime(QDate day, QTime time)
{
    columns_[size_t(next_)].cells.push_back(Cell{day.toJulianDay(), quint32(time.msecsSinceStartOfDay()), Kind::LocalDateTime});
    added();
}

void Table::addValue(QVariant v)
{
    add(columns_[size_t(next_)], std::move(v));
    added();
}

void Table::add(Column &c, QVariant v)
{
    if (!v.isValid()) {
        c.cells.push_back(Cell{});
        return;
    }
    if (!v.isNull()) {
        switch (v.typeId()) {
        case QMetaType::Int:
            c.cells.push_back(Cell{*static_cast<const int *>(v.constData()), 0, Kind::Int});
            return;
        case QMetaType::LongLong:
            c.cells.push_back(Cell{*static_cast<const qlonglong *>(v.constData()), 0, Kind::LongLong});
            return;
        case QMetaType::Double:
            c.cells.push_back(Cell{std::bit_cast<qint64>(*static_cast<const double *>(v.constData())), 0, Kind::Real});
            return;
        case QMetaType::QDate:
            c.cells.push_back(Cell{static_cast<const QDate *>(v.constData())->toJulianDay(), 0, Kind::Date});
            return;
        default:
            break;
        }
    }
    c.pool.push_back(std::move(v));
    c.cells.push_back(Cell{0, quint32(c.pool.size() - 1), Kind::Pooled});
}

void Table::addColumn(const QVariantList &values)
{
    Column &c = columns_.emplace_back();
    c.cells.reserve(rows_);
    for (size_t r = 0; r < rows_; ++r) {
        if (r < size_t(values.size()))
            add(c, values.at(qsizetype(r)));
        else
            c.cells.push_back(Cell{});
    }
}

Table Table::slice(size_t first, size_t count) const
{
    Table t;
    first = std::min(first, rows_);
    count = std::min(count, rows_ - first);
    t.columns_.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column &from = columns_[i];
        Column &to = t.columns_[i];
        to.pool = from.pool;
        to.null = from.null;
        to.hasNull = from.hasNull;
        const size_t end = std::min(from.cells.size(), first + count);
        if (first < end)
            to.cells.assign(from.cells.begin() + qsizetype(first), from.cells.begin() + qsizetype(end));
        to.cells.resize(count);
    }
    t.rows_ = count;
    return t;
}

void Table::reorder(const std::vector<size_t> &order)
{
    for (Column &c : columns_) {
        std::vector<Cell> cells(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            cells[i] = order[i] < c.cells.size() ? c.cells[order[i]] : Cell{};
        c.cells = std::move(cells);
    }
    rows_ = order.size();
}

RowSet RowSet::fromQuery(QSqlQuery &q)
{
    RowSet r;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        r.fields_ << rec.fieldName(i);
    r.rows_.setColumnCount(rec.count());
    while (q.next())
        for (int i = 0; i < rec.count(); ++i)
            r.rows_.addValue(q.value(i));
    return r;
}

RowSet RowSet::fromRows(QStringList fields, std::vector<QVariantList> rows)
{
    RowSet r;
    r.fields_ = std::move(fields);
    for (const QVariantList &row : rows)
        r.rows_.push_back(row);
    return r;
}

RowSet RowSet::fromTable(QStringList fields, Table rows)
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
    return rows_.value(size_t(row), field);
}

RowSet RowSet::slice(int first, int count) const
{
    RowSet r;
    r.fields_ = fields_;
    first = std::clamp(first, 0, size());
    count = std::clamp(count, 0, size() - first);
    r.rows_ = rows_.slice(size_t(first), size_t(count));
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
    std::vector<size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (const auto &[f, desc] : idx) {
            const QVariant va = rows_.value(a, f), vb = rows_.value(b, f);
            const auto c = QVariant::compare(va, vb);
            int o = c == QPartialOrdering::Less ? -1 : c == QPartialOrdering::Greater ? 1 : 0;
            if (o == 0 && c == QPartialOrdering::Unordered)
                o = QString::compare(va.toString(), vb.toString(), Qt::CaseInsensitive);
            if (o != 0)
                return desc ? o > 0 : o < 0;
        }
        return false;
    });
    rows_.reorder(order);
}

} // namespace orv::report
