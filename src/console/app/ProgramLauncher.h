#pragma once
// The programs and the help file the console's menu opens. Fire and forget: the console does not
// wait; it only tells the operator when there was nothing to start.
#include <QString>

namespace orv {

namespace ProgramLauncher {
// Starts ProgramPaths::programFile(name) detached, without arguments. Returns whether a process
// was started (callers ignore it; tests look at it).
bool start(const QString &name);
// Opens help/qv_2008_help.chm of the programs' folder with the desktop's handler.
bool openHelp();
}

} // namespace orv
