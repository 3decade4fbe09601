#pragma once
// The database layer of all four programs. File mode is an SQLite file, engine mode a PostgreSQL
// server. Every value reaches SQL as a bound parameter. A failed statement throws DbError with the
// database's own text.
#include <QSqlDatabase>
#include <QVariantList>
#include <QString>
#include <functional>
#include <memory>
#include "shared/db/DbError.h"
#include "shared/db/Dialect.h"
#include "shared/db/Query.h"

namespace orv {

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
    // more; a check without an answer by then goes on and is asked again at the next attempt, so
    // a server slow to take connections is found however long it takes. After a failed attempt
    // the next one waits a second (meanwhile it fails at once).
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
    // answers (within checkMs, or a few times what connections to it take now when that is
    // longer); when it does not, the connection is dropped and the statement
    // fails as Unreachable. deadlineMs 0: no deadline. Slow statements on a server that answers
    // are bounded by setStatementTimeout() (the server's statement_timeout, 0 = none). A commit
    // the server does not finish within deadlineMs (it waits for a standby or its disk) is sent
    // the server's cancel request, as is a write outside a transaction once the server was found
    // answering: a commit whose wait is cancelled is committed, a statement stopped in its own
    // work fails as Busy and is not made.
    void setAnswerDeadline(int deadlineMs, int checkMs);
    int answerDeadline() const { return answerMs_; }
    int answerCheck() const { return checkMs_; }
    void setStatementTimeout(int ms);

    // SQLite (on its write-ahead log): a connection syncs the log after each commit, once the
    // write lock is released, and copies the log into the file past 1000 frames; the statement
    // returns with its commit on disk. With trasCommit, this connection's commits no longer wait
    // for the disk and it no longer copies its log: trasCommit is called on its thread after each
    // commit with the frames the log holds, so that its owner makes them durable off this thread
    // (SincroniaWal). A process crash loses none of them; a crash of the system may lose those
    // not synced yet. An empty trasCommit brings the default back. Nothing on PostgreSQL.
    void setSincroniaAparte(std::function<void(int)> trasCommit);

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
    int statementTimeout_ = 0;
    qint64 nextAttempt_ = 0;   // a lost connection is not tried again before (monotonic ms)
    QString lostText_;
    QByteArray conninfo_;      // PostgreSQL: the connection's parameters, for libpq
    // Statements on the engine's own handle of this connection, prepared once and kept.
    std::shared_ptr<detail::Engine> engine_;
    std::unique_ptr<std::function<int(int)>> trasCommit_;
    bool wal_ = false;   // SQLite: the file took the write-ahead log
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

namespace detail {
// The pause before a transaction is run again.
void pausaAntesDeReintento(const Database &db);
}

// Runs work, a whole transaction of its own, once more when the engine aborted it for a conflict
// with another connection (DbError::conflicto), or when it gave up waiting for a lock
// (DbError::esperaAgotada): the operator never sees a deadlock, whether the engine resolved it by
// choosing this side or this side's lock wait ran out before the engine looked for one. Rolling
// back lets the other side finish, but only once it runs: on a loaded machine it may not even
// have asked for the lock this side let go, and a run at once would take that lock back first and
// meet the same deadlock. So the second run comes after a short pause. There is one second run
// only: a lock another program really holds keeps the operator waiting twice its lock wait at
// most. Inside an enclosing transaction it runs once, since only the outermost level can start
// again.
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
        detail::pausaAntesDeReintento(db);
    }
    return work();
}

} // namespace orv

