#include "shared/db/EngineStatements.h"
#include "shared/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QHash>
#include <QMutex>
#include <QTimeZone>
#include <charconv>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>
#include <unordered_set>
#include <vector>

namespace orv::detail {

namespace {

// Idle statements kept per connection; beyond this a statement is prepared for its Query only.
constexpr int CacheLimit = 256;

QString withSql(const QString &text, const QString &sql)
{
    return text.trimmed() + QLatin1Char('\n') + sql;
}

// Binding a value by its kind, as Qt's drivers do: bools and integers as integers, doubles as
// doubles, text as text, bytes as bytes; dates in ISO form; anything else as its text.
enum class Kind { Null, Integer, Unsigned, Real, Text, Bytes, Other };

Kind kindOf(const QVariant &v)
{
    if (v.isNull())   // also an invalid one
        return Kind::Null;
    // As Qt's drivers: a null text or byte array and an invalid date or time are NULL.
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull() ? Kind::Null : Kind::Text;
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull() ? Kind::Null : Kind::Bytes;
    case QMetaType::QDate:
        return static_cast<const QDate *>(v.constData())->isValid() ? Kind::Other : Kind::Null;
    case QMetaType::QTime:
        return static_cast<const QTime *>(v.constData())->isValid() ? Kind::Other : Kind::Null;
    case QMetaType::QDateTime:
        return static_cast<const QDateTime *>(v.constData())->isValid() ? Kind::Other : Kind::Null;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Kind::Integer;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Kind::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    default:
        return Kind::Other;
    }
}

// The value of a Kind::Integer, read straight for the usual types (QVariant::toLongLong() goes
// through Qt's general conversion for anything but a qlonglong).
qlonglong integerOf(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::LongLong: return *static_cast<const qlonglong *>(v.constData());
    case QMetaType::Int: return *static_cast<const int *>(v.constData());
    case QMetaType::Bool: return *static_cast<const bool *>(v.constData()) ? 1 : 0;
    default: return v.toLongLong();
    }
}

QString otherText(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODateWithMs);
    default: return v.toString();
    }
}

// --- SQLite ----------------------------------------------------------------------------------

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
            throw DbError(withSql(QString::fromUtf8(sqlite3_errmsg(h_)), sql));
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
        if (idle_.size() < CacheLimit && !idle_.contains(sql))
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
            return QVariant(qlonglong(sqlite3_value_int64(v)));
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
        return QVariant(qlonglong(sqlite3_column_int64(s, i)));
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

class LiteStatement : public Statement {
public:
    LiteStatement(std::shared_ptr<LiteEngine> engine, const QString &sql) : engine_(std::move(engine)), sql_(sql) {}
    ~LiteStatement() override
    {
        if (s_)
            engine_->give(sql_, s_);
    }

