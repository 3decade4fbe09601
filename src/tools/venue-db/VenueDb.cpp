/*
 * Implements the venue-db command line: parsing, creating a new SQLite or PostgreSQL database, and
 * adding the demonstration venue. run calls parseCommandLine, then dispatches to createDatabase or
 * addDemoVenue, and turns any VenueDbError, DbError or std::exception into a message and exit code
 * 1. createDatabase chooses or generates the ADMIN password. It then calls createSqlite or
 * createPostgres, which refuse an existing target, build the schema, run the seeder, and remove
 * what they made if any step throws. seedNewDatabase is the default seeder and writes the minimum
 * rows in one transaction.
 */
#include "VenueDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include "Rows.h"
#include "shared/options/Options.h"
#include "shared/db/Schema.h"

namespace orv::venuedb {

namespace {

// Accepts both "--opt=value" and "--opt value". In the second form i is advanced past the value,
// so the caller's loop skips it. "--sqlite=" gives an empty value, which later checks reject.
QString takeValue(const QStringList &args, int &i, const QString &option)
{
    const QString &a = args.at(i);
    const int eq = a.indexOf(QLatin1Char('='));
    if (eq > 0)
        return a.mid(eq + 1);
    if (i + 1 >= args.size())
        throw VenueDbError(QStringLiteral("The option %1 needs a value.").arg(option));
    return args.at(++i);
}

// PostgreSQL identifiers cannot be bound: quoted, with embedded quotes doubled.
QString quoteIdentifier(const QString &name)
{
    // For a name such as ab"c this gives "ab""c", so the name cannot end the identifier early.
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

void checkDatabaseName(const QString &name)
{
    if (name.trimmed().isEmpty())
        throw VenueDbError(QStringLiteral("No database name was given (--database NAME)."));
    if (name != name.trimmed())
        throw VenueDbError(QStringLiteral("The database name \"%1\" starts or ends with blanks.").arg(name));
    // 63 bytes is PostgreSQL's identifier limit; the count is of UTF-8 bytes, not characters.
    if (name.toUtf8().size() > 63)
        throw VenueDbError(QStringLiteral("The database name \"%1\" is longer than 63 bytes.").arg(name));
    for (QChar c : name)
        if (c.unicode() < 32)
            throw VenueDbError(QStringLiteral("The database name holds a control character."));
}

// A connection to the server itself, to look up and create databases: its "postgres" database,
// or template1 where that one was removed or is closed to the user.
std::unique_ptr<Database> openMaintenance(const ConnectionParams &target)
{
    ConnectionParams p = target;
    p.database = QStringLiteral("postgres");
    try {
        return Database::open(p);
    } catch (const DbError &first) {
        p.database = QStringLiteral("template1");
        try {
            return Database::open(p);
        } catch (const DbError &) {
            throw first;
        }
    }
}

void removeSqliteFiles(const QString &path)
{
    // The empty suffix removes the database file itself; the others are SQLite's side files.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

CreateResult createSqlite(const ConnectionParams &target, const QString &password, bool generated, const Seeder &seeder)
{
    const QString path = target.file;
    if (path.trimmed().isEmpty())
        throw VenueDbError(QStringLiteral("No database file was given (--sqlite PATH)."));
    const QFileInfo fi(path);
    // isSymLink catches a dangling link, for which exists() is false.
    if (fi.exists() || fi.isSymLink())
        throw VenueDbError(QStringLiteral("\"%1\" already exists; venue-db never overwrites a database. "
                                          "Remove it first or choose another file.").arg(QDir::toNativeSeparators(path)));
    const QDir parent = fi.absoluteDir();
    if (!parent.exists() && !QDir().mkpath(parent.absolutePath()))
        throw VenueDbError(QStringLiteral("The folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(parent.absolutePath())));

    ConnectionParams p = target;
    // Only this path sets createFile, so SQLite may make a new file here but nowhere else.
    p.createFile = true;
    try {
        auto db = Database::open(p);
        createSchema(*db);
        seeder(*db, password);
    } catch (...) {
        // Half a database would be refused by the next run as "already exists": leave nothing.
        removeSqliteFiles(path);
        // Rethrows the original exception once the files are removed.
        throw;
    }
    return {password, generated};
}

CreateResult createPostgres(const ConnectionParams &target, const QString &password, bool generated, const Seeder &seeder)
{
    checkDatabaseName(target.database);
    if (target.server.trimmed().isEmpty())
        throw VenueDbError(QStringLiteral("No server was given (--pg SERVER)."));

    auto admin = openMaintenance(target);
    // The name is bound rather than spliced; any row at all means it exists.
    if (admin->scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {target.database}).isValid())
        throw VenueDbError(QStringLiteral("The database \"%1\" already exists on %2; venue-db never overwrites a database. "
                                          "Drop it first or choose another name.").arg(target.database, target.server));
    // template0 so the new database is UTF-8 whatever template1 holds.
    admin->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quoteIdentifier(target.database)));
    // db lives inside the try, so stack unwinding closes it before the catch runs. That matters
    // because PostgreSQL will not drop a database that still has a connection.
    try {
        auto db = Database::open(target);
        createSchema(*db);
        seeder(*db, password);
    } catch (...) {
        // Leave no half-made database behind to be refused as existing by the next run.
        try {
            // A failure here is swallowed so that the exception that caused the cleanup is the one
            // reported.
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoteIdentifier(target.database)));
        } catch (...) {
        }
        throw;
    }
    return {password, generated};
}

} // namespace

