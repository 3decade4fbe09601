#pragma once
// The console program as main() runs it: one per user, a splash while it starts, the main window,
// the login, and the close on a stop from the system.
#include "shared/login/ui/ArranquePrograma.h"
#include <QtGlobal>
#include <functional>

namespace orv {

struct ArranqueConsola : ArranquePrograma {
    // Called at each moment of a session's close ("cerrado", "antes", "dentro", "despues");
    // none by default.
    std::function<void(const char *punto)> puntoCierre;
    // Called on the close journal's worker before each batch of its disk work; none by default.
    std::function<void(const char *punto)> puntoDiario;
    // The port the stations reach the console on; 0 keeps the venue's station port.
    quint16 puerto = 0;
};

int ejecutarConsola(int argc, char **argv, const ArranqueConsola &arranque = {});

} // namespace orv
