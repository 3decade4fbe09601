#pragma once
// Learning the stations' MAC addresses for wake-on-LAN. The address of a station is found in the
// kernel's neighbour table after a small probe of the station, behind an interface that tests
// replace; the pass runs on a worker thread with its own database connection, reads the rows
// there and writes PUESTOS.mac with a bound UPDATE. Widget-free.
#include "shared/db/Database.h"
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace orv {

// Where a station's MAC comes from.
class ResolutorMac {
public:
    virtual ~ResolutorMac() = default;
    // The IPv4 address of a host name, or empty.
    virtual QString direccionDeHost(const QString &host) = 0;
    // The MAC of an IPv4 address as "AA-BB-CC-DD-EE-FF", or empty when unknown.
    virtual QString macDeDireccion(const QString &ip) = 0;
};

// The MAC of ip in the text of a neighbour table (/proc/net/arp layout), upper case with "-";
// empty when absent, incomplete or all zeros.
QString MacEnTablaVecinos(const QString &tabla, const QString &ip);

// The system's: a resolver look-up for host names; one UDP datagram to the station's discard
// port so the kernel learns its address, then the neighbour table (path replaceable).
class ResolutorMacSistema : public ResolutorMac {
public:
    explicit ResolutorMacSistema(QString tabla = QStringLiteral("/proc/net/arp"), int esperaMs = 300)
        : tabla_(std::move(tabla)), esperaMs_(esperaMs) {}
    QString direccionDeHost(const QString &host) override;
    QString macDeDireccion(const QString &ip) override;

private:
    QString tabla_;
    int esperaMs_;
};

// One progress line of the pass: a root line, or a child of the last root line.
struct LineaMac {
    QString texto;
    bool hija = false;
};

// The texts of the lines (from the wake dialog's language file).
struct TextosMac {
    QString habilitando = QStringLiteral("Habilitando W.O.L...");
    QString puesto = QStringLiteral("Puesto");
    QString success = QStringLiteral("Dirección MAC obtenida");
    QString fail = QStringLiteral("No se pudo obtener la dirección MAC");
    QString fin = QStringLiteral("Terminado.");
};

// The pass itself, synchronous: the stations numbered in the list order (or one station), each
// row read from db, its address resolved, the MAC stored when one was found. porHost: stations
// known by host name. unPuesto: the one-station line texts (number and "..." after them).
// Emits a line as each is made; stops between stations when cancelled.
class AprendizajeMac : public QObject {
    Q_OBJECT
public:
    AprendizajeMac(ResolutorMac &resolutor, TextosMac textos = {}, QObject *parent = nullptr)
        : QObject(parent), resolutor_(resolutor), textos_(std::move(textos)) {}
    void ejecutar(Database &db, const QList<int> &puestos, bool porHost, bool unPuesto);
    void cancelar() { cancelado_ = true; }
    bool cancelado() const { return cancelado_; }

signals:
    void linea(const orv::LineaMac &l);
    void macAprendida(int npuesto, const QString &mac);
    void terminado();

private:
    ResolutorMac &resolutor_;
    TextosMac textos_;
    std::atomic<bool> cancelado_{false};
};

// Runs an AprendizajeMac on its own thread with its own connection (params); the signals reach
// the receiver's thread queued. The resolver must outlive the run.
class TrabajoMac : public QObject {
    Q_OBJECT
public:
    TrabajoMac(ConnectionParams params, std::shared_ptr<ResolutorMac> resolutor, TextosMac textos = {},
               QObject *parent = nullptr);
    ~TrabajoMac() override;   // cancels and lets a running worker finish on its own
    void iniciar(const QList<int> &puestos, bool porHost, bool unPuesto);
    void cancelar();
    // Cancels and lets go of the worker without waiting: it ends after the look-up in progress
    // and frees itself; nothing it does after this reaches this object.
    void soltar();
    bool enMarcha() const;
    bool esperar(int ms);

signals:
    void linea(const orv::LineaMac &l);
    void macAprendida(int npuesto, const QString &mac);
    void terminado();

private:
    ConnectionParams params_;
    std::shared_ptr<ResolutorMac> resolutor_;
    TextosMac textos_;
    QThread *hilo_ = nullptr;
    AprendizajeMac *trabajo_ = nullptr;
};

} // namespace orv

Q_DECLARE_METATYPE(orv::LineaMac)
