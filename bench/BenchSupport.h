// Shared by the benchmarks: where the local throw-away PostgreSQL cluster is, a scratch database on
// it that is gone when the benchmark ends, and where the programs' test builds are.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>
#include "shared/db/Database.h"

namespace orv::bench {

// The p-quantile (0..1, nearest rank below) of measured times in nanoseconds, in milliseconds;
// 0 without samples.
double percentileMs(std::vector<qint64> ns, double p);

// The cluster's socket folder: the folder in ORV_BENCH_PG, else the content of the file named by
// ORV_PG_STATE (as the tests use it; scripts/run-bench.sh starts such a cluster). Empty when
// neither names one.
QString pgFolder();

// A program's test build (orvenda_prueba, parametros_prueba ...: the program's own main routine,
// started unattended through ORV_AUTOLOGIN, ORV_STARTUP_TRACE, ORV_CONSOLE_PORT), in <build>/tests
// beside <build>/bench.
QString programaDePrueba(const QString &name);

// Fills a programs' folder for a test build: binDir's language files, and database/bench.db made
// by venue-db on SQLite (operator ADMIN with that password). Returns the database file; empty,
// with the reason on the standard error, when venue-db failed.
QString prepararCarpetaProgramas(const QString &home, const QString &binDir, const QString &adminPassword);
// Writes that folder's database/config.ini: the SQLite file, the ADMIN operator, then extra.
bool escribirConfigIni(const QString &home, const QString &db, const QString &extra = {});

// The environment that starts a test build unattended: that programs' folder, a runtime folder of
// its own (no other run's single-instance lock is there), offscreen, the start trace on, and the
// login answered as ADMIN with that password.
QProcessEnvironment entornoDesatendido(const QString &home, const QString &runtime, const QString &adminPassword);

// Connection to one database of that cluster as user postgres (trust auth).
ConnectionParams pgParams(const QString &database);

// A new, empty database with a fresh name; dropped (closing any connection left) when this goes.
// Throws DbError when it cannot be created.
class PgScratchDb {
public:
    PgScratchDb();
    ~PgScratchDb();
    PgScratchDb(const PgScratchDb &) = delete;
    PgScratchDb &operator=(const PgScratchDb &) = delete;

    const QString &name() const { return name_; }
    ConnectionParams params() const { return pgParams(name_); }

private:
    QString name_;
};

// A new database with the schema and the ticket counter (0): a file in a temporary folder on
// SQLite, a scratch database on the cluster for PostgreSQL; gone when this goes. Throws DbError.
class BenchDb {
public:
    explicit BenchDb(DbEngine engine);
    Database &db() { return *db_; }
    // Opens another connection to it.
    const ConnectionParams &params() const { return params_; }

private:
    QTemporaryDir dir_;
    std::optional<PgScratchDb> scratch_;   // declared before db_: dropped after it closes
    ConnectionParams params_;
    std::unique_ptr<Database> db_;
};

} // namespace orv::bench
