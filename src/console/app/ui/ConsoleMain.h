#pragma once
// The console program as main() runs it: one per user, a splash while it starts, the main window,
// the login, and the close on a stop from the system.
#include "shared/login/ui/ArranquePrograma.h"
#include <QtGlobal>
#include <functional>

namespace orv {

struct ArranqueConsola : ArranquePrograma {
    // Called at each moment of a session's close ("antes", "dentro", "despues"); none by default.
    std::function<void(const char *punto)> puntoCierre;
    // The port the stations reach the console on; 0 keeps the venue's station port.
    quint16 puerto = 0;
};

int ejecutarConsola(int argc, char **argv, const ArranqueConsola &arranque = {});

} // namespace orv
