// The database layer side by side with the engines' own C interfaces (sqlite3, libpq): the same
// statements with the same values, raw and layer in turn within every iteration, both medians
// and their ratio (layer / raw) per repetition.
//   TicketWrites  - 10,000 tickets with two lines in one transaction: the number drawn from
//                   contador, the id from RETURNING;
//   TicketService - the same tickets through the ticket service (layer only: its ratio is to
//                   TicketWrites' raw side; on PostgreSQL it sends one statement per ticket);
//   StationClose  - the console's close: 1,000 stations saved with one UPDATE each, one transaction,
//                   sent as one batch (PostgreSQL: through the pipeline, on both sides), each
//                   station's texts held as a station holds them;
//   ReadRows      - 1,000,000 rows of five columns (money, text, date, integer, bit) read into values;
//   ReadRowsTyped - the same rows read through the typed reads (Query::toMoney, toString ...), as
//                   the ticket service reads its rows (its ratio is to ReadRows' raw side);
//   ReadRowsListed- the same rows read as the listings read theirs (Query::readRow, typed columns,
//                   each value handed over in its own type; its ratio is to ReadRows' raw side);
//   DayListing    - tickets with their lines over a month, grouped by day (1,000,000 tickets).
// Goals: SQLite at most 1.3 times raw, PostgreSQL at most 1.2 times raw.
// PostgreSQL: the socket folder is the content of the file named by ORV_PG_STATE (scripts/run-bench.sh
// starts such a cluster), or the folder in ORV_BENCH_PG.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <ctime>
#include <sys/resource.h>
#include "BenchSupport.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"
#include "shared/tickets/TicketService.h"

using namespace orv;
using orv::bench::pgFolder;

