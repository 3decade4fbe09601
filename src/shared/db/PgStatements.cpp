/*
 * Runs statements on PostgreSQL through libpq, on the PGconn that Qt's driver opened.
 * Engine::postgres wraps that connection in a PgEngine. The engine rewrites each text's "?" and
 * ":name" markers as $n, prepares texts that have parameters on the server under a generated name,
 * and caches them by text under a mutex. A PgStatement takes its prepared form on first run and
 * binds a Params set into libpq's arrays. It keeps the whole result and steps a row index through
 * it, giving values as QVariant by column type or as Cells read in place. Batches use libpq's
 * pipeline mode when they can, and run one by one otherwise. After close() the cache is empty and
 * every run throws.
 */
#include "shared/db/EngineStatements.h"
#include "shared/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QTime>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <vector>

namespace orv::detail {

namespace {

// Type numbers of the built-in types (pg_type.oid; fixed for every server).
enum : Oid {
    // Only these type numbers get their own reading in pgType(), pgValue() and shapeOf(); a column
    // of any other type is read as text.
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, OidOid = 26, Float4Oid = 700,
    Float8Oid = 701, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700
};

// The statement text with "?" and ":name" as $1, $2 ... ; quoted text, quoted names, comments
// and "::" casts are left as they are. A name used twice is one parameter.
struct Translated {
    // UTF-8 text with $n in place of each marker, ready for PQprepare or PQexec.
    QByteArray text;
    // The highest $n given out, which is the parameter count the server is told.
    int count = 0;
    // Indexes start at 1, so QHash::value()'s default of 0 means the name has not been seen yet.
    QHash<QString, int> names;   // ":name" -> index
};

Translated translate(const QString &sql)
{
    Translated t;
    const QByteArray in = sql.toUtf8();
    const int n = int(in.size());
    t.text.reserve(n + 16);
    // Bytes with the high bit set count as name characters, so a name may hold non-ASCII letters
    // encoded as UTF-8.
    auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); };
    for (int i = 0; i < n;) {
        const char c = in[i];
        // A quoted run is copied through its closing quote, or to the end of the text if it is
        // never closed; a "?" inside it, as in 'a?b', stays as it is. A doubled quote ends one run
        // and opens the next, which copies the same bytes.
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n && in[j] != c)
                ++j;
            // std::min keeps the copy inside the text when no closing quote was found (j == n).
            t.text.append(in.constData() + i, std::min(j + 1, n) - i);
            i = j + 1;
        } else if (c == '-' && i + 1 < n && in[i + 1] == '-') {
            // A -- comment runs to the end of its line; the newline itself is then copied by the
            // plain branch.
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
            // The name keeps its colon, matching the ":name" form that Param::name holds.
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
    // The result's own message is preferred; with no result, or an empty message, the connection's
    // message is used instead.
    const char *e = r ? PQresultErrorMessage(r) : nullptr;
    QString text = QString::fromUtf8(e && *e ? e : PQerrorMessage(h)).trimmed();
    return text.isEmpty() ? QStringLiteral("Unknown database error") : text;
}

// The kind of a PostgreSQL fault by its SQLSTATE (the texts are in the server's language);
// Other for one of no kind of its own.
DbError::Kind pgStateKind(const char *state)
{
    // A null state (no result, or no SQLSTATE field) is Other, which leaves pgKind() to look at
    // the connection.
    if (!state)
        return DbError::Kind::Other;
    // Lock not available, cancelled (statement_timeout), deadlock: another program's doing.
    if (!std::strcmp(state, "55P03") || !std::strcmp(state, "57014") || !std::strcmp(state, "40P01"))
        return DbError::Kind::Busy;
    // Connection exceptions, and a server shutting down or starting.
    if (!std::strncmp(state, "08", 2) || !std::strncmp(state, "57P", 3))
        return DbError::Kind::Unreachable;
    // A read-only transaction or server (a standby), or a role without the right to write.
    if (!std::strcmp(state, "25006") || !std::strcmp(state, "42501"))
        return DbError::Kind::ReadOnly;
    // Integrity rules (unique, foreign key, not null, check) and values beyond a column.
    if (!std::strncmp(state, "23", 2) || !std::strncmp(state, "22", 2))
        return DbError::Kind::Constraint;
    return DbError::Kind::Other;
}

