// The listings program over a big venue: 1,000,000 tickets of 3 lines over a year and 1,000,000
// account movements, in an SQLite file made once per run (ORV_BENCH_REPORTS_DB keeps it).
//   BM_Listing/<kind>     the whole build up to the first preview page: statement, rows, template,
//                         layout of the document (one day; the statistics a month)
//   BM_Query/<kind>       the statement alone through the database layer (runStatement) and, in
//                         turn with it in every iteration, through sqlite3's C interface in this
//                         process (its own connection, every value of every row read as the
//                         layer's callers receive it): the counters "capi_ms", "layer_ms" and
//                         "ratio" (layer / capi, medians of the iterations), the same in CPU time
//                         of the thread ("capi_cpu_ms", "layer_cpu_ms", "cpu_ratio");
//                         "sqlite3_ms": the statement in the sqlite3 shell (".timer on", whole
//                         milliseconds), its first run in a fresh shell; "sqlite3_ms_warm" its
//                         second run there (the shell is left out with ORV_BENCH_NO_SHELL set)
//   BM_QueryPg/<kind>     the same on PostgreSQL (the cluster of run-bench.sh, a scratch database
//                         filled alike) against libpq in this process ("libpq_ms", "ratio",
//                         "libpq_cpu_ms", "cpu_ratio": the client's share of the work), and
//                         "psql_ms" and "psql_ms_warm": the statement in psql ("\timing"), its
//                         first and second run in one session
//   BM_LogMonth           a month of daily logs (30 x 20,000 lines) summed per station, and the
//                         counter "raw_ms": Base64 and Blowfish-CFB8 of the same bytes alone
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <ctime>
#include "platform/Clock.h"
#include "platform/LegacyCipher.h"
#include "platform/ProgramPaths.h"
#include "BenchSupport.h"
#include "reports/Catalogue.h"
#include "reports/ListingBuild.h"
#include "reports/ListingReport.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"
#include "shared/stationlog/SessionLog.h"

using namespace orv;
using namespace orv::reports;

