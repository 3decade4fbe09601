#include "shared/db/Database.h"
#include "shared/db/DbInternal.h"
#include "shared/db/EngineStatements.h"
#include "shared/db/QueryState.h"
#include "shared/db/Vigia.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace orv {

using detail::Param;
using detail::Params;
using detail::errorText;
using detail::monotonicMs;

namespace {

// Statements that may be sent again after the connection was lost under them: they change
// nothing (a read, a transaction's start), so a restarted server is found again at once.
bool safeToRepeat(const QString &sql)
{
    const QStringView t = QStringView(sql).trimmed();
    return t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
        || t.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0;
}

// The server held this session's commit for something it lacks (a synchronous standby that is
// down): for a while its commits keep to the server's own disk, as each cancelled wait would,
// instead of each holding its caller for the deadline first. A new session starts as the server
// says again.
void commitsWaited(Database &db, detail::Engine &session)
{
    if (session.commitsLocalUntil != 0)
        return;
    try {
        db.exec(QStringLiteral("SELECT set_config('synchronous_commit', 'local', false)"));
        session.commitsLocalUntil = monotonicMs() + 30000;
    } catch (const DbError &) {
        // The next commit is cancelled as this one was.
    }
}

void commitsWaitAgain(Database &db, detail::Engine &session)
{
    if (monotonicMs() < session.commitsLocalUntil)
        return;
    session.commitsLocalUntil = 0;
    try {
        db.exec(QStringLiteral("RESET synchronous_commit"));
    } catch (const DbError &) {
        // A connection lost meanwhile starts its new session with the server's setting anyway.
    }
}

} // namespace

namespace detail {

void QueryState::execQt(const Params &values)
{
    QSqlQuery &query = qt();
    bool ok;
    if (values.isEmpty()) {
        // Without parameters the text runs as it is: PostgreSQL cannot PREPARE every statement
        // (CREATE DATABASE, CREATE EXTENSION).
        ok = query.exec(sql);
    } else {
        if (!prepared) {
            if (!query.prepare(sql))
                throw DbError(errorText(query.lastError()) + QStringLiteral("\n") + sql);
            prepared = true;
        }
        int position = 0;
        for (int i = 0; i < values.size(); ++i) {
            const Param &v = values.at(i);
            if (v.name.isNull())
                query.bindValue(position++, v.toVariant());
            else
                query.bindValue(v.name, v.toVariant());
        }
        ok = query.exec();
    }
    buffered = false;
    rows.clear();
    row = -1;
    if (!ok)
        throw DbError(errorText(query.lastError()) + QStringLiteral("\n") + sql);
    if (returning < 0) {
        static const QRegularExpression re(QStringLiteral("\\bRETURNING\\b"), QRegularExpression::CaseInsensitiveOption);
        returning = engine == DbEngine::SQLite && re.match(sql).hasMatch() ? 1 : 0;
    }
    if (returning == 1 && query.isSelect()) {
        const int n = query.record().count();
        shape = query.record();
        while (query.next()) {
            QVariantList values;
            values.reserve(n);
            for (int i = 0; i < n; ++i)
                values << query.value(i);
            rows << values;
        }
        affected = query.numRowsAffected();
        query.finish();
        buffered = true;
    }
}

} // namespace detail

namespace detail {

// The answer deadline of one call on a PostgreSQL connection (see Vigia.h), and the fault it ends
// in as the caller sees it.
class Guard {
public:
    // sql: the statement, when it may end in a commit (a COMMIT, a write outside a transaction).
    explicit Guard(Database &db, const QString *sql = nullptr) : db_(db)
    {
        if (db.engine() == DbEngine::PostgreSQL && db.answerMs_ > 0 && db.db_.isOpen())
            vigia_.emplace(db.db_.driver()->handle(), db.conninfo(), db.answerMs_, db.checkBudget(), kind(sql));
    }
    bool cut() const { return vigia_ && vigia_->cortado(); }
    // The server was asked to stop the statement (it did not finish within the deadline).
    bool cancelled() const { return vigia_ && vigia_->cancelado(); }
    Vigia::Tipo kind(const QString *sql) const
    {
        if (!sql)
            return Vigia::Tipo::Lectura;
        if (QStringView(*sql).trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0)
            return Vigia::Tipo::Commit;
        return db_.txDepth_ == 0 && !safeToRepeat(*sql) ? Vigia::Tipo::Escritura : Vigia::Tipo::Lectura;
    }
    DbError fault(const DbError &e) const
    {
        if (cut()) {
            // The server did not answer just now: it is not asked again for a second.
            db_.nextAttempt_ = monotonicMs() + 1000;
            db_.lostText_ = QStringLiteral("The database server \"%1\" does not answer.").arg(db_.params().server.trimmed());
            return DbError(QStringLiteral("The database server \"%1\" did not answer within %2 ms; the connection "
                                          "was closed.\n")
                               .arg(db_.params().server.trimmed())
                               .arg(db_.answerMs_ + db_.checkBudget())
                               + e.text(),
                           DbError::Kind::Unreachable);
        }
        if (e.kind() != DbError::Kind::Unreachable && db_.connectionLost())
            return DbError(e.text(), DbError::Kind::Unreachable);
        if (cancelled())
            return DbError(QStringLiteral("The database server did not finish the statement within %1 ms; it was "
                                          "stopped and nothing of it was saved.\n")
                               .arg(db_.answerMs_)
                               + e.text(),
                           DbError::Kind::Busy);
        return e;
    }
private:
    Database &db_;
    std::optional<Vigia> vigia_;
};

} // namespace detail

