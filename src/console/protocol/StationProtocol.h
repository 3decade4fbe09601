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
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QLocale>
#include <optional>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include "console/core/TextosAvisos.h"
#include "console/protocol/ComprobarCuenta.h"
#include "console/protocol/StationProtocolWire.h"
#include "console/stations/TareaCliente.h"

namespace orv {

class ConexionPuesto;
class StationModel;

// Limits that keep one client from taking the console's memory, disk or descriptors. The defaults
// suit a venue.
struct LimitesProtocolo {
    int conexionesPorDireccion = 32;          // from one remote address (loopback: 16 times as many)
    int msSinNombre = 30000;                  // a connection that never named a station is closed then
    int chatsPorPuesto = 64;                  // chat texts waiting per station (the oldest go)
    int registrosRafaga = 20;                 // log lines a station's own lines may write at once...
    int msPorRegistro = 6000;                 // ...and one more per this many ms
    int loginsLibres = 2;                     // refused logins from one address answered at once
    int msFrenoLogin = 1000;                  // then the wait before the next check doubles from this
    int msFrenoLoginMax = 30000;              // up to this
};

// Where a station's line may come from: loopback, the private IPv4 ranges, IPv6 unique-local and
// link-local (IPv4-mapped addresses count as IPv4).
bool DireccionDeLaSala(const QHostAddress &a);
// Raises the soft limit of open descriptors to the hard one (at start).
void ElevarLimiteDescriptores();

class StationProtocol : public QObject, public StationLink {
    Q_OBJECT
public:
    // A connection's unsent output beyond this means its client does not read: the station is
    // treated as unreachable rather than buffering without end.
    static constexpr qint64 MaxPendienteEnvio = 64 * 1024;

    explicit StationProtocol(StationModel &model, QObject *parent = nullptr);
    ~StationProtocol() override;

    // --- Settings and pieces plugged in ---
    // The options are read at each use through this (default: the values set by setOpciones()).
    void setOpciones(const OpcionesProtocolo &o) { opciones_ = o; }
    void setLectorOpciones(std::function<OpcionesProtocolo()> f) { lectorOpciones_ = std::move(f); }
    // The notices' texts in the console's language (unset: Spanish).
    void setTextoAviso(std::function<QString(TextoAviso)> f) { textoAviso_ = std::move(f); }
    OpcionesProtocolo opciones() const { return lectorOpciones_ ? lectorOpciones_() : opciones_; }
    // A fixed locale for the amounts sent to stations. Unset, the program's locale at each use,
    // so that a change of language reaches the next line sent.
    void setLocale(const QLocale &l) { locale_ = l; }
    QLocale locale() const { return locale_.value_or(QLocale()); }
    // CuentaEnUso (letter case ignored). Default: a station whose Cuenta is that login.
    void setCuentaEnUso(std::function<bool(const QString &)> f) { cuentaEnUso_ = std::move(f); }
    bool CuentaEnUso(const QString &login) const;
    // CambiarPasswordCuenta. Default: the account store on the model's database.
    void setCambiarPassword(std::function<QString(const QString &login, const QString &nueva)> f)
    {
        cambiarPassword_ = std::move(f);
    }

    // Lines dropped because of where they came from, and logins held back by the throttle (tests).
    qint64 rechazadosPorOrigen() const { return rechazadosOrigen_; }
    qint64 loginsFrenados() const { return loginsFrenados_; }

    // --- Connections ---
    // Takes one accepted connection (ConsoleSubsystems::clientConnected).
    void aceptar(ConexionPuesto *conexion);
    int conexiones() const { return conexiones_; }
    // Messages matched to a station and dispatched, and messages dropped (junk, no such station).
    qint64 mensajesProcesados() const { return procesados_; }
    qint64 mensajesDescartados() const { return descartados_; }

