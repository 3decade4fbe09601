#include "shared/db/EngineStatements.h"
#include "shared/db/Database.h"
#include "shared/db/LiteRow.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cctype>
#include <sqlite3.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unordered_set>
#include <utility>
#include <vector>

namespace orv::detail {

namespace {

// The kind of SQLite's last fault on that connection. A database whose file or folder cannot be
// written often fails as an I/O fault on its journal rather than as "read-only".
DbError::Kind liteKind(sqlite3 *h)
{
    switch (sqlite3_errcode(h) & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::Kind::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return DbError::Kind::ReadOnly;
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
        return DbError::Kind::Constraint;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: {
        const char *name = sqlite3_db_filename(h, "main");
        if (name && *name) {
            const QFileInfo file(QString::fromUtf8(name));
            if ((file.exists() && !file.isWritable()) || !QFileInfo(file.absolutePath()).isWritable())
                return DbError::Kind::ReadOnly;
        }
        return DbError::Kind::Other;
    }
    default:
        return DbError::Kind::Other;
    }
}

class LiteEngine : public Engine, public std::enable_shared_from_this<LiteEngine> {
public:
    explicit LiteEngine(sqlite3 *h) : h_(h), unlocked_(sqlite3_db_mutex(h) == nullptr) {}
    ~LiteEngine() override { close(); }
    std::unique_ptr<Statement> statement(const QString &sql) override;
    void close() override
    {
        QMutexLocker lock(&mutex_);
        if (closed_)
            return;
        closed_ = true;
        for (sqlite3_stmt *s : std::as_const(idle_))
            sqlite3_finalize(s);
        for (sqlite3_stmt *s : lent_)
            sqlite3_finalize(s);
        idle_.clear();
        lent_.clear();
    }

    // A prepared statement of that text, idle in the cache or new; null for a text without
    // a statement. Throws DbError.
    sqlite3_stmt *take(const QString &sql)
    {
        QMutexLocker lock(&mutex_);
        if (closed_)
            throw DbError(withSql(QStringLiteral("The database connection is closed."), sql));
        const auto it = idle_.find(sql);
        if (it != idle_.end()) {
            sqlite3_stmt *s = it.value();
            idle_.erase(it);
            lent_.insert(s);
            return s;
        }
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *s = nullptr;
        const char *tail = nullptr;
        // Not SQLITE_PREPARE_PERSISTENT although the statement is kept: that flag keeps the
        // statement out of the connection's lookaside memory, and long reads measured slower
        // with it (the texts of each row are copied into heap memory instead).
        if (sqlite3_prepare_v3(h_, utf8.constData(), int(utf8.size()), 0, &s, &tail) != SQLITE_OK)
            throw DbError(withSql(QString::fromUtf8(sqlite3_errmsg(h_)), sql), liteKind(h_));
        for (; tail && *tail; ++tail) {
            if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';') {
                sqlite3_finalize(s);
                throw DbError(withSql(QStringLiteral("Unable to execute multiple statements at a time"), sql));
            }
        }
        if (s)
            lent_.insert(s);
        return s;
    }

    void give(const QString &sql, sqlite3_stmt *s)
    {
        QMutexLocker lock(&mutex_);
        if (closed_ || !lent_.erase(s))
            return;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (idle_.size() < StatementCacheLimit && !idle_.contains(sql))
            idle_.insert(sql, s);
        else
            sqlite3_finalize(s);
    }

    bool closed() const { return closed_; }
    sqlite3 *handle() const { return h_; }
    bool unlocked() const { return unlocked_; }

private:
    sqlite3 *h_;
    bool unlocked_;
    QMutex mutex_;
    QHash<QString, sqlite3_stmt *> idle_;
    std::unordered_set<sqlite3_stmt *> lent_;
    bool closed_ = false;
};

// A column's value is taken once with sqlite3_column_value() and read through the value's own
// calls, which skip the mutex and error bookkeeping every sqlite3_column_*() call does. The
// library allows that only on a connection without a mutex (Qt's driver opens it so); on any
// other, the column calls.
QVariant liteValue(sqlite3_stmt *s, int i, bool unlocked)
{
    if (unlocked) {
        sqlite3_value *v = sqlite3_column_value(s, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return liteInteger(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(v));
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB: {
            const auto *b = static_cast<const char *>(sqlite3_value_blob(v));
            return QVariant(QByteArray(b, sqlite3_value_bytes(v)));
        }
        default: {
            const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
            return QVariant(QString::fromUtf8(t, sqlite3_value_bytes(v)));
        }
        }
    }
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return liteInteger(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i)));
    default: {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
        return QVariant(QString::fromUtf8(t, sqlite3_column_bytes(s, i)));
    }
    }
}

