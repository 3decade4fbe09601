// The point of sale as a venue runs it, started the way a test or a benchmark needs it
// (common/ArranqueDesatendido.h: ORV_AUTOLOGIN, ORV_STARTUP_TRACE).
#include "common/ArranqueDesatendido.h"
#include "pos/app/ui/TPVMain.h"

int main(int argc, char **argv)
{
    orv::ArranquePrograma arranque;
    orvtest::arranqueDelEntorno(arranque);
    return orv::ejecutarTPV(argc, argv, arranque);
}
