/*
 * Gives each test a fresh database on SQLite or PostgreSQL and removes it afterwards. For SQLite,
 * the constructor creates the file inside a QTemporaryDir that the object owns. For PostgreSQL, it
 * connects to the cluster's postgres database to create a uniquely named one, and the destructor
 * drops it after closing the main connection. The cluster's socket folder is read from the file
 * named by ORV_PG_STATE. seed, addEngineRows and engineAvailable support the data-driven
 * ORV_TEST_DB macros.
 */
#include "TestDb.h"
#include "shared/options/Options.h"
#include "shared/db/Schema.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace orvtest {

QString pgSocketFolder()
{
    const QString state = qEnvironmentVariable("ORV_PG_STATE");
    if (state.isEmpty())
        return {};
    QFile f(state);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString dir = QString::fromUtf8(f.readAll()).trimmed();
    // A state file that names a folder which no longer exists counts as no cluster, so PostgreSQL
    // rows are skipped rather than failing to connect.
    return QDir(dir).exists() ? dir : QString();
}

orv::ConnectionParams pgParams(const QString &database)
{
    orv::ConnectionParams p;
    p.engine = orv::DbEngine::PostgreSQL;
    p.server = pgSocketFolder();
    p.database = database;
    p.systemAuth = false;
    p.user = QStringLiteral("postgres");
    return p;
}

QString uniqueDbName(const QString &prefix)
{
    // Id128 gives 32 lowercase hex digits with no braces or dashes, and the first 16 are kept, for
    // example "orv_t_" plus 16 hex characters. This fits the unquoted CREATE DATABASE below.
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

TestDb::TestDb(orv::DbEngine engine, Content content)
{
    if (engine == orv::DbEngine::SQLite) {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid())
            throw orv::DbError(QStringLiteral("Cannot make a temporary folder"));
        params_.engine = engine;
        params_.file = dir_->filePath(QStringLiteral("test.db"));
        // createFile is set only for this first open; it is cleared afterwards so that connect()
        // and reopening tests open the existing file.
        params_.createFile = true;
        db_ = orv::Database::open(params_);
        params_.createFile = false;
    } else {
        if (pgSocketFolder().isEmpty())
            throw orv::DbError(QStringLiteral("No PostgreSQL test cluster (ORV_PG_STATE)"));
        pgName_ = uniqueDbName();
        {
            auto admin = orv::Database::open(pgParams(QStringLiteral("postgres")));
            // The name is ours (letters, digits, "_"); CREATE DATABASE takes no parameters.
            admin->exec(QStringLiteral("CREATE DATABASE %1").arg(pgName_));
        }
        params_ = pgParams(pgName_);
        db_ = orv::Database::open(params_);
    }
    if (content != Empty)
        orv::createSchema(*db_);
    if (content == Seeded)
        seed(*db_);
}

TestDb::~TestDb()
{
    // The main connection must close before the drop; WITH (FORCE) also ends any second
    // connections from connect() that are still open.
    db_.reset();
    if (!pgName_.isEmpty()) {
        try {
            auto admin = orv::Database::open(pgParams(QStringLiteral("postgres")));
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_));
        } catch (const orv::DbError &e) {
            qWarning("Test database %s not dropped: %s", qPrintable(pgName_), qPrintable(e.text()));
        }
    }
}

std::unique_ptr<orv::Database> TestDb::connect() const
{
    return orv::Database::open(params_);
}

void seed(orv::Database &db)
{
    orv::insertOptionsRow(db, orv::defaultOptions());
    db.exec(QStringLiteral("INSERT INTO contador (num_ticket) VALUES (0)"));
}

void addEngineRows()
{
    QTest::addColumn<orv::DbEngine>("engine");
    QTest::newRow("sqlite") << orv::DbEngine::SQLite;
    QTest::newRow("postgres") << orv::DbEngine::PostgreSQL;
}

bool engineAvailable(orv::DbEngine engine)
{
    return engine == orv::DbEngine::SQLite || !pgSocketFolder().isEmpty();
}

} // namespace orvtest