namespace {

const QDate Day(2025, 6, 16);

QString dbPath()
{
    static QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("ORV_BENCH_REPORTS_DB");
    return keep.isEmpty() ? dir.filePath(QStringLiteral("big.db")) : keep;
}

Database &db()
{
    static std::unique_ptr<Database> d = [] {
        ConnectionParams p;
        p.file = dbPath();
        const bool fresh = !QFile::exists(p.file);
        p.createFile = fresh;
        auto db = Database::open(p);
        if (fresh) {
            createSchema(*db);
            // A year of tickets, about 2,740 a day, 3 lines each: an article, a session, a voucher.
            db->exec(QStringLiteral("INSERT INTO articulos (CODIGO, ARTICULO, PRECIO, Stock, id_fam) "
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                    "SELECT 'A' || i, 'Artículo ' || i, 10000 + i, 100, i % 10 FROM n"));
            db->exec(QStringLiteral(
                "INSERT INTO ticket (ID_TICK, NUM_TICKET, FECHA, HORA, IMPORTE, NPUESTO, MODO, CONTA, OPERADOR, OBSERVACIONES) "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                "SELECT i, CAST(i AS TEXT), strftime('%Y-%m-%d %H:%M:%f', '2025-01-01', '+' || (i * 31.536) || ' seconds'), "
                "strftime('%Y-%m-%d %H:%M:%f', '2025-01-01', '+' || (i * 31.536) || ' seconds'), 35000, i % 40, 'CONTADOR', 0, "
                "CASE i % 3 WHEN 0 THEN 'ANA' WHEN 1 THEN 'LUIS' ELSE 'MARTA' END, '' FROM n"));
            db->exec(QStringLiteral(
                "INSERT INTO lintick (ID_TICK, ID_ART, IMPORTE, CANT, PRECIO, ARTICULO, CODIGO, BONO, IDTAX) "
                "SELECT ID_TICK, 1 + ID_TICK % 200, 10000, 1, 10000, 'Artículo ' || (1 + ID_TICK % 200), 'A' || (1 + ID_TICK % 200), 0, 1 FROM ticket "
                "UNION ALL SELECT ID_TICK, -1, 20000, 1, 20000, 'Sesión', '', 0, 1 FROM ticket "
                "UNION ALL SELECT ID_TICK, 0, 5000, 1, 5000, 'Bono 1 hora', 'B' || (ID_TICK % 5), 1, 1 FROM ticket"));
            db->exec(QStringLiteral("INSERT INTO cuentas (Login, Nombre, Tipo, Credito, BonoTiempo, BonoCopias) "
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                    "SELECT 'C' || i, 'Cliente ' || i, CAST(i % 4 AS TEXT), i * 100, i, i % 50 FROM n"));
            db->exec(QStringLiteral(
                "INSERT INTO movcuentas (CUENTA, TIPOMOV, FECHA, HORA, TICKET, CONCEPTO, SALDO_ANT, SALDO_MOV, SALDO_FIN, "
                "SALDOTI_ANT_BONO, SALDOTI_MOV_BONO, SALDOTI_FIN_BONO, SALDOTI_MOV, CONTA) "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                "SELECT 'C' || (1 + i % 2000), i % 3, strftime('%Y-%m-%d %H:%M:%f', '2025-01-01', '+' || (i * 31.536) || ' seconds'), "
                "strftime('%Y-%m-%d %H:%M:%f', '2025-01-01', '+' || (i * 31.536) || ' seconds'), '', 'Recarga', "
                "50000, CASE i % 2 WHEN 0 THEN -10000 ELSE 10000 END, 50000 + CASE i % 2 WHEN 0 THEN -10000 ELSE 10000 END, "
                "3600, CASE i % 2 WHEN 0 THEN -600 ELSE 600 END, 3600 + CASE i % 2 WHEN 0 THEN -600 ELSE 600 END, '', 0 FROM n"));
            db->exec(QStringLiteral("INSERT INTO movtpv (ID_ART, FECHA, HORA, STOCK_MOV, OPERADOR, Num_Tick) "
                                    "SELECT 1 + ID_TICK % 200, FECHA, HORA, 5, 'ANA', '' FROM ticket WHERE ID_TICK % 10 = 0"));
            db->exec(QStringLiteral("ANALYZE"));
        }
        return db;
    }();
    return *d;
}

Filters filtersFor(int kind)
{
    Filters f = Filters::defaults(Day, AllOperators);
    f.stocks.movimiento = StocksFilter::SalidasDetalladas;
    if (kind == KindVentasArticulos || kind == KindVentasRecargas) {
        f.ventas.statistics = f.recargas.statistics = true;
        f.ventas.from = f.recargas.from = Day.addDays(-29);
    }
    return f;
}

// The statement with its values written in, for the sqlite3 shell.
QString literalSql(const Statement &s)
{
    QString sql = s.sql;
    for (const QVariant &p : s.params) {
        const QString v = p.typeId() == QMetaType::QString ? QStringLiteral("'%1'").arg(p.toString()) : p.toString();
        sql.replace(sql.indexOf(u'?'), 1, v);
    }
    return sql;
}

// The statement's times in a fresh shell: its first run (the schema and pages read anew, as a
// listing opened once) and a second run in the same shell (warm, as the layer's repeated runs).
std::pair<double, double> shellMs(const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {dbPath()});
    p.write(QStringLiteral(".output /dev/null\n.timer on\n%1;\n%1;\n").arg(sql).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(600000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QList<double> ms;
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).globalMatch(out))
        ms << m.captured(1).toDouble() * 1000.0;
    return ms.size() == 2 ? std::pair{ms[0], ms[1]} : std::pair{-1.0, -1.0};
}

// Medians of five fresh runs of a reference: the first run's and the warm run's.
template<typename F>
void referenceCounters(benchmark::State &state, const char *name, F run)
{
    std::vector<double> first, warm;
    for (int i = 0; i < 5; ++i) {
        const auto [a, b] = run();
        first.push_back(a);
        warm.push_back(b);
    }
    std::sort(first.begin(), first.end());
    std::sort(warm.begin(), warm.end());
    state.counters[name] = first[2];
    state.counters[std::string(name) + "_warm"] = warm[2];
}