Query::Query(Database &db, const QString &sql) : d_(std::make_shared<detail::QueryState>(db, sql)) {}

Query &Query::bind(const QVariant &value)
{
    d_->pending.add().setVariant(value, d_->engine);
    return *this;
}

Query &Query::bind(const QString &name, const QVariant &value)
{
    d_->pending.add(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name).setVariant(value, d_->engine);
    return *this;
}

Query &Query::bindInt(qlonglong value)
{
    d_->pending.add().setInteger(value);
    return *this;
}

Query &Query::bindMoney(Money value)
{
    d_->pending.add().setInteger(value.raw());
    return *this;
}

Query &Query::bindReal(double value)
{
    d_->pending.add().setReal(value);
    return *this;
}

Query &Query::bindText(const QString &value)
{
    d_->pending.add().setText(value);
    return *this;
}

void Query::takeStatement()
{
    detail::QueryState &d = *d_;
    if (d.st && d.stEngine != d.db->engine_) {
        // The connection was opened again since: its statements ended with the old one.
        d.st.reset();
        d.stEngine.reset();
        d.lite = nullptr;
    }
    if (!d.viaQt && !d.st && d.db->engine_) {
        d.st = d.db->engine_->statement(d.sql);
        d.stEngine = d.db->engine_;
        d.lite = d.st->liteRow();
    }
}

Query &Query::exec()
{
    Database &db = *d_->db;
    db.ensureConnected();
    if (db.engine_ && db.engine_->commitsLocalUntil != 0 && db.txDepth_ == 0)
        commitsWaitAgain(db, *db.engine_);
    const bool repeatable = db.engine() == DbEngine::PostgreSQL && db.transactionDepth() == 0 && safeToRepeat(d_->sql);
    bool cut = false;
    try {
        detail::Guard guard(db, &d_->sql);
        try {
            run();
        } catch (const DbError &e) {
            cut = guard.cut();
            throw guard.fault(e);
        }
        if (guard.cancelled() && guard.kind(&d_->sql) != detail::Vigia::Tipo::Lectura && db.engine_)
            commitsWaited(db, *db.engine_);
    } catch (const DbError &e) {
        // The server went away and came back since the last statement: a statement that
        // changes nothing is sent once more on a new connection (not to a server that hangs).
        if (!repeatable || cut || !e.unreachable() || !db.connectionLost())
            throw;
        db.ensureConnected();
        // The values of the failed run are bound again (on a statement of the new connection).
        d_->pending.swap(d_->bound);
        detail::Guard guard(db);
        try {
            run();
        } catch (const DbError &again) {
            throw guard.fault(again);
        }
    }
    return *this;
}

void Query::run()
{
    detail::QueryState &d = *d_;
    // The values are taken whatever happens: a failed run does not leave them for the next one.
    // The two sets of values swap places, so their buffers serve again without allocating.
    d.bound.swap(d.pending);
    d.pending.clear();
    d.batchAffected = -1;
    ++d.generation;
    d.reached = 0;
    takeStatement();
    if (d.viaQt || !d.st) {
        d.execQt(d.bound);
        return;
    }
    d.executed = false;
    d.st->exec(d.bound);
    d.executed = true;
}

Query &Query::queue()
{
    detail::QueryState &d = *d_;
    // SQLite inside a transaction runs it at once: the engine is in this process, nothing is
    // gained by holding the values, and the transaction keeps the batch all or nothing (a failure
    // is thrown here, and the caller's transaction rolls back).
    if (d.engine == DbEngine::SQLite && d.batched == 0 && d.db->transactionDepth() > 0 && !d.viaQt && d.db->engine_) {
        try {
            Transaction inner(*d.db);   // nested: a failure rolls the enclosing transaction back
            exec();
            inner.commit();
        } catch (const DbError &) {
            d.ran = d.ranAffected = 0;
            throw;
        }
        d.executed = false;
        d.ranAffected += std::max(0, d.st->numRowsAffected());
        ++d.ran;
        return *this;
    }
    const int n = d.pending.size();
    if (size_t(d.batched) == d.batch.size())
        d.batch.emplace_back();
    d.batch[size_t(d.batched++)].swap(d.pending);
    d.pending.clear();
    // The next run binds as many values: room for them at once, not by growing.
    d.pending.reserve(n);
    return *this;
}

