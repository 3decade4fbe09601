#pragma once
// What a Query holds between its calls: shared by the statement runner and the row readers.
#include "shared/db/Database.h"
#include "shared/db/DbInternal.h"
#include "shared/db/EngineStatements.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace orv::detail {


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
    std::vector<Cell> rowCells;   // readRow()'s cells of the current row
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

} // namespace orv::detail
