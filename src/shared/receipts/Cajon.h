#pragma once
// The cash drawer: opened by its codes, sent either through the ticket printer (a drawer hanging
// on the printer) or straight to a serial port at 9600 baud, 8 data bits, no parity, 1 stop bit,
// DTR and RTS off, no flow control. The port is opened and closed around each opening.
#include <QByteArray>
#include <QString>

class QSerialPort;

namespace orv {

class CajonSerie {
public:
    // The serial device the drawer hangs on ("COM1" of the console).
    static inline const QString PuertoPorDefecto = QStringLiteral("/dev/ttyS0");
    // Writes the codes and waits until they have left; an empty text on success, else the
    // port's error (missing, in use, write failed).
    static QString abrir(const QString &dispositivo, const QByteArray &codigos);
    // Opens a device for writing at 9600 baud, 8 data bits, no parity, 1 stop bit, no flow
    // control (the drawer's and the customer display's settings); false when it cannot be opened.
    static bool abrirPuerto(QSerialPort &port, const QString &dispositivo);
    // Writes the bytes and waits until they have left; false on a failure.
    static bool escribir(QSerialPort &port, const QByteArray &bytes);
};

} // namespace orv
