#pragma once
// One simulated station client: connects to a console, identifies itself by host name and IP in
// every message ("name TAB ip TAB line"), sends the station's lines and collects what the console
// sends (lines ended by "\r", Windows-1252). Used by the station-sim program and by tests.
//
// Written from the wire protocol alone; it shares no code with the console, so that a fault in
// the console's encoding or framing cannot be mirrored here and go unseen.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <vector>

namespace orv::sim {

QByteArray aWindows1252(const QString &texto);
QString deWindows1252(const QByteArray &bytes);

class SimStation : public QObject {
    Q_OBJECT
public:
    SimStation(QString nombre, QString ip, QObject *parent = nullptr);

    // origen: the local address the connection leaves from (empty: the system's choice).
    void conectar(const QString &host, quint16 puerto, const QString &origen = QString());
    bool conectado() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    void desconectar() { socket_.disconnectFromHost(); }
    QTcpSocket &socket() { return socket_; }
    QString nombre() const { return nombre_; }
    QString ip() const { return ip_; }
    void setIp(const QString &ip) { ip_ = ip; }

    // What ends each message sent; a station may also send one message per write with none.
    void setFinDeMensaje(const QByteArray &fin) { fin_ = fin; }
    // Sends "name TAB ip TAB linea" (+ the end of message) in one write.
    void enviar(const QString &linea);
    // Sends bytes as they are (tests of junk and split reads).
    void enviarBytes(const QByteArray &bytes);

    // The station's lines.
    void login(const QString &login, const QString &password) { enviar(QStringLiteral("CLI\t") + login + u'\t' + password); }
    void logout() { enviar(QStringLiteral("CLINO\t")); }
    void finSesion() { enviar(QStringLiteral("TARNO\t")); }
    void cambiarClave(const QString &nueva, bool primera) { enviar(QStringLiteral("SETPASS\t") + nueva + (primera ? QStringLiteral("\t1") : QStringLiteral("\t0"))); }
    void trabajoPausado(const QString &impresora, int trabajo, const QString &documento, int paginas, int copias);
    void trabajoHecho(int decision, const QString &impresora, int trabajo, bool impreso);
    void chat(const QString &texto) { enviar(QStringLiteral("MSG\t") + texto); }
    void administrador() { enviar(QStringLiteral("ADM")); }
    void finAdministrador() { enviar(QStringLiteral("FINADM")); }
    void finPausa() { enviar(QStringLiteral("FINPAU\t")); }
    void pingTarifa(qint64 cuenta, const QString &importe) { enviar(QStringLiteral("PINGTAR\t%1\t%2").arg(QString::number(cuenta), importe)); }
    void ack() { enviar(QStringLiteral("ACK\t")); }

    // Every line received, in order, and when (ms of the station's monotonic timer).
    const QStringList &recibidas() const { return recibidas_; }
    const std::vector<qint64> &momentos() const { return momentos_; }
    void olvidar() { recibidas_.clear(); momentos_.clear(); }
    qint64 ahora() const { return reloj_.elapsed(); }

signals:
    void conectada();
    void lineaRecibida(const QString &linea);
    void desconectada();

private:
    void leer();
    QString nombre_, ip_;
    QTcpSocket socket_;
    QByteArray fin_ = QByteArrayLiteral("\r\n");
    QByteArray pendiente_;
    QStringList recibidas_;
    std::vector<qint64> momentos_;
    QElapsedTimer reloj_;
};

} // namespace orv::sim
