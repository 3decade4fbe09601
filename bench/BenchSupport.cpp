#include "BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>
#include <algorithm>
#include "shared/db/Schema.h"

namespace orv::bench {

double percentileMs(std::vector<qint64> ns, double p)
{
    if (ns.empty())
        return 0;
    const auto k = static_cast<std::size_t>(p * double(ns.size() - 1));
    std::nth_element(ns.begin(), ns.begin() + static_cast<std::ptrdiff_t>(k), ns.end());
    return double(ns[k]) / 1e6;
}

QString programaDePrueba(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/") + name;
}

QString pgFolder()
{
    const QString direct = qEnvironmentVariable("ORV_BENCH_PG");
    if (!direct.isEmpty())
        return direct;
    QFile f(qEnvironmentVariable("ORV_PG_STATE"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

ConnectionParams pgParams(const QString &database)
{
    ConnectionParams p;
    p.engine = DbEngine::PostgreSQL;
    p.server = pgFolder();
    p.database = database;
    p.systemAuth = false;
    p.user = QStringLiteral("postgres");
    return p;
}

PgScratchDb::PgScratchDb()
    : name_(QStringLiteral("orv_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12))
{
    Database::open(pgParams(QStringLiteral("postgres")))->exec(QStringLiteral("CREATE DATABASE %1").arg(name_));
}

PgScratchDb::~PgScratchDb()
{
    try {
        Database::open(pgParams(QStringLiteral("postgres")))
            ->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const DbError &) {
    }
}

BenchDb::BenchDb(DbEngine engine)
{
    if (engine == DbEngine::SQLite) {
        params_.file = dir_.filePath(QStringLiteral("bench.db"));
        params_.createFile = true;
    } else {
        scratch_.emplace();
        params_ = scratch_->params();
    }
    db_ = Database::open(params_);
    params_.createFile = false;
    createSchema(*db_);
    db_->exec(QStringLiteral("INSERT INTO contador (num_ticket) VALUES (0)"));
}

} // namespace orv::bench