QString usage()
{
    return QStringLiteral(
        "Usage:\n"
        "  venue-db create --sqlite PATH [--admin-password PW]\n"
        "  venue-db create --pg SERVER --database NAME [--user U --password P] [--admin-password PW]\n"
        "  venue-db demo --sqlite PATH\n"
        "  venue-db demo --pg SERVER --database NAME [--user U --password P]\n"
        "\n"
        "create  makes a new database with the options row, the ticket counter, the general tax rate\n"
        "        and the operator ADMIN holding every right. Without --admin-password a password is\n"
        "        generated and printed once. An existing file or database is never overwritten.\n"
        "demo    adds a small working venue (stations, groups, tariffs, time bands, vouchers,\n"
        "        accounts, operators, articles) to a database made by create.\n"
        "SERVER  is host, host:port or the folder of the server's socket. Without --user the\n"
        "        system user connects without a password.\n");
}

// The verb must come first. A help option anywhere after it returns Help at once, ignoring any
// later errors.
Command parseCommandLine(const QStringList &args)
{
    Command cmd;
    if (args.isEmpty())
        throw VenueDbError(QStringLiteral("No command was given.\n\n") + usage());
    const QString verb = args.first();
    if (verb == QLatin1String("--help") || verb == QLatin1String("-h") || verb == QLatin1String("help")) {
        cmd.kind = Command::Help;
        return cmd;
    }
    if (verb == QLatin1String("create"))
        cmd.kind = Command::Create;
    else if (verb == QLatin1String("demo"))
        cmd.kind = Command::Demo;
    else
        throw VenueDbError(QStringLiteral("Unknown command \"%1\".\n\n").arg(verb) + usage());

    std::optional<QString> sqlite, pg, database, user, password;
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        // The text before any "=", so "--pg=host" and "--pg host" both match "--pg"; it also names
        // the option in error messages.
        const QString opt = a.section(QLatin1Char('='), 0, 0);
        // Each option slot may be filled only once; a second occurrence throws instead of
        // overwriting.
        auto set = [&](std::optional<QString> &slot) {
            if (slot)
                throw VenueDbError(QStringLiteral("The option %1 is given twice.").arg(opt));
            slot = takeValue(args, i, opt);
        };
        if (opt == QLatin1String("--sqlite"))
            set(sqlite);
        else if (opt == QLatin1String("--pg"))
            set(pg);
        else if (opt == QLatin1String("--database"))
            set(database);
        else if (opt == QLatin1String("--user"))
            set(user);
        else if (opt == QLatin1String("--password"))
            set(password);
        else if (opt == QLatin1String("--admin-password")) {
            // cmd.kind is set before the loop, so this check knows the verb.
            if (cmd.kind != Command::Create)
                throw VenueDbError(QStringLiteral("--admin-password belongs to the create command."));
            set(cmd.adminPassword);
        } else if (opt == QLatin1String("--help") || opt == QLatin1String("-h")) {
            cmd.kind = Command::Help;
            return cmd;
        } else
            throw VenueDbError(QStringLiteral("Unknown option \"%1\".\n\n").arg(a) + usage());
    }

    if (sqlite && pg)
        throw VenueDbError(QStringLiteral("Give either --sqlite PATH or --pg SERVER, not both."));
    if (!sqlite && !pg)
        throw VenueDbError(QStringLiteral("Give the target: --sqlite PATH or --pg SERVER --database NAME.\n\n") + usage());
    if (sqlite) {
        // These options are only checked for presence, so giving any of them, even empty, with
        // --sqlite is an error.
        if (database || user || password)
            throw VenueDbError(QStringLiteral("--database, --user and --password belong to --pg."));
        if (sqlite->trimmed().isEmpty())
            throw VenueDbError(QStringLiteral("The option --sqlite needs a file path."));
        cmd.target.engine = DbEngine::SQLite;
        cmd.target.file = *sqlite;
    } else {
        if (pg->trimmed().isEmpty())
            throw VenueDbError(QStringLiteral("The option --pg needs a server."));
        if (!database)
            throw VenueDbError(QStringLiteral("--pg needs --database NAME."));
        if (password && !user)
            throw VenueDbError(QStringLiteral("--password needs --user."));
        checkDatabaseName(*database);
        cmd.target.engine = DbEngine::PostgreSQL;
        cmd.target.server = *pg;
        cmd.target.database = *database;
        // With no --user, the connection relies on system authentication rather than a password.
        cmd.target.systemAuth = !user.has_value();
        cmd.target.user = user.value_or(QString());
        cmd.target.password = password.value_or(QString());
    }
    // Checked here so a bad password fails before anything is opened; createDatabase checks again
    // for callers that skip the parser.
    if (cmd.adminPassword)
        checkAdminPassword(*cmd.adminPassword);
    return cmd;
}

