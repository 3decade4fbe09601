/*
 * Stores report rows as one flat vector of small typed cells, row after row, with texts kept as
 * raw UTF-8 bytes in a shared buffer and other values in a per-column pool of QVariants. Values
 * enter row by row through push_back, or value by value after setColumnCount, where push() counts
 * off columns to close each row. value() turns a cell back into a QVariant, converting deferred
 * texts and date-times on first read and caching them in the pool. RowSet pairs such a Table with
 * field names and adds lookup by name, slicing and sorting.
 */
#include "shared/report/RowSet.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <bit>
#include <numeric>

namespace orv::report {

// Const but caching: a Utf8 or LocalDateTime cell is converted once, appended to its column's pool
// and rewritten as Pooled, which is why cells_ and columns_ are mutable; later reads only index
// the pool. A cell sits at row * column count + column.
QVariant Table::value(size_t row, int column) const
{
    if (row >= rows_ || column < 0 || column >= columnCount())
        return {};
    Cell &cell = cells_[row * columns_.size() + size_t(column)];
    Column &c = columns_[size_t(column)];
    switch (cell.kind) {
    case Kind::Invalid: return {};
    // Every NULL of this column reads back as the one value addNull kept first.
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
    case Kind::Utf8:
        c.pool.emplace_back(QString::fromUtf8(QByteArrayView(utf8_.data() + cell.n, qsizetype(cell.extra))));
        cell.kind = Kind::Pooled;
        cell.extra = quint32(c.pool.size() - 1);
        return c.pool.back();
    case Kind::Pooled: return c.pool[cell.extra];
    }
    return {};
}

// Answers only while the cell is still an unread LocalDateTime; once value() has pooled it, this
// returns false.
bool Table::localDayTime(size_t row, int column, QDate &day, QTime &time) const
{
    if (row >= rows_ || column < 0 || column >= columnCount())
        return false;
    const Cell &cell = cells_[row * columns_.size() + size_t(column)];
    if (cell.kind != Kind::LocalDateTime)
        return false;
    day = QDate::fromJulianDay(cell.n);
    time = QTime::fromMSecsSinceStartOfDay(int(cell.extra));
    return true;
}

void Table::push_back(const QVariantList &row)
{
    // Earlier rows are re-spaced to the new width with Invalid cells; a shorter row is padded with
    // Invalid cells so each row keeps columnCount() cells.
    if (row.size() > columnCount()) {
        // The rows before had no such column: they read as invalid there.
        widen(int(row.size()));
    }
    for (int i = 0; i < columnCount(); ++i) {
        if (i < row.size())
            add(i, row.at(i));
        else
            cells_.push_back(Cell{});
    }
    // Rows are counted here, not by push(), and next_ is reset so a value-by-value row starts
    // again at column 0.
    ++rows_;
    next_ = 0;
}

// Each old row's `was` cells are copied to the start of its n-cell row; the cells past them stay
// Invalid.
void Table::widen(int n)
{
    const size_t was = columns_.size();
    std::vector<Cell> cells(rows_ * size_t(n));
    for (size_t r = 0; r < rows_; ++r)
        std::copy_n(cells_.begin() + qsizetype(r * was), was, cells.begin() + qsizetype(r * size_t(n)));
    cells_ = std::move(cells);
    columns_.resize(size_t(n));
}

void Table::setColumnCount(int n)
{
    columns_.resize(size_t(n));
    next_ = 0;
}

void Table::addReal(double x)
{
    push(Cell{std::bit_cast<qint64>(x), 0, Kind::Real});
}

void Table::reserve(size_t rows)
{
    expected_ = rows;
    cells_.reserve(rows * columns_.size());
}

void Table::addUtf8(const char *utf8, int size)
{
    const qint64 at = qint64(utf8_.size());
    // The texts' bytes of the rows to come, as many as those of the rows so far: room made once
    // or twice rather than at every doubling.
    if (utf8_.size() + size_t(size) > utf8_.capacity() && expected_ > rows_) {
        const size_t perRow = (utf8_.size() + size_t(size)) / (rows_ + 1) + 1;
        utf8_.reserve(std::max(utf8_.capacity() * 2, perRow * expected_ + perRow * expected_ / 8));
    }
    utf8_.append(utf8, size_t(size));
    // The cell keeps the text's offset and length rather than a pointer, so reallocating utf8_
    // later leaves it valid.
    push(Cell{at, quint32(size), Kind::Utf8});
}

void Table::addValue(QVariant v)
{
    push(cellOf(next_, std::move(v)));
}

Table::Cell Table::cellOf(int column, QVariant v)
{
    if (!v.isValid())
        return Cell{};
    // A null QVariant of any type, and any type not listed, goes to the column's pool as it is;
    // only non-null int, long long, double and QDate are packed into the cell itself.
    if (!v.isNull()) {
        switch (v.typeId()) {
        case QMetaType::Int: return Cell{*static_cast<const int *>(v.constData()), 0, Kind::Int};
        case QMetaType::LongLong: return Cell{*static_cast<const qlonglong *>(v.constData()), 0, Kind::LongLong};
        case QMetaType::Double:
            return Cell{std::bit_cast<qint64>(*static_cast<const double *>(v.constData())), 0, Kind::Real};
        case QMetaType::QDate: return Cell{static_cast<const QDate *>(v.constData())->toJulianDay(), 0, Kind::Date};
        default: break;
        }
    }
    std::vector<QVariant> &pool = columns_[size_t(column)].pool;
    pool.push_back(std::move(v));
    return Cell{0, quint32(pool.size() - 1), Kind::Pooled};
}

void Table::add(int column, QVariant v)
{
    cells_.push_back(cellOf(column, std::move(v)));
}

void Table::addColumn(const QVariantList &values)
{
    const int column = columnCount();
    widen(column + 1);
    for (size_t r = 0; r < rows_ && r < size_t(values.size()); ++r)
        cells_[r * columns_.size() + size_t(column)] = cellOf(column, values.at(qsizetype(r)));
}

// The byte buffer and the column pools are copied whole because cells refer to them by offset and
// pool index; only the chosen rows' cells are taken, with first and count clamped to the rows
// held.
Table Table::slice(size_t first, size_t count) const
{
    Table t;
    first = std::min(first, rows_);
    count = std::min(count, rows_ - first);
    t.columns_ = columns_;
    t.utf8_ = utf8_;
    const size_t n = columns_.size();
    t.cells_.assign(cells_.begin() + qsizetype(first * n), cells_.begin() + qsizetype((first + count) * n));
    t.rows_ = count;
    return t;
}

// order may be shorter than the table or repeat a row, and each entry must be a row index below
// size(); pools stay as they are, since pooled cells keep their indices.
void Table::reorder(const std::vector<size_t> &order)
{
    const size_t n = columns_.size();
    std::vector<Cell> cells(order.size() * n);
    for (size_t i = 0; i < order.size(); ++i)
        std::copy_n(cells_.begin() + qsizetype(order[i] * n), n, cells.begin() + qsizetype(i * n));
    cells_ = std::move(cells);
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

bool RowSet::localDayTime(int row, int field, QDate &day, QTime &time) const
{
    return row >= 0 && row < size() && field >= 0 && rows_.localDayTime(size_t(row), field, day, time);
}

RowSet RowSet::slice(int first, int count) const
{
    RowSet r;
    r.fields_ = fields_;
    // Example: first 8 and count 5 on 10 rows give rows 8 and 9; a negative first becomes 0.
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
    // Keys compare in order, and the first unequal one decides; descending flips its sense. When
    // QVariant::compare cannot order two values, their case-insensitive strings are compared
    // instead. Rows equal on every key keep their old order.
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
