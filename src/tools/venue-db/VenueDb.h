#pragma once
// venue-db: creates a database for the programs (schema and the rows every program needs) and,
// on request, fills a newly created one with a small working venue for demonstrations.
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>
#include <stdexcept>
#include "shared/db/Database.h"

namespace orv::venuedb {

// A refusal or failure with a message for the person at the terminal.
class VenueDbError : public std::runtime_error {
public:
    explicit VenueDbError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    QString text() const { return text_; }
private:
    QString text_;
};

struct Command {
    enum Kind { Create, Demo, Help };
    Kind kind = Help;
    ConnectionParams target;
    std::optional<QString> adminPassword;   // create only; none: generate one
};

// The command line without the program name. Throws VenueDbError naming what is wrong.
Command parseCommandLine(const QStringList &args);
QString usage();

// The target as the person typed it ("/path/file.db", "database x on server y").
QString describeTarget(const ConnectionParams &target);

// ADMIN's password rules: 1 to 10 characters (operadores.PASS), no line breaks.
void checkAdminPassword(const QString &password);
// Ten characters from an alphabet without look-alikes, from the system's random source.
QString generatePassword();

struct CreateResult {
    QString adminPassword;
    bool generated = false;
};

// Creates the database (the file, or the PostgreSQL database itself), the schema and the seed rows:
// the options row with its defaults, the contador row, the scratch rows of udart and udart_tpv,
// the general tax rate and the operator ADMIN holding every right. Refuses an existing target.
// All or nothing: on failure the new file or database is removed again.
// An empty password means: generate one.
CreateResult createDatabase(const ConnectionParams &target, const QString &adminPassword = {});

// The same with another filling of the new schema in place of seedNewDatabase().
using Seeder = std::function<void(Database &db, const QString &adminPassword)>;
CreateResult createDatabase(const ConnectionParams &target, const QString &adminPassword, const Seeder &seeder);

// The seed rows alone, into a database whose schema was just created (one transaction).
void seedNewDatabase(Database &db, const QString &adminPassword);

// Adds the demonstration venue to a created database that holds no stations nor tariffs yet.
// One transaction. Returns a few lines that tell what was added (operators and their passwords).
QStringList addDemoVenue(const ConnectionParams &target);
QStringList addDemoVenue(Database &db);

// The whole program: parses, runs, writes to out/err; returns the exit code (0 ok, 1 error).
int run(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace orv::venuedb
