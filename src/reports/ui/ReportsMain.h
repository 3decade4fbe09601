#pragma once
// The listings program as main() runs it: the listings window, then the shared login over it (a
// cancelled login ends the program), and the close on a stop from the system.
#include "shared/login/ui/ArranquePrograma.h"

namespace orv {

int ejecutarReports(int argc, char **argv, const ArranquePrograma &arranque = {});

} // namespace orv
