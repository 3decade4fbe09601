#include "shared/db/Database.h"
#include "shared/db/Schema.h"
#include "shared/db/EngineStatements.h"
#include "shared/db/Vigia.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QTimeZone>
#include <chrono>
#include <optional>
#include <dlfcn.h>
#include <unistd.h>
#include <pwd.h>

namespace orv {

using detail::Param;
using detail::Params;

namespace {

const char *DateTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";
const char *DateFormat = "yyyy-MM-dd";
const char *TimeFormat = "HH:mm:ss.zzz";
const QDate TimeOfDayDay(1900, 1, 1);

QString errorText(const QSqlError &e)
{
    // The database's own text first; the driver's only when it adds something.
    const QString db = e.databaseText().trimmed();
    const QString drv = e.driverText().trimmed();
    if (db.isEmpty())
        return drv.isEmpty() ? QStringLiteral("Unknown database error") : drv;
    if (drv.isEmpty() || db.contains(drv))
        return db;
    return db + QStringLiteral(" (") + drv + QLatin1Char(')');
}

QString systemUser()
{
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// A server behind a path that drops packets is noticed by the kernel as well: keepalives while
// idle, and a limit on data left unacknowledged (both for TCP only; a socket folder has neither).
QString pgSocketOptions()
{
    return QStringLiteral("keepalives=1;keepalives_idle=10;keepalives_interval=3;keepalives_count=3;tcp_user_timeout=10000");
}

QByteArray pgQuoted(const QString &v)
{
    QByteArray out = "'";
    for (const char c : v.toUtf8()) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    return out + "'";
}

// The connection's parameters as libpq takes them, for the check that the server answers.
QByteArray pgConninfo(const QString &host, int port, const ConnectionParams &p)
{
    QByteArray c;
    if (!host.isEmpty())
        c += "host=" + pgQuoted(host) + ' ';
    if (port > 0)
        c += "port=" + QByteArray::number(port) + ' ';
    c += "dbname=" + pgQuoted(p.database.trimmed()) + ' ';
    c += "user=" + pgQuoted(p.systemAuth ? systemUser() : p.user) + ' ';
    if (!p.systemAuth && !p.password.isEmpty())
        c += "password=" + pgQuoted(p.password) + ' ';
    return c + "connect_timeout=2";
}

// An SQLite file starts with this header; an empty file is a database not yet written.
bool hasSqliteHeader(const QString &path, bool *empty)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(16);
    *empty = head.isEmpty();
    return head == QByteArray("SQLite format 3\0", 16);
}

// SQLite's NOCASE folds ASCII letters only ("Ñ" and "ñ" differ). Every connection of ours replaces
// it with a collation that ignores the case of every letter, so names and codes compare and stay
// unique as on PostgreSQL's citext. The library is the one Qt's driver loaded; its C interface
// is stable, so it is reached by name rather than by a build-time dependency.
struct sqlite3;
using CreateCollation = int (*)(sqlite3 *, const char *, int, void *,
                                int (*)(void *, int, const void *, int, const void *), void (*)(void *));
constexpr int SqliteUtf8 = 1;   // SQLITE_UTF8, the encoding of our files

int compareNoCase(void *, int lenA, const void *a, int lenB, const void *b)
{
    const auto *pa = static_cast<const unsigned char *>(a);
    const auto *pb = static_cast<const unsigned char *>(b);
    // Identical bytes are equal under any folding and ASCII letters are folded in place, so only
    // a difference at a letter beyond ASCII goes through QString, from the start of that letter:
    // a sort or grouping by names such as "Artículo 12" compares equal ones at every step.
    const int n = std::min(lenA, lenB);
    int i = 0;
    for (; i < n; ++i) {
        unsigned char ca = pa[i], cb = pb[i];
        if (ca == cb)
            continue;
        if ((ca | cb) & 0x80)
            break;
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i == n && ((i == lenA || !(pa[i] & 0x80)) && (i == lenB || !(pb[i] & 0x80))))
        return lenA == lenB ? 0 : (lenA < lenB ? -1 : 1);
    while (i > 0 && (pa[i - 1] & 0x80) && ((i < lenA && (pa[i] & 0xC0) == 0x80) || (i < lenB && (pb[i] & 0xC0) == 0x80)))
        --i;   // back to the first byte of the letter that differs
    const QString sa = QString::fromUtf8(reinterpret_cast<const char *>(pa) + i, lenA - i);
    const QString sb = QString::fromUtf8(reinterpret_cast<const char *>(pb) + i, lenB - i);
    const int c = sa.compare(sb, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// LIKE folds ASCII only as well; it is replaced the same way (X LIKE P is like(P, X[, escape])).
struct sqlite3_context;
struct sqlite3_value;
using ScalarFn = void (*)(sqlite3_context *, int, sqlite3_value **);
using CreateFunction = int (*)(sqlite3 *, const char *, int, int, void *, ScalarFn,
                               void (*)(sqlite3_context *, int, sqlite3_value **), void (*)(sqlite3_context *), void (*)(void *));
constexpr int SqliteDeterministic = 0x800;
constexpr int SqliteNull = 5;

struct SqliteApi {
    CreateCollation createCollation = nullptr;
    CreateFunction createFunction = nullptr;
    const unsigned char *(*valueText)(sqlite3_value *) = nullptr;
    int (*valueBytes)(sqlite3_value *) = nullptr;
    int (*valueType)(sqlite3_value *) = nullptr;
    void (*resultInt)(sqlite3_context *, int) = nullptr;
    void (*resultNull)(sqlite3_context *) = nullptr;
    void (*resultError)(sqlite3_context *, const char *, int) = nullptr;
    bool complete() const
    {
        return createCollation && createFunction && valueText && valueBytes && valueType && resultInt && resultNull && resultError;
    }
};

const SqliteApi &sqliteApi()
{
    static const SqliteApi api = [] {
        SqliteApi a;
        void *lib = dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib)
            return a;
        const auto sym = [lib](auto &fn, const char *name) { fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name)); };
        sym(a.createCollation, "sqlite3_create_collation_v2");
        sym(a.createFunction, "sqlite3_create_function_v2");
        sym(a.valueText, "sqlite3_value_text");
        sym(a.valueBytes, "sqlite3_value_bytes");
        sym(a.valueType, "sqlite3_value_type");
        sym(a.resultInt, "sqlite3_result_int");
        sym(a.resultNull, "sqlite3_result_null");
        sym(a.resultError, "sqlite3_result_error");
        return a;
    }();
    return api;
}

QString argText(sqlite3_value *v)
{
    const SqliteApi &api = sqliteApi();
    const unsigned char *t = api.valueText(v);
    return QString::fromUtf8(reinterpret_cast<const char *>(t), api.valueBytes(v)).toCaseFolded();
}

// "%" any run, "_" one character, the escape character takes the next one literally.
bool likeMatch(const QString &pattern, const QString &text, QChar escape)
{
    qsizetype p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar c = pattern.at(p);
            if (c == escape && p + 1 < pattern.size()) {
                if (pattern.at(p + 1) == text.at(t)) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c == QLatin1Char('%') && c != escape) {
                starP = ++p;
                starT = t;
                continue;
            } else if ((c == QLatin1Char('_') && c != escape) || c == text.at(t)) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

// The same match on plain ASCII bytes, letters folded in place (nearly every name and code):
// no conversion per row.
bool likeMatchAscii(const unsigned char *pat, int pn, const unsigned char *text, int tn, int escape)
{
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    int p = 0, t = 0, starP = -1, starT = 0;
    while (t < tn) {
        if (p < pn) {
            const unsigned char c = pat[p];
            if (fold(c) == escape && p + 1 < pn) {
                if (fold(pat[p + 1]) == fold(text[t])) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c == '%' && c != escape) {
                starP = ++p;
                starT = t;
                continue;
            } else if ((c == '_' && c != escape) || fold(c) == fold(text[t])) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < pn && pat[p] == '%')
        ++p;
    return p == pn;
}

bool isAscii(const unsigned char *s, int n)
{
    for (int i = 0; i < n; ++i)
        if (s[i] & 0x80)
            return false;
    return true;
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const SqliteApi &api = sqliteApi();
    for (int i = 0; i < argc; ++i)
        if (api.valueType(argv[i]) == SqliteNull)
            return api.resultNull(ctx);
    {
        const unsigned char *pat = api.valueText(argv[0]);
        const int pn = api.valueBytes(argv[0]);
        const unsigned char *text = api.valueText(argv[1]);
        const int tn = api.valueBytes(argv[1]);
        int escape = -1;
        bool ascii = pat && text && isAscii(pat, pn) && isAscii(text, tn);
        if (ascii && argc == 3) {
            const unsigned char *e = api.valueText(argv[2]);
            ascii = e && api.valueBytes(argv[2]) == 1 && !(e[0] & 0x80);
            escape = ascii ? (e[0] >= 'A' && e[0] <= 'Z' ? e[0] + 32 : e[0]) : -1;
        }
        if (ascii)
            return api.resultInt(ctx, likeMatchAscii(pat, pn, text, tn, escape) ? 1 : 0);
    }
    QChar escape;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1)
            return api.resultError(ctx, "ESCAPE expression must be a single character", -1);
        escape = e.at(0);
    }
    api.resultInt(ctx, likeMatch(argText(argv[0]), argText(argv[1]), escape) ? 1 : 0);
}

bool installNoCase(const QVariant &handle)
{
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    const SqliteApi &api = sqliteApi();
    return h && api.complete() && api.createCollation(h, "NOCASE", SqliteUtf8, nullptr, compareNoCase, nullptr) == 0
        && api.createFunction(h, "like", 2, SqliteUtf8 | SqliteDeterministic, nullptr, likeFunction, nullptr, nullptr, nullptr) == 0
        && api.createFunction(h, "like", 3, SqliteUtf8 | SqliteDeterministic, nullptr, likeFunction, nullptr, nullptr, nullptr) == 0;
}

} // namespace

