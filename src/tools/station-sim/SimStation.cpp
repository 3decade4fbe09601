/*
 * Wraps each outgoing line as "name TAB ip TAB line", encodes it as Windows-1252, appends the
 * configured end of message and writes it in one call. Incoming bytes gather in a buffer until a
 * carriage return. Each complete line is decoded, stored with the timer reading at that moment,
 * and then announced through lineaRecibida. The timer starts in the constructor, so every recorded
 * moment counts from the station's creation.
 */
#include "SimStation.h"
#include <QHostAddress>
#include <QStringDecoder>
#include <QStringEncoder>

namespace orv::sim {

QByteArray aWindows1252(const QString &texto)
{
    // Without a Windows-1252 codec in the Qt build the encoder is invalid, and Latin-1 is used
    // instead; the two agree everywhere outside 0x80-0x9F.
    QStringEncoder e("windows-1252");
    if (!e.isValid())
        return texto.toLatin1();
    return e.encode(texto);
}

QString deWindows1252(const QByteArray &bytes)
{
    // Same fallback on the way in, so both directions use one encoding.
    QStringDecoder d("windows-1252");
    if (!d.isValid())
        return QString::fromLatin1(bytes);
    return d.decode(bytes);
}

SimStation::SimStation(QString nombre, QString ip, QObject *parent)
    : QObject(parent), nombre_(std::move(nombre)), ip_(std::move(ip)), socket_(this)
{
    // Started here so that momentos() and ahora() share one origin.
    reloj_.start();
    connect(&socket_, &QTcpSocket::connected, this, &SimStation::conectada);
    connect(&socket_, &QTcpSocket::disconnected, this, &SimStation::desconectada);
    connect(&socket_, &QTcpSocket::readyRead, this, &SimStation::leer);
}

void SimStation::conectar(const QString &host, quint16 puerto, const QString &origen)
{
    // Binding before connecting fixes the source address; port 0 lets the system pick the local
    // port.
    if (!origen.isEmpty())
        socket_.bind(QHostAddress(origen), 0);
    socket_.connectToHost(host, puerto);
}

void SimStation::enviar(const QString &linea)
{
    enviarBytes(aWindows1252(nombre_ + u'\t' + ip_ + u'\t' + linea) + fin_);
}

void SimStation::enviarBytes(const QByteArray &bytes)
{
    socket_.write(bytes);
    // Pushes the bytes out now rather than when control returns to the event loop.
    socket_.flush();
}

void SimStation::trabajoPausado(const QString &impresora, int trabajo, const QString &documento, int paginas, int copias)
{
    enviar(QStringLiteral("IMPPAU\t%1\t%2\t%3\t%4\t%5")
               .arg(impresora, QString::number(trabajo), documento, QString::number(paginas), QString::number(copias)));
}

void SimStation::trabajoHecho(int decision, const QString &impresora, int trabajo, bool impreso)
{
    enviar(QStringLiteral("IMPCON\t%1\t%2\t%3\t%4")
               .arg(QString::number(decision), impresora, QString::number(trabajo), impreso ? QStringLiteral("1") : QStringLiteral("0")));
}

void SimStation::leer()
{
    pendiente_ += socket_.readAll();
    qsizetype fin;
    // Each pass takes one complete line; a partial tail stays in pendiente_ until a later
    // readyRead completes it.
    while ((fin = pendiente_.indexOf('\r')) >= 0) {
        const QString linea = deWindows1252(pendiente_.left(fin));
        pendiente_.remove(0, fin + 1);
        recibidas_.append(linea);
        // All lines framed from one read get nearly the same moment, so it is the time of reading,
        // not of sending.
        momentos_.push_back(reloj_.elapsed());
        emit lineaRecibida(linea);
    }
    // A console line is short; a peer that never ends its lines is not a console.
    if (pendiente_.size() > 1 << 20)
        pendiente_.clear();
}

} // namespace orv::sim
