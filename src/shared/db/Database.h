#pragma once
// The database layer of all four programs. File mode is an SQLite file, engine mode a PostgreSQL
// server. Every value reaches SQL as a bound parameter. A failed statement throws DbError with the
// database's own text.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVariantList>
#include <QString>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <memory>
#include <stdexcept>
#include "shared/money/Money.h"

namespace orv {

enum class DbEngine { SQLite, PostgreSQL };

struct ConnectionParams {
    DbEngine engine = DbEngine::SQLite;
    QString file;          // SQLite: path of the database file (must exist unless createFile)
    bool createFile = false;
    QString server;        // PostgreSQL: "host", "host:port" or a socket folder ("/tmp/x" or "/tmp/x:5433")
    QString database;      // PostgreSQL database name
    bool systemAuth = true;   // the operating-system user without password
    QString user;          // server authentication
    QString password;
};

class DbError : public std::runtime_error {
public:
    // What kind of fault it is, for a message in the operator's language: another program holds
    // the lock (or the server cancelled a statement that ran too long), the server cannot be
    // reached (gone, restarting, not answering), the database takes no writes (a read-only file,
    // server or user), or it refused a change against its rules (a repeated unique value, a row
    // others refer to, a value beyond its column). Left Other, the kind is told from the text.
    enum class Kind { Other, Busy, Unreachable, ReadOnly, Constraint };
    explicit DbError(const QString &text, Kind kind = Kind::Other, QByteArray sqlState = {});
    QString text() const { return text_; }
    Kind kind() const { return kind_; }
    bool busy() const { return kind_ == Kind::Busy; }
    bool unreachable() const { return kind_ == Kind::Unreachable; }
    // The engine's SQLSTATE when it gave one (PostgreSQL), empty otherwise.
    const QByteArray &sqlState() const { return sqlState_; }
    // The engine aborted the transaction for a conflict with another one (a deadlock or a
    // serialization failure): the same transaction run again may well succeed.
    bool conflicto() const { return sqlState_ == "40P01" || sqlState_ == "40001"; }
    // The engine gave up waiting for a row lock (PostgreSQL's lock_timeout). Inside a transaction
    // that takes several locks this may be a deadlock the server has not yet looked for: its
    // deadlock_timeout is commonly as long as the programs' lock wait.
    bool esperaAgotada() const { return sqlState_ == "55P03"; }
private:
    QString text_;
    Kind kind_;
    QByteArray sqlState_;
};

class Dialect {
public:
    explicit Dialect(DbEngine e) : engine_(e) {}
    DbEngine engine() const { return engine_; }
    QString now() const;                           // the server's now, as an SQL expression
    QString dateOnly(const QString &expr) const;   // the day of a date-time expression, comparable with dateValue()
    QString timeOnly(const QString &expr) const;   // its time of day, comparable with timeValue()
    // Values to bind for the kinds of DESIGN section 5.
    QVariant dateTimeValue(const QDateTime &dt) const;
    QVariant dateValue(const QDate &d) const;      // a day, for comparisons with dateOnly()
    QVariant timeOfDayValue(const QTime &t) const; // stored on 1900-01-01
    QVariant timeValue(const QTime &t) const;      // for comparisons with timeOnly()
    // Reading back.
    static QDateTime toDateTime(const QVariant &v);
    static QDate toDate(const QVariant &v);        // a QDate, or a "yyyy-MM-dd" (ISO) text
    static Money toMoney(const QVariant &v);   // raw 1/10000 units (also an exact numeric's text)
    static QVariant moneyValue(Money m) { return QVariant::fromValue<qlonglong>(m.raw()); }
private:
    DbEngine engine_;
};

class Database;

namespace detail {
struct QueryState;
struct Engine;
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
    Query &bindDateTime(const QDateTime &value);       // as Dialect::dateTimeValue(); invalid is NULL
    Query &bindDate(const QDate &value);               // as Dialect::dateValue(); invalid is NULL
    Query &bindNull();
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
    QVariant value(const QString &column) const;
    QSqlRecord record() const;
    int numRowsAffected() const;
    // The statement as a Qt query (for a QSqlQueryModel). Asked for before exec(), the statement
    // runs through Qt's driver; after exec(), a read runs again through it.
    QSqlQuery &raw();
private:
    void run();
    void takeStatement();
    std::shared_ptr<detail::QueryState> d_;
};

class Database {
public:
    // Opens the connection (throws DbError with the driver's text). SQLite: WAL, busy timeout 10 s.
    // Does not check the schema: call checkSchema().
    static std::unique_ptr<Database> open(const ConnectionParams &params);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    DbEngine engine() const { return dialect_.engine(); }
    const Dialect &dialect() const { return dialect_; }
    const ConnectionParams &params() const { return params_; }
    QSqlDatabase &qdb() { return db_; }
    QString connectionName() const { return name_; }

