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

// A text of the engine's row as QString::fromUtf8() makes it. Nearly every stored text is ASCII,
// where the UTF-8 decoder's work comes down to widening each byte: that is done at once.
QString cellText(const detail::Cell &c)
{
    if (c.size > 0 && detail::ascii(c.text, c.size))
        return QString::fromLatin1(c.text, c.size);
    return QString::fromUtf8(c.text, c.size);
}

// The text of a cell as value() gives it, kept for the column once the run is warm and the
// column's texts repeat: the same text is then handed out again (a shared QString) instead of
// being made anew. Null when the column does not keep its texts.
const QVariant *sharedText(detail::QueryState &d, int i, const detail::Cell &c)
{
    if (!d.warm())
        return nullptr;
    detail::ColumnCache &cache = d.columnCache(i);
    if (!cache.worth(d.generation))
        return nullptr;
    const auto as = (unsigned char)Query::ReadAs::Value;
    if (const QVariant *v = cache.find(c, as, d.generation))
        return v;
    return &cache.keep(c, as, d.generation, QVariant(cellText(c)));
}

// The text a kept value holds (made as a QVariant of a QString, which costs less than copying
// the QVariant through its type's generic copy).
const QString &heldText(const QVariant &v)
{
    return *static_cast<const QString *>(v.constData());
}

QVariant textValue(detail::QueryState &d, int i, const detail::Cell &c)
{
    if (const QVariant *v = sharedText(d, i, c))
        return QVariant(heldText(*v));
    return QVariant(cellText(c));
}

// Column i of the current row as the engine holds it; SQLite's read in place.
inline detail::Cell cellOf(const detail::QueryState &d, int i)
{
    if (d.lite && d.lite->has(i))
        return detail::liteCell(sqlite3_column_value(d.lite->stmt, i));
    if (!d.st || d.viaQt)
        return {};
    return d.st->cell(i);
}

} // namespace

QVariant Query::value(int i) const
{
    detail::QueryState &d = *d_;
    // A row SQLite streams: its value made straight from the column, in the type the statement
    // gives it (a number as one, a text once per distinct text of a warm run).
    if (d.lite && d.lite->has(i)) {
        sqlite3_value *v = sqlite3_column_value(d.lite->stmt, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return detail::liteInteger(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(v));
        case SQLITE_TEXT: {
            detail::Cell c;
            c.kind = detail::Cell::Kind::Text;
            c.text = reinterpret_cast<const char *>(sqlite3_value_text(v));
            c.size = sqlite3_value_bytes(v);
            return textValue(d, i, c);
        }
        case SQLITE_NULL:
            if (d.warm())
                return d.nullOf(i);
            break;
        default:
            break;
        }
    }
    if (d.st && !d.viaQt)
        return d.st->value(i);
    if (!d.q)
        return {};
    if (!d.buffered)
        return d.q->value(i);
    return d.row >= 0 && d.row < d.rows.size() ? d.rows.at(d.row).value(i) : QVariant();
}

QVariant Query::read(int i, ReadAs as) const
{
    detail::QueryState &d = *d_;
    if (!d.st || d.viaQt)
        return readAs(as, value(i));
    return readCell(i, as, cell(i));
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
    if (c.kind == detail::Cell::Kind::Null)
        return d.nullOf(i);
    if (c.kind == detail::Cell::Kind::Text && as == ReadAs::Value)
        return textValue(d, i, c);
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
        return readAs(as, QVariant(cellText(c)));
    };
    if (!d.warm())
        return made();
    detail::ColumnCache &cache = d.columnCache(i);
    if (!cache.worth(d.generation))
        return made();
    if (const QVariant *v = cache.find(c, (unsigned char)as, d.generation))
        return *v;
    return cache.keep(c, (unsigned char)as, d.generation, made());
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
    return cellOf(*d_, i);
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
    if (c.kind == detail::Cell::Kind::Text) {
        if (const QVariant *v = sharedText(*d_, i, c))
            return heldText(*v);
        return cellText(c);
    }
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
