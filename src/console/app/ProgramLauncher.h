#pragma once
// The programs the console's menu starts. Fire and forget: the console does not
// wait; it only tells the operator when there was nothing to start.
#include <QString>

namespace orv {

namespace ProgramLauncher {
// Starts ProgramPaths::programFile(name) detached, without arguments. Returns whether a process
// was started (callers ignore it; tests look at it).
bool start(const QString &name);
}

} // namespace orv