namespace {

constexpr int Tickets = 10000;
constexpr int Stations = 1000;
constexpr int ReadRows = 1000000;

const char *TicketNumber = "UPDATE contador SET num_ticket = COALESCE(num_ticket, 0) + 1 RETURNING num_ticket";
const char *LineInsert = "INSERT INTO lintick (id_tick, id_art, importe, cant, precio, articulo, codigo, bono, idtax) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char *StationUpdate =
    "UPDATE puestos SET sinconex = ?, cuenta = ?, pass = ?, SeguridadUsuario = ?, tiempo = ?, coste = ?, "
    "coste_prepago = ?, pagado = ?, cerraraut = ?, CreditoTiempo = ?, seg_prepago = ?, tarifa = ?, "
    "tipotarifa = ?, tiempointercambio = ?, aci = ?, CreditoImpresion = ?, PausarImpresion = ?, "
    "ticket = ?, estado = ?, volumen = ? WHERE npuesto = ?";
const char *ReadSql = "SELECT importe, operador, fecha, npuesto, conta FROM ticket";

QString ticketInsert(const Dialect &d)
{
    return QStringLiteral("INSERT INTO ticket (num_ticket, fecha, hora, importe, npuesto, modo, conta, operador) "
                          "VALUES (?, %1, %1, ?, ?, ?, 0, ?) RETURNING id_tick").arg(d.now());
}

QString listingSql(const Dialect &d)
{
    const QString day = d.dateOnly(QStringLiteral("t.fecha"));
    return QStringLiteral("SELECT %1 AS dia, COUNT(DISTINCT t.id_tick), SUM(l.importe), SUM(l.cant) "
                          "FROM ticket t JOIN lintick l ON l.id_tick = t.id_tick "
                          "WHERE %1 BETWEEN ? AND ? GROUP BY %1 ORDER BY 1").arg(day);
}

// "?" placeholders as libpq's "$1", "$2" ... (the statements here hold no quoted "?").
std::string dollars(const QString &sql)
{
    std::string out;
    int n = 0;
    for (const char c : sql.toStdString()) {
        if (c == '?')
            out += '$' + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

// --- The databases ---------------------------------------------------------------------------

// One database with the schema: 1,000 stations, the counter, and (for reads) 1,000,000 tickets with
// two lines each over a year. Layer and raw code each open their own connection to it.
class Venue {
public:
    Venue(DbEngine engine, bool withTickets)
    {
        if (engine == DbEngine::SQLite) {
            params_.file = dir_.filePath(QStringLiteral("bench.db"));
            params_.createFile = true;
        } else {
            scratch_.emplace();
            params_ = scratch_->params();
        }
        auto db = Database::open(params_);
        params_.createFile = false;
        createSchema(*db);
        Transaction tx(*db);
        db->exec(QStringLiteral("INSERT INTO contador (num_ticket) VALUES (0)"));
        Query st(*db, QStringLiteral("INSERT INTO puestos (npuesto, estado) VALUES (?, 0)"));
        for (int i = 1; i <= Stations; ++i)
            st.bind(i).exec();
        if (withTickets) {
            const bool lite = engine == DbEngine::SQLite;
            const QString series = lite ? QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ")
                                        : QString();
            const QString from = lite ? QStringLiteral(" FROM s") : QStringLiteral(" FROM generate_series(1, %1) AS s(i)");
            const QString stamp = lite ? QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', '2026-01-01', '+' || (i % 365) || ' days', "
                                                        "'+' || (i % 86400) || ' seconds')")
                                       : QStringLiteral("TIMESTAMP '2026-01-01' + (i % 365) * INTERVAL '1 day' + "
                                                        "(i % 86400) * INTERVAL '1 second'");
            db->exec((series + QStringLiteral("INSERT INTO ticket (num_ticket, fecha, hora, importe, npuesto, modo, conta, operador) "
                                              "SELECT CAST(i AS TEXT), %2, %2, 35000 + i % 1000, i % 40, 'CONTADOR', i % 2, "
                                              "'OPERADOR ' || (i % 7)") + from).arg(ReadRows).arg(stamp));
            db->exec(QStringLiteral("INSERT INTO lintick (id_tick, id_art, importe, cant, precio, articulo, codigo, bono, idtax) "
                                    "SELECT id_tick, -1, 25000, 1, 25000, 'Tiempo puesto', '', 0, 1 FROM ticket "
                                    "UNION ALL SELECT id_tick, 7, 10000, 2, 5000, 'Refresco', 'REF', 0, 1 FROM ticket"));
        }
        tx.commit();
        if (engine == DbEngine::PostgreSQL)
            db->exec(QStringLiteral("VACUUM ANALYZE"));
    }
    const ConnectionParams &params() const { return params_; }

private:
    QTemporaryDir dir_;
    std::optional<bench::PgScratchDb> scratch_;
    ConnectionParams params_;
};

// Made once per engine and kind, on first use; skipped benchmarks make none. Writes get one per
// side (tables that grow or bloat alike), reads share one. Dropped before the application object
// goes (PostgreSQL drops its scratch databases through the layer).
std::map<std::tuple<int, bool, int>, std::unique_ptr<Venue>> venues;

Venue *venue(DbEngine engine, bool withTickets, int side)
{
    auto &v = venues[{int(engine), withTickets, withTickets ? 0 : side}];
    if (!v)
        v = std::make_unique<Venue>(engine, withTickets);
    return v.get();
}

// Between the rounds of a write benchmark (not timed): the ticket tables emptied and, on
// PostgreSQL, the dead rows of the round cleared, so every round starts alike.
void tidy(Database &db, bool tickets)
{
    if (tickets) {
        db.exec(QStringLiteral("DELETE FROM lintick"));
        db.exec(QStringLiteral("DELETE FROM ticket"));
    }
    if (db.engine() == DbEngine::PostgreSQL)
        db.exec(QStringLiteral("VACUUM"));
}

// --- raw sqlite3 -----------------------------------------------------------------------------

struct Lite {
    sqlite3 *db = nullptr;
    explicit Lite(const QString &file)
    {
        // Without the library's own locking, as Qt's driver opens the layer's connection: one
        // connection used by one thread at a time.
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
        exec("PRAGMA journal_mode=WAL");
        sqlite3_busy_timeout(db, 10000);
    }
    ~Lite() { sqlite3_close_v2(db); }
    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
        return s;
    }
    void exec(const char *sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    void done(sqlite3_stmt *s)
    {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(s);
    }
};

void text(sqlite3_stmt *s, int i, const char *t) { sqlite3_bind_text(s, i, t, -1, SQLITE_STATIC); }

// --- raw libpq -------------------------------------------------------------------------------

struct Pq {
    PGconn *c = nullptr;
    explicit Pq(const ConnectionParams &p)
    {
        const std::string info = "host='" + p.server.toStdString() + "' dbname='" + p.database.toStdString()
            + "' user='" + p.user.toStdString() + "'";
        c = PQconnectdb(info.c_str());
        if (PQstatus(c) != CONNECTION_OK)
            throw DbError(QString::fromUtf8(PQerrorMessage(c)));
        exec("SET client_min_messages = warning");
    }
    ~Pq() { PQfinish(c); }
    void check(PGresult *r)
    {
        const auto st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const QString e = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            throw DbError(e);
        }
    }
    void exec(const char *sql) { PGresult *r = PQexec(c, sql); check(r); PQclear(r); }
    void prepare(const char *name, const std::string &sql, int n)
    {
        PGresult *r = PQprepare(c, name, sql.c_str(), n, nullptr);
        check(r);
        PQclear(r);
    }
    PGresult *run(const char *name, int n, const char *const *values)
    {
        PGresult *r = PQexecPrepared(c, name, n, values, nullptr, nullptr, 0);
        check(r);
        return r;
    }
};

// The texts of each station's row that differ from station to station (its account and ticket),
// made once as the console's stations hold them, in each side's own form.
struct StationTexts {
    std::vector<QString> cuenta, ticket;
    std::vector<std::string> rawCuenta, rawTicket;
    StationTexts()
    {
        for (int i = 1; i <= Stations; ++i) {
            cuenta.push_back(QLatin1String("CUENTA") + QString::number(i % 50));
            ticket.push_back(QString::number(i));
            rawCuenta.push_back("CUENTA" + std::to_string(i % 50));
            rawTicket.push_back(std::to_string(i));
        }
    }
};

// --- The work, through the layer --------------------------------------------------------------
// Each side's work is a function of its own, never inlined, so that a profiler can count each side
// alone (valgrind --tool=callgrind, inclusive cost of the function).

[[gnu::noinline]] void layerTickets(Database &db)
{
    Transaction tx(db);
    Query number(db, QString::fromLatin1(TicketNumber));
    Query ticket(db, ticketInsert(db.dialect()));
    Query line(db, QString::fromLatin1(LineInsert));
    const QString contador = QStringLiteral("CONTADOR"), admin = QStringLiteral("ADMIN"), tiempo = QStringLiteral("Tiempo puesto"),
                  refresco = QStringLiteral("Refresco"), ref = QStringLiteral("REF"), empty = QStringLiteral("");
    for (int i = 0; i < Tickets; ++i) {
        number.exec();
        number.next();
        const int n = number.toInt(0);
        ticket.bindText(QString::number(n)).bindMoney(Money::fromRaw(35000)).bindInt(i % 40).bindText(contador).bindText(admin).exec();
        ticket.next();
        const qlonglong id = ticket.toLongLong(0);
        line.bindInt(id).bindInt(-1).bindMoney(Money::fromRaw(25000)).bindReal(1.0).bindMoney(Money::fromRaw(25000))
            .bindText(tiempo).bindText(empty).bindInt(0).bindInt(1).exec();
        line.bindInt(id).bindInt(7).bindMoney(Money::fromRaw(10000)).bindReal(2.0).bindMoney(Money::fromRaw(5000))
            .bindText(refresco).bindText(ref).bindInt(0).bindInt(1).exec();
    }
    tx.commit();
}

// The same tickets through the ticket service, as a sale writes them (PostgreSQL: one statement
// per ticket instead of four).
[[gnu::noinline]] void serviceTickets(Database &db)
{
    Transaction tx(db);
    TicketService service(db, QStringLiteral("ADMIN"));
    LineaTicket a, b;
    a.idArt = -1, a.importe = Money::fromRaw(25000), a.cant = 1, a.precio = Money::fromRaw(25000), a.articulo = QStringLiteral("Tiempo puesto");
    a.codigo = QStringLiteral(""), a.idTax = 1;
    b.idArt = 7, b.importe = Money::fromRaw(10000), b.cant = 2, b.precio = Money::fromRaw(5000), b.articulo = QStringLiteral("Refresco");
    b.codigo = QStringLiteral("REF"), b.idTax = 1;
    const QList<LineaTicket> lines{a, b};
    for (int i = 0; i < Tickets; ++i)
        service.EmitirTicket(Money::fromRaw(35000), i % 40, QStringLiteral("CONTADOR"), false, lines);
    tx.commit();
}

// As the console's close: every station's row bound and queued, then sent as one batch, its
// texts those the station holds (an empty password).
[[gnu::noinline]] void layerClose(Database &db, int round, const StationTexts &texts)
{
    Transaction tx(db);
    Query q(db, QString::fromLatin1(StationUpdate));
    const QString zero = QStringLiteral("0"), normal = QStringLiteral("Normal"), n = QStringLiteral("N"), empty = QStringLiteral("");
    for (int i = 1; i <= Stations; ++i) {
        q.bindText(zero).bindText(texts.cuenta[size_t(i - 1)]).bindText(empty).bindInt(0)
            .bindInt(round * 60 + i).bindMoney(Money::fromRaw(12500 + i))
            .bindMoney(Money::fromRaw(0)).bindMoney(Money::fromRaw(5000))
            .bindInt(false).bindInt(0).bindMoney(Money::fromUnits(0)).bindText(normal)
            .bindText(n).bindInt(0).bindInt(true).bindInt(0).bindInt(false).bindText(texts.ticket[size_t(i - 1)])
            .bindInt(2).bindInt(50).bindInt(i).queue();
    }
    q.execBatch();
    tx.commit();
}

[[gnu::noinline]] qint64 layerRead(Database &db)
{
    Query q(db, QString::fromLatin1(ReadSql));
    q.exec();
    qint64 sum = 0;
    while (q.next()) {
        const Money m = Dialect::toMoney(q.value(0));
        const QString s = q.value(1).toString();
        const QVariant d = q.value(2);
        const int n = q.value(3).toInt();
        const bool b = q.value(4).toInt() != 0;
        sum += m.raw() + s.size() + (d.isNull() ? 0 : 1) + n + b;
    }
    return sum;
}

[[gnu::noinline]] qint64 layerReadTyped(Database &db)
{
    Query q(db, QString::fromLatin1(ReadSql));
    q.exec();
    // The date as the raw side reads it: SQLite's stored text, PostgreSQL's date-time.
    const bool lite = db.engine() == DbEngine::SQLite;
    qint64 sum = 0;
    while (q.next()) {
        const Money m = q.toMoney(0);
        const QString s = q.toString(1);
        const bool dated = lite ? !q.toString(2).isNull() : !q.toDateTime(2).isNull();
        const int n = q.toInt(3);
        const bool b = q.toInt(4) != 0;
        sum += m.raw() + s.size() + dated + n + b;
    }
    return sum;
}

// The listings' reader: each value handed over in its own type, a text as its bytes made into a
// QString here as the raw side makes it.
struct SumaListado final : Query::RowSink {
    qint64 sum = 0;
    int column = 0;
    void add(qint64 v)
    {
        switch (column++ % 5) {
        case 2: sum += 1; break;             // a date that is there
        case 4: sum += v != 0; break;
        default: sum += v; break;
        }
    }
    void null(const QVariant &) override { ++column; }
    void integer(qlonglong n, bool) override { add(n); }
    void real(double x) override { add(qint64(x)); }
    void localDateTime(QDate, QTime) override { add(1); }
    void value(QVariant v) override { add(column % 5 == 2 ? 1 : v.toLongLong()); }
    void text(const char *utf8, int size) override { add(QString::fromUtf8(utf8, size).size()); }
};

[[gnu::noinline]] qint64 layerReadListed(Database &db)
{
    using As = Query::ReadAs;
    Query q(db, QString::fromLatin1(ReadSql));
    q.exec();
    const std::vector<As> columns{As::MoneyUnits, As::Value, As::Value, As::Value, As::Value};
    SumaListado suma;
    while (q.next())
        q.readRow(columns, suma);
    return suma.sum;
}

[[gnu::noinline]] qint64 layerListing(Database &db)
{
    const Dialect &d = db.dialect();
    Query q(db, listingSql(d));
    q.bind(d.dateValue(QDate(2026, 3, 1))).bind(d.dateValue(QDate(2026, 3, 31))).exec();
    qint64 sum = 0;
    while (q.next())
        sum += q.value(1).toLongLong() + Dialect::toMoney(q.value(2)).raw() + qint64(q.value(3).toDouble()) + q.value(0).toString().size();
    return sum;
}

// --- The same work, raw ------------------------------------------------------------------------

[[gnu::noinline]] void liteTickets(Lite &l, const Dialect &d)
{
    l.exec("BEGIN IMMEDIATE");
    sqlite3_stmt *number = l.prepare(QString::fromLatin1(TicketNumber));
    sqlite3_stmt *ticket = l.prepare(ticketInsert(d));
    sqlite3_stmt *line = l.prepare(QString::fromLatin1(LineInsert));
    for (int i = 0; i < Tickets; ++i) {
        if (sqlite3_step(number) != SQLITE_ROW)
            throw DbError(QStringLiteral("no number"));
        const int n = sqlite3_column_int(number, 0);
        sqlite3_reset(number);
        const std::string num = std::to_string(n);
        sqlite3_bind_text(ticket, 1, num.c_str(), int(num.size()), SQLITE_STATIC);
        sqlite3_bind_int64(ticket, 2, 35000);
        sqlite3_bind_int(ticket, 3, i % 40);
        text(ticket, 4, "CONTADOR");
        text(ticket, 5, "ADMIN");
        if (sqlite3_step(ticket) != SQLITE_ROW)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(l.db)));
        const sqlite3_int64 id = sqlite3_column_int64(ticket, 0);
        sqlite3_reset(ticket);
        sqlite3_bind_int64(line, 1, id);
        sqlite3_bind_int(line, 2, -1);
        sqlite3_bind_int64(line, 3, 25000);
        sqlite3_bind_double(line, 4, 1.0);
        sqlite3_bind_int64(line, 5, 25000);
        text(line, 6, "Tiempo puesto");
        text(line, 7, "");
        sqlite3_bind_int(line, 8, 0);
        sqlite3_bind_int(line, 9, 1);
        l.done(line);
        sqlite3_bind_int64(line, 1, id);
        sqlite3_bind_int(line, 2, 7);
        sqlite3_bind_int64(line, 3, 10000);
        sqlite3_bind_double(line, 4, 2.0);
        sqlite3_bind_int64(line, 5, 5000);
        text(line, 6, "Refresco");
        text(line, 7, "REF");
        sqlite3_bind_int(line, 8, 0);
        sqlite3_bind_int(line, 9, 1);
        l.done(line);
    }
    sqlite3_finalize(number);
    sqlite3_finalize(ticket);
    sqlite3_finalize(line);
    l.exec("COMMIT");
}

