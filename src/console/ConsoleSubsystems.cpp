#include "console/ConsoleSubsystems.h"
#include <QTcpSocket>

namespace orv {

void ConsoleSubsystems::clientConnected(QTcpSocket *socket)
{
    if (stationClients) {
        stationClients(socket);
        return;
    }
    // Without the station protocol nobody answers a station: drop the line.
    socket->disconnectFromHost();
    socket->deleteLater();
}

} // namespace orv
