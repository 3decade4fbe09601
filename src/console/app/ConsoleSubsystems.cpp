/*
 * Default behaviour of the subsystem seam. New station connections go to stationClients, or are
 * closed while it is unset. Saving walks the stations by index through saveStation.
 */
#include "console/app/ConsoleSubsystems.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include "console/protocol/ConexionesPuestos.h"
#include <exception>
#include "shared/db/MensajesBD.h"

namespace orv {

void ConsoleSubsystems::clientConnected(ConexionPuesto *conexion)
{
    if (stationClients) {
        stationClients(conexion);
        return;
    }
    // Without the station protocol nobody answers a station: drop the line.
    conexion->cerrar();
}

QStringList ConsoleSubsystems::saveStations(const std::function<void(int, int)> &step)
{
    return saveEachStation(step, nullptr);
}

QStringList ConsoleSubsystems::saveEachStation(const std::function<void(int, int)> &step, QList<int> *failed)
{
    QStringList errors;
    const int total = stationCount();
    // Each index is saved on its own, and a throw is recorded while the loop goes on, with step
    // still called after it. For example, with 3 stations where index 1 throws, step sees (1,3),
    // (2,3) and (3,3), and failed receives 1.
    for (int i = 0; i < total; ++i) {
        try {
            saveStation(i);
        } catch (const DbError &e) {
            errors << mensajeBD(e);
            if (failed)
                *failed << i;
        } catch (const std::exception &e) {
            errors << mensajeError(e);
            if (failed)
                *failed << i;
        }
        if (step)
            step(i + 1, total);
    }
    return errors;
}

} // namespace orv