[[gnu::noinline]] void liteClose(Lite &l, int round, const StationTexts &texts)
{
    l.exec("BEGIN IMMEDIATE");
    sqlite3_stmt *q = l.prepare(QString::fromLatin1(StationUpdate));
    for (int i = 1; i <= Stations; ++i) {
        const std::string &cuenta = texts.rawCuenta[size_t(i - 1)], &ticket = texts.rawTicket[size_t(i - 1)];
        text(q, 1, "0");
        sqlite3_bind_text(q, 2, cuenta.c_str(), int(cuenta.size()), SQLITE_STATIC);
        text(q, 3, "");
        sqlite3_bind_int(q, 4, 0);
        sqlite3_bind_int64(q, 5, round * 60 + i);
        sqlite3_bind_int64(q, 6, 12500 + i);
        sqlite3_bind_int64(q, 7, 0);
        sqlite3_bind_int64(q, 8, 5000);
        sqlite3_bind_int(q, 9, 0);
        sqlite3_bind_int64(q, 10, 0);
        sqlite3_bind_int64(q, 11, 0);
        text(q, 12, "Normal");
        text(q, 13, "N");
        sqlite3_bind_int64(q, 14, 0);
        sqlite3_bind_int(q, 15, 1);
        sqlite3_bind_int(q, 16, 0);
        sqlite3_bind_int(q, 17, 0);
        sqlite3_bind_text(q, 18, ticket.c_str(), int(ticket.size()), SQLITE_STATIC);
        sqlite3_bind_int(q, 19, 2);
        sqlite3_bind_int(q, 20, 50);
        sqlite3_bind_int(q, 21, i);
        l.done(q);
    }
    sqlite3_finalize(q);
    l.exec("COMMIT");
}

