#pragma once
// The customer pole display on a serial port (9600 baud, 8 data bits, no parity, 1 stop bit, no
// flow control): two texts cut and aligned to the display's width, sent after the initialisation
// bytes of the display's mode. The port is opened and closed around every update. Widget-free.
#include <QByteArray>
#include <QList>
#include <QString>

namespace orv {

// The serial device of "COM n" (1-based): the environment variable ORV_COM<n> when set (a USB
// adapter's path, say), else /dev/ttyS<n-1>.
QString dispositivoCom(int n);

namespace visor {

// The seven modes' names as the settings list them.
QStringList modos();
// The mode's initialisation bytes (empty for an unknown mode).
QByteArray inicio(int modo);
// The writes that show two aligned texts in that mode (nothing for an unknown mode).
QList<QByteArray> escrituras(int modo, const QString &l1, const QString &l2);
// Without control characters, cut to ancho characters, then aligned with blanks: "izquierda" pads on the right, "derecha" on
// the left, "centro" half (rounded down) before and the rest after; any other text leaves it.
QString alinear(const QString &texto, int ancho, const QString &alineacion);

struct Ajustes {
    int modo = 0;
    int ancho = 20;
    QString alineacion = QStringLiteral("izquierda");
};

// EnviarVisor: opens the device, initialises, sends the two texts, closes. A device that cannot be
// opened is skipped silently (returns true: nothing to report); a write that fails returns false
// with the port's error.
bool enviar(const QString &dispositivo, const Ajustes &a, const QString &l1, const QString &l2,
            QString *error = nullptr);
// The display cleared (its mode's initialisation alone); errors ignored.
void limpiar(const QString &dispositivo, int modo);

} // namespace visor
} // namespace orv
