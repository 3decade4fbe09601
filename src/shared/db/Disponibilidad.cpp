#include "shared/db/Disponibilidad.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include "shared/db/MensajesBD.h"
#include <QFileInfo>
#include <algorithm>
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
    if (db.transactionDepth() > 0)
        return;
    anterior_ = db.lockWait();
    if (anterior_ == ms)
        return;
    try {
        db.setLockWait(ms);
        puesto_ = true;
    } catch (const DbError &) {
        // The statement that follows meets the same fault and reports it.
    }
}

EsperaBreve::~EsperaBreve()
{
    if (!puesto_ || db_.transactionDepth() > 0 || db_.connectionLost())
        return;
    try {
        db_.setLockWait(anterior_);
    } catch (const DbError &) {
    }
}

PlazoRespuesta::PlazoRespuesta(Database &db, int deadlineMs, int checkMs)
    : db_(db), plazo_(db.answerDeadline()), prueba_(db.answerCheck())
{
    // Only ever longer: no deadline (0) stays none, a longer one stays as it is.
    if (plazo_ > 0 && plazo_ < deadlineMs)
        db.setAnswerDeadline(deadlineMs, std::max(checkMs, prueba_));
}

PlazoRespuesta::~PlazoRespuesta()
{
    db_.setAnswerDeadline(plazo_, prueba_);
}

void ajustarEsperas(Database &db, Program program)
{
    try {
        if (program == Program::Console) {
            bool ok = false;
            const int v = qEnvironmentVariableIntValue("ORV_DB_ANSWER_MS", &ok);
            const int answer = ok && v > 0 ? v : 150;
            db.setLockWait(esperaBreveMs());
            // The check gets twice the deadline: a loaded server takes a while to take a connection.
            db.setAnswerDeadline(answer, 2 * answer);
            db.setStatementTimeout(5000);
        } else {
            db.setLockWait(1000);
            db.setAnswerDeadline(1000, 1000);
        }
    } catch (const DbError &) {
        // A connection that fails now fails its next statement as well, with the reason.
    }
}

namespace {

bool responde(Database &db, QString *error)
{
    try {
        db.scalar(QStringLiteral("SELECT 1"));
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = causaBD(e);   // the engine's own words go to the log
        return false;
    }
}

} // namespace

bool asegurarConexion(Database &db, QString *error)
{
    // A lost PostgreSQL connection is opened again by the statement itself.
    if (responde(db, error))
        return true;
    if (db.engine() == DbEngine::SQLite || !db.connectionLost())
        return false;
    try {
        db.reconnect();
    } catch (const DbError &e) {
        if (error)
            *error = causaBD(e);   // the engine's own words go to the log
        return false;
    }
    return responde(db, error);
}

QString comprobarEscritura(Database &db)
{
    const auto conArchivo = [](const char *key, const char *spanish, const QString &file) {
        return textoBD(QLatin1String(key), QString::fromUtf8(spanish)).replace(QLatin1String("{1}"), file);
    };
    if (db.engine() == DbEngine::SQLite) {
        const QString file = db.params().file.trimmed();
        const QFileInfo fi(file);
        if (fi.exists() && !fi.isWritable())
            return conArchivo("SoloLecturaArchivo",
                              "El archivo de la base de datos \"{1}\" es de solo lectura: la consola no puede registrar "
                              "las sesiones en él.", file);
        const QFileInfo folder(fi.absolutePath());
        if (!folder.isWritable())
            return conArchivo("SoloLecturaCarpeta",
                              "La carpeta del archivo de la base de datos \"{1}\" es de solo lectura: la consola no "
                              "puede registrar las sesiones en él.", file);
    }
    // A write that changes nothing, rolled back: it fails on a read-only database, server or user.
    // Another program writing at this moment is no reason to refuse: a lock is not read-only.
    EsperaBreve espera(db, 1000);
    try {
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE contador SET num_ticket = num_ticket"));
        db.exec(QStringLiteral("UPDATE puestos SET desktop = desktop WHERE npuesto = -1"));
    } catch (const DbError &e) {
        if (e.busy())
            return {};
        const QString causa = causaBD(e);
        if (e.kind() == DbError::Kind::ReadOnly)
            return textoBD(QStringLiteral("SoloLecturaServidor"),
                           QStringLiteral("La base de datos no admite cambios: la consola no puede registrar las "
                                          "sesiones en ella."));
        return causa + QLatin1Char(' ')
            + textoBD(QStringLiteral("ConsolaNoRegistra"), QStringLiteral("La consola no puede registrar las sesiones en ella."));
    }
    return {};
}

} // namespace orv