DbError::Kind pgKind(PGconn *h, const PGresult *r)
{
    const DbError::Kind kind = pgStateKind(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
    if (kind != DbError::Kind::Other)
        return kind;
    // A fault whose SQLSTATE names no kind still counts as Unreachable when the connection itself
    // has gone bad.
    return PQstatus(h) == CONNECTION_BAD ? DbError::Kind::Unreachable : DbError::Kind::Other;
}

class PgEngine : public Engine, public std::enable_shared_from_this<PgEngine> {
public:
    PgEngine(PGconn *h, const Database *db) : h_(h), db_(db) {}
    std::unique_ptr<Statement> statement(const QString &sql) override;
    void close() override
    {
        // Taken under the mutex, so a prepared() call already under way finishes before the cache
        // empties; server-side statements are not deallocated here.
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
        // A hit shares the PgPrepared already made; statements holding its shared_ptr keep it
        // alive even after it leaves the cache.
        if (auto p = cache_.value(sql))
            return p;
        auto p = std::make_shared<PgPrepared>();
        p->sql = translate(sql);
        // Texts without markers are cached with an empty name and later run through PQexec; they
        // are never prepared.
        if (p->sql.count > 0) {
            // counter_ only grows, so each engine gives out distinct names: orv_1, orv_2, and so
            // on.
            p->name = "orv_" + QByteArray::number(++counter_);
            PGresult *r = PQprepare(h_, p->name.constData(), p->sql.text.constData(), p->sql.count, nullptr);
            const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
            // The error text and kind are read before PQclear frees the result they come from.
            const QString error = ok ? QString() : pgError(h_, r);
            const DbError::Kind kind = ok ? DbError::Kind::Other : pgKind(h_, r);
            PQclear(r);
            if (!ok)
                throw DbError(withSql(error, sql), kind);
        }
        // At the limit, one entry is evicted before the insert. It is whichever key QHash's layout
        // puts first, not necessarily the oldest.
        if (cache_.size() >= StatementCacheLimit)
            forget(cache_.begin().key());
        cache_.insert(sql, p);
        return p;
    }

    // Drops a statement the server no longer runs as prepared (the table changed under it).
    void forget(const QString &sql)
    {
        // Expects mutex_ to be held, as in prepared(); other callers go through forgetLocked().
        // DEALLOCATE is sent only while no transaction is open; otherwise only the cache entry is
        // dropped and the server keeps the statement.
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
    // Decided by the Database's transaction depth: anything above 0 means a transaction is open.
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

// The type columnType() reports. Numeric is reported as double here, while pgValue() gives its
// exact text as a QString.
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
    // Example: digits("0930", 4) gives 930, while digits("09:3", 4) gives -1.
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
        // Only the first three fraction digits count, weighted 100, 10 and 1: ".789123" gives 789
        // ms. Later digits are dropped, not rounded.
        int scale = 100;
        for (int i = 9; i < len && i < 12 && p[i] >= '0' && p[i] <= '9'; ++i, scale /= 10)
            ms += (p[i] - '0') * scale;
    }
    // An hour, minute or second out of range, or a -1 from digits(), gives an invalid QTime.
    return QTime(digits(p, 2), digits(p + 3, 2), digits(p + 6, 2), ms);
}

QDate pgDate(const char *p, int len)
{
    // Any shape other than four digits, '-', two, '-', two goes to Qt's ISO parser.
    if (len < 10 || p[4] != '-' || p[7] != '-' || digits(p, 4) < 0)
        return QDate::fromString(QString::fromLatin1(p, len), Qt::ISODate);
    return QDate(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2));
}

} // namespace

bool pgTimestamp(const char *p, int len, QDate &day, QTime &time)
{
    // 19 is the length of "yyyy-MM-dd HH:mm:ss"; position 10 must hold the space between the day
    // and the time.
    if (len < 19 || p[10] != ' ')
        return false;
    day = pgDate(p, 10);
    time = pgTime(p + 11, len - 11);
    return day.isValid() && time.isValid();
}