// CPU time of this thread, in ms: on a machine shared with builds the wall time of a statement
// says more about the others' load than about the statement.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The statement through sqlite3's C interface on a connection of its own, as the shell runs it
// (the library's built-in collations), its values bound as the layer binds them and every column
// of every row read into what the layer's callers get (numbers, text as a QString).
struct Times {
    double wall = -1, cpu = -1;
};

class Capi {
public:
    explicit Capi(const Statement &s)
    {
        if (sqlite3_open_v2(dbPath().toUtf8().constData(), &h_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return;
        const QByteArray sql = s.sql.toUtf8();
        if (sqlite3_prepare_v2(h_, sql.constData(), int(sql.size()), &q_, nullptr) != SQLITE_OK)
            return;
        for (int i = 0; i < s.params.size(); ++i) {
            const QVariant &p = s.params.at(i);
            if (p.isNull()) {
                sqlite3_bind_null(q_, i + 1);
            } else if (p.typeId() == QMetaType::QString) {
                const QByteArray t = p.toString().toUtf8();
                sqlite3_bind_text(q_, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(q_, i + 1, p.toLongLong());
            }
        }
    }
    ~Capi()
    {
        sqlite3_finalize(q_);
        sqlite3_close(h_);
    }
    bool ok() const { return q_ != nullptr; }
    Times run()
    {
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMs();
        qint64 sum = 0;
        const int n = sqlite3_column_count(q_);
        while (sqlite3_step(q_) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(q_, c)) {
                case SQLITE_INTEGER: sum += sqlite3_column_int64(q_, c); break;
                case SQLITE_FLOAT: sum += qint64(sqlite3_column_double(q_, c)); break;
                case SQLITE_NULL: break;
                default: {
                    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(q_, c));
                    sum += QString::fromUtf8(p, sqlite3_column_bytes(q_, c)).size();
                }
                }
            }
        }
        sqlite3_reset(q_);
        benchmark::DoNotOptimize(sum);
        return {double(t.nsecsElapsed()) / 1e6, threadCpuMs() - c0};
    }
private:
    sqlite3 *h_ = nullptr;
    sqlite3_stmt *q_ = nullptr;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Every iteration runs the reference and then the layer, each timed alone, so that what the
// machine's load does to one it does to the other; the counters are the medians of each side and
// their ratio, in wall time and in this thread's CPU time. Both sides run once before (warm).
template<typename Reference, typename Layer>
void sideBySide(benchmark::State &state, const char *name, Reference reference, Layer layer)
{
    reference();
    layer();
    std::vector<double> refWall, refCpu, layerWall, layerCpu;
    for (auto _ : state) {
        const Times r = reference();
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMs();
        layer();
        layerCpu.push_back(threadCpuMs() - c0);
        layerWall.push_back(double(t.nsecsElapsed()) / 1e6);
        refWall.push_back(r.wall);
        refCpu.push_back(r.cpu);
        state.SetIterationTime(layerWall.back() / 1e3);
    }
    const double rw = median(refWall), rc = median(refCpu), lw = median(layerWall), lc = median(layerCpu);
    state.counters[std::string(name) + "_ms"] = rw;
    state.counters["layer_ms"] = lw;
    state.counters["ratio"] = rw > 0 ? lw / rw : -1;
    state.counters[std::string(name) + "_cpu_ms"] = rc;
    state.counters["layer_cpu_ms"] = lc;
    state.counters["cpu_ratio"] = rc > 0 ? lc / rc : -1;
}

void BM_Query(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const Statement s = buildStatement(kind, filtersFor(kind), db().dialect());
    Capi capi(s);
    if (!capi.ok()) {
        state.SkipWithError("the statement cannot be prepared through sqlite3");
        return;
    }
    size_t rows = 0;
    sideBySide(state, "capi", [&] { return capi.run(); }, [&] { rows = runStatement(db(), s).rows.size(); });
    state.counters["rows"] = double(rows);
    if (qEnvironmentVariableIsEmpty("ORV_BENCH_NO_SHELL"))
        referenceCounters(state, "sqlite3_ms", [&] { return shellMs(literalSql(s)); });
}

// The venue on PostgreSQL: the same tables and rows, made once per run in a scratch database, or
// kept in the database ORV_BENCH_REPORTS_PG names (made and filled when it has no tables).
struct PgVenue {
    std::optional<bench::PgScratchDb> scratch;
    QString name;
    std::unique_ptr<Database> db;
    QString error;
};
std::unique_ptr<PgVenue> g_pg;

PgVenue &pgVenue()
{
    if (g_pg)
        return *g_pg;
    g_pg = std::make_unique<PgVenue>();
    PgVenue &v = *g_pg;
    if (bench::pgFolder().isEmpty()) {
        v.error = QStringLiteral("no PostgreSQL cluster (ORV_PG_STATE or ORV_BENCH_PG)");
        return v;
    }
    try {
        v.name = qEnvironmentVariable("ORV_BENCH_REPORTS_PG");
        if (v.name.isEmpty()) {
            v.scratch.emplace();
            v.name = v.scratch->name();
        } else if (Database::open(bench::pgParams(QStringLiteral("postgres")))
                       ->scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {v.name})
                       .toInt() == 0) {
            Database::open(bench::pgParams(QStringLiteral("postgres")))->exec(QStringLiteral("CREATE DATABASE %1").arg(v.name));
        }
        v.db = Database::open(bench::pgParams(v.name));
        if (v.db->scalar(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = 'ticket'")).toInt() > 0)
            return v;
        createSchema(*v.db);
        const char *const fill[] = {
            "INSERT INTO articulos (CODIGO, ARTICULO, PRECIO, Stock, id_fam) "
            "SELECT 'A' || i, 'Artículo ' || i, 10000 + i, 100, i % 10 FROM generate_series(1, 200) i",
            "INSERT INTO ticket (ID_TICK, NUM_TICKET, FECHA, HORA, IMPORTE, NPUESTO, MODO, CONTA, OPERADOR, OBSERVACIONES) "
            "SELECT i, i::text, TIMESTAMP '2025-01-01' + make_interval(secs => i * 31.536), "
            "TIMESTAMP '2025-01-01' + make_interval(secs => i * 31.536), 35000, i % 40, 'CONTADOR', 0, "
            "CASE i % 3 WHEN 0 THEN 'ANA' WHEN 1 THEN 'LUIS' ELSE 'MARTA' END, '' FROM generate_series(1, 1000000) i",
            "INSERT INTO lintick (ID_TICK, ID_ART, IMPORTE, CANT, PRECIO, ARTICULO, CODIGO, BONO, IDTAX) "
            "SELECT ID_TICK, 1 + ID_TICK % 200, 10000, 1, 10000, 'Artículo ' || (1 + ID_TICK % 200), 'A' || (1 + ID_TICK % 200), 0, 1 FROM ticket "
            "UNION ALL SELECT ID_TICK, -1, 20000, 1, 20000, 'Sesión', '', 0, 1 FROM ticket "
            "UNION ALL SELECT ID_TICK, 0, 5000, 1, 5000, 'Bono 1 hora', 'B' || (ID_TICK % 5), 1, 1 FROM ticket",
            "INSERT INTO cuentas (Login, Nombre, Tipo, Credito, BonoTiempo, BonoCopias) "
            "SELECT 'C' || i, 'Cliente ' || i, (i % 4)::text, i * 100, i, i % 50 FROM generate_series(1, 2000) i",
            "INSERT INTO movcuentas (CUENTA, TIPOMOV, FECHA, HORA, TICKET, CONCEPTO, SALDO_ANT, SALDO_MOV, SALDO_FIN, "
            "SALDOTI_ANT_BONO, SALDOTI_MOV_BONO, SALDOTI_FIN_BONO, SALDOTI_MOV, CONTA) "
            "SELECT 'C' || (1 + i % 2000), i % 3, TIMESTAMP '2025-01-01' + make_interval(secs => i * 31.536), "
            "TIMESTAMP '2025-01-01' + make_interval(secs => i * 31.536), '', 'Recarga', "
            "50000, CASE i % 2 WHEN 0 THEN -10000 ELSE 10000 END, 50000 + CASE i % 2 WHEN 0 THEN -10000 ELSE 10000 END, "
            "3600, CASE i % 2 WHEN 0 THEN -600 ELSE 600 END, 3600 + CASE i % 2 WHEN 0 THEN -600 ELSE 600 END, '', 0 "
            "FROM generate_series(1, 1000000) i",
            "INSERT INTO movtpv (ID_ART, FECHA, HORA, STOCK_MOV, OPERADOR, Num_Tick) "
            "SELECT 1 + ID_TICK % 200, FECHA, HORA, 5, 'ANA', '' FROM ticket WHERE ID_TICK % 10 = 0",
        };
        // One transaction: a write outside one that outlasts the answer deadline is stopped.
        Transaction tx(*v.db);
        for (const char *sql : fill)
            v.db->exec(QString::fromUtf8(sql));
        tx.commit();
        v.db->exec(QStringLiteral("VACUUM ANALYZE"));
    } catch (const DbError &e) {
        v.error = e.text();
        v.db.reset();
    }
    return v;
}

// The statement in psql, its rows sent to /dev/null; psql's own "\\timing" figures of a first and
// a second run in one session.
std::pair<double, double> psqlMs(const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                                     QStringLiteral("-h"), bench::pgFolder(), QStringLiteral("-U"),
                                     QStringLiteral("postgres"), QStringLiteral("-d"), g_pg->name});
    p.write(QStringLiteral("\\o /dev/null\n\\timing on\n%1;\n%1;\n").arg(sql).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(600000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QList<double> ms;
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("Time: ([0-9.]+) ms")).globalMatch(out))
        ms << m.captured(1).toDouble();
    return ms.size() == 2 ? std::pair{ms[0], ms[1]} : std::pair{-1.0, -1.0};
}

