#include "console/ConsoleSubsystems.h"
#include <QTcpSocket>

namespace orv {

void ConsoleSubsystems::clientConnected(QTcpSocket *socket)
{
    // Without the station protocol nobody answers a station: drop the line.
    socket->disconnectFromHost();
    socket->deleteLater();
}

} // namespace orv
