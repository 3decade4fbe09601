#include "shared/db/Database.h"
#include "shared/db/DbInternal.h"
#include "shared/db/EngineStatements.h"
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

// The values readRow() made for one column (NULL too), by the engine's stored bytes:
// direct-mapped, so a miss costs one comparison and the table never grows. A run starts a new
// generation.
class ColumnCache {
public:
    // A column whose values hardly repeat (a ticket's number, its time) is read without the
    // table: after the first rows of a run, when fewer than a quarter of them were found.
    bool worth(unsigned generation)
    {
        if (generation_ != generation) {
            generation_ = generation;
            looked_ = found_ = 0;
        }
        return looked_ < 64 || found_ * 4 >= looked_;
    }
    const QVariant *find(const Cell &c, unsigned char as, unsigned generation)
    {
        ++looked_;
        Slot &s = slot(c);
        if (s.generation == generation && s.kind == c.kind && s.as == as && s.key.size() == size_t(c.size)
            && (c.size == 0 || std::memcmp(s.key.data(), c.text, size_t(c.size)) == 0)) {
            ++found_;
            return &s.value;
        }
        return nullptr;
    }
    // The column's NULL, made once per run.
    template<typename Make>
    const QVariant &null(unsigned generation, Make make)
    {
        if (nullGeneration_ != generation) {
            null_ = make();
            nullGeneration_ = generation;
        }
        return null_;
    }
    const QVariant &keep(const Cell &c, unsigned char as, unsigned generation, QVariant value)
    {
        Slot &s = slot(c);
        s.generation = generation;
        s.kind = c.kind;
        s.as = as;
        s.key.assign(c.size > 0 ? c.text : "", size_t(c.size));
        s.value = std::move(value);
        return s.value;
    }
private:
    struct Slot {
        std::string key;
        QVariant value;
        unsigned generation = 0;
        Cell::Kind kind = Cell::Kind::Other;
        unsigned char as = 0;   // how it was read (Query::ReadAs)
    };
    Slot &slot(const Cell &c)
    {
        // FNV-1a over the bytes.
        quint32 h = 2166136261u;
        for (int i = 0; i < c.size; ++i)
            h = (h ^ quint8(c.text[i])) * 16777619u;
        return slots_[(h ^ (h >> 15)) % slots_.size()];
    }
    std::array<Slot, 128> slots_;
    QVariant null_;
    unsigned nullGeneration_ = 0;
    unsigned generation_ = 0;
    int looked_ = 0, found_ = 0;
};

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
    // readRow()'s values of this run, per column (made on first use).
    std::vector<std::unique_ptr<ColumnCache>> cache;
    unsigned generation = 1;
    // Days of stored date-times seen by readRow(): whether the local offset is the same all day.
    std::array<std::pair<qint64, bool>, 16> steadyDays{};

    // On such a day every time is a valid local time that QDateTime(day, time) gives the same
    // whenever it is made. On a day the clocks change, a time in the gap takes the reader's own
    // path and an hour that comes twice may stand for either instant by the C library's last
    // conversion, so those days are made at once, as ever. (A day with two changes that cancel
    // out is in no zone's rules.)
    ColumnCache &columnCache(int i)
    {
        if (size_t(i) >= cache.size())
            cache.resize(size_t(i) + 1);
        auto &c = cache[size_t(i)];
        if (!c)
            c = std::make_unique<ColumnCache>();
        return *c;
    }
    // A NULL is what value() gives for it, the same all down the column.
    const QVariant &nullOf(int i)
    {
        return columnCache(i).null(generation, [&] { return st->value(i); });
    }

    bool steady(const QDate &day)
    {
        const qint64 jd = day.toJulianDay();
        auto &slot = steadyDays[size_t(jd) % steadyDays.size()];
        if (slot.first != jd + 1) {
            slot.first = jd + 1;
            slot.second = day.startOfDay().offsetFromUtc() == day.endOfDay().offsetFromUtc();
        }
        return slot.second;
    }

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

