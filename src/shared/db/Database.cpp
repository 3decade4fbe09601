#include "shared/db/Database.h"
#include "shared/db/DbInternal.h"
#include "shared/db/Schema.h"
#include "shared/db/EngineStatements.h"
#include "shared/db/SqliteExtensions.h"
#include "shared/db/Vigia.h"

#include <QAtomicInt>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimeZone>
#include <chrono>
#include <thread>
#include <unistd.h>
#include <pwd.h>

namespace orv {

namespace detail {

QString errorText(const QSqlError &e)
{
    // The database's own text first; the driver's only when it adds something.
    const QString db = e.databaseText().trimmed();
    const QString drv = e.driverText().trimmed();
    if (db.isEmpty())
        return drv.isEmpty() ? QStringLiteral("Unknown database error") : drv;
    if (drv.isEmpty() || db.contains(drv))
        return db;
    return db + QStringLiteral(" (") + drv + QLatin1Char(')');
}

qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void pausaAntesDeReintento(const Database &db)
{
    // Long enough for the other side to be given the processor on a loaded machine and take what
    // it was waiting for, short beside the lock wait: half of it, within 20-250 ms (100 ms for the
    // console, 250 ms for the other programs).
    std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(db.lockWait() / 2, 20, 250)));
}

} // namespace detail

using detail::errorText;
using detail::monotonicMs;

namespace {

QString systemUser()
{
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// A server behind a path that drops packets is noticed by the kernel as well: keepalives while
// idle, and a limit on data left unacknowledged (both for TCP only; a socket folder has neither).
QString pgSocketOptions()
{
    return QStringLiteral("keepalives=1;keepalives_idle=10;keepalives_interval=3;keepalives_count=3;tcp_user_timeout=10000");
}

QByteArray pgQuoted(const QString &v)
{
    QByteArray out = "'";
    for (const char c : v.toUtf8()) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    return out + "'";
}

// The connection's parameters as libpq takes them, for the check that the server answers.
QByteArray pgConninfo(const QString &host, int port, const ConnectionParams &p)
{
    QByteArray c;
    if (!host.isEmpty())
        c += "host=" + pgQuoted(host) + ' ';
    if (port > 0)
        c += "port=" + QByteArray::number(port) + ' ';
    c += "dbname=" + pgQuoted(p.database.trimmed()) + ' ';
    c += "user=" + pgQuoted(p.systemAuth ? systemUser() : p.user) + ' ';
    if (!p.systemAuth && !p.password.isEmpty())
        c += "password=" + pgQuoted(p.password) + ' ';
    return c + "connect_timeout=2";
}

// An SQLite file starts with this header; an empty file is a database not yet written.
bool hasSqliteHeader(const QString &path, bool *empty)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(16);
    *empty = head.isEmpty();
    return head == QByteArray("SQLite format 3\0", 16);
}

} // namespace

