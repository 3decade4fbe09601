/*
 * Wraps the raw SQLite and libpq connection handles that Qt's drivers expose in a QVariant as
 * Engine objects, which hand out Statement objects that bind Param values, run the text and read
 * rows back as QVariant or as Cell views. A statement's use runs exec() or execBatch(), then
 * next() with value() or cell() for each row; text and bytes parameters are bound in place, so the
 * caller's Params must stay untouched until the next run. Each statement holds its engine through
 * a shared_ptr, so the engine outlives all its statements. The SQLite engine caches idle prepared
 * statements by text and lends each one to a single LiteStatement, taking it back when that
 * statement is destroyed. The PostgreSQL engine rewrites "?" and ":name" placeholders as $n,
 * prepares the text on the server once and shares the result, and runs batches through libpq's
 * pipeline mode.
 */
#include "shared/db/EngineStatements.h"
#include "shared/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>
#include <QHash>
#include <QMutex>
#include <QTimeZone>
#include <array>
#include <charconv>
#include <limits>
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

// Joins an error message and the statement that raised it on two lines, trimming the message's
// surrounding whitespace so the SQL always starts its own line.
QString withSql(const QString &text, const QString &sql)
{
    return text.trimmed() + QLatin1Char('\n') + sql;
}

// The kind of SQLite's last fault on that connection. A database whose file or folder cannot be
// written often fails as an I/O fault on its journal rather than as "read-only".
DbError::Kind liteKind(sqlite3 *h)
{
    // Masking with 0xff reduces an extended result code to its primary one, so for example
    // SQLITE_IOERR_WRITE is still matched as SQLITE_IOERR.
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
        // A database with no file name (in-memory or temporary) skips the file checks and is
        // reported as Other.
        const char *name = sqlite3_db_filename(h, "main");
        if (name && *name) {
            const QFileInfo file(QString::fromUtf8(name));
            // ReadOnly when the file exists but cannot be written, or when its folder cannot be
            // written, because the journal beside the file is created in that folder.
            if ((file.exists() && !file.isWritable()) || !QFileInfo(file.absolutePath()).isWritable())
                return DbError::Kind::ReadOnly;
        }
        return DbError::Kind::Other;
    }
    default:
        return DbError::Kind::Other;
    }
}

// Text as UTF-8 into a buffer kept between runs (QString::toUtf8() would allocate every time).
void utf8Into(QStringView text, std::string &out)
{
    // Counts the leading ASCII units first; a text that is ASCII throughout takes the
    // byte-per-unit copy below and never sizes the buffer for the worst case.
    const qsizetype n = text.size();
    const char16_t *in = text.utf16();
    qsizetype ascii = 0;
    while (ascii < n && in[ascii] < 0x80)
        ++ascii;
    if (ascii == n) {   // nearly every text: one byte each, no room beyond it
        out.resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            out[size_t(i)] = char(in[i]);
        return;
    }
    // Three bytes per UTF-16 unit is the most any text needs: a BMP unit takes at most 3 bytes,
    // and a surrogate pair, which is two units, takes 4 bytes, fewer than the 6 reserved for it.
    out.resize(size_t(n) * 3);
    char *o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = in[i];
        if (c < 0x80) {
            *o++ = char(c);
            continue;
        }
        // Combines a high and a low surrogate into one code point; for example D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written as four bytes.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;   // a lone surrogate, as Qt's own conversion writes it
        // The lead byte is picked by range: below 0x800 two bytes, below 0x10000 three and above
        // that four. The final continuation byte, holding the lowest six bits, is written after
        // the branch for all three cases.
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
    // Shrinks the buffer to the bytes actually written, so the string's size is the UTF-8 length.
    out.resize(size_t(o - out.data()));
}

// Writes v as exactly width decimal digits, right to left and zero-padded, and returns the
// position after them; putDigits(o, 7, 2) writes "07", and digits above the width are dropped.
char *putDigits(char *o, int v, int width)
{
    for (int i = width - 1; i >= 0; --i, v /= 10)
        o[i] = char('0' + v % 10);
    return o + width;
}

} // namespace