// The statement through libpq in this process, on a connection of its own: prepared once, its
// values as text, every value of every row read as the layer's callers receive it (numbers, text
// as a QString).
class Libpq {
public:
    Libpq(const Statement &s, const QString &database)
    {
        const QByteArray conninfo = QStringLiteral("host=%1 dbname=%2 user=postgres").arg(bench::pgFolder(), database).toUtf8();
        c_ = PQconnectdb(conninfo.constData());
        if (PQstatus(c_) != CONNECTION_OK)
            return;
        QByteArray sql;
        for (const QChar ch : s.sql)
            sql += ch == u'?' ? QByteArray("$") + QByteArray::number(++n_) : QString(ch).toUtf8();
        PQclear(PQexec(c_, "SET jit = off"));   // as the layer's session
        PGresult *prep = PQprepare(c_, "listing", sql.constData(), n_, nullptr);
        ok_ = PQresultStatus(prep) == PGRES_COMMAND_OK;
        PQclear(prep);
        for (const QVariant &p : s.params)
            texts_.push_back(p.isNull() ? QByteArray() : p.toString().toUtf8());
        for (size_t i = 0; i < texts_.size(); ++i)
            values_.push_back(s.params.at(int(i)).isNull() ? nullptr : texts_[i].constData());
    }
    ~Libpq() { PQfinish(c_); }
    bool ok() const { return ok_; }
    Times run()
    {
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpuMs();
        PGresult *r = PQexecPrepared(c_, "listing", n_, values_.data(), nullptr, nullptr, 0);
        qint64 sum = 0;
        const int rows = PQntuples(r), cols = PQnfields(r);
        for (int i = 0; i < rows; ++i)
            for (int k = 0; k < cols; ++k) {
                if (PQgetisnull(r, i, k))
                    continue;
                const Oid type = PQftype(r, k);
                if (type == 20 || type == 21 || type == 23)
                    sum += std::atoll(PQgetvalue(r, i, k));
                else
                    sum += QString::fromUtf8(PQgetvalue(r, i, k), PQgetlength(r, i, k)).size();
            }
        PQclear(r);
        benchmark::DoNotOptimize(sum);
        return {double(t.nsecsElapsed()) / 1e6, threadCpuMs() - c0};
    }
private:
    PGconn *c_ = nullptr;
    int n_ = 0;
    bool ok_ = false;
    std::vector<QByteArray> texts_;
    std::vector<const char *> values_;
};