Database::Database(const ConnectionParams &p) : params_(p), dialect_(p.engine)
{
    static QAtomicInt counter;
    name_ = QStringLiteral("orv_db_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

Database::~Database()
{
    if (engine_)
        engine_->close();   // its statements end before Qt's driver closes the handle
    if (db_.isValid()) {
        if (txDepth_ > 0 && db_.isOpen())
            QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        db_.close();
    }
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

std::unique_ptr<Database> Database::open(const ConnectionParams &params)
{
    std::unique_ptr<Database> d(new Database(params));
    if (params.engine == DbEngine::SQLite) {
        const QString path = params.file.trimmed();
        if (path.isEmpty())
            throw DbError(QStringLiteral("No database file was given.")).conApertura(DbError::Apertura::SinArchivo, {});
        const QString shown = QDir::toNativeSeparators(path);
        const QFileInfo fi(path);
        if (!fi.exists()) {
            if (!params.createFile)
                throw DbError(QStringLiteral("The database file \"%1\" does not exist.").arg(shown))
                    .conApertura(DbError::Apertura::NoExiste, {shown});
        } else if (fi.isDir()) {
            throw DbError(QStringLiteral("\"%1\" is a folder, not a database file.").arg(shown))
                .conApertura(DbError::Apertura::EsCarpeta, {shown});
        } else {
            bool empty = false;
            if (!hasSqliteHeader(path, &empty) && !(empty && params.createFile)) {
                if (!fi.isReadable())
                    throw DbError(QStringLiteral("The database file \"%1\" cannot be read.").arg(shown))
                        .conApertura(DbError::Apertura::NoLegible, {shown});
                throw DbError(QStringLiteral("The file \"%1\" is not a database file.").arg(shown))
                    .conApertura(DbError::Apertura::NoEsBase, {shown});
            }
        }
        d->db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->name_);
        if (!d->db_.isValid())
            throw DbError(QStringLiteral("The SQLite driver of Qt is not installed (package libqt6sql6-sqlite)."))
                .conApertura(DbError::Apertura::SinControlador, {QStringLiteral("libqt6sql6-sqlite")});
        d->db_.setDatabaseName(path);
        d->db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!d->db_.open()) {
            const QString driver = errorText(d->db_.lastError());
            throw DbError(QStringLiteral("The database file \"%1\" cannot be opened: %2").arg(shown, driver))
                .conApertura(DbError::Apertura::NoAbre, {shown, driver});
        }
        if (!detail::installCaseRules(d->db_.driver()->handle()))
            throw DbError(QStringLiteral("The SQLite library does not accept the letter-case rule of this system."));
        d->engine_ = detail::Engine::sqlite(d->db_.driver()->handle());
        try {
            // The first read of the file also tells a damaged or foreign file.
            d->wal_ = d->scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        } catch (const DbError &e) {
            const QString driver = e.text().section(QLatin1Char('\n'), 0, 0);
            throw DbError(QStringLiteral("The file \"%1\" is not a usable database file: %2").arg(shown, driver))
                .conApertura(DbError::Apertura::NoEsBase, {shown, driver});
        }
        // A commit is made durable after it released the write lock, not while holding it: a
        // program whose disk is slow does not hold the others' writes meanwhile.
        d->setSincroniaAparte({});
        return d;
    }

    d->db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->name_);
    if (!d->db_.isValid())
        throw DbError(QStringLiteral("The PostgreSQL driver of Qt is not installed (package libqt6sql6-psql)."))
            .conApertura(DbError::Apertura::SinControlador, {QStringLiteral("libqt6sql6-psql")});
    QString host = params.server.trimmed();
    int port = -1;
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = p;
            host.truncate(colon);
        }
    }
    if (!host.isEmpty())
        d->db_.setHostName(host);   // a folder ("/...") makes libpq use the socket there
    if (port > 0)
        d->db_.setPort(port);
    d->db_.setDatabaseName(params.database.trimmed());
    if (params.systemAuth) {
        d->db_.setUserName(systemUser());
    } else {
        d->db_.setUserName(params.user);
        d->db_.setPassword(params.password);
    }
    d->db_.setConnectOptions(QStringLiteral("connect_timeout=10;") + pgSocketOptions());
    d->lockWait_ = 0;
    d->answerMs_ = 2000;
    d->conninfo_ = pgConninfo(host, port, params);
    // SUM() of money columns comes back as numeric: read it as exact text, not as a double.
    d->db_.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const qint64 start = monotonicMs();
    const bool opened = d->db_.open();
    if (opened)
        detail::aprenderConexion(d->conninfo_, start, int(monotonicMs() - start));
    if (!opened) {
        const QString driver = errorText(d->db_.lastError());
        throw DbError(QStringLiteral("Cannot connect to the database \"%1\" on \"%2\": %3")
                          .arg(params.database.trimmed(), params.server.trimmed(), driver))
            .conApertura(DbError::Apertura::NoConecta, {params.database.trimmed(), params.server.trimmed(), driver});
    }
    d->startPgSession();
    return d;
}

void Database::startPgSession()
{
    engine_ = detail::Engine::postgres(db_.driver()->handle(), this);
    exec(QStringLiteral("SET client_min_messages = warning"));
    // Short statements whose row estimates are guesses (a ticket's WITH ... RETURNING parts) would
    // otherwise be compiled by the server's JIT at every run: 10 ms for a 0.1 ms statement.
    exec(QStringLiteral("SET jit = off"));
    // "Now" and the stored date-times are the venue's local time: the session takes the
    // client's zone when the server knows it.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty() && zone != "UTC") {
        try {
            exec(QStringLiteral("SELECT set_config('TimeZone', ?, false)"), {QString::fromLatin1(zone)});
        } catch (const DbError &) {
            // A zone the server does not know: the server's own stays.
        }
    }
    applyWaits();
}

