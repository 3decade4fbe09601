/*
 * Helpers the benchmarks share: a quantile of measured times, the path to a test build, a
 * programs' folder filled by running venue-db, its config.ini, and the environment that starts a
 * test build unattended. It also provides throw-away databases on SQLite or on the local
 * PostgreSQL cluster. A caller prepares the folder first, then writes the ini with the file
 * prepararCarpetaProgramas returned, then starts the build with entornoDesatendido. BenchDb builds
 * on PgScratchDb, which builds on pgParams and pgFolder.
 */
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <cstdio>
#include <QUuid>
#include <algorithm>
#include "shared/db/Schema.h"

namespace orv::bench {

double percentileMs(std::vector<qint64> ns, double p)
{
    if (ns.empty())
        return 0;
    // k is the nearest rank at or below p: with 5 samples and p = 0.9, k = int(0.9 * 4) = 3, the
    // fourth smallest.
    const auto k = static_cast<std::size_t>(p * double(ns.size() - 1));
    // nth_element only puts the k-th smallest at position k, which is all the answer needs; the
    // vector is taken by value, so the caller's order is untouched.
    std::nth_element(ns.begin(), ns.begin() + static_cast<std::ptrdiff_t>(k), ns.end());
    return double(ns[k]) / 1e6;
}

QString programaDePrueba(const QString &name)
{
    // Relative to this executable's folder, so it resolves to <build>/tests when the benchmark
    // runs from <build>/bench.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/") + name;
}

QString prepararCarpetaProgramas(const QString &home, const QString &binDir, const QString &adminPassword)
{
    QDir(home).mkpath(QStringLiteral("database"));
    QDir(home).mkpath(QStringLiteral("language"));
    const QString idiomas = binDir + QStringLiteral("/language/");
    // Copies every file of binDir/language; QFile::copy does not overwrite, so a file already in
    // home stays as it was.
    for (const QString &f : QDir(idiomas).entryList(QDir::Files))
        QFile::copy(idiomas + f, home + QStringLiteral("/language/") + f);
    const QString db = home + QStringLiteral("/database/bench.db");
    QProcess p;
    p.start(binDir + QStringLiteral("/venue-db"),
            {QStringLiteral("create"), QStringLiteral("--sqlite"), db, QStringLiteral("--admin-password"), adminPassword});
    // A 60 s timeout or a nonzero exit both count as failure, and the empty string tells the
    // caller there is no database.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "venue-db failed: %s\n", p.readAllStandardError().constData());
        return {};
    }
    return db;
}

bool escribirConfigIni(const QString &home, const QString &db, const QString &extra)
{
    QFile ini(home + QStringLiteral("/database/config.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    // TYPE=0 with the file under DBOFILES; extra is appended as given, so text without a section
    // header of its own falls into [OPERATOR].
    QTextStream(&ini) << "[CONNECTION]\nTYPE=0\n[DBOFILES]\n" << db << "=\n[OPERATOR]\nADMIN=\n" << extra;
    return true;
}

QProcessEnvironment entornoDesatendido(const QString &home, const QString &runtime, const QString &adminPassword)
{
    // Starts from this process's environment so the rest is inherited; each insert overrides a
    // variable of the same name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVENDA_HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORV_STARTUP_TRACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORV_AUTOLOGIN"), QStringLiteral("ADMIN:") + adminPassword);
    return env;
}

QString pgFolder()
{
    // ORV_BENCH_PG wins when set and non-empty; otherwise the folder is read from the file
    // ORV_PG_STATE names, with surrounding whitespace trimmed.
    const QString direct = qEnvironmentVariable("ORV_BENCH_PG");
    if (!direct.isEmpty())
        return direct;
    QFile f(qEnvironmentVariable("ORV_PG_STATE"));
    // Empty when the file cannot be opened, which includes ORV_PG_STATE being unset.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

ConnectionParams pgParams(const QString &database)
{
    ConnectionParams p;
    p.engine = DbEngine::PostgreSQL;
    // The socket folder goes in server; systemAuth off with user postgres relies on the cluster's
    // trust authentication.
    p.server = pgFolder();
    p.database = database;
    p.systemAuth = false;
    p.user = QStringLiteral("postgres");
    return p;
}

PgScratchDb::PgScratchDb()
    : name_(QStringLiteral("orv_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12))
{
    // Connects to the postgres database, because the new one does not exist yet.
    Database::open(pgParams(QStringLiteral("postgres")))->exec(QStringLiteral("CREATE DATABASE %1").arg(name_));
}

PgScratchDb::~PgScratchDb()
{
    try {
        // WITH (FORCE) ends sessions still connected so the drop is not refused; a DbError is
        // swallowed because an exception leaving a destructor would terminate the program.
        Database::open(pgParams(QStringLiteral("postgres")))
            ->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const DbError &) {
    }
}

BenchDb::BenchDb(DbEngine engine)
{
    // The file lives in dir_, the temporary folder removed with this object; createFile lets the
    // first open make it.
    if (engine == DbEngine::SQLite) {
        params_.file = dir_.filePath(QStringLiteral("bench.db"));
        params_.createFile = true;
    } else {
        // emplace creates the scratch database and throws DbError before any connection to it is
        // opened.
        scratch_.emplace();
        params_ = scratch_->params();
    }
    db_ = Database::open(params_);
    // Cleared after the first open, so the params() handed out for further connections no longer
    // carry createFile.
    params_.createFile = false;
    createSchema(*db_);
    // The ticket counter starts as one row holding 0.
    db_->exec(QStringLiteral("INSERT INTO contador (num_ticket) VALUES (0)"));
}

} // namespace orv::bench