// The raw reads decode what the layer's callers receive: the text as a string, the date as the
// layer gives it on that engine (SQLite: its stored text; PostgreSQL: a local date-time).
QString liteText(sqlite3_stmt *q, int i)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(q, i));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(q, i)) : QString();
}

[[gnu::noinline]] qint64 liteRead(Lite &l)
{
    sqlite3_stmt *q = l.prepare(QString::fromLatin1(ReadSql));
    qint64 sum = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
        const sqlite3_int64 m = sqlite3_column_int64(q, 0);
        const QString s = liteText(q, 1);
        const QString d = liteText(q, 2);
        const int n = sqlite3_column_int(q, 3);
        const bool b = sqlite3_column_int(q, 4) != 0;
        sum += m + s.size() + (d.isNull() ? 0 : 1) + n + b;
    }
    sqlite3_finalize(q);
    return sum;
}

[[gnu::noinline]] qint64 liteListing(Lite &l, const Dialect &d)
{
    sqlite3_stmt *q = l.prepare(listingSql(d));
    text(q, 1, "2026-03-01");
    text(q, 2, "2026-03-31");
    qint64 sum = 0;
    while (sqlite3_step(q) == SQLITE_ROW)
        sum += sqlite3_column_int64(q, 1) + sqlite3_column_int64(q, 2) + qint64(sqlite3_column_double(q, 3))
            + sqlite3_column_bytes(q, 0);
    sqlite3_finalize(q);
    return sum;
}

