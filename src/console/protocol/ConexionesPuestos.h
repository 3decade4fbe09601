#pragma once
// The stations' connections, served outside Qt's event loop. Qt's UNIX loop builds and polls the
// list of every registered descriptor on each turn, so with thousands of stations a turn would
// cost a poll of all of them. Here the connections are non-blocking descriptors in one epoll set
// and only that set's descriptor is registered with Qt: a turn costs in proportion to the
// connections that are ready, not to those that are open.
//
// Reads: each ready connection is read until the system has nothing more or a turn's budget is
// taken (so one station cannot starve the others; the rest waits for the next turn), and what was
// read is handed to the connection's reader as one piece. Writes go straight to the system; what it
// does not take waits in the connection's buffer and goes out as the peer reads.
//
// A connection that closes (the peer went, an error, or cerrar()) calls its close handler once and
// is deleted at the loop's next turn: a QPointer to it stays safe to test until then.
//
// Linux-only. Widget-free. Main thread.
#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <unordered_map>

class QSocketNotifier;

namespace orv {

class ConexionesPuestos;

class ConexionPuesto : public QObject {
    Q_OBJECT
public:
    ~ConexionPuesto() override;

    // The remote end as it connected (an IPv4-mapped address given as IPv4).
    const QHostAddress &peerAddress() const { return peer_; }
    bool conectada() const { return fd_ >= 0; }
    // Bytes written but not taken by the system yet.
    qint64 bytesToWrite() const { return salida_.size(); }
    // Hands the bytes to the system now; what it does not take is kept and sent as the peer reads.
    // False when the connection is closed (or closes on this write).
    bool escribir(QByteArrayView bytes);
    // Closes now, dropping what was not sent; the close handler runs before this returns.
    void cerrar();

    // Called with each piece read (valid during the call only).
    void setLector(std::function<void(QByteArrayView)> f) { lector_ = std::move(f); }
    const std::function<void(QByteArrayView)> &lector() const { return lector_; }
    // Called once when the connection closes, whatever closed it.
    void setAlCerrar(std::function<void()> f) { alCerrar_ = std::move(f); }

    // Set by the station protocol once a line on this connection named a station.
    bool nombrada = false;

private:
    friend class ConexionesPuestos;
    ConexionPuesto(ConexionesPuestos *conjunto, int fd, quint64 id, const QHostAddress &peer);
    bool vaciarSalida();

    QPointer<ConexionesPuestos> conjunto_;
    int fd_;
    quint64 id_;
    QHostAddress peer_;
    QByteArray salida_;
    bool vigilandoSalida_ = false;
    std::function<void(QByteArrayView)> lector_;
    std::function<void()> alCerrar_;
};

class ConexionesPuestos : public QObject {
    Q_OBJECT
public:
    // Read from one connection per turn at most (its next turn takes the rest).
    static constexpr qsizetype PresupuestoLectura = 64 * 1024;

    explicit ConexionesPuestos(QObject *parent = nullptr);
    ~ConexionesPuestos() override;

    // Takes a connected socket's descriptor (made non-blocking here). The connection is a child
    // of this set until someone takes it; nullptr (the descriptor closed) when it cannot be served.
    ConexionPuesto *tomar(int fd);
    int abiertas() const { return int(porId_.size()); }

signals:
    // A connection closed (a descriptor is free again).
    void cerrada();

private:
    friend class ConexionPuesto;
    void turno();
    void leer(ConexionPuesto *c, bool colgada);
    void vigilar(ConexionPuesto *c, bool salida);
    void quitar(ConexionPuesto *c);

    int epfd_ = -1;
    QSocketNotifier *aviso_ = nullptr;
    quint64 siguienteId_ = 1;
    // Ready events name a connection by its id, so one closed or deleted earlier in the same turn
    // is simply not found.
    std::unordered_map<quint64, ConexionPuesto *> porId_;
    std::unique_ptr<char[]> lectura_;
};

} // namespace orv
