/*
 * Locates the programs' folder and builds paths below it, giving each existing component the
 * spelling found on disk so that names in any letter case reach the same entries. home() picks the
 * folder and resolveIn() walks a relative path one component at a time through matchEntry(). The
 * named helpers all go through resolve(), and setHome() changes the folder for every later call.
 */
#include "platform/ProgramPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orv {

namespace {
// Set by setHome(); when non-empty it wins over ORVENDA_HOME and the program's folder.
QString g_home;

QString withoutTrailingSeparator(QString dir)
{
    // Stops at one character so a root "/" survives, while "/opt/orv//" becomes "/opt/orv".
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir;
}

// The entry of `dir` named `name` ignoring case; an exact match wins, then the first in sorted
// order so that the choice is stable. Empty when there is none.
QString matchEntry(const QString &dir, const QString &name)
{
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.contains(name))
        return name;
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}
} // namespace

QString ProgramPaths::home()
{
    if (!g_home.isEmpty())
        return withoutTrailingSeparator(QDir::cleanPath(g_home));
    const QString env = qEnvironmentVariable("ORVENDA_HOME");
    if (!env.isEmpty())
        return withoutTrailingSeparator(QDir::cleanPath(QDir(env).absolutePath()));
    if (QCoreApplication::instance())
        return withoutTrailingSeparator(QCoreApplication::applicationDirPath());
    return withoutTrailingSeparator(QDir::currentPath());
}

void ProgramPaths::setHome(const QString &dir)
{
    g_home = dir;
}

QString ProgramPaths::resolve(const QString &relative)
{
    return resolveIn(home(), relative);
}

QString ProgramPaths::resolveIn(const QString &base, const QString &relative)
{
    // Paths written as "\database\config.ini" are below the base; only "/..." is absolute.
    const bool absolute = relative.startsWith(u'/');
    QString rel = relative;
    rel.replace(u'\\', u'/');
    // With a base "/opt/orv" holding "Database", the path "database/config.ini" yields
    // "/opt/orv/Database/config.ini", and the file name also takes its on-disk spelling when it
    // exists.
    QString path = absolute ? QStringLiteral("/") : withoutTrailingSeparator(base);
    bool exists = QFileInfo(path).isDir();
    for (const QString &part : rel.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        QString name = part;
        // Once a component is missing, listing stops and the rest are appended as given. ".." is
        // appended literally, and the isDir() check that follows decides whether matching resumes.
        if (exists && part != QLatin1String("..")) {
            const QString found = matchEntry(path, part);
            if (found.isEmpty())
                exists = false;
            else
                name = found;
        }
        // Avoids a double slash while the path is still the root "/".
        path = path.endsWith(u'/') ? path + name : path + u'/' + name;
        if (exists)
            exists = QFileInfo(path).isDir();
    }
    return path;
}

QString ProgramPaths::databaseDir()
{
    return resolve(QStringLiteral("database"));
}

QString ProgramPaths::configIni()
{
    return resolve(QStringLiteral("database/config.ini"));
}

QString ProgramPaths::languageFile(const QString &formName)
{
    return resolve(QStringLiteral("language/") + formName + QStringLiteral(".sil"));
}

QString ProgramPaths::programFile(const QString &name)
{
    const QDir dir(home());
    const QStringList entries = dir.entryList(QDir::Files | QDir::Executable, QDir::Name);
    QString found;
    // An exact name wins even after a case-insensitive match was kept; otherwise the first such
    // match in name order is used.
    for (const QString &e : entries) {
        if (e == name) {
            found = e;
            break;
        }
        if (found.isEmpty() && e.compare(name, Qt::CaseInsensitive) == 0)
            found = e;
    }
    return found.isEmpty() ? QString() : dir.filePath(found);
}

} // namespace orv
