/*
 * Holds the logic behind the access dialogs. AccesoConfig reads and writes the connection,
 * authentication, server, user and operator sections of config.ini, with remembered passwords
 * enciphered. connectionParams and connectDatabase turn the chosen connection into an open
 * database whose schema is checked and whose operators are listed, and give a readable reason when
 * that fails. checkLogin verifies an operator's password and access right. The server browser
 * gathers PostgreSQL servers from local sockets, environment variables and pg_service.conf files.
 */
#include "shared/login/AccesoLogic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include "platform/LegacyCipher.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Schema.h"

namespace orv {

namespace {
const QString SecConnection = QStringLiteral("CONNECTION");
const QString SecAuthentication = QStringLiteral("AUTHENTICATION");
const QString SecInstancia = QStringLiteral("INSTANCIA");
const QString SecDboFiles = QStringLiteral("DBOFILES");
const QString SecServers = QStringLiteral("SERVERS");
const QString SecDatabases = QStringLiteral("DATABASES");
const QString SecUsers = QStringLiteral("USERS");
const QString SecPwd = QStringLiteral("PWD");
const QString SecOperator = QStringLiteral("OPERATOR");
const QString SecOperatorPwd = QStringLiteral("OPERATOR_PWD");
// The same key holds the type in both the CONNECTION and the AUTHENTICATION sections.
const QString KeyType = QStringLiteral("TYPE");
// A server name carries no port when it uses this one (see withPort).
constexpr int DefaultPgPort = 5432;

// Names in these lists are unique regardless of letter case.
bool containsNoCase(const QStringList &list, const QString &name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

// Gives a password only when the key exists, its stored text is non-empty, deciphering succeeds
// and yields a non-empty text. An empty key name gives none.
std::optional<QString> remembered(const IniFile &ini, const QString &section, const QString &key)
{
    if (key.isEmpty() || !ini.hasKey(section, key))
        return std::nullopt;
    const QString stored = ini.readString(section, key);
    if (stored.isEmpty())
        return std::nullopt;
    auto plain = DescifrarPassword(stored);
    if (!plain || plain->isEmpty())
        return std::nullopt;
    return plain;
}
} // namespace

// The returned name is spliced into checkLogin's SQL, so only these fixed column names may come
// out. A value outside the enum gets the console column.
QString accessRightColumn(AccessRight right)
{
    switch (right) {
    case AccessRight::Console: return QStringLiteral("ACCESOQV");
    case AccessRight::Configuration: return QStringLiteral("ACCESOCONF");
    case AccessRight::PointOfSale: return QStringLiteral("ACCESOTPV");
    case AccessRight::Listings: return QStringLiteral("ACCESOINF");
    }
    return QStringLiteral("ACCESOQV");
}

QString acceso::defaultDatabaseFile()
{
    return ProgramPaths::resolve(QStringLiteral("database/orvenda.db"));
}

// --- config.ini ------------------------------------------------------------------------------

AccesoConfig::AccesoConfig(const QString &path) : ini_(path) {}

void AccesoConfig::reload() { ini_.reload(); }

ConnectionType AccesoConfig::connectionType() const
{
    // Only 1 means a database engine; 0, a missing key or any other number means a file.
    return ini_.readInt(SecConnection, KeyType, 0) == 1 ? ConnectionType::Engine : ConnectionType::File;
}

AuthType AccesoConfig::authType() const
{
    // Only 1 selects server authentication; anything else means system authentication.
    return ini_.readInt(SecAuthentication, KeyType, 0) == 1 ? AuthType::Server : AuthType::System;
}

// Keys of the section, trimmed, skipping blanks, the browse entry and names already taken in
// another letter case; the first spelling wins. When nothing is left, the fallback stands in, so
// an empty INSTANCIA section still lists DefaultInstance.
QStringList AccesoConfig::list(const QString &section, const QString &fallback) const
{
    // A hand-edited file may carry the browse entry or blank keys; they are no names.
    QStringList names;
    for (const QString &k : ini_.keyNames(section)) {
        const QString name = k.trimmed();
        if (!name.isEmpty() && name != acceso::BrowseEntry && !containsNoCase(names, name))
            names << name;
    }
    if (names.isEmpty() && !fallback.isEmpty())
        names << fallback;
    return names;
}

QStringList AccesoConfig::instances() const { return list(SecInstancia, acceso::DefaultInstance); }

// The default file is appended unless already listed in some letter case, so this list is never
// empty.
QStringList AccesoConfig::databaseFiles() const
{
    QStringList files = list(SecDboFiles, {});
    const QString def = acceso::defaultDatabaseFile();
    if (!containsNoCase(files, def))
        files << def;
    return files;
}

// Servers and operators have no fallback and may come back empty.
QStringList AccesoConfig::servers() const { return list(SecServers, {}); }
QStringList AccesoConfig::databases() const { return list(SecDatabases, acceso::DefaultDatabase); }
QStringList AccesoConfig::users() const { return list(SecUsers, acceso::DefaultUser); }
QStringList AccesoConfig::operators() const { return list(SecOperator, {}); }

std::optional<QString> AccesoConfig::serverPassword(const QString &user) const
{
    return remembered(ini_, SecPwd, user);
}

std::optional<QString> AccesoConfig::operatorPassword(const QString &name) const
{
    return remembered(ini_, SecOperatorPwd, name);
}

// The typed text goes first, then the items in order, with blanks, the browse entry and
// case-insensitive repeats dropped: text "B" with items "A", "b", "C" gives "B", "A", "C".
QStringList AccesoConfig::rememberedList(const QString &text, const QStringList &items)
{
    QStringList out;
    auto add = [&out](const QString &name) {
        if (name.isEmpty() || name == acceso::BrowseEntry || containsNoCase(out, name))
            return;
        out << name;
    };
    add(text);
    for (const QString &item : items)
        add(item);
    return out;
}

void AccesoConfig::prepareWrite()
{
    // Start from what is on disk now: other programs write their own sections to the same file.
    ini_.reload();
    // Creates the file's folder so that the save that follows can write the file.
    QDir().mkpath(QFileInfo(ini_.path()).absolutePath());
}

void AccesoConfig::saveFileConnection(const ComboState &instances, const ComboState &files)
{
    prepareWrite();
    // Auto-save is off during these writes and is turned back on after the explicit save().
    ini_.setAutoSave(false);
    ini_.writeInt(SecConnection, KeyType, 0);
    // The section is rewritten from the remembered list, so names the combo no longer holds are
    // dropped.
    ini_.rewriteList(SecInstancia, rememberedList(instances.text, instances.items));
    ini_.rewriteList(SecDboFiles, rememberedList(files.text, files.items));
    ini_.save();
    ini_.setAutoSave(true);
}

void AccesoConfig::saveEngineConnection(const ComboState &servers, const ComboState &databases, AuthType auth,
                                        const ComboState &users, const QString &password, bool rememberPassword)
{
    prepareWrite();
    ini_.setAutoSave(false);
    ini_.writeInt(SecConnection, KeyType, 1);
    ini_.rewriteList(SecServers, rememberedList(servers.text, servers.items));
    ini_.rewriteList(SecDatabases, rememberedList(databases.text, databases.items));
    ini_.writeInt(SecAuthentication, KeyType, auth == AuthType::Server ? 1 : 0);
    ini_.rewriteList(SecUsers, rememberedList(users.text, users.items));
    // A password is kept or removed only under the typed user name; with no user name, no password
    // key is touched.
    if (!users.text.isEmpty()) {
        if (rememberPassword)
            ini_.writeString(SecPwd, users.text, CifrarPassword(password));
        else
            ini_.deleteKey(SecPwd, users.text);
    }
    ini_.save();
    ini_.setAutoSave(true);
}

void AccesoConfig::saveOperator(const QString &name, const QString &password, bool rememberPassword)
{
    // An empty name saves nothing.
    if (name.isEmpty())
        return;
    prepareWrite();
    ini_.setAutoSave(false);
    // An operator already listed keeps its existing value; a new one gets an empty value.
    if (!ini_.hasKey(SecOperator, name))
        ini_.writeString(SecOperator, name, QString());
    if (rememberPassword)
        ini_.writeString(SecOperatorPwd, name, CifrarPassword(password));
    else
        ini_.deleteKey(SecOperatorPwd, name);
    ini_.save();
    ini_.setAutoSave(true);
}

// --- connection ------------------------------------------------------------------------------

ConnectionParams connectionParams(const ConnectionChoice &choice)
{
    ConnectionParams p;
    // A file connection opens SQLite with createFile off, so a missing file is not created.
    if (choice.type == ConnectionType::File) {
        p.engine = DbEngine::SQLite;
        p.file = choice.database.trimmed();
        p.createFile = false;
        return p;
    }
    p.engine = DbEngine::PostgreSQL;
    p.server = choice.server.trimmed();
    // A service name of pg_service.conf stands for the server it names.
    if (auto server = serviceServer(p.server, ServerSearch::system().serviceFiles))
        p.server = *server;
    p.database = choice.database.trimmed();
    // With system authentication the user and password stay empty.
    p.systemAuth = choice.auth == AuthType::System;
    if (!p.systemAuth) {
        p.user = choice.user.trimmed();
        p.password = choice.password;
    }
    return p;
}

namespace {

// The dialog's text of `key` with {1}, {2} ... replaced by `datos`, English when there is no file.
QString texto(const Translator *textos, const char *key, const char *english, const QStringList &datos = {})
{
    // Falls back to the English text when there is no translator; then {1} is replaced by
    // datos[0], {2} by datos[1], and so on.
    QString t = textos ? textos->str(QLatin1String(key), QString::fromUtf8(english)) : QString::fromUtf8(english);
    for (int i = 0; i < datos.size(); ++i)
        t.replace(QStringLiteral("{%1}").arg(i + 1), datos.at(i));
    return t;
}

// Why the database could not be opened; the driver's own text, when there is one, below.
QString motivoApertura(const DbError &e, const Translator *tx)
{
    using A = DbError::Apertura;
    const QStringList &d = e.datos();
    QString t;
    QString driver;
    switch (e.apertura()) {
    // Ninguna is an error outside the opening checks; its own text is the reason.
    case A::Ninguna: return e.text();
    case A::SinArchivo: return texto(tx, "BDSinArchivo", "No database file was given.");
    case A::NoExiste: return texto(tx, "BDNoExiste", "The database file \"{1}\" does not exist.", d);
    case A::EsCarpeta: return texto(tx, "BDEsCarpeta", "\"{1}\" is a folder, not a database file.", d);
    case A::NoLegible: return texto(tx, "BDNoLegible", "The database file \"{1}\" cannot be read.", d);
    case A::SinControlador:
        return texto(tx, "BDSinControlador", "The database driver of Qt is not installed (package {1}).", d);
    case A::NoEsBase:
        t = texto(tx, "BDNoEsBase", "The file \"{1}\" is not a database file.", d);
        // In the datos, the driver's text follows the file name (index 1); for NoConecta it
        // follows the database and the server (index 2).
        driver = d.value(1);
        break;
    case A::NoAbre:
        t = texto(tx, "BDNoAbre", "The database file \"{1}\" cannot be opened.", d);
        driver = d.value(1);
        break;
    case A::NoConecta:
        t = texto(tx, "BDNoConecta", "Cannot connect to the database \"{1}\" on \"{2}\".", d);
        driver = d.value(2);
        break;
    }
    // The driver's text, when there is one, comes after a blank line.
    return driver.isEmpty() ? t : t + QStringLiteral("\n\n") + driver;
}

// The schema check names every missing table and column; a foreign database lacks them all, so
// the message then names the first few and counts the rest.
QString noEsDelSistema(const ConnectionChoice &choice, Database &db, const DbError &e, const Translator *tx)
{
    const QString primera = choice.type == ConnectionType::File
        ? texto(tx, "BDArchivoAjeno", "The database file \"{1}\" is not a database of this system.",
                {QDir::toNativeSeparators(choice.database.trimmed())})
        : texto(tx, "BDBaseAjena", "The database \"{1}\" on \"{2}\" is not a database of this system.",
                {choice.database.trimmed(), choice.server.trimmed()});
    constexpr int Shown = 6;
    QStringList missing;
    // When listing what is missing fails too, the schema check's own text is shown instead.
    try {
        missing = missingSchemaItems(db);
    } catch (const DbError &) {
        return primera + QStringLiteral("\n\n") + e.text();
    }
    QString falta;
    // With 10 missing items, the first 6 are named and the text ends "and 4 more".
    if (missing.isEmpty())
        falta = e.text();
    else if (missing.size() <= Shown)
        falta = texto(tx, "BDLeFalta", "It lacks: {1}.", {missing.join(QStringLiteral(", "))});
    else
        falta = texto(tx, "BDLeFaltanMas", "It lacks: {1} and {2} more tables and columns.",
                      {missing.mid(0, Shown).join(QStringLiteral(", ")), QString::number(missing.size() - Shown)});
    return primera + QStringLiteral("\n\n") + falta;
}
} // namespace

ConnectResult connectDatabase(const ConnectionChoice &choice, const Translator *textos)
{
    ConnectResult r;
    // An engine connection needs both a server and a database; an empty file name is left for
    // Database::open to report.
    if (choice.type == ConnectionType::Engine
        && (choice.server.trimmed().isEmpty() || choice.database.trimmed().isEmpty())) {
        r.status = ConnectResult::Status::MissingFields;
        return r;
    }

    try {
        std::shared_ptr<Database> db = Database::open(connectionParams(choice));
        try {
            db->checkSchema();
        } catch (const DbError &e) {
            // r.database is left empty, so this function drops its reference to the opened
            // database.
            r.error = noEsDelSistema(choice, *db, e, textos);
            return r;
        }
        // Ordered by ID, so the operator with the lowest ID comes first, which is the one
        // preselectedOperator falls back to.
        Query q = db->query(QStringLiteral("SELECT NOMBRE FROM operadores ORDER BY ID"));
        q.exec();
        while (q.next())
            r.operators << q.value(0).toString();
        // Only a file database without operators fails; an engine database with none still counts
        // as Connected, with an empty list.
        if (choice.type == ConnectionType::File && r.operators.isEmpty()) {
            r.status = ConnectResult::Status::NoOperators;
            return r;
        }
        r.database = std::move(db);
        r.status = ConnectResult::Status::Connected;
    } catch (const DbError &e) {
        // Opening errors are logged and explained through motivoApertura; any other standard
        // exception shows its raw what() text.
        qWarning("database not opened: %s", qUtf8Printable(e.text()));
        r.error = motivoApertura(e, textos);
    } catch (const std::exception &e) {
        r.error = QString::fromLocal8Bit(e.what());
    }
    return r;
}

// -1 when there are no operators. When exactly one name is remembered and matches, its position is
// returned; otherwise 0. Operators "Ana", "LUIS" with remembered "luis" give 1; two remembered
// names give 0.
int preselectedOperator(const QStringList &operators, const QStringList &remembered)
{
    if (operators.isEmpty())
        return -1;
    if (remembered.size() == 1) {
        // Operator names ignore letter case, as the database compares them.
        for (int i = 0; i < operators.size(); ++i)
            if (operators.at(i).compare(remembered.first(), Qt::CaseInsensitive) == 0)
                return i;
    }
    return 0;
}

LoginResult checkLogin(Database &db, const QString &name, const QString &password, AccessRight right)
{
    // The column name comes from the fixed list above; the typed name is bound. The name matches
    // in any letter case (the column's collation); the password is compared here, exactly as
    // typed, since the collation would let "ADMIN" open what "admin" protects.
    Query q = db.query(QStringLiteral("SELECT %1, PASS FROM operadores WHERE NOMBRE = ?").arg(accessRightColumn(right)));
    q.bind(name).exec();
    // Several rows may share the name in different letter cases; the first whose stored password
    // equals the typed one decides. A NULL password never matches, not even an empty typed one.
    while (q.next()) {
        if (!q.value(1).isNull() && q.value(1).toString() == password)
            return q.value(0).toInt() != 0 ? LoginResult::Granted : LoginResult::NoRight;
    }
    // An unknown name and a wrong password give the same result.
    return LoginResult::WrongPassword;
}

// --- server browser --------------------------------------------------------------------------

ServerSearch ServerSearch::system()
{
    ServerSearch s;
    // Folders where a local server's Unix sockets are looked for.
    s.socketFolders = {QStringLiteral("/var/run/postgresql"), QStringLiteral("/run/postgresql"), QStringLiteral("/tmp")};
    const QString userFile = qEnvironmentVariable("PGSERVICEFILE");
    // The user's service file comes before the system one, so serviceServer finds the user's
    // definition of a name first.
    s.serviceFiles << (userFile.isEmpty() ? QDir::homePath() + QStringLiteral("/.pg_service.conf") : userFile);
    const QString sysDir = qEnvironmentVariable("PGSYSCONFDIR");
    s.serviceFiles << (sysDir.isEmpty() ? QStringLiteral("/etc/postgresql-common/pg_service.conf")
                                        : sysDir + QStringLiteral("/pg_service.conf"));
    s.useEnvironment = true;
    return s;
}

namespace {
QString withPort(const QString &host, int port)
{
    // A port of 0 or below, or the default port, adds nothing: ("db", 5433) gives "db:5433", and
    // ("db", 5432) gives "db".
    return port <= 0 || port == DefaultPgPort ? host : host + QLatin1Char(':') + QString::number(port);
}

// pg_service.conf: INI-like, "[name]" then "key=value" lines; "#" starts a comment.
QList<QPair<QString, QHash<QString, QString>>> readServiceFile(const QString &path)
{
    // Keys are lowercased, so "Host" and "host" are the same key, and a repeated key keeps its
    // last value. Lines before the first section, and lines without a key before "=", are ignored.
    // A file that cannot be opened gives no services.
    QList<QPair<QString, QHash<QString, QString>>> services;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return services;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (!name.isEmpty())
                services.append({name, {}});
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !services.isEmpty())
            services.last().second.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    return services;
}
} // namespace

// Unique names in file order; the comparison is case-sensitive.
QStringList serviceNames(const QString &serviceFile)
{
    QStringList names;
    for (const auto &s : readServiceFile(serviceFile))
        if (!names.contains(s.first))
            names << s.first;
    return names;
}

// The first file that defines the service decides. Only the first entry of a comma list of hosts
// or ports is used: host=a,b with port=5433,5434 gives "a:5433". A missing port reads as 0 and
// adds none.
std::optional<QString> serviceServer(const QString &service, const QStringList &serviceFiles)
{
    if (service.isEmpty())
        return std::nullopt;
    for (const QString &file : serviceFiles) {
        for (const auto &s : readServiceFile(file)) {
            if (s.first != service)
                continue;
            const QString host = s.second.value(QStringLiteral("host")).section(QLatin1Char(','), 0, 0).trimmed();
            const int port = s.second.value(QStringLiteral("port")).section(QLatin1Char(','), 0, 0).trimmed().toInt();
            return withPort(host, port);
        }
    }
    return std::nullopt;
}

// Collects servers from socket folders, then PGHOST, then service names, in that order; a name
// already listed exactly is skipped.
QStringList ListarServidoresSQL(const ServerSearch &search)
{
    QStringList servers;
    auto add = [&servers](const QString &name) {
        if (!name.isEmpty() && !servers.contains(name))
            servers << name;
    };

    // ".s.PGSQL.5433" in /tmp gives "/tmp:5433"; ".s.PGSQL.5432" gives just "/tmp".
    static const QRegularExpression socketName(QStringLiteral("^\\.s\\.PGSQL\\.(\\d+)$"));
    for (const QString &folder : search.socketFolders) {
        QDir dir(folder);
        if (!dir.exists())
            continue;
        // The socket is a hidden system entry; its lock file ends in ".lock" and does not match.
        const QStringList entries = dir.entryList(QStringList{QStringLiteral(".s.PGSQL.*")},
                                                  QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString &entry : entries) {
            const auto m = socketName.match(entry);
            if (m.hasMatch())
                add(withPort(QDir::cleanPath(folder), m.captured(1).toInt()));
        }
    }

    if (search.useEnvironment) {
        // Without PGPORT this reads 0, so no port is added; each comma-separated PGHOST entry gets
        // the same port.
        const int port = qEnvironmentVariableIntValue("PGPORT");
        for (const QString &host : qEnvironmentVariable("PGHOST").split(QLatin1Char(','), Qt::SkipEmptyParts))
            add(withPort(host.trimmed(), port));
    }

    for (const QString &file : search.serviceFiles)
        for (const QString &name : serviceNames(file))
            add(name);
    return servers;
}

} // namespace orv
