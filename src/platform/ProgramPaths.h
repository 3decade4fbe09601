#pragma once
// The programs' folder: the running program's folder, or ORVENDA_HOME when set. Names below it are
// resolved without regard to letter case ("Database" and "database" are one folder); new files and
// folders are created with the lower-case names callers give.
#include <QString>

namespace orv {

class ProgramPaths {
public:
    static QString home();                      // no trailing separator
    // Another folder in place of the default; empty restores the default.
    static void setHome(const QString &dir);

    // home() + "/" + relative, each component matched case-insensitively against what exists;
    // components that do not exist are kept as given.
    static QString resolve(const QString &relative);
    static QString resolveIn(const QString &base, const QString &relative);

    static QString databaseDir();               // resolve("database")
    static QString configIni();                 // resolve("database/config.ini")
    static QString languageFile(const QString &formName);   // resolve("language/<form>.sil")
    // A program of the system in the programs' folder by its name without extension
    // ("Parametros", "TPV", "Reports", "Kestrow"); empty when it does not exist.
    static QString programFile(const QString &name);
};

} // namespace orv