void Database::reconnect()
{
    if (engine() == DbEngine::SQLite)
        return;
    const qint64 now = monotonicMs();
    if (now < nextAttempt_)
        throw DbError(lostText_, DbError::Kind::Unreachable);
    // The statements of the lost session end first; a transaction it held is gone with it.
    if (engine_)
        engine_->close();
    engine_.reset();
    txDepth_ = 0;
    txAborted_ = false;
    db_.close();
    const QString where = QStringLiteral("Cannot connect to the database \"%1\" on \"%2\": ")
                              .arg(params_.database.trimmed(), params_.server.trimmed());
    // A server that hangs would hold the caller for the whole connect timeout: it is asked first,
    // on a check of its own, for as long as the answer check allows. A check not answered by then
    // goes on by itself and is asked again at the next attempt, so a server slow to take
    // connections is found however long it takes, and the caller is not held meanwhile.
    if (detail::comprobarServidor(conninfo_, checkBudget()) != detail::Sonda::Estado::Responde) {
        nextAttempt_ = monotonicMs() + 1000;
        lostText_ = where + QStringLiteral("the server does not answer.");
        throw DbError(lostText_, DbError::Kind::Unreachable);
    }
    // It answers: the connection is given a few times what connections take now.
    const int segundos = std::clamp((4 * detail::conexionAprendida(conninfo_) + 999) / 1000, 3, 10);
    db_.setConnectOptions(QStringLiteral("connect_timeout=%1;").arg(segundos) + pgSocketOptions());
    const qint64 inicio = monotonicMs();
    const bool opened = db_.open();
    if (opened)
        detail::aprenderConexion(conninfo_, inicio, int(monotonicMs() - inicio));
    if (!opened) {
        nextAttempt_ = now + 1000;
        lostText_ = where + errorText(db_.lastError());
        throw DbError(lostText_, DbError::Kind::Unreachable);
    }
    nextAttempt_ = 0;
    startPgSession();
}

bool Database::connectionLost() const
{
    if (engine() == DbEngine::SQLite)
        return false;
    return !db_.isOpen() || detail::conexionPgRota(db_.driver()->handle());
}

void Database::ensureConnected()
{
    if (engine() == DbEngine::PostgreSQL && txDepth_ == 0 && connectionLost())
        reconnect();
}

void Database::setLockWait(int ms)
{
    ms = std::max(ms, 0);
    if (engine() == DbEngine::SQLite)
        exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));   // a number of ours: PRAGMA takes no parameter
    else
        exec(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"), {QString::number(ms)});
    lockWait_ = ms;
}

int Database::checkBudget() const
{
    // A server on a loaded machine takes longer to take a connection: the check is given a few
    // times what connections to it take now, so a slow server is not taken for a hung one.
    return std::max(checkMs_, std::min(4 * detail::conexionAprendida(conninfo_), 10000));
}

void Database::setAnswerDeadline(int deadlineMs, int checkMs)
{
    answerMs_ = std::max(deadlineMs, 0);
    checkMs_ = std::max(checkMs, 1);
}

void Database::setStatementTimeout(int ms)
{
    ms = std::max(ms, 0);
    if (engine() == DbEngine::PostgreSQL)
        exec(QStringLiteral("SELECT set_config('statement_timeout', ?, false)"), {QString::number(ms)});
    statementTimeout_ = ms;
}

void Database::setSincroniaAparte(std::function<void(int)> trasCommit)
{
    // Without the write-ahead log (a file system that refuses it) SQLite's own syncs stay.
    if (engine() != DbEngine::SQLite || !db_.isOpen() || !wal_)
        return;
    const QVariant handle = db_.driver()->handle();
    std::function<int(int)> f;
    if (trasCommit)
        f = [t = std::move(trasCommit)](int frames) {
            t(frames);
            return 0;
        };
    else
        f = detail::commitsSincronizados(handle, QFileInfo(params_.file.trimmed()).absoluteFilePath());
    // NORMAL: a commit does not sync the log while it holds the write lock; the hook does after.
    exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // The hook takes the new one before the old one goes.
    auto nuevo = std::make_unique<std::function<int(int)>>(std::move(f));
    if (!*nuevo || !detail::setCommitHook(handle, nuevo.get()))
        throw DbError(QStringLiteral("The SQLite library does not take a commit hook."));
    trasCommit_ = std::move(nuevo);
}

