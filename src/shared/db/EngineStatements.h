#pragma once
// Internal to the database layer: statements run on the engine's own C interface (sqlite3, libpq)
// through the very handle Qt's driver opened, so transactions, locks and the session are shared
// with Qt's side of the connection. Each connection keeps its prepared statements by their text.
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QDate>
#include <QDateTime>
#include "shared/db/Database.h"
#include <memory>
#include <string>
#include <vector>

namespace orv {
class Database;
}

namespace orv::detail {

// Idle statements kept per connection; beyond this a statement is prepared for its Query only.
inline constexpr int StatementCacheLimit = 256;

// An engine's fault text followed by the statement that met it.
inline QString withSql(const QString &text, const QString &sql)
{
    return text.trimmed() + QLatin1Char('\n') + sql;
}

// One bound value as the engines take it: an integer (bools, money units), a double, UTF-8 text
// (dates and times in their stored text), bytes or NULL. Each keeps its text buffer between runs,
// so binding the same statement again allocates nothing.
struct Param {
    enum class Kind : unsigned char { Null, Integer, Real, Text, Bytes };
    Kind kind = Kind::Null;
    qlonglong integer = 0;
    double real = 0;
    std::string text;   // Text: UTF-8; Bytes: the bytes
    QString name;       // ":name" of a named parameter; null for the next "?"

    void setNull() { kind = Kind::Null; }
    void setInteger(qlonglong v) { kind = Kind::Integer; integer = v; }
    void setReal(double v) { kind = Kind::Real; real = v; }
    void setText(QStringView v);        // a null QString is NULL, as Qt's drivers take it
    void setUtf8(const char *v, size_t n) { kind = Kind::Text; text.assign(v, n); }
    void setBytes(const QByteArray &v);
    void setVariant(const QVariant &v, DbEngine engine);
    QVariant toVariant() const;         // for Qt's driver
};

// The stored layout of Dialect::dateTimeValue() (a valid value), as UTF-8.
void dateTimeText(const QDateTime &dt, DbEngine engine, std::string &out);

// The values of one run, in binding order; the elements are reused from run to run.
class Params {
public:
    Param &add()   // the next "?"
    {
        Param &p = next();
        if (!p.name.isNull())
            p.name = QString();
        return p;
    }
    Param &add(const QString &name)   // ":name"
    {
        Param &p = next();
        p.name = name;
        return p;
    }
    int size() const { return int(n_); }
    bool isEmpty() const { return n_ == 0; }
    const Param &at(int i) const { return v_[size_t(i)]; }
    void clear() { n_ = 0; }
    void swap(Params &o) noexcept { v_.swap(o.v_); std::swap(n_, o.n_); }
    void reserve(int n) { v_.reserve(size_t(n)); }
    void copyFrom(const Params &o)
    {
        clear();
        for (int i = 0; i < o.size(); ++i)
            add() = o.at(i);
    }
private:
    Param &next()
    {
        if (n_ == v_.size()) [[unlikely]]
            grow();
        return v_[n_++];
    }
    // Apart, so that a bind's usual path (a value of the run before reused) stays a few loads.
    [[gnu::noinline]] void grow() { v_.emplace_back(); }
    std::vector<Param> v_;
    size_t n_ = 0;
};

// A column of the current row as the engine holds it, read in place (valid until the next row or
// run): for readers that make their own types without a QVariant per value. Text is UTF-8 (not
// terminated). Day, TimeOfDay and Stamp are the text of a column of the engine's date, time and
// timestamp types (PostgreSQL), which value() gives as QDate, QTime and QDateTime.
struct Cell {
    enum class Kind : unsigned char { Null, Integer, Real, Text, Day, TimeOfDay, Stamp, Other };
    Kind kind = Kind::Other;
    // An Integer's width as value() gives it: 4 an int, 8 a qlonglong; 0 only through value().
    unsigned char width = 0;
    qlonglong integer = 0;
    double real = 0;
    const char *text = nullptr;
    int size = 0;
};

// The day and time of a PostgreSQL timestamp's text ("yyyy-MM-dd HH:mm:ss[.ffffff]"), of which
// value() makes QDateTime(day, time); false for another shape (value() reads that otherwise).
bool pgTimestamp(const char *text, int size, QDate &day, QTime &time);

struct LiteRow;

class Statement {
public:
    virtual ~Statement() = default;
    // Binds and runs; throws DbError with the engine's text and the statement. The values stay
    // untouched until the next run (the engine may read them in place).
    virtual void exec(const Params &params) = 0;
    // Runs it once for each set of values, as one unit on the server where the engine can send
    // them together (PostgreSQL's pipeline: one round trip). Writes only; stops at the first
    // failure (throws DbError), the caller's transaction then rolls back.
    virtual void execBatch(const std::vector<Params> &runs, int count) = 0;
    virtual bool next() = 0;                      // forward only; throws DbError when reading fails
    virtual QVariant value(int i) const = 0;      // invalid when there is no current row or column
    // Other: read it through value(). Only on a current row and column.
    virtual Cell cell(int) const { return {}; }
    // cell(0) ... cell(n - 1) into out: for readers of whole rows.
    virtual void cells(Cell *out, int n) const
    {
        for (int i = 0; i < n; ++i)
            out[i] = cell(i);
    }
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    virtual QMetaType columnType(int i) const = 0;
    virtual int numRowsAffected() const = 0;
    // The rows of the result when the engine holds them all (PostgreSQL); -1 while it streams
    // them (SQLite).
    virtual int rowCount() const { return -1; }
    virtual bool onRow() const = 0;
    virtual bool onlyReads() const = 0;           // running it again changes nothing
    // SQLite's row read in place (LiteRow.h), kept by the statement for its whole life; null on
    // other engines and on a connection with a mutex.
    virtual LiteRow *liteRow() { return nullptr; }
};

struct Engine {
    virtual ~Engine() = default;
    // Until then (monotonic ms) this session's commits keep to the server's own disk: a commit
    // of it waited for a standby that is down. 0: as the server says.
    qint64 commitsLocalUntil = 0;
    virtual std::unique_ptr<Statement> statement(const QString &sql) = 0;
    // Ends every statement (before Qt's driver closes the handle); statements left become inert.
    virtual void close() = 0;

    // From QSqlDriver::handle(): null when the handle is not the expected one.
    static std::shared_ptr<Engine> sqlite(const QVariant &handle);
    static std::shared_ptr<Engine> postgres(const QVariant &handle, const Database *db);
};

} // namespace orv::detail
