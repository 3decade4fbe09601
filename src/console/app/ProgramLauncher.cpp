/*
 * Starts a named program detached and without arguments, once ProgramPaths resolves its file.
 */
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
    // An empty path or a non-executable file returns false without starting anything.
    if (file.isEmpty() || !QFileInfo(file).isExecutable())
        return false;
    return QProcess::startDetached(file, {});
}

} // namespace orv