[[gnu::noinline]] void pqTickets(Pq &p, const Dialect &d)
{
    p.exec("BEGIN");
    p.prepare("num", TicketNumber, 0);
    p.prepare("tick", dollars(ticketInsert(d)), 5);
    p.prepare("line", dollars(QString::fromLatin1(LineInsert)), 9);
    for (int i = 0; i < Tickets; ++i) {
        PGresult *r = p.run("num", 0, nullptr);
        const std::string num = PQgetvalue(r, 0, 0);
        PQclear(r);
        const std::string puesto = std::to_string(i % 40);
        const char *tv[] = {num.c_str(), "35000", puesto.c_str(), "CONTADOR", "ADMIN"};
        r = p.run("tick", 5, tv);
        const std::string id = PQgetvalue(r, 0, 0);
        PQclear(r);
        const char *l1[] = {id.c_str(), "-1", "25000", "1", "25000", "Tiempo puesto", "", "0", "1"};
        PQclear(p.run("line", 9, l1));
        const char *l2[] = {id.c_str(), "7", "10000", "2", "5000", "Refresco", "REF", "0", "1"};
        PQclear(p.run("line", 9, l2));
    }
    p.exec("DEALLOCATE ALL");
    p.exec("COMMIT");
}

// The same UPDATE for every station, sent through libpq's pipeline (one round trip), as the layer
// sends a batch.
[[gnu::noinline]] void pqClose(Pq &p, int round, const StationTexts &texts)
{
    p.exec("BEGIN");
    p.prepare("close", dollars(QString::fromLatin1(StationUpdate)), 21);
    if (!PQenterPipelineMode(p.c))
        throw DbError(QStringLiteral("no pipeline"));
    int sent = 0, read = 0;
    auto readOne = [&] {
        while (PGresult *r = PQgetResult(p.c)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                throw DbError(QString::fromUtf8(PQresultErrorMessage(r)));
            PQclear(r);
        }
        ++read;
    };
    for (int i = 1; i <= Stations; ++i) {
        const std::string &cuenta = texts.rawCuenta[size_t(i - 1)], &ticket = texts.rawTicket[size_t(i - 1)];
        const std::string tiempo = std::to_string(round * 60 + i), coste = std::to_string(12500 + i);
        const char *v[] = {"0", cuenta.c_str(), "", "0", tiempo.c_str(), coste.c_str(), "0", "5000", "0", "0", "0",
                           "Normal", "N", "0", "1", "0", "0", ticket.c_str(), "2", "50", ticket.c_str()};
        if (!PQsendQueryPrepared(p.c, "close", 21, v, nullptr, nullptr, 0))
            throw DbError(QString::fromUtf8(PQerrorMessage(p.c)));
        if (++sent - read >= 256) {
            PQsendFlushRequest(p.c);
            PQflush(p.c);
            for (int k = 0; k < 128; ++k)
                readOne();
        }
    }
    PQpipelineSync(p.c);
    while (read < sent)
        readOne();
    PGresult *r = PQgetResult(p.c);   // the sync
    PQclear(r);
    PQexitPipelineMode(p.c);
    p.exec("DEALLOCATE ALL");
    p.exec("COMMIT");
}