Cell liteCell(sqlite3_stmt *s, int i, bool unlocked)
{
    if (unlocked)
        return orv::detail::liteCell(sqlite3_column_value(s, i));
    Cell c;
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        c.kind = Cell::Kind::Integer, c.integer = sqlite3_column_int64(s, i), c.width = liteWidth(c.integer);
        break;
    case SQLITE_FLOAT: c.kind = Cell::Kind::Real, c.real = sqlite3_column_double(s, i); break;
    case SQLITE_NULL: c.kind = Cell::Kind::Null; break;
    case SQLITE_TEXT:
        c.kind = Cell::Kind::Text;
        c.text = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
        c.size = sqlite3_column_bytes(s, i);
        break;
    default: break;
    }
    return c;
}

class LiteStatement : public Statement {
public:
    LiteStatement(std::shared_ptr<LiteEngine> engine, const QString &sql) : engine_(std::move(engine)), sql_(sql) {}
    LiteRow *liteRow() override { return engine_->unlocked() ? &lite_ : nullptr; }
    ~LiteStatement() override
    {
        if (s_)
            engine_->give(sql_, s_);
    }

    void exec(const Params &params) override
    {
        // The last run's rows end here, whatever this run meets.
        streaming_ = buffered_ = pending_ = current_ = lite_.on = false;
        lite_.ended = 0;
        if (!s_ && !prepared_) {
            s_ = engine_->take(sql_);
            prepared_ = true;
        }
        if (engine_->closed())
            throw DbError(withSql(QStringLiteral("The database connection is closed."), sql_));
        rows_.clear();
        rowCount_ = 0;
        row_ = -1;
        affected_ = -1;
        if (!s_) {
            if (!params.isEmpty())
                throw DbError(withSql(QStringLiteral("Parameter count mismatch"), sql_));
            return;
        }
        if (!clean_)
            sqlite3_reset(s_);
        clean_ = true;
        const int count = sqlite3_bind_parameter_count(s_);
        if (params.size() != count)
            throw DbError(withSql(QStringLiteral("Parameter count mismatch"), sql_));
        // Text and bytes are bound in place (SQLITE_STATIC): the caller keeps the values untouched
        // until the next run.
        int position = 0;
        for (int i = 0; i < count; ++i) {
            const Param &v = params.at(i);
            int index;
            if (v.name.isNull()) {
                index = ++position;
            } else {
                index = sqlite3_bind_parameter_index(s_, v.name.toUtf8().constData());
                if (index == 0)
                    throw DbError(withSql(QStringLiteral("The statement has no parameter %1").arg(v.name), sql_));
            }
            bindAt(index, v);
        }
        clean_ = false;
        const int rc = sqlite3_step(s_);
        // Read once per run: the first step may have prepared the statement anew (the schema
        // changed), with another number of columns for a "SELECT *".
        columns_ = sqlite3_column_count(s_);
        lite_.stmt = s_;
        lite_.columns = columns_;
        if (rc == SQLITE_ROW) {
            if (sqlite3_stmt_readonly(s_)) {
                streaming_ = pending_ = true;
                return;
            }
            // A write that returns rows: read them all now and end the statement, so a commit never
            // meets a write still in progress.
            // One flat list of values kept from run to run: a ticket's number or id costs no
            // allocation.
            int r = rc;
            rowCount_ = 0;
            while (r == SQLITE_ROW) {
                for (int i = 0; i < columns_; ++i)
                    rows_.push_back(liteValue(s_, i, engine_->unlocked()));
                ++rowCount_;
                r = sqlite3_step(s_);
            }
            if (r != SQLITE_DONE)
                fail();
            buffered_ = true;
        } else if (rc != SQLITE_DONE) {
            fail();
        }
        if (!sqlite3_stmt_readonly(s_))
            affected_ = sqlite3_changes(engine_->handle());
        sqlite3_reset(s_);
        clean_ = true;
    }

    void execBatch(const std::vector<Params> &runs, int count) override
    {
        // In the same process nothing is gained by sending them together.
        int affected = 0;
        for (int i = 0; i < count; ++i) {
            exec(runs[size_t(i)]);
            affected += std::max(0, affected_);
        }
        affected_ = affected;
    }

    bool next() override
    {
        if (buffered_) {
            current_ = ++row_ < rowCount_;
            return current_;
        }
        if (!streaming_)
            return false;
        if (pending_) {
            pending_ = false;
            current_ = lite_.on = true;
            return true;
        }
        const int rc = lite_.ended ? std::exchange(lite_.ended, 0) : sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        streaming_ = current_ = lite_.on = false;
        if (rc != SQLITE_DONE)
            fail();
        sqlite3_reset(s_);
        clean_ = true;
        return false;
    }

    QVariant value(int i) const override
    {
        if (!current_ || uint(i) >= uint(columns_))
            return {};
        if (buffered_)
            return rows_[size_t(row_) * size_t(columns_) + size_t(i)];
        return liteValue(s_, i, engine_->unlocked());
    }

