#pragma once
// The console program as main() runs it: one per user, a splash while it starts, the main window,
// the login, and the close on a stop from the system.
#include <functional>

namespace orv {

struct ArranqueConsola {
    // Called at each moment of a session's close ("antes", "dentro", "despues"); none by default.
    std::function<void(const char *punto)> puntoCierre;
};

int ejecutarConsola(int argc, char **argv, const ArranqueConsola &arranque = {});

} // namespace orv