namespace {

QVariant pgValue(const PGresult *r, int row, int col, Oid oid)
{
    // A NULL keeps its column's type: the result is a null QVariant of pgType(oid), not an invalid
    // one.
    if (PQgetisnull(r, row, col))
        return QVariant(pgType(oid));
    const char *p = PQgetvalue(r, row, col);
    const int len = PQgetlength(r, row, col);
    switch (oid) {
    case BoolOid:
        // Only text starting with 't' is true; anything else is false.
        return QVariant(p[0] == 't');
    case Int2Oid:
    case Int4Oid:
    case OidOid: {
        int v = 0;
        // A parse failure leaves v at 0.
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
        // When from_chars refuses the text, as with NaN or Infinity, the text decides: any "nan"
        // gives NaN, a leading '-' gives minus infinity, and anything else gives plus infinity.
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
        QDate d;
        QTime t;
        if (pgTimestamp(p, len, d, t))
            return QVariant(QDateTime(d, t));
        return QVariant(QDateTime::fromString(QString::fromLatin1(p, len), Qt::ISODateWithMs));
    }
    case TimestampTzOid: {
        QString s = QString::fromLatin1(p, len);
        // An offset of whole hours, as in "12:00:00+02", gets ":00" appended so Qt's ISO parser
        // reads "+02:00"; the parsed value is then converted to local time.
        if (s.size() > 3 && (s.at(s.size() - 3) == QLatin1Char('+') || s.at(s.size() - 3) == QLatin1Char('-')))
            s += QStringLiteral(":00");
        return QVariant(QDateTime::fromString(s, Qt::ISODateWithMs).toLocalTime());
    }
    case ByteaOid: {
        size_t n = 0;
        // The escaped text is decoded into memory that libpq allocates; it is copied into a
        // QByteArray and freed with PQfreemem.
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(p), &n);
        QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default:
        return QVariant(QString::fromUtf8(p, len));
    }
}

// What cell() makes of a column's values: Other is left to value().
struct CellShape {
    Cell::Kind kind = Cell::Kind::Other;
    unsigned char width = 0;   // an Integer's, as value() gives it
};

CellShape shapeOf(Oid type)
{
    // Bool, bytea, the float types and timestamptz are Other, so their readers go through value().
    // Numeric and any type not listed fall to Text, the server's exact text.
    switch (type) {
    case Int2Oid:
    case Int4Oid: return {Cell::Kind::Integer, 4};
    case Int8Oid: return {Cell::Kind::Integer, 8};
    case OidOid: return {Cell::Kind::Integer, 0};
    case BoolOid:
    case ByteaOid:
    case Float4Oid:
    case Float8Oid:
    case TimestampTzOid: return {};
    case DateOid: return {Cell::Kind::Day, 0};
    case TimeOid: return {Cell::Kind::TimeOfDay, 0};
    case TimestampOid: return {Cell::Kind::Stamp, 0};
    default: return {Cell::Kind::Text, 0};
    }
}

// An integer as the server writes it ("-?[0-9]+" and the terminating NUL) of at most 18 digits,
// so it cannot overflow: its length, or 0 for anything else (left to std::from_chars).
int integerText(const char *p, qlonglong &out)
{
    // Example: "-42" sets out to -42 and returns 3. Both "12a" and a number of 19 digits return 0:
    // the loop stops at the 18th digit and finds a digit there rather than the NUL.
    const char *s = p + (*p == '-' ? 1 : 0);
    const char *digits = s;
    qlonglong v = 0;
    for (; *s >= '0' && *s <= '9' && s - digits < 18; ++s)
        v = v * 10 + (*s - '0');
    if (s == digits || *s != '\0')
        return 0;
    out = *p == '-' ? -v : v;
    return int(s - p);
}

class PgStatement : public Statement {
public:
    // Holds the engine through a shared_ptr, so the PgEngine outlives every statement made from
    // it.
    PgStatement(std::shared_ptr<PgEngine> engine, const QString &sql) : engine_(std::move(engine)), sql_(sql) {}