    Cell cell(int i) const override
    {
        if (!current_ || uint(i) >= uint(columns_))
            return {};
        if (buffered_) {
            // A write's returned row (a ticket's id and number): its numbers and NULLs as kept.
            const QVariant &v = rows_[size_t(row_) * size_t(columns_) + size_t(i)];
            Cell c;
            if (v.isNull())
                c.kind = Cell::Kind::Null;
            else if (v.metaType().id() == QMetaType::LongLong)
                c.kind = Cell::Kind::Integer, c.width = 8, c.integer = *static_cast<const qlonglong *>(v.constData());
            else if (v.metaType().id() == QMetaType::Int)
                c.kind = Cell::Kind::Integer, c.width = 4, c.integer = *static_cast<const int *>(v.constData());
            else if (v.metaType().id() == QMetaType::Double)
                c.kind = Cell::Kind::Real, c.real = *static_cast<const double *>(v.constData());
            return c;
        }
        return liteCell(s_, i, engine_->unlocked());
    }
    void cells(Cell *out, int n) const override
    {
        if (!current_ || buffered_ || n > columns_) {
            Statement::cells(out, n);
            return;
        }
        const bool unlocked = engine_->unlocked();
        for (int i = 0; i < n; ++i)
            out[i] = liteCell(s_, i, unlocked);
    }

    int columnCount() const override { return columns_; }
    QString columnName(int i) const override { return QString::fromUtf8(sqlite3_column_name(s_, i)); }
    QMetaType columnType(int i) const override
    {
        // As Qt's driver tells them: by the declared type, else by the value at hand.
        if (const char *decl = sqlite3_column_decltype(s_, i)) {
            const QByteArray t = QByteArray(decl).toLower();
            if (t == "integer" || t == "int")
                return QMetaType::fromType<int>();
            if (t == "double" || t == "float" || t == "real" || t.startsWith("numeric"))
                return QMetaType::fromType<double>();
            if (t == "blob")
                return QMetaType::fromType<QByteArray>();
            if (t == "boolean" || t == "bool")
                return QMetaType::fromType<bool>();
            return QMetaType::fromType<QString>();
        }
        switch (value(i).metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong: return QMetaType::fromType<int>();
        case QMetaType::Double: return QMetaType::fromType<double>();
        case QMetaType::QByteArray: return QMetaType::fromType<QByteArray>();
        default: return QMetaType::fromType<QString>();
        }
    }
    int numRowsAffected() const override { return affected_; }
    bool onRow() const override { return current_; }
    bool onlyReads() const override { return s_ && sqlite3_stmt_readonly(s_); }

private:
    void bindAt(int index, const Param &v)
    {
        switch (v.kind) {
        case Param::Kind::Null:
            sqlite3_bind_null(s_, index);
            break;
        case Param::Kind::Integer:
            sqlite3_bind_int64(s_, index, v.integer);
            break;
        case Param::Kind::Real:
            sqlite3_bind_double(s_, index, v.real);
            break;
        case Param::Kind::Text:
            sqlite3_bind_text64(s_, index, v.text.data(), v.text.size(), SQLITE_STATIC, SQLITE_UTF8);
            break;
        case Param::Kind::Bytes:
            sqlite3_bind_blob64(s_, index, v.text.data(), v.text.size(), SQLITE_STATIC);
            break;
        }
    }

    [[noreturn]] void fail()
    {
        const QString text = QString::fromUtf8(sqlite3_errmsg(engine_->handle()));
        const DbError::Kind kind = liteKind(engine_->handle());
        sqlite3_reset(s_);
        clean_ = true;
        streaming_ = buffered_ = pending_ = current_ = lite_.on = false;
        rows_.clear();
        rowCount_ = 0;
        throw DbError(withSql(text, sql_), kind);
    }

    std::shared_ptr<LiteEngine> engine_;
    QString sql_;
    sqlite3_stmt *s_ = nullptr;
    int columns_ = 0;
    bool prepared_ = false;
    // Reset since its last step (as a statement comes from the cache): the next run binds at once.
    bool clean_ = true;
    bool streaming_ = false, pending_ = false, current_ = false, buffered_ = false;
    std::vector<QVariant> rows_;   // the buffered rows' values, row after row
    int rowCount_ = 0;
    int row_ = -1;
    LiteRow lite_;   // the streamed row, for readers in place
    int affected_ = -1;
};

std::unique_ptr<Statement> LiteEngine::statement(const QString &sql)
{
    return std::make_unique<LiteStatement>(shared_from_this(), sql);
}

} // namespace

namespace {

// SQLite takes and gives back some hundred KB for many a statement in this process (the table of
// a RETURNING clause, a statement journal, a sort). By default glibc hands the heap's top back to
// the kernel whenever 128 KB are free there, and the next statement asks for it again: two system
// calls and fresh zeroed pages per statement, a third of a ticket's write. The top is kept up to
// a few MB; a block from 4 MB up is still mapped on its own (as glibc would have learnt to do).
void keepHeapTop()
{
#if defined(__GLIBC__)
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 8 << 20);
        return true;
    }();
    Q_UNUSED(once);
#endif
}

} // namespace

std::shared_ptr<Engine> Engine::sqlite(const QVariant &handle)
{
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    keepHeapTop();
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    return h ? std::make_shared<LiteEngine>(h) : nullptr;
}

} // namespace orv::detail
