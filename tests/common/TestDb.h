#pragma once
// Fresh databases for tests on both engines: an SQLite file in a temporary folder, or a new
// database on the throw-away PostgreSQL cluster whose socket folder is the content of the file
// named by ORV_PG_STATE (user postgres, trust). The PostgreSQL database is dropped at the end.
//
// Data-driven use:
//   void tst::x_data() { orvtest::addEngineRows(); }
//   void tst::x() { ORV_TEST_DB(t); t.db().exec(...); }
// On the "postgres" row without a cluster the test is skipped with a message.
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include "shared/db/Database.h"

namespace orvtest {

// The socket folder of the test cluster, or empty.
QString pgSocketFolder();
// Connection to a database of the test cluster as user postgres.
orv::ConnectionParams pgParams(const QString &database);
// A name no other test uses ("orv_t_" + random).
QString uniqueDbName(const QString &prefix = QStringLiteral("orv_t_"));

class TestDb {
public:
    enum Content { Empty, WithSchema, Seeded };   // Seeded: schema + options row + contador row
    // Throws orv::DbError when the database cannot be made (callers in tests use ORV_TEST_DB).
    TestDb(orv::DbEngine engine, Content content = WithSchema);
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    orv::Database &db() { return *db_; }
    orv::DbEngine engine() const { return params_.engine; }
    const orv::ConnectionParams &params() const { return params_; }
    // A second, independent connection to the same database (use it in the thread that made it).
    std::unique_ptr<orv::Database> connect() const;
    // Closes the main connection (for tests that reopen the database themselves).
    void closeMain() { db_.reset(); }
    QString dir() const { return dir_ ? dir_->path() : QString(); }   // SQLite: the temporary folder

private:
    orv::ConnectionParams params_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<orv::Database> db_;
    QString pgName_;
};

// Inserts the options row (defaults) and the contador row (0).
void seed(orv::Database &db);

// QTest data rows "sqlite" and "postgres" with the column "engine".
void addEngineRows();
// The engine of the current row; skips the test (returns false) for postgres without a cluster.
bool engineAvailable(orv::DbEngine engine);

} // namespace orvtest

Q_DECLARE_METATYPE(orv::DbEngine)

// Declares `std::unique_ptr<orvtest::TestDb> var` for the current engine row (skips or fails
// the test when it cannot be made).
#define ORV_TEST_DB_CONTENT(var, content)                                                        \
    QFETCH(orv::DbEngine, engine);                                                               \
    if (!orvtest::engineAvailable(engine))                                                       \
        QSKIP("No PostgreSQL test cluster: ORV_PG_STATE is not set or names no running cluster"); \
    std::unique_ptr<orvtest::TestDb> var##_holder;                                               \
    try {                                                                                        \
        var##_holder = std::make_unique<orvtest::TestDb>(engine, content);                       \
    } catch (const orv::DbError &e) {                                                            \
        QFAIL(qPrintable(QStringLiteral("Test database: ") + e.text()));                         \
    }                                                                                            \
    orvtest::TestDb &var = *var##_holder

#define ORV_TEST_DB(var) ORV_TEST_DB_CONTENT(var, orvtest::TestDb::WithSchema)
