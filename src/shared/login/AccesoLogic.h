#pragma once
// What the connection and login dialog decides, without any window: the remembered lists and
// passwords of config.ini, the connection parameters built from the dialog's choices, the
// connection itself with its checks, and the operator login with the program's access right.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include "platform/IniFile.h"
#include "platform/Translator.h"
#include "shared/db/Database.h"

namespace orv {

enum class ConnectionType { File = 0, Engine = 1 };
enum class AuthType { System = 0, Server = 1 };

// The access right that each program tests at login.
enum class AccessRight { Console, Configuration, PointOfSale, Listings };
QString accessRightColumn(AccessRight right);   // ACCESOQV, ACCESOCONF, ACCESOTPV, ACCESOINF

namespace acceso {
inline const QString BrowseEntry = QStringLiteral("<Browse for more...>");
// On Linux the instance list is informational; the local machine is the sensible first entry.
inline const QString DefaultInstance = QStringLiteral("localhost");
inline const QString DefaultDatabase = QStringLiteral("sql_qv_2008");
inline const QString DefaultUser = QStringLiteral("qv_2008");
inline const QString MsgSelectServer = QStringLiteral("Select at least a Server and a Database!");
inline const QString MsgInvalidLogin = QStringLiteral("Invalid user name or pasword");
// The file that file mode always offers: <programs' folder>/database/orvenda.db, the one that
// `make run` creates.
QString defaultDatabaseFile();
} // namespace acceso

// config.ini as the dialog reads and writes it. Every read falls back to the defaults when the
// file or the section is missing, empty or unreadable.
class AccesoConfig {
public:
    explicit AccesoConfig(const QString &path);   // usually ProgramPaths::configIni()
    void reload();                                // other programs write the same file

    ConnectionType connectionType() const;        // CONNECTION/TYPE, default file
    AuthType authType() const;                    // AUTHENTICATION/TYPE, default system
    QStringList instances() const;                // INSTANCIA, or "localhost"
    QStringList databaseFiles() const;            // DBOFILES, then the default file when missing
    QStringList servers() const;                  // SERVERS
    QStringList databases() const;                // DATABASES, or "sql_qv_2008"
    QStringList users() const;                    // USERS, or "qv_2008"
    QStringList operators() const;                // OPERATOR

    // The deciphered password remembered for a server login name (PWD) or an operator
    // (OPERATOR_PWD); nothing when there is none, it is empty, or it does not decipher.
    std::optional<QString> serverPassword(const QString &user) const;
    std::optional<QString> operatorPassword(const QString &name) const;

    // The combo box's text first, then its list in order; "<Browse for more...>" and empty names
    // are left out, and a name already taken (ignoring case) keeps its first place.
    static QStringList rememberedList(const QString &text, const QStringList &items);

    struct ComboState { QString text; QStringList items; };
    // What a successful connection writes (CONNECTION/TYPE and the mode's sections).
    void saveFileConnection(const ComboState &instances, const ComboState &files);
    void saveEngineConnection(const ComboState &servers, const ComboState &databases, AuthType auth,
                              const ComboState &users, const QString &password, bool rememberPassword);
    // What a correct operator name and password write: the name in OPERATOR, and its password in
    // OPERATOR_PWD when asked (otherwise its key there is deleted).
    void saveOperator(const QString &name, const QString &password, bool rememberPassword);

    const IniFile &ini() const { return ini_; }

private:
    QStringList list(const QString &section, const QString &fallback) const;
    void prepareWrite();
    IniFile ini_;
};

// The dialog's choices on its first page.
struct ConnectionChoice {
    ConnectionType type = ConnectionType::File;
    QString server;     // file mode: the instance (informational); engine mode: the server
    QString database;   // file mode: the database file; engine mode: the database name
    AuthType auth = AuthType::System;
    QString user;
    QString password;
};

ConnectionParams connectionParams(const ConnectionChoice &choice);

struct ConnectResult {
    enum class Status {
        Connected,        // database open and checked; operators lists its operators
        MissingFields,    // engine mode without server or database: the warning, nothing else
        NoOperators,      // file mode, database without operators: nothing happens
        Failed            // error holds the text to show
    };
    Status status = Status::Failed;
    QString error;
    std::shared_ptr<Database> database;
    QStringList operators;   // NOMBRE of every operator, in table order
};

// Opens the database of the choice, checks that it is a database of this system and lists its
// operators. Never throws. Why it failed is worded by `textos` (the dialog's language file, in the
// program's language), in English without it; the driver's own text is quoted as it comes.
ConnectResult connectDatabase(const ConnectionChoice &choice, const Translator *textos = nullptr);

// Which operator the second page preselects: the only remembered operator when there is exactly
// one and the database has it, otherwise the first (-1 when there are none).
int preselectedOperator(const QStringList &operators, const QStringList &remembered);

enum class LoginResult { Granted, NoRight, WrongPassword };
// The operator's name and password as typed (bound, never spliced), and the program's right.
// Throws DbError when the query fails.
LoginResult checkLogin(Database &db, const QString &name, const QString &password, AccessRight right);

// Servers the server browser offers: local PostgreSQL sockets in the usual socket folders
// ("folder", or "folder:port" for a port other than 5432), the hosts of PGHOST, and the service
// names of the pg_service.conf files. Duplicates are left out.
struct ServerSearch {
    QStringList socketFolders;   // default: /var/run/postgresql, /run/postgresql, /tmp
    QStringList serviceFiles;    // default: PGSERVICEFILE or ~/.pg_service.conf, then the system file
    bool useEnvironment = true;  // read PGHOST, PGPORT, PGSERVICEFILE, PGSYSCONFDIR
    static ServerSearch system();
};
QStringList ListarServidoresSQL(const ServerSearch &search = ServerSearch::system());

// Service names of one pg_service.conf, in file order, and the server ("host[:port]") of a service
// found in the given files (nothing when no file names it).
QStringList serviceNames(const QString &serviceFile);
std::optional<QString> serviceServer(const QString &service, const QStringList &serviceFiles);

} // namespace orv
