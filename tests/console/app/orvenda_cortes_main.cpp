// The console as a venue runs it, whose session closes can kill the process at a named moment
// (ORV_CRASH_AT=antes|dentro|despues), as a power cut would. The crash tests start this one.
#include "console/app/ui/ConsoleMain.h"
#include <QByteArray>
#include <csignal>

int main(int argc, char **argv)
{
    orv::ArranqueConsola arranque;
    if (const QByteArray at = qgetenv("ORV_CRASH_AT"); !at.isEmpty())
        arranque.puntoCierre = [at](const char *punto) {
            if (at == punto)
                ::raise(SIGKILL);
        };
    return orv::ejecutarConsola(argc, argv, arranque);
}
