#pragma once
// Databases for the login tests (on top of the shared TestDb): the schema with the operators a
// test needs, and a PostgreSQL login role with a password.
#include <QString>
#include <QStringList>
#include <memory>
#include "common/TestDb.h"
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

// A new database with the schema, its seed rows and the operators (dropped when it goes).
inline std::unique_ptr<TestDb> makeDb(orv::DbEngine engine, const QList<Operator> &ops)
{
    auto t = std::make_unique<TestDb>(engine, TestDb::Seeded);
    addOperators(t->db(), ops);
    return t;
}

// A login role with a password (the cluster trusts every local user; the password is still sent).
inline QString makePgRole(const QString &password)
{
    const QString role = uniqueDbName(QStringLiteral("orv_role_"));
    auto admin = orv::Database::open(pgParams(QStringLiteral("postgres")));
    admin->exec(QStringLiteral("CREATE ROLE %1 LOGIN SUPERUSER PASSWORD '%2'").arg(role, password));
    return role;
}

} // namespace orvtest
