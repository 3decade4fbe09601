#pragma once
// How a program's main routine is started. The programs a venue runs take the defaults; a build
// that starts a program unattended (to watch or measure it) fills what it needs.
#include <functional>

class QDialog;

namespace orv {

struct ArranquePrograma {
    // Given the login dialog once it exists, before it first shows; none by default.
    std::function<void(QDialog *login)> conAcceso;
    // The start's moments printed on stderr (platform/StartupTrace.h); off by default.
    bool traza = false;
};

} // namespace orv