    void exec(const Params &params) override
    {
        start();
        const Translated &t = prepared_->sql;
        PGresult *r = nullptr;
        if (t.count == 0) {
            if (!params.isEmpty())
                throw DbError(withSql(QStringLiteral("Parameter count mismatch"), sql_));
            // Without parameters the text runs as it is: not every statement can be prepared
            // (CREATE DATABASE), and a text may hold several.
            r = PQexec(engine_->handle(), t.text.constData());
        } else {
            fill(params);
            r = PQexecPrepared(engine_->handle(), prepared_->name.constData(), t.count, values_.data(), lengths_.data(),
                               formats_.data(), 0);
            if (stale(r)) {
                // The server cannot run the prepared form any more (its table changed): prepared
                // again and run once more, which is safe only outside a transaction (the failed
                // run changed nothing, and no transaction was aborted by it).
                PQclear(r);
                engine_->forgetLocked(sql_);
                prepared_ = engine_->prepared(sql_);
                r = PQexecPrepared(engine_->handle(), prepared_->name.constData(), t.count, values_.data(), lengths_.data(),
                                   formats_.data(), 0);
            }
        }
        // A null result from libpq is treated as a fatal error.
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) {
            const QString error = pgError(engine_->handle(), r);
            const DbError::Kind kind = pgKind(engine_->handle(), r);
            // A stale statement that could not be retried, such as inside a transaction, is
            // dropped from the cache, so the next run prepares it anew.
            const bool drop = r && isStale(r);
            const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
            // The SQLSTATE is copied before PQclear frees the result it points into.
            QByteArray sqlState = state ? QByteArray(state) : QByteArray();
            PQclear(r);
            if (drop)
                engine_->forgetLocked(sql_);
            throw DbError(withSql(error, sql_), kind, std::move(sqlState));
        }
        // result_ owns the result and frees it with PQclear when the result is replaced, when
        // start() resets it, or when the statement is destroyed.
        result_.reset(r, PQclear);
        rows_ = PQntuples(r);
        const int n = PQnfields(r);
        types_.resize(size_t(n));
        columns_.resize(size_t(n));
        // Column types and cell shapes are worked out once per run, not once per row.
        for (int i = 0; i < n; ++i) {
            types_[size_t(i)] = PQftype(r, i);
            columns_[size_t(i)] = shapeOf(types_[size_t(i)]);
        }
        // Only a SELECT counts as a read. An INSERT ... RETURNING also gives TUPLES_OK, but its
        // command status begins with INSERT.
        reads_ = st == PGRES_TUPLES_OK && PQcmdStatus(r) && std::strncmp(PQcmdStatus(r), "SELECT", 6) == 0;
    }

