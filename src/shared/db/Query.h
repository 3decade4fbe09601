#pragma once
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>
#include "shared/db/Dialect.h"
#include "shared/db/DbError.h"

namespace orv {

class Database;

namespace detail {
struct QueryState;
struct Engine;
struct Cell;
class Guard;
}

// A statement with bound parameters ("?" or ":name"). exec() throws DbError. Bound bools become
// 0/1, Money its 1/10000 units and QDateTime the engine's date-time value, so callers may bind
// them as they are. A Query may be bound and executed again (prepared once; the connection keeps
// its prepared statements for the next Query of the same text). Rows are read forward only; a
// copy of a Query shares its statement and position, as a copy of a QSqlQuery does.
class Query {
public:
    Query(Database &db, const QString &sql);
    Query &bind(const QVariant &value);                        // next "?" placeholder
    Query &bind(const QString &name, const QVariant &value);   // ":name"
    // Typed values for the next "?", handed to the engine as they are (no QVariant on the way):
    // for statements run many times (the stations' saves, the tickets).
    Query &bindInt(qlonglong value);                   // also bools (0/1)
    Query &bindMoney(Money value);                     // its 1/10000 units
    Query &bindReal(double value);
    Query &bindText(const QString &value);             // a null QString is NULL
    Query &exec();
    // Batches of one write: queue() takes the values bound so far as one run, execBatch() runs all
    // in order, all or nothing (opening a transaction if none is open); numRowsAffected() sums them.
    // PostgreSQL sends them together (one round trip); SQLite in a transaction runs each as it is
    // queued (queue() may throw then). Throws DbError at the first run that fails.
    Query &queue();
    int queued() const;
    Query &execBatch();
    bool next();                                               // throws DbError when reading fails
    QVariant value(int i) const;
    // The current row's column i exactly as value(i).toInt(), .toLongLong(), .toDouble() and
    // .toString() give it, and as Dialect::toMoney(), toDateTime() and toDate() read value(i),
    // whatever the column holds (NULL, another type). A value the engine already holds in the
    // type asked for is read in place, without a QVariant: for rows read in loops.
    int toInt(int i) const;
    qlonglong toLongLong(int i) const;
    double toDouble(int i) const;
    QString toString(int i) const;
    Money toMoney(int i) const;
    QDateTime toDateTime(int i) const;
    QDate toDate(int i) const;
    // How readRow() gives a column. Value: as value() does. MoneyUnits: Dialect::toMoney() of it,
    // as a qlonglong of 1/10000 units. Date: a day (a date column, or a stored "yyyy-MM-dd") as a
    // QDate, any other date or time as Dialect::toDateTime() reads it. NULL stays as value() gives it.
    enum class ReadAs : unsigned char { Value, MoneyUnits, Date };
    // The current row's columns 0..n-1 handed over one by one in their own types, taken straight
    // from the engine's row, for a reader that keeps rows typed: a number, a NULL, a text and a
    // local date-time cost no QVariant. As values, the calls stand for: null(v) and value(v) v
    // itself (null(v) the same v all down a column within a run); integer(n, true)
    // QVariant(int(n)), integer(n, false) QVariant(qlonglong(n)); real(x) QVariant(x);
    // localDateTime(day, time) QVariant(QDateTime(day, time)), left for the reader to make (only
    // for a value that makes the same QDateTime whenever it is made); text(p, n)
    // QVariant(QString::fromUtf8(p, n)), p valid only during the call.
    class RowSink {
    public:
        virtual ~RowSink() = default;
        virtual void null(const QVariant &v) = 0;
        virtual void integer(qlonglong n, bool narrow) = 0;
        virtual void real(double x) = 0;
        virtual void localDateTime(QDate day, QTime time) = 0;
        virtual void value(QVariant v) = 0;
        virtual void text(const char *utf8, int size) { value(QVariant(QString::fromUtf8(utf8, size))); }
    };
    void readRow(const std::vector<ReadAs> &columns, RowSink &sink) const;
    QVariant value(const QString &column) const;
    QSqlRecord record() const;
    int numRowsAffected() const;
    // The rows of the last read when the engine already holds them all (PostgreSQL), else -1
    // (SQLite hands them out one by one): for a reader to make room for them at once.
    int size() const;
    // The statement as a Qt query (for a QSqlQueryModel). Asked for before exec(), the statement
    // runs through Qt's driver; after exec(), a read runs again through it.
    QSqlQuery &raw();
private:
    void run();
    QVariant read(int i, ReadAs as) const;
    QVariant readCell(int i, ReadAs as, const detail::Cell &c) const;
    detail::Cell cell(int i) const;
    void takeStatement();
    std::shared_ptr<detail::QueryState> d_;
};

} // namespace orv