    // --- Incoming ---
    // One read of a connection: split into messages, each matched and dispatched.
    void SSClientRead(QByteArrayView datos, ConexionPuesto *socket);
    // The first station in list order whose StationKey is id2 or id1; nullptr when none.
    TTareaCliente *BuscarPuesto(const QString &id1, const QString &id2) const;
    // The dispatcher of t.Recibido.
    void ProcesarMensaje(TTareaCliente &t);
    // The login check of t.Recibido's "CLI" line; sets ResultadoLogin and, when accepted, the
    // session. Database errors are reported through errorBaseDatos and answered with nothing.
    void ComprobarCuenta(TTareaCliente &t);
    void SetPass(TTareaCliente &t);
    // The time a "PINGTAR" line reports, held to what the console measured: a prepaid session's
    // time left is kept between the measure and the measure plus the tolerance (and what was
    // sold); a counter session's time used between the measure less the tolerance and the measure.
    static std::int64_t TiempoInformado(const TTareaCliente &t, std::int64_t informado, int toleranciaMs);
    // Two ping intervals, at least two seconds.
    int toleranciaMs() const;

    // --- StationLink (each station's ping) ---
    void ConstruirLinea(TTareaCliente &t) override;
    void EnviarLinea(TTareaCliente &t) override;

signals:
    // A database error of a station line, for the operator: the first one, and then one whose
    // text differs or that comes a minute after the last shown (a lost database must not bury
    // the operator under one box per login).
    void errorBaseDatos(const QString &texto);
    // A station went beyond a limit (chat texts dropped, log lines not written): for the operator,
    // at most once in ten minutes per text.
    void aviso(const QString &texto);
    // "IMPPAU": a print job waits at the station (the print monitor decides whether it watches
    // the printer); "IMPCON": the station reports what it did with a job (the job fields are set).
    void trabajoPausado(orv::TTareaCliente *t, const orv::protocolo::Imppau &trabajo);
    void trabajoConfirmado(orv::TTareaCliente *t, const orv::protocolo::Impcon &trabajo);

protected:
    // The venue's limits, unless a derived protocol sets its own when it is made.
    LimitesProtocolo limites_;

private:
    struct Freno {
        int fallos = 0;
        std::int64_t hasta = 0;       // no login is checked before (monotonic ms)
        std::int64_t ultimo = 0;      // the last refusal
    };
    struct LoginDiferido {
        QString recibido;
        QPointer<ConexionPuesto> socket;
        QString clave;
    };
    struct Cubo {
        double fichas = -1;
        std::int64_t momento = 0;
    };
    void leer(QByteArrayView datos, ConexionPuesto *socket);
    bool origenAdmitido(const TTareaCliente &t, ConexionPuesto *socket);
    // Host mode: a station's session belongs to the address it began from; a line from another
    // is ignored (the operator hears of each such address once a session).
    bool deOtraDireccion(TTareaCliente &t, ConexionPuesto *socket);
    void tomarSesion(TTareaCliente &t, ConexionPuesto *socket);
    QString claveFreno(const TTareaCliente &t, ConexionPuesto *socket) const;
    void login(TTareaCliente &t, const QString &clave);
    void loginDiferido(int npuesto);
    bool registroPermitido(TTareaCliente &t);
    void avisarLimite(const QString &texto);
    QElapsedTimer reloj_;
    QHash<QString, std::int64_t> avisosLimite_;
    void repintar(TTareaCliente &t);
    void avisarError(const QString &texto);
    void aplicarSesion(TTareaCliente &t, const SesionLogin &s);

    StationModel &model_;
    OpcionesProtocolo opciones_;
    std::function<OpcionesProtocolo()> lectorOpciones_;
    std::function<QString(TextoAviso)> textoAviso_;
    QString textoAviso(TextoAviso t) const { return textoAviso_ ? textoAviso_(t) : TextoAvisoPorDefecto(t); }
    std::function<bool(const QString &)> cuentaEnUso_;
    std::function<QString(const QString &, const QString &)> cambiarPassword_;
    std::optional<QLocale> locale_;
    int conexiones_ = 0;
    qint64 procesados_ = 0;
    qint64 descartados_ = 0;
    QString ultimoError_;
    std::int64_t momentoError_ = -1;
    QHash<QString, int> porDireccion_;
    QHash<QString, Freno> frenos_;
    QHash<int, LoginDiferido> diferidos_;
    QHash<int, Cubo> cubos_;
    QSet<QString> ajenosAvisados_;   // "station|session address|other address"
    qint64 rechazadosOrigen_ = 0;
    qint64 loginsFrenados_ = 0;
};

} // namespace orv
