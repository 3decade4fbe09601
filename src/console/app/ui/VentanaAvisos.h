#pragma once
// The operator's notices on the main window: one non-modal box per kind of notice (never a
// modal loop: the stations go on while it is open), and a status-bar panel that says while the
// database refuses the closes, since when, and how many closes wait.
#include <QDateTime>
#include <functional>

class QMainWindow;

namespace orv {

class PuestosSubsystems;
class Translator;

// lenguaje: the main window's language file, followed as it changes; the notices' texts and
// caption come from it (Spanish when a key is missing). The window takes it back when it goes
// (QuitarAvisos): the subsystems outlive it.
void InstalarAvisos(QMainWindow *ventana, PuestosSubsystems &puestos, const Translator &lenguaje);
void QuitarAvisos(PuestosSubsystems &puestos);

// A status-bar panel, shown while settings saved in Parametros after the console's start wait for
// its restart (inicio: the moment the console started; invalid until then).
void InstalarAvisoReinicio(QMainWindow *ventana, const Translator &lenguaje, std::function<QDateTime()> inicio);

} // namespace orv
