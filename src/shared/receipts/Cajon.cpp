/*
 * Sends a cash drawer's opening codes straight to a serial device. abrir opens the port through
 * abrirPuerto, lowers DTR and RTS, writes the codes with escribir and closes the port again. It
 * returns the port's error text, or an empty string on success.
 */
#include "shared/receipts/Cajon.h"
#include <QSerialPort>

namespace orv {

bool CajonSerie::abrirPuerto(QSerialPort &port, const QString &dispositivo)
{
    port.setPortName(dispositivo);
    port.setBaudRate(QSerialPort::Baud9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    return port.open(QIODevice::WriteOnly);
}

bool CajonSerie::escribir(QSerialPort &port, const QByteArray &bytes)
{
    // An empty code list writes nothing and counts as success, although abrir has already opened
    // the port.
    if (bytes.isEmpty())
        return true;
    if (port.write(bytes) != bytes.size())
        return false;
    // write() only queues the bytes. This loop blocks for up to 2000 ms per wait until the buffer
    // is empty, so close() never drops codes still pending; a wait that times out reports failure.
    while (port.bytesToWrite() > 0)
        if (!port.waitForBytesWritten(2000))
            return false;
    return true;
}

QString CajonSerie::abrir(const QString &dispositivo, const QByteArray &codigos)
{
    QSerialPort port;
    if (!abrirPuerto(port, dispositivo))
        return port.errorString();
    port.setDataTerminalReady(false);
    port.setRequestToSend(false);
    QString error;
    if (!escribir(port, codigos))
        error = port.errorString();
    port.close();
    return error;
}

} // namespace orv
