#include "shared/db/Disponibilidad.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace orv {

int esperaBreveMs()
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("ORV_DB_SHORT_WAIT_MS", &ok);
    return ok && v >= 0 ? v : 200;
}

EsperaBreve::EsperaBreve(Database &db, int ms) : db_(db)
{
    if (db.transactionDepth() > 0 || !db.qdb().isOpen())
        return;
    QSqlQuery q(db.qdb());
    if (db.engine() == DbEngine::SQLite) {
        if (q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next())
            anterior_ = q.value(0).toString();
        puesto_ = QSqlQuery(db.qdb()).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
    } else {
        if (q.exec(QStringLiteral("SHOW lock_timeout")) && q.next())
            anterior_ = q.value(0).toString();
        puesto_ = QSqlQuery(db.qdb()).exec(QStringLiteral("SET lock_timeout = %1").arg(ms));
    }
}

EsperaBreve::~EsperaBreve()
{
    if (!puesto_ || anterior_.isEmpty() || db_.transactionDepth() > 0 || !db_.qdb().isOpen())
        return;
    QSqlQuery q(db_.qdb());
    if (db_.engine() == DbEngine::SQLite) {
        bool ok = false;
        const int v = anterior_.toInt(&ok);
        if (ok)
            q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(v));
    } else {
        q.prepare(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"));
        q.addBindValue(anterior_);
        q.exec();
    }
}

namespace {

bool responde(Database &db, QString *error)
{
    QSqlQuery q(db.qdb());
    if (q.exec(QStringLiteral("SELECT 1")) && q.next())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

bool asegurarConexion(Database &db, QString *error)
{
    if (db.qdb().isOpen() && responde(db, error))
        return true;
    if (db.engine() == DbEngine::SQLite)
        return false;
    // The server went away: a new connection with the same parameters and session settings.
    try {
        db.reconnect();
    } catch (const DbError &e) {
        if (error)
            *error = e.text();
        return false;
    }
    return responde(db, error);
}

QString comprobarEscritura(Database &db)
{
    if (db.engine() == DbEngine::SQLite) {
        const QString file = db.params().file.trimmed();
        const QFileInfo fi(file);
        if (fi.exists() && !fi.isWritable())
            return QStringLiteral("The database file \"%1\" is read-only: the console cannot record sessions in it.")
                .arg(file);
        const QFileInfo folder(fi.absolutePath());
        if (!folder.isWritable())
            return QStringLiteral("The folder of the database file \"%1\" is read-only: the console cannot record "
                                  "sessions in it.").arg(file);
    }
    // A write that changes nothing, rolled back: it fails on a read-only database, server or user.
    // Another program writing at this moment is no reason to refuse: a lock is not read-only.
    EsperaBreve espera(db, 1000);
    try {
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE contador SET num_ticket = num_ticket"));
        db.exec(QStringLiteral("UPDATE puestos SET desktop = desktop WHERE npuesto = -1"));
    } catch (const DbError &e) {
        const QString t = e.text().toLower();
        if (t.contains(QLatin1String("locked")) || t.contains(QLatin1String("busy")) || t.contains(QLatin1String("lock timeout")))
            return {};
        return QStringLiteral("The database does not take writes: the console cannot record sessions in it.\n")
            + e.text();
    }
    return {};
}

} // namespace orv