    void execBatch(const std::vector<Params> &runs, int count) override
    {
        start();
        PGconn *h = engine_->handle();
        // The fallback calls exec() once per set and sums the affected rows, counting negatives as
        // 0. result_ is then reset, so numRowsAffected() reports the sum.
        const auto oneByOne = [&] {
            int affected = 0;
            for (int i = 0; i < count; ++i) {
                exec(runs[size_t(i)]);
                affected += std::max(0, numRowsAffected());
            }
            result_.reset();
            batchAffected_ = affected;
        };
        // Pipelining is skipped for a single run, for a statement without parameters (it has no
        // prepared name), and for a connection already in a pipeline.
        if (count <= 1 || prepared_->sql.count == 0 || PQpipelineStatus(h) != PQ_PIPELINE_OFF) {
            oneByOne();
            return;
        }
        // Every run checked before anything is sent: a pipeline is not left half sent.
        for (int i = 0; i < count; ++i)
            if (runs[size_t(i)].size() != prepared_->sql.count)
                throw DbError(withSql(QStringLiteral("Parameter count mismatch"), sql_));
        // When libpq will not enter pipeline mode, the runs go one by one instead.
        if (!PQenterPipelineMode(h)) {
            oneByOne();
            return;
        }
        // The runs go out back to back and their answers are read behind them, at most two
        // chunks behind, so neither side's socket buffer can fill while the other waits.
        constexpr int Chunk = 128;
        QString error;
        QByteArray sqlState;
        int affected = 0;
        // Reads every result of one run, up to libpq's null. Successes add to the affected rows.
        // Only the first real error is kept; PIPELINE_ABORTED, given for each run after a failure,
        // is ignored. Returns false when there was nothing to read.
        const auto readOne = [&] {
            bool any = false;
            while (PGresult *r = PQgetResult(h)) {
                any = true;
                const ExecStatusType st = PQresultStatus(r);
                if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
                    const char *n = PQcmdTuples(r);
                    affected += *n ? std::atoi(n) : 0;
                } else if (error.isEmpty() && st != PGRES_PIPELINE_ABORTED) {
                    error = pgError(h, r);
                    if (const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE))
                        sqlState = state;
                }
                PQclear(r);
            }
            return any;
        };
        // sent counts the runs queued; read counts the runs whose answers have been taken.
        int sent = 0, read = 0;
        for (int i = 0; i < count; ++i) {
            fill(runs[size_t(i)]);
            if (!PQsendQueryPrepared(h, prepared_->name.constData(), prepared_->sql.count, values_.data(), lengths_.data(),
                                     formats_.data(), 0)) {
                // A send failure stops sending; the runs already sent are still synced and read
                // below.
                error = pgError(h, nullptr);
                break;
            }
            ++sent;
            // Example: once 256 runs are ahead of their answers, a flush request and a flush push
            // them out and 128 answers are read, leaving 128 still ahead.
            if (sent - read >= 2 * Chunk) {
                PQsendFlushRequest(h);
                PQflush(h);
                for (int k = 0; k < Chunk; ++k, ++read)
                    readOne();
            }
        }
        // The sync closes the pipeline, and the server answers it with a PIPELINE_SYNC result.
        const bool synced = PQpipelineSync(h) == 1;
        // Takes each remaining run's answers; a run with nothing to read on a connection that has
        // gone bad ends the wait.
        for (; read < sent; ++read)
            if (!readOne() && PQstatus(h) == CONNECTION_BAD)
                break;
        // Reads up to the PIPELINE_SYNC marker. Two null results, or a connection gone bad, also
        // end the loop, so a missing marker cannot keep it waiting forever.
        for (int idle = 0; synced && idle < 2 && PQstatus(h) != CONNECTION_BAD;) {
            PGresult *r = PQgetResult(h);
            if (!r) {
                ++idle;
                continue;
            }
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_FATAL_ERROR && error.isEmpty())
                error = pgError(h, r);
            PQclear(r);
            if (st == PGRES_PIPELINE_SYNC)
                break;
        }
        if (!PQexitPipelineMode(h)) {
            // Answers left over (a run that failed to be sent): dropped, so the connection leaves
            // the pipeline either way.
            while (PGresult *r = PQgetResult(h))
                PQclear(r);
            if (!PQexitPipelineMode(h) && error.isEmpty())
                error = pgError(h, nullptr);
        }
        if (PQstatus(h) == CONNECTION_BAD && error.isEmpty())
            error = pgError(h, nullptr);
        // Rows counted before a failure are still reported by numRowsAffected(), since result_
        // stays empty after start().
        batchAffected_ = affected;
        // A connection gone bad counts as Unreachable whatever the SQLSTATE; otherwise the first
        // error's SQLSTATE picks the kind.
        if (!error.isEmpty())
            throw DbError(withSql(error, sql_),
                          PQstatus(h) == CONNECTION_BAD ? DbError::Kind::Unreachable
                                                        : pgStateKind(sqlState.isEmpty() ? nullptr : sqlState.constData()),
                          sqlState);
    }

    bool next() override
    {
        // row_ starts at -1, so the first call lands on row 0. After the last row it stays at
        // rows_ and keeps returning false.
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
    Cell cell(int i) const override
    {
        if (!onRow() || i < 0 || i >= int(columns_.size()))
            return {};
        return cellAt(result_.get(), i);
    }
    void cells(Cell *out, int n) const override
    {
        // When off a row, or asked for more columns than the result has, falls back to cell() one
        // by one, which gives Other for those columns.
        if (!onRow() || n > int(columns_.size())) {
            Statement::cells(out, n);
            return;
        }
        const PGresult *r = result_.get();
        for (int i = 0; i < n; ++i)
            out[i] = cellAt(r, i);
    }
    int columnCount() const override { return result_ ? PQnfields(result_.get()) : 0; }
    QString columnName(int i) const override { return QString::fromUtf8(PQfname(result_.get(), i)); }
    QMetaType columnType(int i) const override { return pgType(types_.at(size_t(i))); }
    int numRowsAffected() const override
    {
        // After a batch, or before any run, there is no result, and batchAffected_ holds the
        // batch's sum or -1.
        if (!result_)
            return batchAffected_;
        const char *n = PQcmdTuples(result_.get());
        // PQcmdTuples gives empty text for commands that have no row count, reported as -1.
        return *n ? std::atoi(n) : -1;
    }
    int rowCount() const override { return result_ ? rows_ : -1; }
    bool onRow() const override { return result_ && row_ >= 0 && row_ < rows_; }
    bool onlyReads() const override { return reads_; }

private:
    Cell cellAt(const PGresult *r, int i) const
    {
        Cell c;
        // A NULL cell carries no text.
        if (PQgetisnull(r, row_, i)) {
            c.kind = Cell::Kind::Null;
            return c;
        }
        c.text = PQgetvalue(r, row_, i);
        const CellShape shape = columns_[size_t(i)];
        if (shape.kind == Cell::Kind::Integer) {
            // The fast path reads the server's NUL-terminated text directly. When it declines,
            // from_chars reads the given length. If that also fails, the cell stays Other, with
            // its text and size set.
            if (const int n = integerText(c.text, c.integer); n > 0) {
                c.size = n;
            } else {
                c.size = PQgetlength(r, row_, i);
                if (std::from_chars(c.text, c.text + c.size, c.integer).ec != std::errc())
                    return c;
            }
            c.kind = Cell::Kind::Integer;
            c.width = shape.width;
            return c;
        }
        c.size = PQgetlength(r, row_, i);
        c.kind = shape.kind;
        return c;
    }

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

    void start()
    {
        result_.reset();
        batchAffected_ = -1;
        rows_ = 0;
        row_ = -1;
        reads_ = false;
        if (!prepared_)
            prepared_ = engine_->prepared(sql_);
        // prepared() throws on a closed engine only when it has to prepare; this check also stops
        // a statement that already had its prepared form before close().
        if (engine_->closed())
            throw DbError(withSql(QStringLiteral("The database connection is closed."), sql_));
    }

    // libpq's parameter arrays for one run: text in place, numbers written into buffers of this
    // statement, bytes in binary form. Throws DbError when the values do not fit the statement.
    void fill(const Params &params)
    {
        const Translated &t = prepared_->sql;
        // Named and positional values together must number exactly the statement's parameters.
        if (params.size() != t.count)
            throw DbError(withSql(QStringLiteral("Parameter count mismatch"), sql_));
        const size_t n = size_t(t.count);
        // The arrays are rebuilt on every run. A slot left as a null pointer, as a Null value
        // leaves it, is sent by libpq as NULL.
        values_.assign(n, nullptr);
        lengths_.assign(n, 0);
        formats_.assign(n, 0);
        numbers_.resize(n);
        given_.assign(n, false);
        int position = 0;
        for (int i = 0; i < params.size(); ++i) {
            const Param &v = params.at(i);
            int index = 0;
            if (v.name.isNull()) {
                // Positional values take slots in order from 0, whatever named values sit between
                // them.
                index = position++;
            } else {
                index = t.names.value(v.name) - 1;
                // Throws for a name the text does not have, or one given twice.
                if (index < 0 || given_[size_t(index)])
                    throw DbError(withSql(QStringLiteral("The statement has no parameter %1").arg(v.name), sql_));
            }
            const size_t k = size_t(index);
            given_[k] = true;
            switch (v.kind) {
            case Param::Kind::Null:
                break;
            case Param::Kind::Integer:
            case Param::Kind::Real: {
                char *b = numbers_[k].data();
                // Numbers are written as text into this slot's own 40-byte buffer, keeping one
                // byte for the terminating NUL. to_chars writes a double in the shortest form that
                // reads back exactly, with a point whatever the locale.
                const auto res = v.kind == Param::Kind::Integer ? std::to_chars(b, b + numbers_[k].size() - 1, v.integer)
                                                                : std::to_chars(b, b + numbers_[k].size() - 1, v.real);
                *res.ptr = '\0';
                values_[k] = b;
                lengths_[k] = int(res.ptr - b);
                break;
            }
            case Param::Kind::Text:
                // Text goes in text format, straight from the Param's own buffer, without a copy.
                values_[k] = v.text.c_str();
                lengths_[k] = int(v.text.size());
                break;
            case Param::Kind::Bytes:
                values_[k] = v.text.data();
                lengths_[k] = int(v.text.size());
                // Bytes go in binary format (1), so the server takes them as they are, without
                // bytea escaping.
                formats_[k] = 1;
                break;
            }
        }
    }

    std::vector<const char *> values_;
    int batchAffected_ = -1;
    std::vector<int> lengths_, formats_;
    std::vector<std::array<char, 40>> numbers_;
    std::vector<bool> given_;

    std::shared_ptr<PgEngine> engine_;
    QString sql_;
    std::shared_ptr<const PgPrepared> prepared_;
    // The whole result of the last run; null before any run and after a batch.
    std::shared_ptr<PGresult> result_;
    std::vector<Oid> types_;
    std::vector<CellShape> columns_;   // how cell() gives each column, by its type
    int rows_ = 0;
    // -1 until the first next().
    int row_ = -1;
    bool reads_ = false;
};

std::unique_ptr<Statement> PgEngine::statement(const QString &sql)
{
    // shared_from_this needs the engine to be owned by a shared_ptr, as Engine::postgres creates
    // it.
    return std::make_unique<PgStatement>(shared_from_this(), sql);
}

} // namespace

std::shared_ptr<Engine> Engine::postgres(const QVariant &handle, const Database *db)
{
    // The handle is taken only when its type name is one of the two spellings of libpq's
    // connection pointer.
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    // A null PGconn gives no engine.
    PGconn *h = *static_cast<PGconn *const *>(handle.constData());
    return h ? std::make_shared<PgEngine>(h, db) : nullptr;
}

} // namespace orv::detail