int Query::queued() const
{
    return d_->batched + d_->ran;
}

Query &Query::execBatch()
{
    detail::QueryState &d = *d_;
    const int count = std::exchange(d.batched, 0);
    const int ranAffected = std::exchange(d.ranAffected, 0);
    const bool ran = std::exchange(d.ran, 0) > 0;
    d.executed = false;
    d.batchAffected = ran ? ranAffected : -1;
    if (count == 0)
        return *this;
    Transaction tx(*d.db);
    takeStatement();
    if (d.viaQt || !d.st) {
        for (int i = 0; i < count; ++i)
            d.execQt(d.batch[size_t(i)]);
    } else {
        detail::Guard guard(*d.db);
        try {
            d.st->execBatch(d.batch, count);
        } catch (const DbError &e) {
            throw guard.fault(e);
        }
        d.batchAffected = ranAffected + std::max(0, d.st->numRowsAffected());
    }
    tx.commit();
    return *this;
}

bool Query::next()
{
    detail::QueryState &d = *d_;
    if (d.st && !d.viaQt) {
        if (!d.executed)
            return false;
        // A row SQLite streams: the next one straight from the engine; the end of the rows, or a
        // fault, is the statement's to handle.
        if (d.lite && d.lite->on) {
            const int rc = sqlite3_step(d.lite->stmt);
            if (rc == SQLITE_ROW) {
                ++d.reached;
                return true;
            }
            d.lite->ended = rc;
        }
        if (!d.st->next())
            return false;
        ++d.reached;
        return true;
    }
    if (!d.q)
        return false;
    if (!d.buffered)
        return d.q->next();
    if (d.row + 1 >= d.rows.size()) {
        d.row = d.rows.size();
        return false;
    }
    ++d.row;
    return true;
}

QVariant Query::value(const QString &column) const
{
    const detail::QueryState &d = *d_;
    if (d.st && !d.viaQt) {
        const int n = d.st->columnCount();
        for (int i = 0; i < n; ++i)
            if (d.st->columnName(i).compare(column, Qt::CaseInsensitive) == 0)
                return d.st->value(i);
        return {};
    }
    if (!d.q)
        return {};
    if (!d.buffered)
        return d.q->value(column);
    return value(d.shape.indexOf(column));
}

QSqlRecord Query::record() const
{
    const detail::QueryState &d = *d_;
    if (d.st && !d.viaQt) {
        QSqlRecord r;
        if (!d.executed)
            return r;
        const int n = d.st->columnCount();
        const bool row = d.st->onRow();
        for (int i = 0; i < n; ++i) {
            QSqlField f(d.st->columnName(i), d.st->columnType(i));
            if (row)
                f.setValue(d.st->value(i));
            r.append(f);
        }
        return r;
    }
    if (!d.q)
        return {};
    if (!d.buffered)
        return d.q->record();
    QSqlRecord r = d.shape;
    if (d.row >= 0 && d.row < d.rows.size())
        for (int i = 0; i < r.count(); ++i)
            r.setValue(i, d.rows.at(d.row).value(i));
    return r;
}

int Query::size() const
{
    const detail::QueryState &d = *d_;
    return d.st && !d.viaQt && d.executed ? d.st->rowCount() : -1;
}

int Query::numRowsAffected() const
{
    const detail::QueryState &d = *d_;
    if (d.batchAffected >= 0)
        return d.batchAffected;
    if (d.st && !d.viaQt)
        return d.executed ? d.st->numRowsAffected() : -1;
    if (!d.q)
        return -1;
    return d.buffered ? d.affected : d.q->numRowsAffected();
}

QSqlQuery &Query::raw()
{
    detail::QueryState &d = *d_;
    if (d.viaQt || !d.st || !d.executed) {
        d.viaQt = true;
        d.lite = nullptr;
        return d.qt();
    }
    // Run already on the engine's handle: a read runs once more through Qt's driver (from its
    // first row); a write is never run twice.
    if (!d.st->onlyReads())
        throw DbError(QStringLiteral("The statement was run already; it cannot be handed to Qt.\n") + d.sql);
    d.viaQt = true;
    d.st.reset();
    d.lite = nullptr;
    d.execQt(d.bound);
    QSqlQuery &q = d.qt();
    // Qt's PostgreSQL driver may leave the query on its first row; a model starts before it.
    if (q.at() != QSql::BeforeFirstRow && !q.isForwardOnly())
        q.seek(-1);
    return q;
}

} // namespace orv
