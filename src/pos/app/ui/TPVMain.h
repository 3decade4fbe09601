#pragma once
// The point of sale as main() runs it: the shared login dialog with the point of sale's right, then
// the sale window, and the close on a stop from the system.
#include "shared/login/ui/ArranquePrograma.h"

namespace orv {

int ejecutarTPV(int argc, char **argv, const ArranquePrograma &arranque = {});

} // namespace orv
