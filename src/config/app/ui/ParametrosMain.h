#pragma once
// The configuration program as main() runs it: one per user, the links window, the login after it
// shows, and the close on a stop from the system.
#include "shared/login/ui/ArranquePrograma.h"

namespace orv {

int ejecutarParametros(int argc, char **argv, const ArranquePrograma &arranque = {});

} // namespace orv