namespace {

// The engines' own texts for the two kinds an operator must tell apart (SQLite's are fixed
// English; a PostgreSQL error is classed by its SQLSTATE where it is thrown).
DbError::Kind kindFromText(const QString &text)
{
    static const char *const busy[] = {"database is locked", "database table is locked", "lock timeout",
                                       "statement timeout"};
    static const char *const unreachable[] = {"server closed the connection", "no connection to the server",
                                              "connection is closed", "could not connect", "Cannot connect",
                                              "terminating connection", "does not answer", "connection to server"};
    for (const char *t : busy)
        if (text.contains(QLatin1String(t), Qt::CaseInsensitive))
            return DbError::Kind::Busy;
    for (const char *t : unreachable)
        if (text.contains(QLatin1String(t), Qt::CaseInsensitive))
            return DbError::Kind::Unreachable;
    return DbError::Kind::Other;
}

qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Statements that may be sent again after the connection was lost under them: they change
// nothing (a read, a transaction's start), so a restarted server is found again at once.
bool safeToRepeat(const QString &sql)
{
    const QStringView t = QStringView(sql).trimmed();
    return t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
        || t.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0;
}

} // namespace

DbError::DbError(const QString &text, Kind kind)
    : std::runtime_error(text.toStdString()), text_(text), kind_(kind == Kind::Other ? kindFromText(text) : kind)
{
}

