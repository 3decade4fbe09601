#pragma once
// Puts the station protocol in place in the running console: every station's ping goes through
// it, every connection the server socket accepts is handed to it, and the options it reads are
// taken from the options row once a minute (not at every line of every station).
//
// Widget-free; the main window shows errorBaseDatos() to the operator.
#include <QObject>

namespace orv {

class PuestosSubsystems;
class StationProtocol;

// Installs proto (made on the stations' model, see PuestosSubsystems::puestos()) and returns it;
// when it goes, the model and the server socket stop using it.
StationProtocol *InstalarProtocolo(PuestosSubsystems &puestos, StationProtocol *proto);

} // namespace orv
