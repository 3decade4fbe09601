#pragma once
// The console's side of the station protocol: the accepted client connections, the reading of
// station messages and their matching to a station by its StationKey, the dispatcher of every
// station line (ProcesarMensaje), the login check and the password change, and each station's
// line per ping (StationLink, called by the station's ping timer).
//
// Everything runs on the main thread. Nothing a client sends can crash or stall the console, or
// touch a station the message does not name: reads are split into messages, over-long messages and
// floods are dropped, numbers are checked, texts reach SQL only as bound values, socket errors are
// swallowed, and a client that does not read what it is sent only makes its station offline.
//
// Widget-free.
#include <QByteArrayView>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include "console/protocol/ComprobarCuenta.h"
#include "console/protocol/StationProtocolWire.h"
#include "console/stations/TareaCliente.h"

class QTcpServer;
class QTcpSocket;

namespace orv {

class StationModel;

class StationProtocol : public QObject, public StationLink {
    Q_OBJECT
public:
    // A connection's unsent output beyond this means its client does not read: the station is
    // treated as unreachable rather than buffering without end.
    static constexpr qint64 MaxPendienteEnvio = 64 * 1024;
    // The bytes taken from a connection per read event.
    static constexpr qint64 TamanoLectura = 64 * 1024;

    explicit StationProtocol(StationModel &model, QObject *parent = nullptr);
    ~StationProtocol() override;

    // --- Settings and pieces plugged in ---
    // The options are read at each use through this (default: the values set by setOpciones()).
    void setOpciones(const OpcionesProtocolo &o) { opciones_ = o; }
    void setLectorOpciones(std::function<OpcionesProtocolo()> f) { lectorOpciones_ = std::move(f); }
    OpcionesProtocolo opciones() const { return lectorOpciones_ ? lectorOpciones_() : opciones_; }
    void setLocale(const QLocale &l) { locale_ = l; }
    // CuentaEnUso (letter case ignored). Default: a station whose Cuenta is that login.
    void setCuentaEnUso(std::function<bool(const QString &)> f) { cuentaEnUso_ = std::move(f); }
    bool CuentaEnUso(const QString &login) const;
    // CambiarPasswordCuenta. Default: the account store on the model's database.
    void setCambiarPassword(std::function<QString(const QString &login, const QString &nueva)> f)
    {
        cambiarPassword_ = std::move(f);
    }

    // --- Connections ---
    // Takes every connection the server accepts from now on.
    void escuchar(QTcpServer *server);
    // Takes one accepted connection (ConsoleSubsystems::clientConnected).
    void aceptar(QTcpSocket *socket);
    int conexiones() const { return conexiones_; }
    // Messages matched to a station and dispatched, and messages dropped (junk, no such station).
    qint64 mensajesProcesados() const { return procesados_; }
    qint64 mensajesDescartados() const { return descartados_; }

    // --- Incoming ---
    // One read of a connection: split into messages, each matched and dispatched.
    void SSClientRead(QByteArrayView datos, QTcpSocket *socket);
    // The first station in list order whose StationKey is id2 or id1; nullptr when none.
    TTareaCliente *BuscarPuesto(const QString &id1, const QString &id2) const;
    // The dispatcher of t.Recibido.
    void ProcesarMensaje(TTareaCliente &t);
    // The login check of t.Recibido's "CLI" line; sets ResultadoLogin and, when accepted, the
    // session. Database errors are reported through errorBaseDatos and answered with nothing.
    void ComprobarCuenta(TTareaCliente &t);
    void SetPass(TTareaCliente &t);

    // --- StationLink (each station's ping) ---
    void ConstruirLinea(TTareaCliente &t) override;
    void EnviarLinea(TTareaCliente &t) override;

signals:
    // A database error of a station line, for the operator: the first one, and then one whose
    // text differs or that comes a minute after the last shown (a lost database must not bury
    // the operator under one box per login).
    void errorBaseDatos(const QString &texto);
    // "IMPPAU": a print job waits at the station (the print monitor decides whether it watches
    // the printer); "IMPCON": the station reports what it did with a job (the job fields are set).
    void trabajoPausado(orv::TTareaCliente *t, const orv::protocolo::Imppau &trabajo);
    void trabajoConfirmado(orv::TTareaCliente *t, const orv::protocolo::Impcon &trabajo);

private:
    void leer(QTcpSocket *socket);
    void repintar(TTareaCliente &t);
    void avisarError(const QString &texto);
    void aplicarSesion(TTareaCliente &t, const SesionLogin &s);

    StationModel &model_;
    OpcionesProtocolo opciones_;
    std::function<OpcionesProtocolo()> lectorOpciones_;
    std::function<bool(const QString &)> cuentaEnUso_;
    std::function<QString(const QString &, const QString &)> cambiarPassword_;
    QLocale locale_;
    int conexiones_ = 0;
    qint64 procesados_ = 0;
    qint64 descartados_ = 0;
    QString ultimoError_;
    std::int64_t momentoError_ = -1;
};

} // namespace orv