void BM_QueryPg(benchmark::State &state)
{
    PgVenue &v = pgVenue();
    if (!v.db) {
        state.SkipWithError(qPrintable(v.error));
        return;
    }
    const int kind = int(state.range(0));
    const Statement s = buildStatement(kind, filtersFor(kind), v.db->dialect());
    Libpq libpq(s, v.name);
    if (!libpq.ok()) {
        state.SkipWithError("the statement cannot be prepared through libpq");
        return;
    }
    size_t rows = 0;
    sideBySide(state, "libpq", [&] { return libpq.run(); }, [&] { rows = runStatement(*v.db, s).rows.size(); });
    state.counters["rows"] = double(rows);
    if (qEnvironmentVariableIsEmpty("ORV_BENCH_NO_SHELL"))
        referenceCounters(state, "psql_ms", [&] { return psqlMs(literalSql(s)); });
}

void BM_Listing(benchmark::State &state)
{
    const int kind = int(state.range(0));
    ListingContext ctx;
    for (auto _ : state) {
        const BuiltListing b = buildListing(kind, filtersFor(kind), db(), ctx);
        const report::Resolved r = report::openTemplate(b.templatePath);
        const report::Document doc = listingReport(b, r.tpl, QDateTime::currentDateTime()).render();
        benchmark::DoNotOptimize(doc.pages.size());
        state.counters["pages"] = double(doc.pages.size());
    }
}

