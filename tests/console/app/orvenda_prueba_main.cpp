// The console as a venue runs it, started the way a test or a benchmark needs it
// (common/ArranqueDesatendido.h: ORV_AUTOLOGIN, ORV_STARTUP_TRACE), and:
//   ORV_CONSOLE_PORT  the stations' port, in place of the venue's;
//   ORV_CRASH_AT      cerrado|antes|dentro|despues, optionally ":n" for its n-th time: a session's
//                     close kills the process at that moment, as a power cut would;
//   ORV_DIARIO_FALLA_AT  the same moments: the first time, the close journal's folder can no longer
//                     be written (common/CarpetaSinEscritura.h), as a disk turned read-only;
//   ORV_DIARIO_LENTO_MS  the close journal's disk work waits that long before each batch, as a
//                     busy disk would make it;
//   ORV_TRAZA_DISCO   the moments of a session's close are appended to that file, among the
//                     syncs and removals the preloaded traza_disco writes there.
#include "common/ArranqueDesatendido.h"
#include "common/CarpetaSinEscritura.h"
#include "console/app/ui/ConsoleMain.h"
#include "platform/ProgramPaths.h"
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

int main(int argc, char **argv)
{
    orv::ArranqueConsola arranque;
    orvtest::arranqueDelEntorno(arranque);
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("ORV_CONSOLE_PORT", &ok);
    if (ok && port > 0 && port < 65536)
        arranque.puerto = quint16(port);
    const QString crash = qEnvironmentVariable("ORV_CRASH_AT");
    const QByteArray at = crash.section(QLatin1Char(':'), 0, 0).toLatin1();
    const int vez = std::max(crash.section(QLatin1Char(':'), 1, 1).toInt(), 1);
    const QByteArray falla = qgetenv("ORV_DIARIO_FALLA_AT");
    const QByteArray traza = qgetenv("ORV_TRAZA_DISCO");
    if (!at.isEmpty() || !falla.isEmpty() || !traza.isEmpty())
        arranque.puntoCierre = [at, vez, falla, traza, veces = 0, fallada = false](const char *punto) mutable {
            if (!traza.isEmpty()) {
                QFile f(QString::fromLocal8Bit(traza));
                if (f.open(QIODevice::WriteOnly | QIODevice::Append))
                    f.write(QByteArray::number(QDeadlineTimer::current().deadline()) + " M punto " + punto + "\n");
            }
            if (falla == punto && !fallada) {
                fallada = true;
                orvtest::carpetaSinEscritura(orv::ProgramPaths::databaseDir() + "/cierres", true);
            }
            if (at == punto && ++veces == vez)
                ::raise(SIGKILL);
        };
    if (const int lento = qEnvironmentVariableIntValue("ORV_DIARIO_LENTO_MS"); lento > 0)
        arranque.puntoDiario = [lento](const char *) { std::this_thread::sleep_for(std::chrono::milliseconds(lento)); };
    return orv::ejecutarConsola(argc, argv, arranque);
}