// The stored layouts of Dialect::dateTimeValue() and dateValue(), written by hand for the years
// 1-9999 (every real one): QLocale's formatter costs more than the statement it feeds.
void dateTimeText(const QDateTime &dt, DbEngine engine, std::string &out)
{
    // The date and time are read in the value's own time spec, with no conversion to another zone.
    const QDate d = dt.date();
    const QTime t = dt.time();
    // A year outside 1 to 9999 does not fit four digits, so Dialect's formatter writes it instead.
    if (d.year() < 1 || d.year() > 9999) {
        utf8Into(Dialect(engine).dateTimeValue(dt).toString(), out);
        return;
    }
    // 23 characters for "yyyy-MM-dd HH:mm:ss.zzz": 4 + 1 + 2 + 1 + 2 for the date, 1 for the
    // space, then 2 + 1 + 2 + 1 + 2 + 1 + 3 for the time; year 5 is written as "0005".
    out.resize(23);
    char *o = putDigits(out.data(), d.year(), 4);
    *o++ = '-';
    o = putDigits(o, d.month(), 2);
    *o++ = '-';
    o = putDigits(o, d.day(), 2);
    *o++ = ' ';
    o = putDigits(o, t.hour(), 2);
    *o++ = ':';
    o = putDigits(o, t.minute(), 2);
    *o++ = ':';
    o = putDigits(o, t.second(), 2);
    *o++ = '.';
    putDigits(o, t.msec(), 3);
}

// The date alone in the "yyyy-MM-dd" layout, ten characters, with the same fallback to Dialect for
// years outside 1 to 9999.
void dateText(const QDate &d, DbEngine engine, std::string &out)
{
    if (d.year() < 1 || d.year() > 9999) {
        utf8Into(Dialect(engine).dateValue(d).toString(), out);
        return;
    }
    out.resize(10);
    char *o = putDigits(out.data(), d.year(), 4);
    *o++ = '-';
    o = putDigits(o, d.month(), 2);
    *o++ = '-';
    putDigits(o, d.day(), 2);
}

// A null view binds SQL NULL, while an empty but non-null view binds an empty text, so the two
// stay distinct in the database.
void Param::setText(QStringView v)
{
    if (v.isNull()) {
        kind = Kind::Null;
        return;
    }
    kind = Kind::Text;
    utf8Into(v, text);
}

// A null array binds NULL. Otherwise the bytes are copied into the same buffer that text uses, and
// the kind tells the two apart.
void Param::setBytes(const QByteArray &v)
{
    if (v.isNull()) {
        kind = Kind::Null;
        return;
    }
    kind = Kind::Bytes;
    text.assign(v.constData(), size_t(v.size()));
}

// As Qt's drivers bind them: bools and integers as integers, doubles as doubles, text as text,
// bytes as bytes; money as its units, date-times in the stored layout, dates and times in ISO
// form; a null text or bytes and an invalid date or time as NULL; anything else as its text.
void Param::setVariant(const QVariant &v, DbEngine engine)
{
    // The Money type's id is a runtime value, so it cannot be a case label and is looked up once,
    // then compared in the default branch.
    static const int moneyType = QMetaType::fromType<Money>().id();
    if (v.isNull()) {   // also an invalid one
        kind = Kind::Null;
        return;
    }
    const int id = v.metaType().id();
    switch (id) {
    case QMetaType::QString:
        setText(*static_cast<const QString *>(v.constData()));
        return;
    case QMetaType::QByteArray:
        setBytes(*static_cast<const QByteArray *>(v.constData()));
        return;
    case QMetaType::LongLong:
        setInteger(*static_cast<const qlonglong *>(v.constData()));
        return;
    case QMetaType::Int:
        setInteger(*static_cast<const int *>(v.constData()));
        return;
    // A bool is bound as the integer 0 or 1.
    case QMetaType::Bool:
        setInteger(*static_cast<const bool *>(v.constData()) ? 1 : 0);
        return;
    // The narrower and the 32-bit unsigned integer types all fit in qlonglong, so they are widened
    // through toLongLong().
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::Long:
        setInteger(v.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // An unsigned value above qlonglong's maximum has no signed 64-bit form and is bound as
        // its decimal digits; 18446744073709551615 becomes that text.
        if (u <= qulonglong(std::numeric_limits<qlonglong>::max()))
            setInteger(qlonglong(u));
        else
            setUtf8(QByteArray::number(u).constData(), size_t(QByteArray::number(u).size()));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        setReal(v.toDouble());
        return;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        // An invalid date binds NULL; a valid one binds its ISO text "yyyy-MM-dd".
        if (!d.isValid())
            kind = Kind::Null;
        else
            utf8Into(d.toString(Qt::ISODate), text), kind = Kind::Text;
        return;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        // A time keeps its milliseconds, as "HH:mm:ss.zzz".
        if (!t.isValid())
            kind = Kind::Null;
        else
            utf8Into(t.toString(QStringLiteral("HH:mm:ss.zzz")), text), kind = Kind::Text;
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // An invalid date-time binds NULL; a valid one goes through dateTimeText in the engine's
        // stored layout.
        if (!dt.isValid())
            kind = Kind::Null;
        else
            dateTimeText(dt, engine, text), kind = Kind::Text;
        return;
    }
    default:
        if (id == moneyType) {
            setInteger(v.value<Money>().raw());
            return;
        }
        setText(v.toString());
        if (kind == Kind::Null)   // a type without a text is bound as an empty one, as before
            kind = Kind::Text, text.clear();
        return;
    }
}