QString describeTarget(const ConnectionParams &target)
{
    if (target.engine == DbEngine::SQLite)
        return QDir::toNativeSeparators(target.file);
    return QStringLiteral("database \"%1\" on %2").arg(target.database, target.server);
}

void checkAdminPassword(const QString &password)
{
    if (password.isEmpty())
        throw VenueDbError(QStringLiteral("The ADMIN password must not be empty."));
    // size() counts UTF-16 code units, so a character outside the BMP counts as two.
    if (password.size() > 10)
        throw VenueDbError(QStringLiteral("The ADMIN password may have at most 10 characters (the login keeps no more)."));
    for (QChar c : password)
        if (c.unicode() < 32 || c.unicode() == 127)
            throw VenueDbError(QStringLiteral("The ADMIN password must not hold control characters."));
    if (password != password.trimmed())
        throw VenueDbError(QStringLiteral("The ADMIN password must not start or end with a blank."));
}

// Ten characters, exactly the most checkAdminPassword allows. Each one is drawn uniformly from the
// alphabet by the system random generator.
QString generatePassword()
{
    // No 0/O, 1/l/I: the password is read off a terminal and typed.
    static const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString out;
    auto *rng = QRandomGenerator::system();
    for (int i = 0; i < 10; ++i)
        out += alphabet.at(int(rng->bounded(quint32(alphabet.size()))));
    return out;
}

CreateResult createDatabase(const ConnectionParams &target, const QString &adminPassword)
{
    return createDatabase(target, adminPassword, seedNewDatabase);
}

CreateResult createDatabase(const ConnectionParams &target, const QString &adminPassword, const Seeder &seeder)
{
    // An empty password means the caller gave none: one is generated and the result is flagged so
    // it can be printed once.
    const bool generated = adminPassword.isEmpty();
    const QString password = generated ? generatePassword() : adminPassword;
    checkAdminPassword(password);
    if (target.engine == DbEngine::SQLite)
        return createSqlite(target, password, generated, seeder);
    return createPostgres(target, password, generated, seeder);
}