    Query query(const QString &sql) { return Query(*this, sql); }
    // Shortcuts: run a statement with positional parameters.
    void exec(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});  // first column of the first row, or invalid
    // INSERT ... RETURNING <column>: the value of the returned column ("RETURNING <column>" is
    // appended unless the statement has its own RETURNING clause).
    QVariant insertReturning(const QString &sql, const QVariantList &params, const QString &column);

    // Throws DbError naming every missing table and column of the shared schema. A complete one
    // gets the indexes it lacks (made by an earlier version), said once in the log.
    void checkSchema();

    // Transactions nest by depth: only the outermost begin() starts one and only the outermost
    // commit() commits. A rollback() at any depth rolls the whole transaction back at once; the
    // commit() of an enclosing level then throws DbError, so no caller takes a partial write for
    // a committed one.
    void begin();      // SQLite: BEGIN IMMEDIATE (the writer lock is taken at once)
    void commit();
    void rollback();
    int transactionDepth() const { return txDepth_; }

    // PostgreSQL: closes the connection and opens it again with the same parameters and session
    // settings (the server went away and came back). The server is first asked, within the
    // answer check's time, whether it answers at all, so a hung server costs that much and no
    // more; after a failed attempt the next one waits a second (meanwhile it fails at once).
    // Throws DbError (Unreachable) when it cannot be opened. SQLite files have no connection to
    // lose: nothing happens. A statement run outside a transaction on a lost connection calls
    // it by itself, so every program finds a restarted server again.
    void reconnect();
    // PostgreSQL: the connection was closed or libpq found it broken.
    bool connectionLost() const;

    // How long a statement waits for a lock another program holds before it fails as Busy
    // (SQLite's busy timeout, 10 s when opened; PostgreSQL's lock_timeout, 0 = no limit).
    void setLockWait(int ms);
    int lockWait() const { return lockWait_; }
    // PostgreSQL: a statement without an answer for deadlineMs has the server asked whether it
    // answers (within checkMs, or a few times what opening the connection took when that is
    // longer); when it does not, the connection is dropped and the statement
    // fails as Unreachable. deadlineMs 0: no deadline. Slow statements on a server that answers
    // are bounded by setStatementTimeout() (the server's statement_timeout, 0 = none).
    void setAnswerDeadline(int deadlineMs, int checkMs);
    int answerDeadline() const { return answerMs_; }
    int answerCheck() const { return checkMs_; }
    void setStatementTimeout(int ms);

private:
    void startPgSession();
    void applyWaits();
    void ensureConnected();
    int checkBudget() const;
    const QByteArray &conninfo() const { return conninfo_; }
    friend class detail::Guard;
    void addIndexes();
    friend class Query;
    Database(const ConnectionParams &p);
    ConnectionParams params_;
    Dialect dialect_;
    QString name_;
    QSqlDatabase db_;
    int txDepth_ = 0;
    bool txAborted_ = false;
    int lockWait_ = 10000;
    int answerMs_ = 0;
    int checkMs_ = 1000;
    int connectMs_ = 0;        // what the last opening of the connection took
    int statementTimeout_ = 0;
    qint64 nextAttempt_ = 0;   // a lost connection is not tried again before (monotonic ms)
    QString lostText_;
    QByteArray conninfo_;      // PostgreSQL: the connection's parameters, for libpq
    // Statements on the engine's own handle of this connection, prepared once and kept.
    std::shared_ptr<detail::Engine> engine_;
};

// All or nothing: rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database &db) : db_(db) { db_.begin(); }
    ~Transaction() { if (!done_) { try { db_.rollback(); } catch (...) {} } }
    void commit() { db_.commit(); done_ = true; }
private:
    Database &db_;
    bool done_ = false;
};

// Runs work, a whole transaction of its own, once more when the engine aborted it for a conflict
// with another connection (DbError::conflicto), or when it gave up waiting for a lock
// (DbError::esperaAgotada): the operator never sees a deadlock, whether the engine resolved it by
// choosing this side or this side's lock wait ran out before the engine looked for one. Rolling
// back lets the other side finish, so the second run finds the locks free or soon freed. Inside
// an enclosing transaction it runs once, since only the outermost level can start again.
template <class F>
auto conReintento(Database &db, F &&work) -> decltype(work())
{
    if (db.transactionDepth() == 0) {
        try {
            return work();
        } catch (const DbError &e) {
            if (!e.conflicto() && !e.esperaAgotada())
                throw;
        }
    }
    return work();
}

} // namespace orv