const QList<int> DbKinds{0, 1, 3, 4, 5, 6, 7, 8, 9, 10};

void kinds(benchmark::internal::Benchmark *b)
{
    for (int k : DbKinds)
        b->Arg(k);
}
BENCHMARK(BM_Query)->Apply(kinds)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_QueryPg)->Apply(kinds)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Listing)->Apply(kinds)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A month of logs: 30 days of 20,000 lines.
QString logFolder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        for (int d = 0; d < 30; ++d) {
            const QDate day = QDate(2026, 1, 1).addDays(d);
            QFile f(dir.filePath(SessionLog::FechaLog(day) + QStringLiteral(".log")));
            f.open(QIODevice::WriteOnly);
            QByteArray all;
            for (int i = 0; i < 20000; ++i) {
                const QString plain = SessionLog::plainLine(QDateTime(day, QTime(8, 0).addSecs(i)), 1 + i % 40,
                                                            QStringLiteral("C%1").arg(i % 700), 1800 + i % 100, 0, 1,
                                                            QStringLiteral("ANA"), SessionLogEvent::SessionEnded,
                                                            QString::number(i));
                all += CifrarLinea(plain).toLatin1() + "\r\n";
            }
            f.write(all);
        }
    }
    return dir.path();
}

void BM_LogMonth(benchmark::State &state)
{
    const QString folder = logFolder();
    const EstPuestosFilter f{QDate(2026, 1, 1), QDate(2026, 1, 30)};
    for (auto _ : state) {
        const LogListing l = listEstPuestos(f, folder);
        benchmark::DoNotOptimize(l.rows.rows.size());
    }
    // The raw cipher over the same bytes.
    const LegacyCipher cipher{QByteArray()};
    std::vector<qint64> raw;
    for (int rep = 0; rep < 5; ++rep) {
        QElapsedTimer t;
        t.start();
        qint64 bytes = 0;
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.log")})) {
            QFile file(folder + u'/' + name);
            file.open(QIODevice::ReadOnly);
            for (const QByteArray &line : file.readAll().split('\n')) {
                const QByteArray l = line.trimmed();
                if (!l.isEmpty())
                    bytes += cipher.decryptBytes(QByteArray::fromBase64(l)).size();
            }
        }
        benchmark::DoNotOptimize(bytes);
        raw.push_back(t.nsecsElapsed());
    }
    std::sort(raw.begin(), raw.end());
    state.counters["raw_ms"] = double(raw[2]) / 1e6;
}
BENCHMARK(BM_LogMonth)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();   // as the listings program starts
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pg.reset();   // the scratch database goes while the application still stands
    return 0;
}
