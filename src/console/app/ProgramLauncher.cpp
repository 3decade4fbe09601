#include "console/app/ProgramLauncher.h"
#include "platform/ProgramPaths.h"
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace orv {

bool ProgramLauncher::start(const QString &name)
{
    const QString file = ProgramPaths::programFile(name);
    if (file.isEmpty() || !QFileInfo(file).isExecutable())
        return false;
    return QProcess::startDetached(file, {});
}

bool ProgramLauncher::openHelp()
{
    const QString file = ProgramPaths::resolve(QStringLiteral("help/qv_2008_help.chm"));
    if (!QFileInfo::exists(file))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

} // namespace orv