// "YYYY-MM-DD HH:MM:SS[.ffffff]", the server's text of a timestamp, as a local date-time.
QDateTime pqStamp(const char *p, int len)
{
    auto num = [p](int at, int width) {
        int v = 0;
        for (int k = 0; k < width; ++k)
            v = v * 10 + (p[at + k] - '0');
        return v;
    };
    int ms = 0;
    for (int k = 20, scale = 100; k < len && k < 23; ++k, scale /= 10)
        ms += (p[k] - '0') * scale;
    return QDateTime(QDate(num(0, 4), num(5, 2), num(8, 2)), QTime(num(11, 2), num(14, 2), num(17, 2), ms));
}

[[gnu::noinline]] qint64 pqRead(Pq &p)
{
    p.prepare("read", ReadSql, 0);
    PGresult *r = p.run("read", 0, nullptr);
    qint64 sum = 0;
    const int rows = PQntuples(r);
    for (int i = 0; i < rows; ++i) {
        const qint64 m = std::strtoll(PQgetvalue(r, i, 0), nullptr, 10);
        const QString s = QString::fromUtf8(PQgetvalue(r, i, 1), PQgetlength(r, i, 1));
        const QDateTime d = PQgetisnull(r, i, 2) ? QDateTime() : pqStamp(PQgetvalue(r, i, 2), PQgetlength(r, i, 2));
        const int n = std::atoi(PQgetvalue(r, i, 3));
        const bool b = std::atoi(PQgetvalue(r, i, 4)) != 0;
        sum += m + s.size() + (d.isNull() ? 0 : 1) + n + b;
    }
    PQclear(r);
    p.exec("DEALLOCATE ALL");
    return sum;
}

[[gnu::noinline]] qint64 pqListing(Pq &p, const Dialect &d)
{
    p.prepare("list", dollars(listingSql(d)), 2);
    const char *v[] = {"2026-03-01", "2026-03-31"};
    PGresult *r = p.run("list", 2, v);
    qint64 sum = 0;
    for (int i = 0; i < PQntuples(r); ++i)
        sum += std::atoll(PQgetvalue(r, i, 1)) + std::atoll(PQgetvalue(r, i, 2)) + qint64(std::atof(PQgetvalue(r, i, 3)))
            + PQgetlength(r, i, 0);
    PQclear(r);
    p.exec("DEALLOCATE ALL");
    return sum;
}

// --- Registration ------------------------------------------------------------------------------

enum class Work { Tickets, Service, Close, Read, ReadTyped, ReadListed, Listing };