// Turns a bound value back into a QVariant: NULL as a null QVariant typed QString, which matches
// how both engines read a NULL column back, and text decoded from UTF-8.
QVariant Param::toVariant() const
{
    switch (kind) {
    case Kind::Null: return QVariant(QMetaType::fromType<QString>());
    case Kind::Integer: return QVariant(integer);
    case Kind::Real: return QVariant(real);
    case Kind::Text: return QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())));
    case Kind::Bytes: return QVariant(QByteArray(text.data(), qsizetype(text.size())));
    }
    // Reached only for a kind outside the enumeration; the result is an invalid QVariant.
    return {};
}

namespace {

// --- SQLite ----------------------------------------------------------------------------------

class LiteEngine : public Engine, public std::enable_shared_from_this<LiteEngine> {
public:
    // unlocked_ is true when the connection has no mutex of its own, which is when liteValue and
    // liteCell may read columns through sqlite3_column_value().
    explicit LiteEngine(sqlite3 *h) : h_(h), unlocked_(sqlite3_db_mutex(h) == nullptr) {}
    ~LiteEngine() override { close(); }
    std::unique_ptr<Statement> statement(const QString &sql) override;
    // Repeat calls do nothing. Lent statements are finalized here as well; a LiteStatement still
    // holding one finds closed() true on its next exec, and its give() returns without touching
    // the pointer because lent_ has been emptied.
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
        // A cache hit moves the statement from idle_ to lent_, so it is never handed to two
        // LiteStatements at once; a second user of the same text while the first holds it gets a
        // freshly prepared statement.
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
        // Only whitespace and semicolons may follow the first statement: "SELECT 1;  " passes,
        // while "SELECT 1; SELECT 2" is finalized and rejected, since the step runs only the first
        // statement.
        for (; tail && *tail; ++tail) {
            if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';') {
                sqlite3_finalize(s);
                throw DbError(withSql(QStringLiteral("Unable to execute multiple statements at a time"), sql));
            }
        }
        // A text holding only whitespace or comments prepares to a null statement, which is
        // returned without being lent.
        if (s)
            lent_.insert(s);
        return s;
    }

    // Ignores a statement that is not in lent_, for example one already finalized by close(), so
    // nothing is finalized twice. The reset and clearing of bindings drop the SQLITE_STATIC
    // pointers into the caller's Param buffers before the statement sits idle.
    void give(const QString &sql, sqlite3_stmt *s)
    {
        QMutexLocker lock(&mutex_);
        if (closed_ || !lent_.erase(s))
            return;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        // When the cache holds CacheLimit statements, or already holds one for this text from
        // another user, the returned statement is finalized instead of kept.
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
    // Text to a statement ready for reuse, at most one for each text.
    QHash<QString, sqlite3_stmt *> idle_;
    // Statements currently held by LiteStatements; give() accepts only these, and close()
    // finalizes them.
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
            // NULL becomes a null QVariant typed QString.
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB: {
            const auto *b = static_cast<const char *>(sqlite3_value_blob(v));
            return QVariant(QByteArray(b, sqlite3_value_bytes(v)));
        }
        default: {
            // The text is fetched before its byte count, since sqlite3_value_bytes() reports the
            // length of the form last fetched; any type not handled above is read as text.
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

// Returns a view, not a copy: the text pointer points into SQLite's row and lasts only until the
// statement is stepped, reset or finalized. A blob keeps the Cell's default kind, so the caller
// must read it through value().
Cell liteCell(sqlite3_stmt *s, int i, bool unlocked)
{
    Cell c;
    if (unlocked) {
        sqlite3_value *v = sqlite3_column_value(s, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: c.kind = Cell::Kind::Integer, c.integer = sqlite3_value_int64(v); break;
        case SQLITE_FLOAT: c.kind = Cell::Kind::Real, c.real = sqlite3_value_double(v); break;
        case SQLITE_NULL: c.kind = Cell::Kind::Null; break;
        case SQLITE_TEXT:
            c.kind = Cell::Kind::Text;
            c.text = reinterpret_cast<const char *>(sqlite3_value_text(v));
            c.size = sqlite3_value_bytes(v);
            break;
        default: break;
        }
        return c;
    }
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: c.kind = Cell::Kind::Integer, c.integer = sqlite3_column_int64(s, i); break;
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
    // The shared_ptr keeps the engine, and with it the connection, alive as long as this statement
    // exists.
    LiteStatement(std::shared_ptr<LiteEngine> engine, const QString &sql) : engine_(std::move(engine)), sql_(sql) {}
    ~LiteStatement() override
    {
        // Returns the lent statement to the engine's cache, where it is reset and may be kept for
        // the next statement of the same text.
        if (s_)
            engine_->give(sql_, s_);
    }

    void exec(const Params &params) override
    {
        // take() runs once per LiteStatement; prepared_ records that it ran even when it returned
        // null for an empty text, so such a text is not prepared again on each run.
        if (!s_ && !prepared_) {
            s_ = engine_->take(sql_);
            prepared_ = true;
        }
        if (engine_->closed())
            throw DbError(withSql(QStringLiteral("The database connection is closed."), sql_));
        // Clears everything left by the previous run before anything can throw, so a failed run
        // never leaves old rows readable.
        streaming_ = buffered_ = pending_ = current_ = false;
        rows_.clear();
        row_ = -1;
        affected_ = -1;
        // An empty text runs as nothing, accepting only an empty parameter list.
        if (!s_) {
            if (!params.isEmpty())
                throw DbError(withSql(QStringLiteral("Parameter count mismatch"), sql_));
            return;
        }
        // Ends any stream the previous run left open before new values are bound.
        sqlite3_reset(s_);
        // The count is the parameter number, not the number of names, so the given Params must
        // match it exactly whether they are named or not.
        const int count = sqlite3_bind_parameter_count(s_);
        if (params.size() != count)
            throw DbError(withSql(QStringLiteral("Parameter count mismatch"), sql_));
        // Text and bytes are bound in place (SQLITE_STATIC): the caller keeps the values untouched
        // until the next run.
        int position = 0;
        for (int i = 0; i < count; ++i) {
            const Param &v = params.at(i);
            int index;
            // Unnamed parameters take positions 1, 2 and so on in their order of appearance. A
            // named one is looked up by its name, prefix included (":id"), and an unknown name
            // throws.
            if (v.name.isNull()) {
                index = ++position;
            } else {
                index = sqlite3_bind_parameter_index(s_, v.name.toUtf8().constData());
                if (index == 0)
                    throw DbError(withSql(QStringLiteral("The statement has no parameter %1").arg(v.name), sql_));
            }
            bindAt(index, v);
        }
        const int rc = sqlite3_step(s_);
        // Read once per run: the first step may have prepared the statement anew (the schema
        // changed), with another number of columns for a "SELECT *".
        columns_ = sqlite3_column_count(s_);
        if (rc == SQLITE_ROW) {
            // A read-only statement that produced a row stays open and streams; pending_ marks
            // that this first row is already stepped, so the first next() returns it without
            // stepping again.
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
        // Only writes report a count; a read keeps -1. sqlite3_changes() gives the rows of the
        // last INSERT, UPDATE or DELETE completed on the connection.
        if (!sqlite3_stmt_readonly(s_))
            affected_ = sqlite3_changes(engine_->handle());
        // Resetting ends the statement so it holds no lock once exec returns.
        sqlite3_reset(s_);
    }

    // Runs the first count entries of runs one after another; count must not exceed runs.size().
    // Each run's count is summed with -1 taken as 0, so runs reporting 1, 1 and -1 give 2. A count
    // of 0 sets 0 without running anything, and the rows of the last run stay readable.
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
        // Buffered rows advance an index into rows_; with 2 rows, next() gives true, true, then
        // false.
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
        // A further row leaves current_ true from the previous row.
        if (rc == SQLITE_ROW)
            return true;
        streaming_ = current_ = false;
        if (rc != SQLITE_DONE)
            fail();
        // Once the rows are done, the reset releases the read the statement held on the database.
        sqlite3_reset(s_);
        return false;
    }

    QVariant value(int i) const override
    {
        // The unsigned cast makes a negative index fail the same bound check; -1 becomes a huge
        // value.
        if (!current_ || uint(i) >= uint(columns_))
            return {};
        if (buffered_)
            return rows_[row_].at(i);
        return liteValue(s_, i, engine_->unlocked());
    }
    Cell cell(int i) const override
    {
        // Buffered rows are stored as QVariants and have no view to offer, so a default Cell tells
        // the caller to use value().
        if (!current_ || buffered_ || uint(i) >= uint(columns_))
            return {};
        return liteCell(s_, i, engine_->unlocked());
    }

    int columnCount() const override { return columns_; }
    QString columnName(int i) const override { return QString::fromUtf8(sqlite3_column_name(s_, i)); }
    // The declared type is lowercased and matched exactly, so "INTEGER" gives int and
    // "NUMERIC(10,2)" gives double, while "BIGINT" and "VARCHAR(20)" give QString. A column
    // without a declared type, such as an expression, is judged by value(), which gives QString
    // when no row is current.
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
    // Text and bytes pass their byte length explicitly, so embedded zero bytes are kept, and
    // SQLITE_STATIC binds them without a copy.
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

    // The message and kind are read before the reset so they describe the failed step. The state
    // is then cleared so that next() and value() report no row after the throw.
    [[noreturn]] void fail()
    {
        const QString text = QString::fromUtf8(sqlite3_errmsg(engine_->handle()));
        const DbError::Kind kind = liteKind(engine_->handle());
        sqlite3_reset(s_);
        streaming_ = buffered_ = pending_ = current_ = false;
        rows_.clear();
        throw DbError(withSql(text, sql_), kind);
    }

    std::shared_ptr<LiteEngine> engine_;
    QString sql_;
    sqlite3_stmt *s_ = nullptr;
    int columns_ = 0;
    bool prepared_ = false;
    bool streaming_ = false, pending_ = false, current_ = false, buffered_ = false;
    std::vector<QVariantList> rows_;
    int row_ = -1;
    int affected_ = -1;
};

// shared_from_this() requires the engine to be owned by a shared_ptr, which Engine::sqlite()
// provides through make_shared.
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
    // UTF-8 text with every placeholder rewritten as $n.
    QByteArray text;
    // The number of distinct parameters, so the largest $n used.
    int count = 0;
    QHash<QString, int> names;   // ":name" -> index
};

// For example "a = ? AND b = :b OR c = :b" becomes "a = $1 AND b = $2 OR c = $2" with a count of 2
// and ":b" mapped to 2.
Translated translate(const QString &sql)
{
    Translated t;
    const QByteArray in = sql.toUtf8();
    const int n = int(in.size());
    t.text.reserve(n + 16);
    auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); };
    for (int i = 0; i < n;) {
        const char c = in[i];
        // Copies everything up to the matching quote. A doubled quote inside ('it''s') closes and
        // reopens the run, so it is still copied whole, and an unterminated quote copies the rest
        // of the text.
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n && in[j] != c)
                ++j;
            t.text.append(in.constData() + i, std::min(j + 1, n) - i);
            i = j + 1;
        } else if (c == '-' && i + 1 < n && in[i + 1] == '-') {
            // A line comment is copied up to its newline; the newline itself is copied by the
            // plain-character branch on the next pass.
            int j = in.indexOf('\n', i);
            j = j < 0 ? n : j;
            t.text.append(in.constData() + i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && in[i + 1] == '*') {
            // An unterminated block comment copies the rest of the text.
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
            // QHash returns 0 for a missing name and indexes start at 1, so 0 marks a name not
            // seen before.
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

// Shared between the cache and the statements using it, so a statement keeps its prepared form
// even after the cache drops it.
struct PgPrepared {
    Translated sql;
    QByteArray name;   // empty: runs as it is (no parameters)
};

// Prefers the result's own message, falls back to the connection's, and never returns an empty
// text.
QString pgError(PGconn *h, const PGresult *r)
{
    const char *e = r ? PQresultErrorMessage(r) : nullptr;
    QString text = QString::fromUtf8(e && *e ? e : PQerrorMessage(h)).trimmed();
    return text.isEmpty() ? QStringLiteral("Unknown database error") : text;
}

// The kind of a failed statement by its SQLSTATE (the texts are in the server's language).
// The kind of a PostgreSQL fault by its SQLSTATE; Other for one of no kind of its own.
DbError::Kind pgStateKind(const char *state)
{
    // Whole classes are matched by prefix: "08006" gives Unreachable, while "23505" and "22001"
    // give Constraint.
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

// When the SQLSTATE names no kind, a connection in CONNECTION_BAD state is taken as Unreachable;
// this covers a null result after the server went away.
DbError::Kind pgKind(PGconn *h, const PGresult *r)
{
    const DbError::Kind kind = pgStateKind(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
    if (kind != DbError::Kind::Other)
        return kind;
    return PQstatus(h) == CONNECTION_BAD ? DbError::Kind::Unreachable : DbError::Kind::Other;
}

class PgEngine : public Engine, public std::enable_shared_from_this<PgEngine> {
public:
    // db_ is read only for the transaction depth; the Database must outlive this engine.
    PgEngine(PGconn *h, const Database *db) : h_(h), db_(db) {}
    std::unique_ptr<Statement> statement(const QString &sql) override;
    // Marks the engine closed and empties the cache; nothing is deallocated on the server, and
    // statements already holding a PgPrepared keep it.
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
        // A cache hit shares the same PgPrepared and skips the server round trip.
        if (auto p = cache_.value(sql))
            return p;
        auto p = std::make_shared<PgPrepared>();
        p->sql = translate(sql);
        // Only texts with parameters are prepared on the server, under "orv_" and a counter that
        // is never reused on this connection. A failed prepare caches nothing, and its number
        // stays consumed.
        if (p->sql.count > 0) {
            p->name = "orv_" + QByteArray::number(++counter_);
            // With no types given, the server infers each parameter's type from the statement.
            PGresult *r = PQprepare(h_, p->name.constData(), p->sql.text.constData(), p->sql.count, nullptr);
            const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
            const QString error = ok ? QString() : pgError(h_, r);
            const DbError::Kind kind = ok ? DbError::Kind::Other : pgKind(h_, r);
            PQclear(r);
            if (!ok)
                throw DbError(withSql(error, sql), kind);
        }
        // A full cache drops one entry first; QHash has no order, so the dropped entry is an
        // arbitrary one, not the oldest.
        if (cache_.size() >= CacheLimit)
            forget(cache_.begin().key());
        cache_.insert(sql, p);
        return p;
    }

    // Drops a statement the server no longer runs as prepared (the table changed under it).
    void forget(const QString &sql)
    {
        // Requires mutex_ held; forgetLocked() takes it. The DEALLOCATE is sent only outside any
        // transaction, so it neither joins the caller's transaction nor runs in an aborted one;
        // otherwise the server keeps the statement under a name that is not used again. The
        // command's outcome is ignored.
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
    // Judged by the Database's own transaction depth, not by libpq's transaction status.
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

// The QMetaType reported for a column's type; numeric is reported as double although pgValue reads
// its value as text.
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
    // Fraction digits are scaled by 100, 10 and 1 and anything beyond three is cut, so ".123456"
    // gives 123 ms and ".5" gives 500 ms.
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
    // A layout other than four digits, dash, two, dash, two, such as a five-digit year, falls back
    // to Qt's ISO parser.
    if (len < 10 || p[4] != '-' || p[7] != '-' || digits(p, 4) < 0)
        return QDate::fromString(QString::fromLatin1(p, len), Qt::ISODate);
    return QDate(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2));
}

// Reads libpq's text result format, since every query here asks for text results. A NULL becomes a
// null QVariant of the column's mapped type.
QVariant pgValue(const PGresult *r, int row, int col, Oid oid)
{
    if (PQgetisnull(r, row, col))
        return QVariant(pgType(oid));
    const char *p = PQgetvalue(r, row, col);
    const int len = PQgetlength(r, row, col);
    switch (oid) {
    case BoolOid:
        // The server writes booleans as 't' or 'f'.
        return QVariant(p[0] == 't');
    case Int2Oid:
    case Int4Oid:
    case OidOid: {
        int v = 0;
        // A text that from_chars cannot read leaves the value at 0.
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
            // A text from_chars could not read is taken as NaN when it contains "nan", otherwise
            // as an infinity with its sign.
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
        // The fast path splits "yyyy-MM-dd HH:MM:SS[.ffffff]" at the space and builds a local
        // QDateTime; any other form goes to Qt's ISO parser.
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
        // The server may write the offset as a bare hour ("+02"), which gets ":00" appended so
        // Qt's ISO parser accepts it; an offset with minutes such as "+05:30" is left as it is.
        // The result is converted to local time.
        if (s.size() > 3 && (s.at(s.size() - 3) == QLatin1Char('+') || s.at(s.size() - 3) == QLatin1Char('-')))
            s += QStringLiteral(":00");
        return QVariant(QDateTime::fromString(s, Qt::ISODateWithMs).toLocalTime());
    }
    case ByteaOid: {
        size_t n = 0;
        // PQunescapeBytea decodes the server's text form of bytea into a buffer libpq allocates,
        // which is copied and then freed with PQfreemem.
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

    void exec(const Params &params) override
    {
        // Clears the previous result and gets the prepared form on the first run of this
        // statement.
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
            // Binds the values into the parameter arrays, then runs the prepared form with text
            // results (result format 0).
            fill(params);
            r = PQexecPrepared(engine_->handle(), prepared_->name.constData(), t.count, values_.data(), lengths_.data(),
                               formats_.data(), 0);
            if (stale(r)) {
                // The server cannot run the prepared form any more (its table changed): prepared
                // again and run once more, which is safe only outside a transaction (the failed
                // run changed nothing, and no transaction was aborted by it).
                PQclear(r);
                // The old form is forgotten first so that prepared() makes a new one under a new
                // name.
                engine_->forgetLocked(sql_);
                prepared_ = engine_->prepared(sql_);
                r = PQexecPrepared(engine_->handle(), prepared_->name.constData(), t.count, values_.data(), lengths_.data(),
                                   formats_.data(), 0);
            }
        }
        // A null result, for example after lost memory or a lost connection, is treated as a fatal
        // error.
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) {
            const QString error = pgError(engine_->handle(), r);
            const DbError::Kind kind = pgKind(engine_->handle(), r);
            // A stale form met inside a transaction is not retried, but it is still dropped so the
            // next run after the transaction prepares it anew.
            const bool drop = r && isStale(r);
            const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
            // The SQLSTATE points into the result, so it is copied before PQclear frees that
            // result.
            QByteArray sqlState = state ? QByteArray(state) : QByteArray();
            PQclear(r);
            if (drop)
                engine_->forgetLocked(sql_);
            throw DbError(withSql(error, sql_), kind, std::move(sqlState));
        }
        // The result stays owned by the statement, freed through PQclear, until the next run; row
        // and column reads point into it.
        result_.reset(r, PQclear);
        rows_ = PQntuples(r);
        const int n = PQnfields(r);
        types_.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            types_[size_t(i)] = PQftype(r, i);
        // Only a result whose command tag starts with SELECT counts as a read; "INSERT ...
        // RETURNING" returns rows with the tag "INSERT 0 1", so it does not.
        reads_ = st == PGRES_TUPLES_OK && PQcmdStatus(r) && std::strncmp(PQcmdStatus(r), "SELECT", 6) == 0;
    }

    void execBatch(const std::vector<Params> &runs, int count) override
    {
        start();
        PGconn *h = engine_->handle();
        // The fallback runs each entry through exec() and sums the counts with -1 taken as 0. It
        // then drops the last result so numRowsAffected() reports the sum.
        const auto oneByOne = [&] {
            int affected = 0;
            for (int i = 0; i < count; ++i) {
                exec(runs[size_t(i)]);
                affected += std::max(0, numRowsAffected());
            }
            result_.reset();
            batchAffected_ = affected;
        };
        // The pipeline is used only for two or more runs of a text with parameters, on a
        // connection not already in pipeline mode.
        if (count <= 1 || prepared_->sql.count == 0 || PQpipelineStatus(h) != PQ_PIPELINE_OFF) {
            oneByOne();
            return;
        }
        // Every run checked before anything is sent: a pipeline is not left half sent.
        for (int i = 0; i < count; ++i)
            if (runs[size_t(i)].size() != prepared_->sql.count)
                throw DbError(withSql(QStringLiteral("Parameter count mismatch"), sql_));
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
        const auto readOne = [&] {
            bool any = false;
            // In pipeline mode PQgetResult() returns each query's results followed by a null, so
            // one call of readOne drains one run.
            while (PGresult *r = PQgetResult(h)) {
                any = true;
                const ExecStatusType st = PQresultStatus(r);
                if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
                    const char *n = PQcmdTuples(r);
                    // Counts come from the command tag, with an empty tag counted as 0. Only the
                    // first real error is kept; PGRES_PIPELINE_ABORTED marks runs skipped after an
                    // earlier failure and is not an error of its own.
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
        int sent = 0, read = 0;
        for (int i = 0; i < count; ++i) {
            fill(runs[size_t(i)]);
            if (!PQsendQueryPrepared(h, prepared_->name.constData(), prepared_->sql.count, values_.data(), lengths_.data(),
                                     formats_.data(), 0)) {
                // A send failure stops sending; the runs already sent are still read below.
                error = pgError(h, nullptr);
                break;
            }
            ++sent;
            // Once 256 runs are unanswered, a flush is asked for and 128 answers are read, so no
            // more than 256 runs are ever in flight.
            if (sent - read >= 2 * Chunk) {
                PQsendFlushRequest(h);
                PQflush(h);
                for (int k = 0; k < Chunk; ++k, ++read)
                    readOne();
            }
        }
        // The sync closes the pipeline so the server runs and answers everything sent.
        const bool synced = PQpipelineSync(h) == 1;
        // Reads the answers of the runs still unread, stopping early if the connection is lost.
        for (; read < sent; ++read)
            if (!readOne() && PQstatus(h) == CONNECTION_BAD)
                break;
        // Reads on to the sync's own result, keeping a fatal error met on the way; two empty reads
        // in a row end the wait.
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
        // Leaving pipeline mode fails while answers are still pending.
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
        // The count is recorded even when the batch throws. A lost connection is reported as
        // Unreachable, and otherwise the kind comes from the first error's SQLSTATE.
        batchAffected_ = affected;
        if (!error.isEmpty())
            throw DbError(withSql(error, sql_),
                          PQstatus(h) == CONNECTION_BAD ? DbError::Kind::Unreachable
                                                        : pgStateKind(sqlState.isEmpty() ? nullptr : sqlState.constData()),
                          sqlState);
    }

    bool next() override
    {
        // row_ starts at -1 and stops at rows_; with 2 rows, next() returns true, true, then false
        // and stays at 2.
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
    // The text and size point into the result and last until the next run. Integer columns are
    // parsed into integer, and a text that fails to parse keeps the Cell's default kind. Dates,
    // times and timestamps carry their raw text under their own kinds, while bool, bytea, float
    // and timestamptz keep the default kind, which sends the caller to value().
    Cell cell(int i) const override
    {
        Cell c;
        if (!onRow() || i < 0 || i >= int(types_.size()))
            return c;
        const PGresult *r = result_.get();
        if (PQgetisnull(r, row_, i)) {
            c.kind = Cell::Kind::Null;
            return c;
        }
        c.text = PQgetvalue(r, row_, i);
        c.size = PQgetlength(r, row_, i);
        switch (types_[size_t(i)]) {
        case Int2Oid:
        case Int4Oid:
        case Int8Oid:
        case OidOid:
            if (std::from_chars(c.text, c.text + c.size, c.integer).ec == std::errc())
                c.kind = Cell::Kind::Integer;
            break;
        case BoolOid:
        case ByteaOid:
        case Float4Oid:
        case Float8Oid:
        case TimestampTzOid:
            break;
        case DateOid: c.kind = Cell::Kind::Day; break;
        case TimeOid: c.kind = Cell::Kind::TimeOfDay; break;
        case TimestampOid: c.kind = Cell::Kind::Stamp; break;
        default: c.kind = Cell::Kind::Text; break;
        }
        return c;
    }
    int columnCount() const override { return result_ ? PQnfields(result_.get()) : 0; }
    QString columnName(int i) const override { return QString::fromUtf8(PQfname(result_.get(), i)); }
    QMetaType columnType(int i) const override { return pgType(types_.at(size_t(i))); }
    // Without a result, as after a batch, this gives the batch sum, or -1 after start(). A tag
    // with no count, such as that of CREATE, gives -1.
    int numRowsAffected() const override
    {
        if (!result_)
            return batchAffected_;
        const char *n = PQcmdTuples(result_.get());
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
    // A stale form is retried only outside a transaction.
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
        // prepared() throws on a closed engine itself; the check after it catches a statement
        // whose form was prepared before close().
        if (!prepared_)
            prepared_ = engine_->prepared(sql_);
        if (engine_->closed())
            throw DbError(withSql(QStringLiteral("The database connection is closed."), sql_));
    }

    // libpq's parameter arrays for one run: text in place, numbers written into buffers of this
    // statement, bytes in binary form. Throws DbError when the values do not fit the statement.
    void fill(const Params &params)
    {
        const Translated &t = prepared_->sql;
        if (params.size() != t.count)
            throw DbError(withSql(QStringLiteral("Parameter count mismatch"), sql_));
        const size_t n = size_t(t.count);
        // The arrays are rebuilt for each run with count entries. A NULL leaves its value pointer
        // null, which libpq sends as SQL NULL.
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
                index = position++;
            } else {
                // Names map to their $n, so the array index is one less. A missing name gives -1,
                // and given_ rejects a named parameter bound twice.
                index = t.names.value(v.name) - 1;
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
                // to_chars may use all but the last byte, which keeps room for the terminator; the
                // longest 64-bit integer takes 20 characters and the shortest round-trip double at
                // most 24, both within 40.
                const auto res = v.kind == Param::Kind::Integer ? std::to_chars(b, b + numbers_[k].size() - 1, v.integer)
                                                                : std::to_chars(b, b + numbers_[k].size() - 1, v.real);
                *res.ptr = '\0';
                values_[k] = b;
                lengths_[k] = int(res.ptr - b);
                break;
            }
            case Param::Kind::Text:
                // Text goes in text format from the caller's buffer, so that buffer must stay
                // unchanged until the query has been sent.
                values_[k] = v.text.c_str();
                lengths_[k] = int(v.text.size());
                break;
            case Param::Kind::Bytes:
                values_[k] = v.text.data();
                lengths_[k] = int(v.text.size());
                // Bytes go in binary format (1), with their length given, so they need no
                // escaping.
                formats_[k] = 1;
                break;
            }
        }
    }

    // Parallel parameter arrays indexed by $n minus one, handed straight to libpq.
    std::vector<const char *> values_;
    int batchAffected_ = -1;
    std::vector<int> lengths_, formats_;
    // Holds the decimal text of each number parameter; values_ points into it.
    std::vector<std::array<char, 40>> numbers_;
    std::vector<bool> given_;

    std::shared_ptr<PgEngine> engine_;
    QString sql_;
    // This statement's prepared form, shared with the engine's cache.
    std::shared_ptr<const PgPrepared> prepared_;
    // The last run's result.
    std::shared_ptr<PGresult> result_;
    // The last result's column type numbers.
    std::vector<Oid> types_;
    // The row count and the cursor, which starts at -1 before the first next().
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
    // Qt's SQLite driver tags its handle as "sqlite3*"; any other type, or a null handle, gives no
    // engine.
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    return h ? std::make_shared<LiteEngine>(h) : nullptr;
}

std::shared_ptr<Engine> Engine::postgres(const QVariant &handle, const Database *db)
{
    // Either of two type names is accepted for a libpq handle. make_shared is required, since each
    // statement reaches its engine through shared_from_this().
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    PGconn *h = *static_cast<PGconn *const *>(handle.constData());
    return h ? std::make_shared<PgEngine>(h, db) : nullptr;
}

} // namespace orv::detail
