#pragma once
// The station port's server. Past the process's descriptor limit an accept fails while the
// connection stays queued, so the listening socket would wake the event loop without end and no
// station could connect again: near the limit it stops accepting, keeping a few descriptors for
// the database, the logs and the journal of closes, and starts again as soon as one is free. The
// stations already connected keep their rhythm meanwhile.
//
// Only the listening socket is Qt's: the connections accepted are served by ConexionesPuestos.
//
// Widget-free.
#include <QTcpServer>
#include <QTimer>
#include "console/protocol/ConexionesPuestos.h"

namespace orv {

class ServidorPuestos : public QTcpServer {
    Q_OBJECT
public:
    explicit ServidorPuestos(QObject *parent = nullptr);
    // Descriptors never given to a connection.
    static constexpr int Reserva = 32;
    // Accepting stopped at the limit.
    bool enPausa() const { return enPausa_; }
    // Connections refused at the limit since the start (tests).
    qint64 rechazadas() const { return rechazadas_; }
    // Connections accepted and not closed yet.
    int abiertas() const { return conexiones_->abiertas(); }

signals:
    // A connection was accepted; it is a child of the server until the receiver takes it.
    void conexionNueva(orv::ConexionPuesto *conexion);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void pausar();
    void intentarReanudar();
    static bool hayDescriptores();
    ConexionesPuestos *conexiones_;
    QTimer reintento_;
    bool enPausa_ = false;
    qint64 rechazadas_ = 0;
};

} // namespace orv
