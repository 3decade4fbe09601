// The row readers of a Query: value by value, typed, and whole rows into a sink.
#include "shared/db/QueryState.h"

#include <cstring>
#include <optional>

namespace orv {

namespace {

// The conversions readRow() applies to a value as value() gives it.
QVariant readAs(Query::ReadAs as, const QVariant &v)
{
    if (as == Query::ReadAs::Value || !v.isValid() || v.isNull())
        return v;
    if (as == Query::ReadAs::MoneyUnits)
        return QVariant(qlonglong(Dialect::toMoney(v).raw()));
    if (v.metaType().id() == QMetaType::QDate)
        return v;
    if (v.metaType().id() == QMetaType::QString && static_cast<const QString *>(v.constData())->size() == 10)
        return Dialect::toDate(v);
    return Dialect::toDateTime(v);
}

// The units of an exact decimal text ("-12", "1234.5000"), as Dialect::toMoney() reads its text;
// nullopt for any other shape (left to Dialect::toMoney()).
std::optional<qlonglong> moneyText(const char *p, int n)
{
    int i = 0;
    const bool neg = n > 0 && p[0] == '-';
    i = neg ? 1 : 0;
    const int digitsFrom = i;
    qlonglong whole = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
        if (i - digitsFrom >= 18)
            return std::nullopt;
        whole = whole * 10 + (p[i] - '0');
    }
    if (i == digitsFrom)
        return std::nullopt;
    bool up = false;
    if (i < n) {
        if (p[i] != '.')
            return std::nullopt;
        up = i + 1 < n && p[i + 1] >= '5' && p[i + 1] <= '9';
        for (int k = i + 1; k < n; ++k)
            if (p[k] < '0' || p[k] > '9')
                return std::nullopt;
    }
    whole = neg ? -whole : whole;
    return whole + (up ? (neg ? -1 : 1) : 0);
}

} // namespace

QVariant Query::read(int i, ReadAs as) const
{
    detail::QueryState &d = *d_;
    if (!d.st || d.viaQt)
        return readAs(as, value(i));
    return readCell(i, as, d.st->cell(i));
}

QVariant Query::readCell(int i, ReadAs as, const detail::Cell &c) const
{
    detail::QueryState &d = *d_;
    switch (c.kind) {
    case detail::Cell::Kind::Null:
        break;
    case detail::Cell::Kind::Integer:
        // QVariant(qlonglong), not fromValue(): the same value, without QMetaType's generic
        // construction (ten times the instructions).
        if (as == ReadAs::MoneyUnits)
            return QVariant(c.integer);
        // In the width value() gives them (PostgreSQL's int and smallint as int).
        if (as == ReadAs::Value && c.width == 8)
            return QVariant(c.integer);
        if (as == ReadAs::Value && c.width == 4)
            return QVariant(int(c.integer));
        return readAs(as, d.st->value(i));
    case detail::Cell::Kind::Real:
        return as == ReadAs::Value && d.engine == DbEngine::SQLite ? QVariant(c.real) : readAs(as, d.st->value(i));
    case detail::Cell::Kind::Other:
        return readAs(as, d.st->value(i));
    case detail::Cell::Kind::Text:
        if (as == ReadAs::MoneyUnits) {
            const auto units = moneyText(c.text, c.size);
            return units ? QVariant(qlonglong(*units)) : readAs(as, d.st->value(i));
        }
        break;
    case detail::Cell::Kind::Day:
    case detail::Cell::Kind::TimeOfDay:
    case detail::Cell::Kind::Stamp:
        if (as == ReadAs::MoneyUnits)
            return readAs(as, d.st->value(i));
        break;
    }
    detail::ColumnCache *cache = &d.columnCache(i);
    if (c.kind == detail::Cell::Kind::Null)
        return d.nullOf(i);
    // Texts come as value() makes them; the rest (the engine's dates) through value(). A day or
    // date-time stored in its usual layout is read from the engine's text in place.
    const auto made = [&] {
        if (c.kind != detail::Cell::Kind::Text)
            return readAs(as, d.st->value(i));
        if (as == ReadAs::Date && c.size == 10) {
            if (const QDate day = detail::storedDate(QLatin1String(c.text, c.size)); day.isValid())
                return QVariant(day);
        } else if (as == ReadAs::Date && (c.size == 19 || c.size == 23)) {
            if (const QDateTime stamp = detail::storedDateTime(QLatin1String(c.text, c.size)); stamp.isValid())
                return QVariant(stamp);
        }
        QVariant text(QString::fromUtf8(c.text, c.size));
        if (as == ReadAs::Value)
            return text;
        return readAs(as, text);
    };
    if (!cache->worth(d.generation))
        return made();
    if (const QVariant *v = cache->find(c, (unsigned char)as, d.generation))
        return *v;
    return cache->keep(c, (unsigned char)as, d.generation, made());
}