    void exec(const QVariantList &positional, const NamedValues &named) override
    {
        if (!s_ && !prepared_) {
            s_ = engine_->take(sql_);
            prepared_ = true;
        }
        if (engine_->closed())
            throw DbError(withSql(QStringLiteral("The database connection is closed."), sql_));
        streaming_ = buffered_ = pending_ = current_ = false;
        rows_.clear();
        row_ = -1;
        affected_ = -1;
        if (!s_) {
            if (!positional.isEmpty() || !named.isEmpty())
                throw DbError(withSql(QStringLiteral("Parameter count mismatch"), sql_));
            return;
        }
        sqlite3_reset(s_);
        const int count = sqlite3_bind_parameter_count(s_);
        if (positional.size() + named.size() != count)
            throw DbError(withSql(QStringLiteral("Parameter count mismatch"), sql_));
        // The values stay referenced (text and bytes are bound without a copy) until the next run;
        // the text buffers are all in place before the first is bound (short texts live inside
        // their std::string, which a growing vector would move).
        if (texts_.size() < size_t(count))
            texts_.resize(size_t(count));
        bound_ = positional;
        for (int i = 0; i < positional.size(); ++i)
            bindAt(i + 1, bound_.at(i));
        for (const auto &[name, v] : named) {
            const int index = sqlite3_bind_parameter_index(s_, name.toUtf8().constData());
            if (index == 0)
                throw DbError(withSql(QStringLiteral("The statement has no parameter %1").arg(name), sql_));
            bound_.append(v);
            bindAt(index, bound_.constLast());
        }
        const int rc = sqlite3_step(s_);
        // Read once per run: the first step may have prepared the statement anew (the schema
        // changed), with another number of columns for a "SELECT *".
        columns_ = sqlite3_column_count(s_);
        if (rc == SQLITE_ROW) {
            if (sqlite3_stmt_readonly(s_)) {
                streaming_ = pending_ = true;
                return;
            }
            // A write that returns rows: read them all now and end the statement, so a commit never
            // meets a write still in progress.
            int r = rc;
            const int n = sqlite3_column_count(s_);
            while (r == SQLITE_ROW) {
                QVariantList values;
                values.reserve(n);
                for (int i = 0; i < n; ++i)
                    values.append(liteValue(s_, i, engine_->unlocked()));
                rows_.push_back(std::move(values));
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
    }

    bool next() override
    {
        if (buffered_) {
            current_ = ++row_ < int(rows_.size());
            return current_;
        }
        if (!streaming_)
            return false;
        if (pending_) {
            pending_ = false;
            current_ = true;
            return true;
        }
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        streaming_ = current_ = false;
        if (rc != SQLITE_DONE)
            fail();
        sqlite3_reset(s_);
        return false;
    }

    QVariant value(int i) const override
    {
        if (!current_ || uint(i) >= uint(columns_))
            return {};
        if (buffered_)
            return rows_[row_].at(i);
        return liteValue(s_, i, engine_->unlocked());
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
    void bindAt(int index, const QVariant &v)
    {
        switch (kindOf(v)) {
        case Kind::Null:
            sqlite3_bind_null(s_, index);
            break;
        case Kind::Integer:
            sqlite3_bind_int64(s_, index, integerOf(v));
            break;
        case Kind::Unsigned:
            sqlite3_bind_int64(s_, index, sqlite3_int64(v.toULongLong()));
            break;
        case Kind::Real:
            sqlite3_bind_double(s_, index, v.toDouble());
            break;
        case Kind::Text: {
            // As UTF-8, the file's encoding, into a buffer of this parameter kept between runs:
            // the engine neither converts nor copies it.
            std::string &buf = texts_[size_t(index - 1)];
            toUtf8(*static_cast<const QString *>(v.constData()), buf);
            sqlite3_bind_text64(s_, index, buf.data(), buf.size(), SQLITE_STATIC, SQLITE_UTF8);
            break;
        }
        case Kind::Bytes: {
            const auto *bytes = static_cast<const QByteArray *>(v.constData());
            sqlite3_bind_blob(s_, index, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
            break;
        }
        case Kind::Other: {
            const QByteArray text = otherText(v).toUtf8();
            sqlite3_bind_text(s_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }

    [[noreturn]] void fail()
    {
        const QString text = QString::fromUtf8(sqlite3_errmsg(engine_->handle()));
        sqlite3_reset(s_);
        streaming_ = buffered_ = pending_ = current_ = false;
        rows_.clear();
        throw DbError(withSql(text, sql_));
    }

    static void toUtf8(const QString &text, std::string &out)
    {
        const qsizetype n = text.size();
        out.resize(size_t(n) * 3);
        const char16_t *in = reinterpret_cast<const char16_t *>(text.utf16());
        char *o = out.data();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t c = in[i];
            if (c < 0x80) {
                *o++ = char(c);
                continue;
            }
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
            else if (c >= 0xD800 && c < 0xE000)
                c = 0xFFFD;   // a lone surrogate, as Qt's own conversion writes it
            if (c < 0x800) {
                *o++ = char(0xC0 | (c >> 6));
            } else if (c < 0x10000) {
                *o++ = char(0xE0 | (c >> 12));
                *o++ = char(0x80 | ((c >> 6) & 0x3F));
            } else {
                *o++ = char(0xF0 | (c >> 18));
                *o++ = char(0x80 | ((c >> 12) & 0x3F));
                *o++ = char(0x80 | ((c >> 6) & 0x3F));
            }
            *o++ = char(0x80 | (c & 0x3F));
        }
        out.resize(size_t(o - out.data()));
    }

    std::shared_ptr<LiteEngine> engine_;
    QString sql_;
    sqlite3_stmt *s_ = nullptr;
    int columns_ = 0;
    std::vector<std::string> texts_;
    bool prepared_ = false;
    QVariantList bound_;
    bool streaming_ = false, pending_ = false, current_ = false, buffered_ = false;
    std::vector<QVariantList> rows_;
    int row_ = -1;
    int affected_ = -1;
};

std::unique_ptr<Statement> LiteEngine::statement(const QString &sql)
{
    return std::make_unique<LiteStatement>(shared_from_this(), sql);
}

// --- PostgreSQL ------------------------------------------------------------------------------

// Type numbers of the built-in types (pg_type.oid; fixed for every server).
enum : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, OidOid = 26, Float4Oid = 700,
    Float8Oid = 701, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700
};

// The statement text with "?" and ":name" as $1, $2 ... ; quoted text, quoted names, comments
// and "::" casts are left as they are. A name used twice is one parameter.
struct Translated {
    QByteArray text;
    int count = 0;
    QHash<QString, int> names;   // ":name" -> index
};

Translated translate(const QString &sql)
{
    Translated t;
    const QByteArray in = sql.toUtf8();
    const int n = int(in.size());
    t.text.reserve(n + 16);
    auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); };
    for (int i = 0; i < n;) {
        const char c = in[i];
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n && in[j] != c)
                ++j;
            t.text.append(in.constData() + i, std::min(j + 1, n) - i);
            i = j + 1;
        } else if (c == '-' && i + 1 < n && in[i + 1] == '-') {
            int j = in.indexOf('\n', i);
            j = j < 0 ? n : j;
            t.text.append(in.constData() + i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && in[i + 1] == '*') {
            int j = in.indexOf("*/", i + 2);
            j = j < 0 ? n : j + 2;
            t.text.append(in.constData() + i, j - i);
            i = j;
        } else if (c == ':' && i + 1 < n && in[i + 1] == ':') {
            t.text.append("::");
            i += 2;
        } else if (c == '?') {
            t.text.append('$').append(QByteArray::number(++t.count));
            ++i;
        } else if (c == ':' && i + 1 < n && (std::isalpha(static_cast<unsigned char>(in[i + 1])) || in[i + 1] == '_')) {
            int j = i + 1;
            while (j < n && isNameChar(in[j]))
                ++j;
            const QString name = QString::fromUtf8(in.constData() + i, j - i);
            int index = t.names.value(name);
            if (index == 0) {
                index = ++t.count;
                t.names.insert(name, index);
            }
            t.text.append('$').append(QByteArray::number(index));
            i = j;
        } else {
            t.text.append(c);
            ++i;
        }
    }
    return t;
}

struct PgPrepared {
    Translated sql;
    QByteArray name;   // empty: runs as it is (no parameters)
};

QString pgError(PGconn *h, const PGresult *r)
{
    const char *e = r ? PQresultErrorMessage(r) : nullptr;
    QString text = QString::fromUtf8(e && *e ? e : PQerrorMessage(h)).trimmed();
    return text.isEmpty() ? QStringLiteral("Unknown database error") : text;
}

// The kind of a failed statement by its SQLSTATE (the texts are in the server's language).
DbError::Kind pgKind(PGconn *h, const PGresult *r)
{
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    if (state) {
        // Lock not available, cancelled (statement_timeout), deadlock: another program's doing.
        if (!std::strcmp(state, "55P03") || !std::strcmp(state, "57014") || !std::strcmp(state, "40P01"))
            return DbError::Kind::Busy;
        // Connection exceptions, and a server shutting down or starting.
        if (!std::strncmp(state, "08", 2) || !std::strncmp(state, "57P", 3))
            return DbError::Kind::Unreachable;
    }
    return PQstatus(h) == CONNECTION_BAD ? DbError::Kind::Unreachable : DbError::Kind::Other;
}

class PgEngine : public Engine, public std::enable_shared_from_this<PgEngine> {
public:
    PgEngine(PGconn *h, const Database *db) : h_(h), db_(db) {}
    std::unique_ptr<Statement> statement(const QString &sql) override;
    void close() override
    {
        QMutexLocker lock(&mutex_);
        closed_ = true;
        cache_.clear();
    }

    // The prepared form of that text (prepared on the server on first use). Throws DbError.
    std::shared_ptr<const PgPrepared> prepared(const QString &sql)
    {
        QMutexLocker lock(&mutex_);
        if (closed_)
            throw DbError(withSql(QStringLiteral("The database connection is closed."), sql));
        if (auto p = cache_.value(sql))
            return p;
        auto p = std::make_shared<PgPrepared>();
        p->sql = translate(sql);
        if (p->sql.count > 0) {
            p->name = "orv_" + QByteArray::number(++counter_);
            PGresult *r = PQprepare(h_, p->name.constData(), p->sql.text.constData(), p->sql.count, nullptr);
            const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
            const QString error = ok ? QString() : pgError(h_, r);
            const DbError::Kind kind = ok ? DbError::Kind::Other : pgKind(h_, r);
            PQclear(r);
            if (!ok)
                throw DbError(withSql(error, sql), kind);
        }
        if (cache_.size() >= CacheLimit)
            forget(cache_.begin().key());
        cache_.insert(sql, p);
        return p;
    }

    // Drops a statement the server no longer runs as prepared (the table changed under it).
    void forget(const QString &sql)
    {
        const auto p = cache_.take(sql);
        if (p && !p->name.isEmpty() && PQtransactionStatus(h_) == PQTRANS_IDLE)
            PQclear(PQexec(h_, ("DEALLOCATE " + p->name).constData()));
    }
    void forgetLocked(const QString &sql)
    {
        QMutexLocker lock(&mutex_);
        forget(sql);
    }

    PGconn *handle() const { return h_; }
    bool inTransaction() const { return db_->transactionDepth() > 0; }
    bool closed() const { return closed_; }

private:
    PGconn *h_;
    const Database *db_;
    QMutex mutex_;
    QHash<QString, std::shared_ptr<const PgPrepared>> cache_;
    int counter_ = 0;
    bool closed_ = false;
};

QMetaType pgType(Oid oid)
{
    switch (oid) {
    case BoolOid: return QMetaType::fromType<bool>();
    case Int2Oid:
    case Int4Oid:
    case OidOid: return QMetaType::fromType<int>();
    case Int8Oid: return QMetaType::fromType<qlonglong>();
    case Float4Oid:
    case Float8Oid:
    case NumericOid: return QMetaType::fromType<double>();
    case DateOid: return QMetaType::fromType<QDate>();
    case TimeOid: return QMetaType::fromType<QTime>();
    case TimestampOid:
    case TimestampTzOid: return QMetaType::fromType<QDateTime>();
    case ByteaOid: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

// Digits of a fixed width at p; -1 when one is not a digit.
int digits(const char *p, int width)
{
    int v = 0;
    for (int i = 0; i < width; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

QTime pgTime(const char *p, int len)
{
    // HH:MM:SS[.ffffff]
    if (len < 8 || p[2] != ':' || p[5] != ':')
        return QTime::fromString(QString::fromLatin1(p, len), Qt::ISODateWithMs);
    int ms = 0;
    if (len > 9 && p[8] == '.') {
        int scale = 100;
        for (int i = 9; i < len && i < 12 && p[i] >= '0' && p[i] <= '9'; ++i, scale /= 10)
            ms += (p[i] - '0') * scale;
    }
    return QTime(digits(p, 2), digits(p + 3, 2), digits(p + 6, 2), ms);
}

QDate pgDate(const char *p, int len)
{
    if (len < 10 || p[4] != '-' || p[7] != '-' || digits(p, 4) < 0)
        return QDate::fromString(QString::fromLatin1(p, len), Qt::ISODate);
    return QDate(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2));
}

QVariant pgValue(const PGresult *r, int row, int col, Oid oid)
{
    if (PQgetisnull(r, row, col))
        return QVariant(pgType(oid));
    const char *p = PQgetvalue(r, row, col);
    const int len = PQgetlength(r, row, col);
    switch (oid) {
    case BoolOid:
        return QVariant(p[0] == 't');
    case Int2Oid:
    case Int4Oid:
    case OidOid: {
        int v = 0;
        std::from_chars(p, p + len, v);
        return QVariant(v);
    }
    case Int8Oid: {
        qlonglong v = 0;
        std::from_chars(p, p + len, v);
        return QVariant(v);
    }
    case Float4Oid:
    case Float8Oid: {
        // Not strtod: the process's locale may use a decimal comma.
        double v = 0;
        if (std::from_chars(p, p + len, v).ec != std::errc()) {
            const QByteArray t = QByteArray(p, len).toLower();
            v = t.contains("nan") ? qQNaN() : t.startsWith('-') ? -qInf() : qInf();
        }
        return QVariant(v);
    }
    case NumericOid:
        // Exact: SUM() of money comes back as numeric and is read as its text.
        return QVariant(QString::fromLatin1(p, len));
    case DateOid:
        return QVariant(pgDate(p, len));
    case TimeOid:
        return QVariant(pgTime(p, len));
    case TimestampOid: {
        if (len >= 19 && p[10] == ' ') {
            const QDate d = pgDate(p, 10);
            const QTime t = pgTime(p + 11, len - 11);
            if (d.isValid() && t.isValid())
                return QVariant(QDateTime(d, t));
        }
        return QVariant(QDateTime::fromString(QString::fromLatin1(p, len), Qt::ISODateWithMs));
    }
    case TimestampTzOid: {
        QString s = QString::fromLatin1(p, len);
        if (s.size() > 3 && (s.at(s.size() - 3) == QLatin1Char('+') || s.at(s.size() - 3) == QLatin1Char('-')))
            s += QStringLiteral(":00");
        return QVariant(QDateTime::fromString(s, Qt::ISODateWithMs).toLocalTime());
    }
    case ByteaOid: {
        size_t n = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(p), &n);
        QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default:
        return QVariant(QString::fromUtf8(p, len));
    }
}

class PgStatement : public Statement {
public:
    PgStatement(std::shared_ptr<PgEngine> engine, const QString &sql) : engine_(std::move(engine)), sql_(sql) {}

    void exec(const QVariantList &positional, const NamedValues &named) override
    {
        result_.reset();
        rows_ = 0;
        row_ = -1;
        if (!prepared_)
            prepared_ = engine_->prepared(sql_);
        if (engine_->closed())
            throw DbError(withSql(QStringLiteral("The database connection is closed."), sql_));
        const Translated &t = prepared_->sql;
        if (positional.size() + named.size() != t.count)
            throw DbError(withSql(QStringLiteral("Parameter count mismatch"), sql_));
        PGresult *r = nullptr;
        if (t.count == 0) {
            // Without parameters the text runs as it is: not every statement can be prepared
            // (CREATE DATABASE), and a text may hold several.
            r = PQexec(engine_->handle(), t.text.constData());
        } else {
            std::vector<QByteArray> text(size_t(t.count));
            std::vector<const char *> values(size_t(t.count), nullptr);
            std::vector<int> lengths(size_t(t.count), 0), formats(size_t(t.count), 0);
            std::vector<bool> given(size_t(t.count), false);
            auto put = [&](int index, const QVariant &v) {
                given[size_t(index)] = true;
                if (!toText(v, &text[size_t(index)], &formats[size_t(index)]))
                    return;
                values[size_t(index)] = text[size_t(index)].constData();
                lengths[size_t(index)] = int(text[size_t(index)].size());
            };
            for (int i = 0; i < positional.size(); ++i)
                put(i, positional.at(i));
            for (const auto &[name, v] : named) {
                const int index = t.names.value(name);
                if (index == 0 || given[size_t(index - 1)])
                    throw DbError(withSql(QStringLiteral("The statement has no parameter %1").arg(name), sql_));
                put(index - 1, v);
            }
            r = PQexecPrepared(engine_->handle(), prepared_->name.constData(), t.count, values.data(), lengths.data(),
                               formats.data(), 0);
            if (stale(r)) {
                // The server cannot run the prepared form any more (its table changed): prepared
                // again and run once more, which is safe only outside a transaction (the failed
                // run changed nothing, and no transaction was aborted by it).
                PQclear(r);
                engine_->forgetLocked(sql_);
                prepared_ = engine_->prepared(sql_);
                r = PQexecPrepared(engine_->handle(), prepared_->name.constData(), t.count, values.data(), lengths.data(),
                                   formats.data(), 0);
            }
        }
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) {
            const QString error = pgError(engine_->handle(), r);
            const DbError::Kind kind = pgKind(engine_->handle(), r);
            const bool drop = r && isStale(r);
            PQclear(r);
            if (drop)
                engine_->forgetLocked(sql_);
            throw DbError(withSql(error, sql_), kind);
        }
        result_.reset(r, PQclear);
        rows_ = PQntuples(r);
        const int n = PQnfields(r);
        types_.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            types_[size_t(i)] = PQftype(r, i);
        reads_ = st == PGRES_TUPLES_OK && PQcmdStatus(r) && std::strncmp(PQcmdStatus(r), "SELECT", 6) == 0;
    }

    bool next() override
    {
        if (row_ < rows_)
            ++row_;
        return row_ < rows_;
    }
    QVariant value(int i) const override
    {
        if (!onRow() || i < 0 || i >= int(types_.size()))
            return {};
        return pgValue(result_.get(), row_, i, types_[size_t(i)]);
    }
    int columnCount() const override { return result_ ? PQnfields(result_.get()) : 0; }
    QString columnName(int i) const override { return QString::fromUtf8(PQfname(result_.get(), i)); }
    QMetaType columnType(int i) const override { return pgType(types_.at(size_t(i))); }
    int numRowsAffected() const override
    {
        const char *n = result_ ? PQcmdTuples(result_.get()) : "";
        return *n ? std::atoi(n) : -1;
    }
    bool onRow() const override { return result_ && row_ >= 0 && row_ < rows_; }
    bool onlyReads() const override { return reads_; }

private:
    static bool isStale(const PGresult *r)
    {
        const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        if (!state)
            return false;
        // 26000: the prepared statement is gone; 0A000 with a plan whose result changed.
        return std::strcmp(state, "26000") == 0
            || (std::strcmp(state, "0A000") == 0 && std::strstr(PQresultErrorMessage(r), "cached plan"));
    }
    bool stale(const PGresult *r) const
    {
        return r && PQresultStatus(r) == PGRES_FATAL_ERROR && isStale(r) && !engine_->inTransaction();
    }

    // The value as libpq's text (or, for bytes, binary) parameter; false for NULL.
    static bool toText(const QVariant &v, QByteArray *out, int *format)
    {
        switch (kindOf(v)) {
        case Kind::Null:
            return false;
        case Kind::Integer:
            *out = QByteArray::number(integerOf(v));
            return true;
        case Kind::Unsigned:
            *out = QByteArray::number(v.toULongLong());
            return true;
        case Kind::Real: {
            char buf[32];
            const auto res = std::to_chars(buf, buf + sizeof buf, v.toDouble());
            *out = QByteArray(buf, res.ptr - buf);
            return true;
        }
        case Kind::Text:
            *out = static_cast<const QString *>(v.constData())->toUtf8();
            return true;
        case Kind::Bytes:
            *out = *static_cast<const QByteArray *>(v.constData());
            *format = 1;
            return true;
        case Kind::Other:
            *out = otherText(v).toUtf8();
            return true;
        }
        return false;
    }

    std::shared_ptr<PgEngine> engine_;
    QString sql_;
    std::shared_ptr<const PgPrepared> prepared_;
    std::shared_ptr<PGresult> result_;
    std::vector<Oid> types_;
    int rows_ = 0;
    int row_ = -1;
    bool reads_ = false;
};

std::unique_ptr<Statement> PgEngine::statement(const QString &sql)
{
    return std::make_unique<PgStatement>(shared_from_this(), sql);
}

} // namespace

std::shared_ptr<Engine> Engine::sqlite(const QVariant &handle)
{
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    return h ? std::make_shared<LiteEngine>(h) : nullptr;
}

std::shared_ptr<Engine> Engine::postgres(const QVariant &handle, const Database *db)
{
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    PGconn *h = *static_cast<PGconn *const *>(handle.constData());
    return h ? std::make_shared<PgEngine>(h, db) : nullptr;
}

} // namespace orv::detail
