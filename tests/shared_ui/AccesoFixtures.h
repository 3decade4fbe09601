#pragma once
// Databases for the login tests: an SQLite file or a PostgreSQL database on the test cluster,
// with the shared schema and the operators a test needs.
#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include "shared/db/Database.h"
#include "shared/db/Schema.h"

namespace orvtest {

struct Operator {
    QString name;
    QString pass;
    QStringList rights;   // rights columns set to 1; every other one is 0
};

inline void addOperators(orv::Database &db, const QList<Operator> &ops)
{
    const QStringList &rights = orv::rightsColumns();
    QString cols = QStringLiteral("NOMBRE, PASS");
    QString marks = QStringLiteral("?, ?");
    for (const QString &r : rights) {
        cols += QStringLiteral(", ") + r;
        marks += QStringLiteral(", ?");
    }
    for (const Operator &op : ops) {
        QVariantList values{op.name, op.pass};
        for (const QString &r : rights)
            values << (op.rights.contains(r, Qt::CaseInsensitive) ? 1 : 0);
        db.exec(QStringLiteral("INSERT INTO operadores (%1) VALUES (%2)").arg(cols, marks), values);
    }
}

// A new SQLite database file with the schema and the operators.
inline void makeSqliteDb(const QString &path, const QList<Operator> &ops)
{
    QFile::remove(path);
    orv::ConnectionParams p;
    p.engine = orv::DbEngine::SQLite;
    p.file = path;
    p.createFile = true;
    auto db = orv::Database::open(p);
    orv::createSchema(*db);
    addOperators(*db, ops);
}

// The socket folder of the throw-away cluster (empty when the tests run without it).
inline QString pgSocketFolder()
{
    QFile f(qEnvironmentVariable("ORV_PG_STATE"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

inline orv::ConnectionParams pgAdmin(const QString &database = QStringLiteral("postgres"))
{
    orv::ConnectionParams p;
    p.engine = orv::DbEngine::PostgreSQL;
    p.server = pgSocketFolder();
    p.database = database;
    p.systemAuth = false;
    p.user = QStringLiteral("postgres");
    return p;
}

inline QString uniqueName(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// A new PostgreSQL database with the schema and the operators; returns its name.
inline QString makePgDb(const QList<Operator> &ops)
{
    const QString name = uniqueName(QStringLiteral("orv_login_"));
    {
        auto admin = orv::Database::open(pgAdmin());
        admin->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    }
    auto db = orv::Database::open(pgAdmin(name));
    orv::createSchema(*db);
    addOperators(*db, ops);
    return name;
}

// A login role with a password (the cluster trusts every local user, the password is still sent).
inline QString makePgRole(const QString &password)
{
    const QString role = uniqueName(QStringLiteral("orv_role_"));
    auto admin = orv::Database::open(pgAdmin());
    admin->exec(QStringLiteral("CREATE ROLE %1 LOGIN SUPERUSER PASSWORD '%2'").arg(role, password));
    return role;
}

} // namespace orvtest
