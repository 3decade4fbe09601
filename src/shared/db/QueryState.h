#pragma once
// What a Query holds between its calls: shared by the statement runner and the row readers.
#include "shared/db/Database.h"
#include "shared/db/DbInternal.h"
#include "shared/db/EngineStatements.h"
#include "shared/db/LiteRow.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace orv::detail {

// Short byte strings (names, days) compared and checked eight bytes at a time, the last eight
// overlapping the ones before, without a library call.
inline quint64 word(const char *p)
{
    quint64 w;
    std::memcpy(&w, p, 8);
    return w;
}

inline bool sameBytes(const char *a, const char *b, int n)
{
    if (n < 8)
        return n == 0 || std::memcmp(a, b, size_t(n)) == 0;
    for (int i = 0; i + 8 < n; i += 8)
        if (word(a + i) != word(b + i))
            return false;
    return word(a + n - 8) == word(b + n - 8);
}

inline bool ascii(const char *p, int n)
{
    quint64 high = 0;
    if (n < 8) {
        for (int i = 0; i < n; ++i)
            high |= quint8(p[i]);
    } else {
        for (int i = 0; i + 8 < n; i += 8)
            high |= word(p + i);
        high |= word(p + n - 8);
    }
    return (high & 0x8080808080808080ull) == 0;
}

// The values readRow() and value() made for one column (NULL too), by the engine's stored
// bytes: each value has two slots it may sit in, so a lookup costs one or two comparisons, two
// values of a column seldom push each other out, and the table never grows. A run starts a new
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
        const quint64 h = hash(c);
        for (Slot *s : {&first(h), &second(h)}) {
            if (s->hash == h && s->generation == generation && s->kind == c.kind && s->as == as
                && s->key.size() == size_t(c.size) && sameBytes(s->key.data(), c.text, c.size)) {
                ++found_;
                return &s->value;
            }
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
    // Into the first slot the value may take that holds nothing of this run, else the second.
    const QVariant &keep(const Cell &c, unsigned char as, unsigned generation, QVariant value)
    {
        const quint64 h = hash(c);
        Slot &a = first(h);
        Slot &s = a.generation != generation ? a : second(h);
        s.hash = h;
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
        quint64 hash = 0;
        unsigned generation = 0;
        Cell::Kind kind = Cell::Kind::Other;
        unsigned char as = 0;   // how it was read (Query::ReadAs)
    };
    // Eight bytes a step (a name or a day in two or three), each step multiplied and folded so
    // that every byte moves the high bits the slots are taken from.
    static quint64 hash(const Cell &c)
    {
        constexpr quint64 K = 0x9E3779B97F4A7C15ull;
        quint64 h = quint64(c.size) * K;
        int i = 0;
        for (; i + 8 <= c.size; i += 8) {
            h = (h ^ word(c.text + i)) * K;
            h ^= h >> 29;
        }
        if (i < c.size) {
            quint64 w = 0;
            for (int k = c.size - 1; k >= i; --k)
                w = (w << 8) | quint8(c.text[k]);
            h = (h ^ w) * K;
            h ^= h >> 29;
        }
        return h;
    }
    Slot &first(quint64 h) { return slots_[(h >> 32) % slots_.size()]; }
    Slot &second(quint64 h) { return slots_[(h >> 48) % slots_.size()]; }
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
    LiteRow *lite = nullptr;   // st's row read in place (SQLite), while st is on the engine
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
    std::vector<Cell> rowCells;   // readRow()'s cells of the current row
    // readRow()'s and value()'s values of this run, per column (made on first use), once the run
    // has reached more rows than a lookup or a single read would repay.
    std::vector<std::unique_ptr<ColumnCache>> cache;
    unsigned generation = 1;
    int reached = 0;   // rows reached in this run
    static constexpr int WarmRows = 16;
    bool warm() const { return reached > WarmRows; }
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

} // namespace orv::detail
