#pragma once
// Rows handed to a report, held in memory; fields are found by name ignoring letter case (the first
// of two equal names wins), because PostgreSQL lower-cases column aliases that SQLite keeps.
#include <QDate>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <string>
#include <vector>

class QSqlQuery;

namespace orv::report {

struct SortKey {
    QString field;
    bool descending = false;
};

// Values in columns, each kept in its own type: a number, a day or a local date-time is no
// QVariant until it is read, and a row is no list of its own. value() gives what was put in.
class Table {
public:
    size_t size() const { return rows_; }
    bool empty() const { return rows_ == 0; }
    int columnCount() const { return int(columns_.size()); }
    QVariant value(size_t row, int column) const;   // invalid out of range or past a short row
    // A local date-time not yet made: its day and time, which QDateTime(day, time) keeps as they are.
    bool localDayTime(size_t row, int column, QDate &day, QTime &time) const;

    // One row; a row shorter than the others reads as invalid past its end.
    void push_back(const QVariantList &row);
    // A row value by value, in column order, once the count is set.
    void setColumnCount(int n);
    void addNull(const QVariant &null)             // a column's NULLs are one value, kept once
    {
        Column &c = columns_[size_t(next_)];
        if (!c.hasNull) {
            c.null = null;
            c.hasNull = true;
        }
        push(Cell{0, 0, Kind::Null});
    }
    void addInteger(qlonglong n, bool narrow)      // narrow: read back as an int
    {
        push(Cell{n, 0, narrow ? Kind::Int : Kind::LongLong});
    }
    void addReal(double x);
    void addLocalDateTime(QDate day, QTime time)   // QDateTime(day, time), made when first read
    {
        push(Cell{day.toJulianDay(), quint32(time.msecsSinceStartOfDay()), Kind::LocalDateTime});
    }
    // QString::fromUtf8() of the bytes, made when first read: most of a wide listing's texts are
    // never printed.
    void addUtf8(const char *utf8, int size);
    // Room for so many rows in all (of the columns set): a big listing's cells are then made in
    // place once, instead of being copied to ever larger blocks the system must hand over anew.
    void reserve(size_t rows);
    void addValue(QVariant v);
    // One more column, a value per row.
    void addColumn(const QVariantList &values);

    Table slice(size_t first, size_t count) const;
    void reorder(const std::vector<size_t> &order);   // row i becomes the old row order[i]

private:
    enum class Kind : unsigned char { Invalid, Null, Int, LongLong, Real, Date, LocalDateTime, Utf8, Pooled };
    struct Cell {
        qint64 n = 0;          // the number (a real's bits), the day's Julian day, the text's place
        quint32 extra = 0;     // the time's ms of the day, the text's size, the place in the pool
        Kind kind = Kind::Invalid;
    };
    struct Column {
        std::vector<QVariant> pool;   // every other value (texts, NULLs of another type)
        QVariant null;
        bool hasNull = false;
    };
    Cell cellOf(int column, QVariant v);
    void add(int column, QVariant v);
    void push(Cell c)
    {
        cells_.push_back(c);
        if (++next_ == int(columns_.size())) {
            next_ = 0;
            ++rows_;
        }
    }
    void widen(int columns);

    // Row after row. A local date-time is made once, on its first read, and kept in its place.
    mutable std::vector<Cell> cells_;
    mutable std::vector<Column> columns_;
    std::string utf8_;   // the bytes of the texts not yet read, one after the other
    size_t rows_ = 0;
    size_t expected_ = 0;   // rows announced by reserve()
    int next_ = 0;   // the column of the next value of a row being added
};

class RowSet {
public:
    RowSet() = default;
    static RowSet fromQuery(QSqlQuery &q);      // every row of an executed SELECT
    static RowSet fromRows(QStringList fields, std::vector<QVariantList> rows);
    static RowSet fromTable(QStringList fields, Table rows);

    int field(QStringView name) const;          // -1 when absent
    QVariant value(int row, int field) const;   // null when out of range
    bool localDayTime(int row, int field, QDate &day, QTime &time) const;   // as Table's
    QStringList fieldNames() const { return fields_; }
    int size() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }

    RowSet slice(int first, int count) const;   // clamped to what exists
    void sort(const QList<SortKey> &keys);      // stable; unknown fields are ignored

private:
    QStringList fields_;
    Table rows_;
};

} // namespace orv::report