void Query::readRow(const std::vector<ReadAs> &columns, QVariantList &row) const
{
    // Each value is made in its place (not made empty and then assigned).
    row.reserve(row.size() + qsizetype(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i)
        row.append(read(int(i), columns[i]));
}

void Query::readRow(const std::vector<ReadAs> &columns, RowSink &sink) const
{
    detail::QueryState &d = *d_;
    if (!d.st || d.viaQt) {
        for (size_t i = 0; i < columns.size(); ++i)
            sink.value(read(int(i), columns[i]));
        return;
    }
    d.rowCells.resize(columns.size());
    d.st->cells(d.rowCells.data(), int(columns.size()));
    for (size_t k = 0; k < columns.size(); ++k) {
        const int i = int(k);
        const ReadAs as = columns[k];
        const detail::Cell &c = d.rowCells[k];
        QDate day;
        QTime time;
        switch (c.kind) {
        case detail::Cell::Kind::Integer:
            // As read() makes them.
            if (as == ReadAs::MoneyUnits || (as == ReadAs::Value && c.width == 8)) {
                sink.integer(c.integer, false);
                continue;
            }
            if (as == ReadAs::Value && c.width == 4) {
                sink.integer(c.integer, true);
                continue;
            }
            break;
        case detail::Cell::Kind::Real:
            if (as == ReadAs::Value && d.engine == DbEngine::SQLite) {
                sink.real(c.real);
                continue;
            }
            break;
        case detail::Cell::Kind::Text:
            if (as == ReadAs::Value) {
                sink.text(c.text, c.size);
                continue;
            }
            if (as == ReadAs::Date && (c.size == 19 || c.size == 23)
                && detail::storedDayTime(QLatin1String(c.text, c.size), day, time) && d.steady(day)) {
                sink.localDateTime(day, time);
                continue;
            }
            break;
        case detail::Cell::Kind::Stamp:
            if (as == ReadAs::Date && detail::pgTimestamp(c.text, c.size, day, time) && d.steady(day)) {
                sink.localDateTime(day, time);
                continue;
            }
            break;
        case detail::Cell::Kind::Null:
            sink.null(d.nullOf(i));
            continue;
        default:
            break;
        }
        sink.value(readCell(i, as, c));
    }
}

detail::Cell Query::cell(int i) const
{
    const detail::QueryState &d = *d_;
    if (!d.st || d.viaQt)
        return {};
    return d.st->cell(i);
}

// Each reads in place only the kinds whose conversion is plain (an integer as an integer, a text
// as a text, a NULL as zero); any other is left to value() and its conversion, which decide what
// a text in a number column or a real in an integer column gives. An integer of width 0 is one
// that value() reads in its own way.

int Query::toInt(int i) const
{
    const detail::Cell c = cell(i);
    if (c.kind == detail::Cell::Kind::Integer && c.width != 0)
        return int(c.integer);   // QVariant keeps the low 32 bits of a wider integer, as this does
    if (c.kind == detail::Cell::Kind::Null)
        return 0;
    return value(i).toInt();
}

qlonglong Query::toLongLong(int i) const
{
    const detail::Cell c = cell(i);
    if (c.kind == detail::Cell::Kind::Integer && c.width != 0)
        return c.integer;
    if (c.kind == detail::Cell::Kind::Null)
        return 0;
    return value(i).toLongLong();
}

double Query::toDouble(int i) const
{
    const detail::Cell c = cell(i);
    switch (c.kind) {
    case detail::Cell::Kind::Real:
        return c.real;
    case detail::Cell::Kind::Integer:
        if (c.width != 0)
            return double(c.integer);
        break;
    case detail::Cell::Kind::Null:
        return 0;
    default:
        break;
    }
    return value(i).toDouble();
}

QString Query::toString(int i) const
{
    // A NULL is left to value(): PostgreSQL's NULL of a number column reads as "0".
    const detail::Cell c = cell(i);
    if (c.kind == detail::Cell::Kind::Text)
        return QString::fromUtf8(c.text, c.size);
    if (c.kind == detail::Cell::Kind::Integer && c.width != 0)
        return QString::number(c.integer);
    return value(i).toString();
}

Money Query::toMoney(int i) const
{
    const detail::Cell c = cell(i);
    if (c.kind == detail::Cell::Kind::Integer && c.width != 0)
        return Money::fromRaw(c.integer);
    if (c.kind == detail::Cell::Kind::Null)
        return Money();
    if (c.kind == detail::Cell::Kind::Text)
        if (const auto units = moneyText(c.text, c.size))
            return Money::fromRaw(*units);
    return Dialect::toMoney(value(i));
}

QDateTime Query::toDateTime(int i) const
{
    const detail::Cell c = cell(i);
    if (c.kind == detail::Cell::Kind::Null)
        return {};
    // A text that is a stored date-time as it is has nothing for Dialect::toDateTime() to trim.
    if (c.kind == detail::Cell::Kind::Text && (c.size == 10 || c.size == 19 || c.size == 23))
        if (QDateTime stamp = detail::storedDateTime(QLatin1String(c.text, c.size)); stamp.isValid())
            return stamp;
    return Dialect::toDateTime(value(i));
}

QDate Query::toDate(int i) const
{
    const detail::Cell c = cell(i);
    if (c.kind == detail::Cell::Kind::Null)
        return {};
    if (c.kind == detail::Cell::Kind::Text && c.size == 10)
        if (const QDate day = detail::storedDate(QLatin1String(c.text, c.size)); day.isValid())
            return day;
    return Dialect::toDate(value(i));
}
} // namespace orv