// --- Dialect ---------------------------------------------------------------------------------

QString Dialect::now() const
{
    // Both are fixed for the whole statement, so FECHA and HORA stamped in one INSERT are equal.
    if (engine_ == DbEngine::SQLite)
        return QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')");
    return QStringLiteral("LOCALTIMESTAMP(3)");
}

QString Dialect::dateOnly(const QString &expr) const
{
    if (engine_ == DbEngine::SQLite)
        return QStringLiteral("substr(%1, 1, 10)").arg(expr);
    return QStringLiteral("CAST(%1 AS DATE)").arg(expr);
}

QString Dialect::timeOnly(const QString &expr) const
{
    if (engine_ == DbEngine::SQLite)
        return QStringLiteral("substr(%1, 12, 12)").arg(expr);
    return QStringLiteral("CAST(%1 AS TIME(3))").arg(expr);
}

// Values are bound as text in the stored layout on both engines: PostgreSQL takes it for the
// parameter's timestamp, date or time type, and no time-zone conversion of the driver intervenes.
QVariant Dialect::dateTimeValue(const QDateTime &dt) const
{
    if (!dt.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return QLocale::c().toString(dt, QLatin1String(DateTimeFormat));
}

QVariant Dialect::dateValue(const QDate &d) const
{
    if (!d.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return QLocale::c().toString(d, QLatin1String(DateFormat));
}

QVariant Dialect::timeOfDayValue(const QTime &t) const
{
    if (!t.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return dateTimeValue(QDateTime(TimeOfDayDay, t));
}

QVariant Dialect::timeValue(const QTime &t) const
{
    if (!t.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return QLocale::c().toString(t, QLatin1String(TimeFormat));
}

namespace {

// Digits of a fixed width from `at`; -1 when one is not a digit.
int fixedDigits(QStringView s, qsizetype at, int width)
{
    int v = 0;
    for (qsizetype i = at; i < at + width; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored layout read by hand ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
// also with 'T'): a listing reads thousands of these, and the general parser costs several times
// the statement. Invalid when the text has another shape.
QDate storedDate(QStringView s)
{
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return {};
    const int y = fixedDigits(s, 0, 4);
    return y < 0 ? QDate() : QDate(y, fixedDigits(s, 5, 2), fixedDigits(s, 8, 2));
}

QDateTime storedDateTime(QStringView s)
{
    const qsizetype n = s.size();
    if (n != 10 && n != 19 && n != 23)
        return {};
    const QDate d = storedDate(s);
    if (!d.isValid())
        return {};
    if (n == 10)
        return QDateTime(d, QTime(0, 0));
    if ((s[10] != u' ' && s[10] != u'T') || s[13] != u':' || s[16] != u':' || (n == 23 && s[19] != u'.'))
        return {};
    const int h = fixedDigits(s, 11, 2), m = fixedDigits(s, 14, 2), sec = fixedDigits(s, 17, 2);
    const int ms = n == 23 ? fixedDigits(s, 20, 3) : 0;
    if (h < 0 || m < 0 || sec < 0 || ms < 0 || !QTime::isValid(h, m, sec, ms))
        return {};
    return QDateTime(d, QTime(h, m, sec, ms));
}

} // namespace

QDateTime Dialect::toDateTime(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QTime:
        return QDateTime(TimeOfDayDay, v.toTime());
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    if (QDateTime stored = storedDateTime(s); stored.isValid())
        return stored;
    for (const char *f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                          "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QDate Dialect::toDate(const QVariant &v)
{
    if (v.metaType().id() != QMetaType::QString)
        return v.toDate();
    const QString *s = static_cast<const QString *>(v.constData());
    if (s->size() == 10)
        if (const QDate d = storedDate(*s); d.isValid())
            return d;
    return QDate::fromString(*s, Qt::ISODate);
}

Money Dialect::toMoney(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QString) {
        // An exact numeric from PostgreSQL, such as "1234" or "1234.5000" (raw units).
        const QString s = v.toString().trimmed();
        const int dot = s.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            const qlonglong whole = s.left(dot).toLongLong();
            const QString frac = s.mid(dot + 1);
            const bool up = !frac.isEmpty() && frac.at(0) >= QLatin1Char('5');
            const bool neg = s.startsWith(QLatin1Char('-'));
            return Money::fromRaw(whole + (up ? (neg ? -1 : 1) : 0));
        }
        return Money::fromRaw(s.toLongLong());
    }
    return Money::fromRaw(v.toLongLong());
}

// --- Query -----------------------------------------------------------------------------------

namespace detail {

struct QueryState {
    QueryState(Database &d, const QString &text) : db(&d), sql(text), engine(d.engine()) {}
    Database *db;
    QString sql;
    DbEngine engine;
    Params pending;   // bound for the next run
    Params bound;     // of the last run: the engine may read them in place until the next
    std::vector<Params> batch;
    int batched = 0;
    int ran = 0, ranAffected = 0;   // runs of the batch already run (SQLite in a transaction)
    int batchAffected = -1;         // rows of the last batch; -1 after anything else
    // On the engine's own handle (the usual way), made by stEngine: a query kept across a
    // reconnection takes a statement of the new connection at its next run.
    std::unique_ptr<Statement> st;
    std::shared_ptr<Engine> stEngine;
    bool executed = false;
    // Through Qt's driver: when raw() is asked for, or without a handle of the engine.
    std::unique_ptr<QSqlQuery> q;
    bool viaQt = false;
    bool prepared = false;
    // SQLite through Qt: the rows of a write with RETURNING are read at once and the statement
    // ended, so a commit never meets a write still in progress.
    bool buffered = false;
    QSqlRecord shape;
    QList<QVariantList> rows;
    int row = -1;
    int affected = -1;
    int returning = -1;   // unknown, 0 or 1

    QSqlQuery &qt()
    {
        if (!q)
            q = std::make_unique<QSqlQuery>(db->qdb());
        return *q;
    }
    void execQt(const Params &values);
};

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
    explicit Guard(Database &db) : db_(db)
    {
        if (db.engine() == DbEngine::PostgreSQL && db.answerMs_ > 0 && db.db_.isOpen())
            vigia_.emplace(socketPg(db.db_.driver()->handle()), db.conninfo(), db.answerMs_, db.checkBudget());
    }
    bool cut() const { return vigia_ && vigia_->cortado(); }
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

Query &Query::bindDateTime(const QDateTime &value)
{
    Param &p = d_->pending.add();
    if (!value.isValid()) {
        p.setNull();
    } else {
        p.kind = Param::Kind::Text;
        detail::dateTimeText(value, d_->engine, p.text);
    }
    return *this;
}

Query &Query::bindDate(const QDate &value)
{
    Param &p = d_->pending.add();
    if (!value.isValid()) {
        p.setNull();
    } else {
        p.kind = Param::Kind::Text;
        detail::dateText(value, d_->engine, p.text);
    }
    return *this;
}

Query &Query::bindNull()
{
    d_->pending.add().setNull();
    return *this;
}

void Query::takeStatement()
{
    detail::QueryState &d = *d_;
    if (d.st && d.stEngine != d.db->engine_) {
        // The connection was opened again since: its statements ended with the old one.
        d.st.reset();
        d.stEngine.reset();
    }
    if (!d.viaQt && !d.st && d.db->engine_) {
        d.st = d.db->engine_->statement(d.sql);
        d.stEngine = d.db->engine_;
    }
}

Query &Query::exec()
{
    Database &db = *d_->db;
    db.ensureConnected();
    const bool repeatable = db.engine() == DbEngine::PostgreSQL && db.transactionDepth() == 0 && safeToRepeat(d_->sql);
    bool cut = false;
    try {
        detail::Guard guard(db);
        try {
            run();
        } catch (const DbError &e) {
            cut = guard.cut();
            throw guard.fault(e);
        }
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
    if (d.st && !d.viaQt)
        return d.executed && d.st->next();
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

QVariant Query::value(int i) const
{
    const detail::QueryState &d = *d_;
    if (d.st && !d.viaQt)
        return d.st->value(i);
    if (!d.q)
        return {};
    if (!d.buffered)
        return d.q->value(i);
    return d.row >= 0 && d.row < d.rows.size() ? d.rows.at(d.row).value(i) : QVariant();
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
        return d.qt();
    }
    // Run already on the engine's handle: a read runs once more through Qt's driver (from its
    // first row); a write is never run twice.
    if (!d.st->onlyReads())
        throw DbError(QStringLiteral("The statement was run already; it cannot be handed to Qt.\n") + d.sql);
    d.viaQt = true;
    d.st.reset();
    d.execQt(d.bound);
    QSqlQuery &q = d.qt();
    // Qt's PostgreSQL driver may leave the query on its first row; a model starts before it.
    if (q.at() != QSql::BeforeFirstRow && !q.isForwardOnly())
        q.seek(-1);
    return q;
}

// --- Database --------------------------------------------------------------------------------

Database::Database(const ConnectionParams &p) : params_(p), dialect_(p.engine)
{
    static QAtomicInt counter;
    name_ = QStringLiteral("orv_db_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

Database::~Database()
{
    if (engine_)
        engine_->close();   // its statements end before Qt's driver closes the handle
    if (db_.isValid()) {
        if (txDepth_ > 0 && db_.isOpen())
            QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        db_.close();
    }
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

std::unique_ptr<Database> Database::open(const ConnectionParams &params)
{
    std::unique_ptr<Database> d(new Database(params));
    if (params.engine == DbEngine::SQLite) {
        const QString path = params.file.trimmed();
        if (path.isEmpty())
            throw DbError(QStringLiteral("No database file was given."));
        const QString shown = QDir::toNativeSeparators(path);
        const QFileInfo fi(path);
        if (!fi.exists()) {
            if (!params.createFile)
                throw DbError(QStringLiteral("The database file \"%1\" does not exist.").arg(shown));
        } else if (fi.isDir()) {
            throw DbError(QStringLiteral("\"%1\" is a folder, not a database file.").arg(shown));
        } else {
            bool empty = false;
            if (!hasSqliteHeader(path, &empty) && !(empty && params.createFile)) {
                if (!fi.isReadable())
                    throw DbError(QStringLiteral("The database file \"%1\" cannot be read.").arg(shown));
                throw DbError(QStringLiteral("The file \"%1\" is not a database file.").arg(shown));
            }
        }
        d->db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->name_);
        if (!d->db_.isValid())
            throw DbError(QStringLiteral("The SQLite driver of Qt is not installed (package libqt6sql6-sqlite)."));
        d->db_.setDatabaseName(path);
        d->db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!d->db_.open())
            throw DbError(QStringLiteral("The database file \"%1\" cannot be opened: %2").arg(shown, errorText(d->db_.lastError())));
        if (!installNoCase(d->db_.driver()->handle()))
            throw DbError(QStringLiteral("The SQLite library does not accept the letter-case rule of this system."));
        d->engine_ = detail::Engine::sqlite(d->db_.driver()->handle());
        try {
            // The first read of the file also tells a damaged or foreign file.
            d->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        } catch (const DbError &e) {
            throw DbError(QStringLiteral("The file \"%1\" is not a usable database file: %2").arg(shown, e.text().section(QLatin1Char('\n'), 0, 0)));
        }
        return d;
    }

    d->db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->name_);
    if (!d->db_.isValid())
        throw DbError(QStringLiteral("The PostgreSQL driver of Qt is not installed (package libqt6sql6-psql)."));
    QString host = params.server.trimmed();
    int port = -1;
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = p;
            host.truncate(colon);
        }
    }
    if (!host.isEmpty())
        d->db_.setHostName(host);   // a folder ("/...") makes libpq use the socket there
    if (port > 0)
        d->db_.setPort(port);
    d->db_.setDatabaseName(params.database.trimmed());
    if (params.systemAuth) {
        d->db_.setUserName(systemUser());
    } else {
        d->db_.setUserName(params.user);
        d->db_.setPassword(params.password);
    }
    d->db_.setConnectOptions(QStringLiteral("connect_timeout=10;") + pgSocketOptions());
    d->lockWait_ = 0;
    d->answerMs_ = 2000;
    d->conninfo_ = pgConninfo(host, port, params);
    // SUM() of money columns comes back as numeric: read it as exact text, not as a double.
    d->db_.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const qint64 start = monotonicMs();
    const bool opened = d->db_.open();
    d->connectMs_ = int(monotonicMs() - start);
    if (!opened)
        throw DbError(QStringLiteral("Cannot connect to the database \"%1\" on \"%2\": %3")
                          .arg(params.database.trimmed(), params.server.trimmed(), errorText(d->db_.lastError())));
    d->startPgSession();
    return d;
}

void Database::startPgSession()
{
    engine_ = detail::Engine::postgres(db_.driver()->handle(), this);
    exec(QStringLiteral("SET client_min_messages = warning"));
    // Short statements whose row estimates are guesses (a ticket's WITH ... RETURNING parts) would
    // otherwise be compiled by the server's JIT at every run: 10 ms for a 0.1 ms statement.
    exec(QStringLiteral("SET jit = off"));
    // "Now" and the stored date-times are the venue's local time: the session takes the
    // client's zone when the server knows it.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty() && zone != "UTC") {
        try {
            exec(QStringLiteral("SELECT set_config('TimeZone', ?, false)"), {QString::fromLatin1(zone)});
        } catch (const DbError &) {
            // A zone the server does not know: the server's own stays.
        }
    }
    applyWaits();
}

void Database::reconnect()
{
    if (engine() == DbEngine::SQLite)
        return;
    const qint64 now = monotonicMs();
    if (now < nextAttempt_)
        throw DbError(lostText_, DbError::Kind::Unreachable);
    // The statements of the lost session end first; a transaction it held is gone with it.
    if (engine_)
        engine_->close();
    engine_.reset();
    txDepth_ = 0;
    txAborted_ = false;
    db_.close();
    const QString where = QStringLiteral("Cannot connect to the database \"%1\" on \"%2\": ")
                              .arg(params_.database.trimmed(), params_.server.trimmed());
    // A server that hangs would hold the caller for the whole connect timeout: it is asked first,
    // briefly, and the caller tries again later.
    if (!detail::servidorResponde(conninfo_, checkBudget())) {
        nextAttempt_ = now + 1000;
        lostText_ = where + QStringLiteral("the server does not answer.");
        throw DbError(lostText_, DbError::Kind::Unreachable);
    }
    db_.setConnectOptions(QStringLiteral("connect_timeout=3;") + pgSocketOptions());
    const bool opened = db_.open();
    connectMs_ = int(monotonicMs() - now);
    if (!opened) {
        nextAttempt_ = now + 1000;
        lostText_ = where + errorText(db_.lastError());
        throw DbError(lostText_, DbError::Kind::Unreachable);
    }
    nextAttempt_ = 0;
    startPgSession();
}

bool Database::connectionLost() const
{
    if (engine() == DbEngine::SQLite)
        return false;
    return !db_.isOpen() || detail::conexionPgRota(db_.driver()->handle());
}

void Database::ensureConnected()
{
    if (engine() == DbEngine::PostgreSQL && txDepth_ == 0 && connectionLost())
        reconnect();
}

void Database::setLockWait(int ms)
{
    ms = std::max(ms, 0);
    if (engine() == DbEngine::SQLite)
        exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));   // a number of ours: PRAGMA takes no parameter
    else
        exec(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"), {QString::number(ms)});
    lockWait_ = ms;
}

int Database::checkBudget() const
{
    // A server on a loaded machine takes longer to take a connection: the check is given a few
    // times what the last connection took, so a slow server is not taken for a hung one.
    return std::max(checkMs_, std::min(4 * connectMs_, 3000));
}

void Database::setAnswerDeadline(int deadlineMs, int checkMs)
{
    answerMs_ = std::max(deadlineMs, 0);
    checkMs_ = std::max(checkMs, 1);
}

void Database::setStatementTimeout(int ms)
{
    ms = std::max(ms, 0);
    if (engine() == DbEngine::PostgreSQL)
        exec(QStringLiteral("SELECT set_config('statement_timeout', ?, false)"), {QString::number(ms)});
    statementTimeout_ = ms;
}

void Database::applyWaits()
{
    // A new session starts with the server's defaults: the waits set on the connection stay.
    if (lockWait_ > 0)
        exec(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"), {QString::number(lockWait_)});
    if (statementTimeout_ > 0)
        exec(QStringLiteral("SELECT set_config('statement_timeout', ?, false)"), {QString::number(statementTimeout_)});
}

void Database::exec(const QString &sql, const QVariantList &params)
{
    Query q(*this, sql);
    for (const QVariant &v : params)
        q.bind(v);
    q.exec();
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    Query q(*this, sql);
    for (const QVariant &v : params)
        q.bind(v);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

QVariant Database::insertReturning(const QString &sql, const QVariantList &params, const QString &column)
{
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    // The statement may name its RETURNING clause itself; otherwise the column is returned.
    static const QRegularExpression returning(QStringLiteral("\\bRETURNING\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!returning.match(text).hasMatch())
        text += QStringLiteral(" RETURNING ") + column;
    Query q(*this, text);
    for (const QVariant &v : params)
        q.bind(v);
    q.exec();
    if (!q.next())
        throw DbError(QStringLiteral("The insert returned no row.\n") + text);
    const int i = q.record().indexOf(column);
    return q.value(i >= 0 ? i : 0);
}

void Database::checkSchema()
{
    const QStringList missing = missingSchemaItems(*this);
    if (missing.isEmpty()) {
        addIndexes();
        return;
    }
    QStringList parts;
    for (const QString &item : missing)
        parts << (item.contains(QLatin1Char('.')) ? QStringLiteral("the column \"%1\"") : QStringLiteral("the table \"%1\"")).arg(item);
    QString text;
    if (parts.size() == 1)
        text = parts.first();
    else
        text = parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
    throw DbError(QStringLiteral("The database lacks ") + text + QLatin1Char('.'));
}

void Database::addIndexes()
{
    // A database made by an earlier version lacks the indexes added since (its listings would run
    // several times slower). Adding one loses nothing; a database that refuses (a read-only file,
    // a role that does not own the tables) is used as it is.
    try {
        const QStringList added = addMissingIndexes(*this);
        if (!added.isEmpty())
            qInfo("The database lacked the indexes %s; they were added.", qUtf8Printable(added.join(QStringLiteral(", "))));
    } catch (const DbError &e) {
        qWarning("The database lacks indexes that could not be added: %s", qUtf8Printable(e.text().section(QLatin1Char('\n'), 0, 0)));
    }
}

void Database::begin()
{
    if (txDepth_ == 0) {
        exec(engine() == DbEngine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        txAborted_ = false;
    }
    ++txDepth_;
}

void Database::commit()
{
    if (txDepth_ == 0)
        throw DbError(QStringLiteral("Commit without a transaction."));
    --txDepth_;
    if (txAborted_) {
        if (txDepth_ == 0)
            txAborted_ = false;
        throw DbError(QStringLiteral("The transaction was rolled back; nothing of it was saved."));
    }
    if (txDepth_ > 0)
        return;
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (const DbError &) {
        // A commit that fails leaves nothing half-done: the transaction is ended either way.
        QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void Database::rollback()
{
    if (txDepth_ == 0)
        return;
    --txDepth_;
    if (!txAborted_) {
        txAborted_ = txDepth_ > 0;
        // A lost connection took its transaction with it: nothing to end, and no new connection
        // is opened just for that.
        if (!connectionLost())
            exec(QStringLiteral("ROLLBACK"));
    }
    if (txDepth_ == 0)
        txAborted_ = false;
}

} // namespace orv