namespace {

// The conversions readRow() applies to a value as value() gives it.
QVariant readAs(Query::ReadAs as, const QVariant &v)
{
    if (as == Query::ReadAs::Value || !v.isValid() || v.isNull())
        return v;
    if (as == Query::ReadAs::MoneyUnits)
        return QVariant(qlonglong(Dialect::toMoney(v).raw()));
    if (v.metaType().id() == QMetaType::QDate)
        return v;
    if (v.metaType().id() == QMetaType::QString && static_cast<const QString *>(v.constData())->size() == 10)
        return Dialect::toDate(v);
    return Dialect::toDateTime(v);
}

// The units of an exact decimal text ("-12", "1234.5000"), as Dialect::toMoney() reads its text;
// nullopt for any other shape (left to Dialect::toMoney()).
std::optional<qlonglong> moneyText(const char *p, int n)
{
    int i = 0;
    const bool neg = n > 0 && p[0] == '-';
    i = neg ? 1 : 0;
    const int digitsFrom = i;
    qlonglong whole = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
        if (i - digitsFrom >= 18)
            return std::nullopt;
        whole = whole * 10 + (p[i] - '0');
    }
    if (i == digitsFrom)
        return std::nullopt;
    bool up = false;
    if (i < n) {
        if (p[i] != '.')
            return std::nullopt;
        up = i + 1 < n && p[i + 1] >= '5' && p[i + 1] <= '9';
        for (int k = i + 1; k < n; ++k)
            if (p[k] < '0' || p[k] > '9')
                return std::nullopt;
    }
    whole = neg ? -whole : whole;
    return whole + (up ? (neg ? -1 : 1) : 0);
}

} // namespace

QVariant Query::read(int i, ReadAs as) const
{
    detail::QueryState &d = *d_;
    if (!d.st || d.viaQt)
        return readAs(as, value(i));
    return readCell(i, as, d.st->cell(i));
}

QVariant Query::readCell(int i, ReadAs as, const detail::Cell &c) const
{
    detail::QueryState &d = *d_;
    switch (c.kind) {
    case detail::Cell::Kind::Null:
        break;
    case detail::Cell::Kind::Integer:
        // QVariant(qlonglong), not fromValue(): the same value, without QMetaType's generic
        // construction (ten times the instructions).
        if (as == ReadAs::MoneyUnits)
            return QVariant(c.integer);
        // In the width value() gives them (PostgreSQL's int and smallint as int).
        if (as == ReadAs::Value && c.width == 8)
            return QVariant(c.integer);
        if (as == ReadAs::Value && c.width == 4)
            return QVariant(int(c.integer));
        return readAs(as, d.st->value(i));
    case detail::Cell::Kind::Real:
        return as == ReadAs::Value && d.engine == DbEngine::SQLite ? QVariant(c.real) : readAs(as, d.st->value(i));
    case detail::Cell::Kind::Other:
        return readAs(as, d.st->value(i));
    case detail::Cell::Kind::Text:
        if (as == ReadAs::MoneyUnits) {
            const auto units = moneyText(c.text, c.size);
            return units ? QVariant(qlonglong(*units)) : readAs(as, d.st->value(i));
        }
        break;
    case detail::Cell::Kind::Day:
    case detail::Cell::Kind::TimeOfDay:
    case detail::Cell::Kind::Stamp:
        if (as == ReadAs::MoneyUnits)
            return readAs(as, d.st->value(i));
        break;
    }
    detail::ColumnCache *cache = &d.columnCache(i);
    if (c.kind == detail::Cell::Kind::Null)
        return d.nullOf(i);
    // Texts come as value() makes them; the rest (the engine's dates) through value(). A day or
    // date-time stored in its usual layout is read from the engine's text in place.
    const auto made = [&] {
        if (c.kind != detail::Cell::Kind::Text)
            return readAs(as, d.st->value(i));
        if (as == ReadAs::Date && c.size == 10) {
            if (const QDate day = detail::storedDate(QLatin1String(c.text, c.size)); day.isValid())
                return QVariant(day);
        } else if (as == ReadAs::Date && (c.size == 19 || c.size == 23)) {
            if (const QDateTime stamp = detail::storedDateTime(QLatin1String(c.text, c.size)); stamp.isValid())
                return QVariant(stamp);
        }
        QVariant text(QString::fromUtf8(c.text, c.size));
        if (as == ReadAs::Value)
            return text;
        return readAs(as, text);
    };
    if (!cache->worth(d.generation))
        return made();
    if (const QVariant *v = cache->find(c, (unsigned char)as, d.generation))
        return *v;
    return cache->keep(c, (unsigned char)as, d.generation, made());
}