void Database::applyWaits()
{
    // A new session starts with the server's defaults: the waits set on the connection stay.
    if (lockWait_ > 0)
        exec(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"), {QString::number(lockWait_)});
    if (statementTimeout_ > 0)
        exec(QStringLiteral("SELECT set_config('statement_timeout', ?, false)"), {QString::number(statementTimeout_)});
}

void Database::exec(const QString &sql, const QVariantList &params)
{
    Query q(*this, sql);
    for (const QVariant &v : params)
        q.bind(v);
    q.exec();
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    Query q(*this, sql);
    for (const QVariant &v : params)
        q.bind(v);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

QVariant Database::insertReturning(const QString &sql, const QVariantList &params, const QString &column)
{
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    // The statement may name its RETURNING clause itself; otherwise the column is returned.
    static const QRegularExpression returning(QStringLiteral("\\bRETURNING\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!returning.match(text).hasMatch())
        text += QStringLiteral(" RETURNING ") + column;
    Query q(*this, text);
    for (const QVariant &v : params)
        q.bind(v);
    q.exec();
    if (!q.next())
        throw DbError(QStringLiteral("The insert returned no row.\n") + text);
    const int i = q.record().indexOf(column);
    return q.value(i >= 0 ? i : 0);
}

void Database::checkSchema()
{
    QStringList missing = missingSchemaItems(*this);
    // A database made by an earlier version lacks the columns added since: they are added, empty.
    // One that refuses (a read-only file, a role that does not own the tables) is named below.
    if (std::any_of(missing.cbegin(), missing.cend(),
                    [](const QString &m) { return schemaAddedColumns().contains(m, Qt::CaseInsensitive); })) {
        try {
            const QStringList added = addMissingColumns(*this);
            qInfo("The database lacked the columns %s; they were added.", qUtf8Printable(added.join(QStringLiteral(", "))));
        } catch (const DbError &e) {
            qWarning("The database lacks columns that could not be added: %s", qUtf8Printable(e.text().section(QLatin1Char('\n'), 0, 0)));
        }
        missing = missingSchemaItems(*this);
    }
    if (missing.isEmpty()) {
        addIndexes();
        return;
    }
    QStringList parts;
    for (const QString &item : missing)
        parts << (item.contains(QLatin1Char('.')) ? QStringLiteral("the column \"%1\"") : QStringLiteral("the table \"%1\"")).arg(item);
    QString text;
    if (parts.size() == 1)
        text = parts.first();
    else
        text = parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
    throw DbError(QStringLiteral("The database lacks ") + text + QLatin1Char('.'));
}

void Database::addIndexes()
{
    // A database made by an earlier version lacks the indexes added since (its listings would run
    // several times slower). Adding one loses nothing; a database that refuses (a read-only file,
    // a role that does not own the tables) is used as it is.
    try {
        const QStringList added = addMissingIndexes(*this);
        if (!added.isEmpty())
            qInfo("The database lacked the indexes %s; they were added.", qUtf8Printable(added.join(QStringLiteral(", "))));
    } catch (const DbError &e) {
        qWarning("The database lacks indexes that could not be added: %s", qUtf8Printable(e.text().section(QLatin1Char('\n'), 0, 0)));
    }
}

void Database::begin()
{
    if (txDepth_ == 0) {
        exec(engine() == DbEngine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        txAborted_ = false;
    }
    ++txDepth_;
}

void Database::commit()
{
    if (txDepth_ == 0)
        throw DbError(QStringLiteral("Commit without a transaction."));
    --txDepth_;
    if (txAborted_) {
        if (txDepth_ == 0)
            txAborted_ = false;
        throw DbError(QStringLiteral("The transaction was rolled back; nothing of it was saved."));
    }
    if (txDepth_ > 0)
        return;
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (const DbError &) {
        // A commit that fails leaves nothing half-done: the transaction is ended either way.
        QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void Database::rollback()
{
    if (txDepth_ == 0)
        return;
    --txDepth_;
    if (!txAborted_) {
        txAborted_ = txDepth_ > 0;
        // A lost connection took its transaction with it: nothing to end, and no new connection
        // is opened just for that.
        if (!connectionLost())
            exec(QStringLiteral("ROLLBACK"));
    }
    if (txDepth_ == 0)
        txAborted_ = false;
}

} // namespace orv