bool readsRows(Work w) { return w == Work::Read || w == Work::ReadTyped || w == Work::ReadListed; }
bool needsTickets(Work w) { return readsRows(w) || w == Work::Listing; }
bool reads(Work w) { return needsTickets(w); }

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// What the machine did to this thread: page faults taken, waits it went into (a disk sync, a
// lock), and times it was put off the processor for another (a loaded machine).
struct MachineUse {
    double faults = 0, waits = 0, preempted = 0;
    static MachineUse now()
    {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return {double(u.ru_minflt + u.ru_majflt), double(u.ru_nvcsw), double(u.ru_nivcsw)};
    }
    MachineUse since(const MachineUse &before) const
    {
        return {faults - before.faults, waits - before.waits, preempted - before.preempted};
    }
};

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One pair: every iteration runs the raw side and then the layer side, each timed alone, so
// that what the machine's load does to one it does to the other (a ratio measured side by side).
// The iteration's time is the two together; the counters are the medians of each side within
// the repetition and their ratio, in wall time and in this thread's CPU time, and what the
// machine did to each side (MachineUse). The ticket service is compared with the raw ticket
// writes.
void runPair(benchmark::State &state, DbEngine engine, Work work)
{
    if (engine == DbEngine::PostgreSQL && pgFolder().isEmpty()) {
        state.SkipWithError("no PostgreSQL cluster (ORV_PG_STATE or ORV_BENCH_PG)");
        return;
    }
    try {
        // Writes get a database per side (tables that grow or bloat alike), reads share one.
        const Venue *vLayer = venue(engine, needsTickets(work), 0);
        const Venue *vRaw = venue(engine, needsTickets(work), 1);
        auto db = Database::open(vLayer->params());
        auto rawTidy = Database::open(vRaw->params());   // the raw side's cleaner between rounds
        const Dialect &d = db->dialect();
        std::unique_ptr<Lite> lite;
        std::unique_ptr<Pq> pq;
        if (engine == DbEngine::SQLite)
            lite = std::make_unique<Lite>(vRaw->params().file);
        else
            pq = std::make_unique<Pq>(vRaw->params());
        const bool writesTickets = work == Work::Tickets || work == Work::Service;
        const StationTexts texts;
        std::vector<double> rawMs, layerMs, rawCpu, layerCpu;
        std::vector<double> rawFaults, layerFaults, rawWaits, layerWaits, rawPreempted, layerPreempted;
        qint64 rawSum = 0, layerSum = 0;
        int round = 0;
        for (auto _ : state) {
            ++round;
            QElapsedTimer t;
            t.start();
            double c0 = threadCpuMs();
            MachineUse m0 = MachineUse::now();
            switch (work) {
            case Work::Tickets:
            case Work::Service: lite ? liteTickets(*lite, d) : pqTickets(*pq, d); break;
            case Work::Close: lite ? liteClose(*lite, round, texts) : pqClose(*pq, round, texts); break;
            case Work::Read:
            case Work::ReadTyped:
            case Work::ReadListed: rawSum = lite ? liteRead(*lite) : pqRead(*pq); break;
            case Work::Listing: benchmark::DoNotOptimize(lite ? liteListing(*lite, d) : pqListing(*pq, d)); break;
            }
            const double raw = double(t.nsecsElapsed()) / 1e6;
            rawCpu.push_back(threadCpuMs() - c0);
            const MachineUse rawUse = MachineUse::now().since(m0);
            if (!reads(work))
                tidy(*rawTidy, writesTickets);
            t.restart();
            c0 = threadCpuMs();
            m0 = MachineUse::now();
            switch (work) {
            case Work::Tickets: layerTickets(*db); break;
            case Work::Service: serviceTickets(*db); break;
            case Work::Close: layerClose(*db, round, texts); break;
            case Work::Read: layerSum = layerRead(*db); break;
            case Work::ReadTyped: layerSum = layerReadTyped(*db); break;
            case Work::ReadListed: layerSum = layerReadListed(*db); break;
            case Work::Listing: benchmark::DoNotOptimize(layerListing(*db)); break;
            }
            const double layer = double(t.nsecsElapsed()) / 1e6;
            layerCpu.push_back(threadCpuMs() - c0);
            const MachineUse layerUse = MachineUse::now().since(m0);
            rawFaults.push_back(rawUse.faults), layerFaults.push_back(layerUse.faults);
            rawWaits.push_back(rawUse.waits), layerWaits.push_back(layerUse.waits);
            rawPreempted.push_back(rawUse.preempted), layerPreempted.push_back(layerUse.preempted);
            if (!reads(work))
                tidy(*db, writesTickets);
            rawMs.push_back(raw);
            layerMs.push_back(layer);
            state.SetIterationTime((raw + layer) / 1e3);
        }
        if (readsRows(work) && rawSum != layerSum)
            state.SkipWithError("layer and raw read different values");
        const double raw = medianOf(rawMs), layer = medianOf(layerMs);
        const double rc = medianOf(rawCpu), lc = medianOf(layerCpu);
        state.counters["raw_ms"] = raw;
        state.counters["layer_ms"] = layer;
        state.counters["ratio"] = raw > 0 ? layer / raw : 0;
        state.counters["raw_cpu_ms"] = rc;
        state.counters["layer_cpu_ms"] = lc;
        state.counters["cpu_ratio"] = rc > 0 ? lc / rc : 0;
        state.counters["raw_faults"] = medianOf(rawFaults);
        state.counters["layer_faults"] = medianOf(layerFaults);
        state.counters["raw_waits"] = medianOf(rawWaits);
        state.counters["layer_waits"] = medianOf(layerWaits);
        state.counters["raw_preempted"] = medianOf(rawPreempted);
        state.counters["layer_preempted"] = medianOf(layerPreempted);
    } catch (const DbError &e) {
        state.SkipWithError(e.what());
    }
}