void Query::readRow(const std::vector<ReadAs> &columns, QVariantList &row) const
{
    // Each value is made in its place (not made empty and then assigned).
    row.reserve(row.size() + qsizetype(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i)
        row.append(read(int(i), columns[i]));
}

void Query::readRow(const std::vector<ReadAs> &columns, RowSink &sink) const
{
    detail::QueryState &d = *d_;
    if (!d.st || d.viaQt) {
        for (size_t i = 0; i < columns.size(); ++i)
            sink.value(read(int(i), columns[i]));
        return;
    }
    for (size_t k = 0; k < columns.size(); ++k) {
        const int i = int(k);
        const ReadAs as = columns[k];
        const detail::Cell c = d.st->cell(i);
        QDate day;
        QTime time;
        switch (c.kind) {
        case detail::Cell::Kind::Integer:
            // As read() makes them.
            if (as == ReadAs::MoneyUnits || (as == ReadAs::Value && c.width == 8)) {
                sink.integer(c.integer, false);
                continue;
            }
            if (as == ReadAs::Value && c.width == 4) {
                sink.integer(c.integer, true);
                continue;
            }
            break;
        case detail::Cell::Kind::Real:
            if (as == ReadAs::Value && d.engine == DbEngine::SQLite) {
                sink.real(c.real);
                continue;
            }
            break;
        case detail::Cell::Kind::Text:
            if (as == ReadAs::Date && (c.size == 19 || c.size == 23)
                && detail::storedDayTime(QLatin1String(c.text, c.size), day, time) && d.steady(day)) {
                sink.localDateTime(day, time);
                continue;
            }
            break;
        case detail::Cell::Kind::Stamp:
            if (as == ReadAs::Date && detail::pgTimestamp(c.text, c.size, day, time) && d.steady(day)) {
                sink.localDateTime(day, time);
                continue;
            }
            break;
        case detail::Cell::Kind::Null:
            sink.null(d.nullOf(i));
            continue;
        default:
            break;
        }
        sink.value(readCell(i, as, c));
    }
}

detail::Cell Query::cell(int i) const
{
    const detail::QueryState &d = *d_;
    if (!d.st || d.viaQt)
        return {};
    return d.st->cell(i);
}

// Each reads in place only the kinds whose conversion is plain (an integer as an integer, a text
// as a text, a NULL as zero); any other is left to value() and its conversion, which decide what
// a text in a number column or a real in an integer column gives. An integer of width 0 is one
// that value() reads in its own way.

int Query::toInt(int i) const
{
    const detail::Cell c = cell(i);
    if (c.kind == detail::Cell::Kind::Integer && c.width != 0)
        return int(c.integer);   // QVariant keeps the low 32 bits of a wider integer, as this does
    if (c.kind == detail::Cell::Kind::Null)
        return 0;
    return value(i).toInt();
}

qlonglong Query::toLongLong(int i) const
{
    const detail::Cell c = cell(i);
    if (c.kind == detail::Cell::Kind::Integer && c.width != 0)
        return c.integer;
    if (c.kind == detail::Cell::Kind::Null)
        return 0;
    return value(i).toLongLong();
}

double Query::toDouble(int i) const
{
    const detail::Cell c = cell(i);
    switch (c.kind) {
    case detail::Cell::Kind::Real:
        return c.real;
    case detail::Cell::Kind::Integer:
        if (c.width != 0)
            return double(c.integer);
        break;
    case detail::Cell::Kind::Null:
        return 0;
    default:
        break;
    }
    return value(i).toDouble();
}

QString Query::toString(int i) const
{
    // A NULL is left to value(): PostgreSQL's NULL of a number column reads as "0".
    const detail::Cell c = cell(i);
    if (c.kind == detail::Cell::Kind::Text)
        return QString::fromUtf8(c.text, c.size);
    if (c.kind == detail::Cell::Kind::Integer && c.width != 0)
        return QString::number(c.integer);
    return value(i).toString();
}

Money Query::toMoney(int i) const
{
    const detail::Cell c = cell(i);
    if (c.kind == detail::Cell::Kind::Integer && c.width != 0)
        return Money::fromRaw(c.integer);
    if (c.kind == detail::Cell::Kind::Null)
        return Money();
    if (c.kind == detail::Cell::Kind::Text)
        if (const auto units = moneyText(c.text, c.size))
            return Money::fromRaw(*units);
    return Dialect::toMoney(value(i));
}

QDateTime Query::toDateTime(int i) const
{
    const detail::Cell c = cell(i);
    if (c.kind == detail::Cell::Kind::Null)
        return {};
    // A text that is a stored date-time as it is has nothing for Dialect::toDateTime() to trim.
    if (c.kind == detail::Cell::Kind::Text && (c.size == 10 || c.size == 19 || c.size == 23))
        if (QDateTime stamp = detail::storedDateTime(QLatin1String(c.text, c.size)); stamp.isValid())
            return stamp;
    return Dialect::toDateTime(value(i));
}

QDate Query::toDate(int i) const
{
    const detail::Cell c = cell(i);
    if (c.kind == detail::Cell::Kind::Null)
        return {};
    if (c.kind == detail::Cell::Kind::Text && c.size == 10)
        if (const QDate day = detail::storedDate(QLatin1String(c.text, c.size)); day.isValid())
            return day;
    return Dialect::toDate(value(i));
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

} // namespace orv
