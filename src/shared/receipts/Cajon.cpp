#include "shared/receipts/Cajon.h"
#include <QSerialPort>

namespace orv {

QString CajonSerie::abrir(const QString &dispositivo, const QByteArray &codigos)
{
    QSerialPort port;
    port.setPortName(dispositivo);
    port.setBaudRate(QSerialPort::Baud9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::WriteOnly))
        return port.errorString();
    port.setDataTerminalReady(false);
    port.setRequestToSend(false);
    QString error;
    if (port.write(codigos) != codigos.size())
        error = port.errorString();
    else
        while (port.bytesToWrite() > 0)
            if (!port.waitForBytesWritten(2000)) {
                error = port.errorString();
                break;
            }
    port.close();
    return error;
}

} // namespace orv
