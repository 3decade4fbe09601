#pragma once
// The operator's notices on the main window: one non-modal box per kind of notice (never a
// modal loop: the stations go on while it is open), and a status-bar panel that says while the
// database refuses the closes, since when, and how many closes wait.
class QMainWindow;

namespace orv {

class PuestosSubsystems;

void InstalarAvisos(QMainWindow *ventana, PuestosSubsystems &puestos);

} // namespace orv