const char *workName(Work w)
{
    switch (w) {
    case Work::Tickets: return "TicketWrites";
    case Work::Service: return "TicketService";
    case Work::Close: return "StationClose";
    case Work::Read: return "ReadRows";
    case Work::ReadTyped: return "ReadRowsTyped";
    case Work::ReadListed: return "ReadRowsListed";
    case Work::Listing: return "DayListing";
    }
    return "";
}

void registerAll()
{
    for (DbEngine engine : {DbEngine::SQLite, DbEngine::PostgreSQL})
        for (Work w : {Work::Tickets, Work::Service, Work::Close, Work::Read, Work::ReadTyped, Work::ReadListed, Work::Listing}) {
            const std::string name = std::string(workName(w)) + (engine == DbEngine::SQLite ? "/SQLite" : "/PostgreSQL");
            // Long enough for several rounds of the longest pair (about 0.6 s a round), so that a
            // repetition's median is one of several rounds, not the slower of two.
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &st) { runPair(st, engine, w); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->MinTime(2.5);
        }
}

// Prints what the console reporter prints, then one line per pair over its repetitions: the
// median of each side, the median ratio and the highest ratio of any repetition; then, for that
// worst repetition, its CPU ratio and what the machine did to each side (off-processor time,
// faults, waits, preemptions), which tells a slow layer from a slow moment.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            Samples &s = samples_[r.run_name.function_name];
            auto at = [&](const char *c) { return r.counters.count(c) ? double(r.counters.at(c)) : 0.0; };
            s.raw.push_back(at("raw_ms"));
            s.layer.push_back(at("layer_ms"));
            s.ratio.push_back(at("ratio"));
            s.rawCpu.push_back(at("raw_cpu_ms"));
            s.layerCpu.push_back(at("layer_cpu_ms"));
            s.cpuRatio.push_back(at("cpu_ratio"));
            if (s.ratio.back() >= s.worst.ratio)
                s.worst = {s.ratio.back(), s.cpuRatio.back(), s.raw.back() - s.rawCpu.back(), s.layer.back() - s.layerCpu.back(),
                           at("raw_faults"), at("layer_faults"), at("raw_waits"), at("layer_waits"), at("raw_preempted"),
                           at("layer_preempted")};
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // The CPU time is this process's thread: on SQLite the whole work, on PostgreSQL the
        // client's share only (the server works in its own process).
        std::printf("\n%-26s %10s %10s %7s %7s %10s %10s %7s\n", "median (ms)", "raw", "layer", "ratio", "max", "raw cpu",
                    "layer cpu", "ratio");
        for (const auto &[name, s] : samples_)
            std::printf("%-26s %10.2f %10.2f %7.2f %7.2f %10.2f %10.2f %7.2f\n", name.c_str(), medianOf(s.raw),
                        medianOf(s.layer), medianOf(s.ratio), *std::max_element(s.ratio.begin(), s.ratio.end()),
                        medianOf(s.rawCpu), medianOf(s.layerCpu), medianOf(s.cpuRatio));
        std::printf("\n%-26s %7s %7s %15s %15s %15s %15s\n", "worst repetition", "ratio", "cpu", "off-cpu ms r/l",
                    "faults r/l", "waits r/l", "preempted r/l");
        for (const auto &[name, s] : samples_) {
            const Worst &w = s.worst;
            std::printf("%-26s %7.2f %7.2f %7.1f/%-7.1f %7.0f/%-7.0f %7.0f/%-7.0f %7.0f/%-7.0f\n", name.c_str(), w.ratio, w.cpuRatio,
                        w.rawOff, w.layerOff, w.rawFaults, w.layerFaults, w.rawWaits, w.layerWaits, w.rawPreempted,
                        w.layerPreempted);
        }
        std::fflush(stdout);
    }
private:
    // The medians of one repetition (off-processor time: its wall time less its CPU time).
    struct Worst {
        double ratio = 0, cpuRatio = 0, rawOff = 0, layerOff = 0, rawFaults = 0, layerFaults = 0, rawWaits = 0,
               layerWaits = 0, rawPreempted = 0, layerPreempted = 0;
    };
    struct Samples {
        std::vector<double> raw, layer, ratio, rawCpu, layerCpu, cpuRatio;
        Worst worst;
    };
    std::map<std::string, Samples> samples_;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Medians need repetitions: five unless the command line names a number.
    std::vector<char *> args(argv, argv + argc);
    static char reps[] = "--benchmark_repetitions=5";
    bool named = false;
    for (int i = 1; i < argc; ++i)
        named = named || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (!named)
        args.push_back(reps);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    venues.clear();
    benchmark::Shutdown();
    return 0;
}
