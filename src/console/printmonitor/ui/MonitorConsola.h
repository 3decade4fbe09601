#pragma once
// Puts the print-job monitor and the message queue in the running console: their windows in the
// main window's "JvMonitor" and "JvMensajes" panels, the monitor on the protocol's print-job
// lines, the queue as the station model's chat, the grid's "start a conversation" action, and the
// monitor's tree built by the start sequence (buildPrintMonitor).
#include <QList>
#include <QPixmap>
#include <QString>
#include <functional>

class QWidget;

namespace orv {

class ColaMensajes;
class Database;
class GridConsole;
class MonitorImpresion;
class PuestosSubsystems;
class StationProtocol;
class TFrmColaMensajes;
class TFrmMonitor;

struct MonitorConsola {
    MonitorImpresion *monitor = nullptr;
    TFrmMonitor *ventanaMonitor = nullptr;
    ColaMensajes *cola = nullptr;
    TFrmColaMensajes *ventanaCola = nullptr;
};

// The pictures the two windows show: the main window's status-bar list (the monitor's nodes and
// tool bar, the queue's buttons) and the queue's entry pictures (normal, blink).
struct ImagenesMonitorConsola {
    QList<QPixmap> barraEstado;
    QList<QPixmap> mensajes;
};

// ventana: the main window (owner of everything made here); grid and protocolo may be null.
MonitorConsola InstalarMonitorConsola(QWidget *ventana, PuestosSubsystems &puestos, StationProtocol *protocolo,
                                      GridConsole *grid, int lenguaje, std::function<QString()> operador,
                                      std::function<Database *()> database, const ImagenesMonitorConsola &imagenes = {});

} // namespace orv
