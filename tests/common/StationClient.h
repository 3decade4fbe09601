#pragma once
// A station talking to the console over loopback: each line it says goes out as
// HOST TAB IP TAB text CR, and the lines the console sends back are collected as they arrive.
// Header-only: it needs QtNetwork, which the test support library does not link.
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

namespace orvtest {

class StationClient {
public:
    // desde: the loopback address the connection comes from (127.x.y.z); empty lets the system choose.
    StationClient(const QString &host, const QString &ip, quint16 puerto, const QString &desde = {})
        : host_(host), ip_(ip)
    {
        if (!desde.isEmpty())
            s_.bind(QHostAddress(desde));
        s_.connectToHost(QHostAddress::LocalHost, puerto);
        QObject::connect(&s_, &QTcpSocket::readyRead, [this] {
            buf_ += QString::fromLatin1(s_.readAll());
            int i;
            while ((i = buf_.indexOf(u'\r')) >= 0) {
                lineas_ << buf_.left(i);
                buf_.remove(0, i + 1);
            }
        });
    }
    bool conectado() { return s_.waitForConnected(3000); }
    void dice(const QString &linea) { s_.write((host_ + u'\t' + ip_ + u'\t' + linea + u'\r').toLatin1()); s_.flush(); }
    QStringList &lineas() { return lineas_; }

private:
    QString host_, ip_;
    QTcpSocket s_;
    QString buf_;
    QStringList lineas_;
};

} // namespace orvtest