void seedNewDatabase(Database &db, const QString &adminPassword)
{
    // All rows below are written in this one transaction and take effect only at commit.
    Transaction tx(db);

    // The general tax rate first: the options row points at it.
    const qlonglong general = insertRowReturningId(db, QStringLiteral("tasas"),
        {{QStringLiteral("Nombre"), QStringLiteral("General")}, {QStringLiteral("valor"), 21.0}},
        QStringLiteral("IdTax"));

    Opciones options = defaultOptions();
    options.iva_gen = int(general);
    insertOptionsRow(db, options);

    // The ticket counter starts at 0.
    insertRow(db, QStringLiteral("contador"), {{QStringLiteral("num_ticket"), 0}});

    // The one-row scratch tables of the sale in progress are updated, never inserted into.
    const Money zero;
    insertRow(db, QStringLiteral("udart"),
        {{QStringLiteral("UD"), 0.0}, {QStringLiteral("ART"), QString()}, {QStringLiteral("IMP"), money(zero)},
         {QStringLiteral("PRE"), money(zero)}, {QStringLiteral("ENTREGADO"), money(zero)}, {QStringLiteral("CAMBIO"), money(zero)},
         {QStringLiteral("UD1"), 0.0}, {QStringLiteral("ART1"), QString()}, {QStringLiteral("IMP1"), money(zero)},
         {QStringLiteral("PRE1"), money(zero)}, {QStringLiteral("ENTREGADO1"), money(zero)}, {QStringLiteral("CAMBIO1"), money(zero)}});
    insertRow(db, QStringLiteral("udart_tpv"),
        {{QStringLiteral("UD"), 0.0}, {QStringLiteral("ART"), QString()}, {QStringLiteral("IMP"), money(zero)},
         {QStringLiteral("PRE"), money(zero)}, {QStringLiteral("ENTREGADO"), money(zero)}, {QStringLiteral("CAMBIO"), money(zero)}});

    Values admin{{QStringLiteral("NOMBRE"), QStringLiteral("ADMIN")}, {QStringLiteral("PASS"), adminPassword}};
    // Every column rightsColumns returns is set to 1, so ADMIN holds all rights.
    for (const QString &right : rightsColumns())
        admin.append({right, bit(true)});
    insertRow(db, QStringLiteral("operadores"), admin);

    tx.commit();
}

QStringList addDemoVenue(const ConnectionParams &target)
{
    // Checked first because createFile is false below, so this path must not make a new file; for
    // PostgreSQL the open itself meets a missing database.
    if (target.engine == DbEngine::SQLite && !QFileInfo::exists(target.file))
        throw VenueDbError(QStringLiteral("\"%1\" does not exist; make it first with venue-db create.")
                               .arg(QDir::toNativeSeparators(target.file)));
    ConnectionParams p = target;
    p.createFile = false;
    auto db = Database::open(p);
    return addDemoVenue(*db);
}

// Returns 0 after a successful command and 1 after any caught error, with the message on err
// prefixed "venue-db: ". Exceptions of other types are not caught here.
int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    try {
        const Command cmd = parseCommandLine(args);
        switch (cmd.kind) {
        case Command::Help:
            out << usage();
            out.flush();
            return 0;
        case Command::Create: {
            const CreateResult r = createDatabase(cmd.target, cmd.adminPassword.value_or(QString()));
            out << "Created " << describeTarget(cmd.target) << " with the operator ADMIN.\n";
            // Printed only when the password was generated; a password given on the command line
            // is never echoed.
            if (r.generated)
                out << "ADMIN password: " << r.adminPassword << "\n"
                    << "Note it now: it is shown only this once.\n";
            out.flush();
            return 0;
        }
        case Command::Demo: {
            const QStringList lines = addDemoVenue(cmd.target);
            out << "Added the demonstration venue to " << describeTarget(cmd.target) << ".\n";
            for (const QString &l : lines)
                out << l << "\n";
            out.flush();
            return 0;
        }
        }
    } catch (const VenueDbError &e) {
        err << "venue-db: " << e.text() << "\n";
    } catch (const DbError &e) {
        err << "venue-db: " << e.text() << "\n";
    } catch (const std::exception &e) {
        err << "venue-db: " << QString::fromLocal8Bit(e.what()) << "\n";
    }
    // Reached only after a caught error, since every case of the switch returns.
    err.flush();
    return 1;
}

} // namespace orv::venuedb
