#include "console/protocol/StationProtocol.h"
#include "console/core/VigiaHilo.h"
#include "console/stations/StationModel.h"
#include "shared/accounts/Cuentas.h"
#include "shared/tariffs/Tarifas.h"
#include "platform/Clock.h"
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include "console/protocol/ConexionesPuestos.h"
#include <QTimer>
#include <algorithm>
#include <sys/resource.h>
#include "shared/db/MensajesBD.h"

namespace orv {

using namespace protocolo;

namespace {

QHostAddress normal(const QHostAddress &a)
{
    bool v4 = false;
    const quint32 v = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(v) : a;
}

// Refused logins count towards the throttle; an account in use elsewhere or without a tariff does not.
bool rechazoDeClave(int r)
{
    return r == 1 || r == 2 || r == 3 || r == 4 || r == 13 || r == LoginNuevaClave;
}

constexpr std::int64_t OlvidoFreno = 15 * 60 * 1000;    // refusals older than this are forgotten
constexpr std::int64_t RepeticionAviso = 10 * 60 * 1000;

} // namespace

bool DireccionDeLaSala(const QHostAddress &a0)
{
    const QHostAddress a = normal(a0);
    if (a.isLoopback())
        return true;
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 v = a.toIPv4Address();
        return (v >> 24) == 10 || (v >> 20) == 0xAC1 || (v >> 16) == 0xC0A8;
    }
    if (a.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR b = a.toIPv6Address();
        return (b[0] & 0xFE) == 0xFC || (b[0] == 0xFE && (b[1] & 0xC0) == 0x80);
    }
    return false;
}

void ElevarLimiteDescriptores()
{
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &r);
    }
}

StationProtocol::StationProtocol(StationModel &model, QObject *parent)
    : QObject(parent), model_(model)
{
    reloj_.start();
}

StationProtocol::~StationProtocol() = default;

bool StationProtocol::CuentaEnUso(const QString &login) const
{
    if (cuentaEnUso_)
        return cuentaEnUso_(login);
    for (const auto &t : model_.ListaTareas())
        if (!t->Cuenta.isEmpty() && t->Cuenta.compare(login, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void StationProtocol::aceptar(ConexionPuesto *socket)
{
    if (!socket)
        return;
    socket->setParent(this);
    // Only the venue's own network speaks to the console, and no address takes every descriptor.
    const QHostAddress peer = normal(socket->peerAddress());
    const QString dir = peer.toString();
    const int maximo = limites_.conexionesPorDireccion * (peer.isLoopback() ? 16 : 1);
    if (!DireccionDeLaSala(peer) || porDireccion_.value(dir) >= maximo) {
        ++rechazadosOrigen_;
        socket->cerrar();
        return;
    }
    ++porDireccion_[dir];
    ++conexiones_;
    socket->setLector([this, socket](QByteArrayView datos) { leer(datos, socket); });
    // Socket errors are not the operator's business; a closed connection is freed, and the station
    // that spoke on it has none until it speaks again (its QPointer empties).
    socket->setAlCerrar([this, dir] {
        --conexiones_;
        if (--porDireccion_[dir] <= 0)
            porDireccion_.remove(dir);
    });
    // A connection that never names a station only holds a descriptor.
    if (limites_.msSinNombre > 0)
        QTimer::singleShot(limites_.msSinNombre, socket, [socket] {
            if (!socket->nombrada)
                socket->cerrar();
        });
}

bool StationProtocol::origenAdmitido(const TTareaCliente &t, ConexionPuesto *socket)
{
    if (!socket)
        return true;
    const QHostAddress peer = normal(socket->peerAddress());
    // The console's own machine may speak for any station (a station client run on it, the tools).
    if (peer.isLoopback())
        return true;
    if (!DireccionDeLaSala(peer))
        return false;
    // Stations known by their address are heard only from that address.
    return model_.Host() || t.IdPuesto.trimmed() == peer.toString();
}

QString StationProtocol::claveFreno(const TTareaCliente &t, ConexionPuesto *socket) const
{
    if (!socket)
        return QStringLiteral("-/") + t.IdPuesto;
    const QHostAddress peer = normal(socket->peerAddress());
    // Every station of the console's own machine shares its address: count each on its own there.
    return peer.isLoopback() ? QStringLiteral("lo/") + t.IdPuesto : peer.toString();
}

void StationProtocol::avisarLimite(const QString &texto)
{
    const std::int64_t ahora = reloj_.elapsed();
    auto it = avisosLimite_.find(texto);
    if (it != avisosLimite_.end() && ahora - *it < RepeticionAviso)
        return;
    avisosLimite_[texto] = ahora;
    emit aviso(texto);
}

bool StationProtocol::registroPermitido(TTareaCliente &t)
{
    Cubo &c = cubos_[t.NPuesto];
    const std::int64_t ahora = reloj_.elapsed();
    if (c.fichas < 0)
        c.fichas = limites_.registrosRafaga;
    else if (limites_.msPorRegistro > 0)
        c.fichas = std::min<double>(limites_.registrosRafaga, c.fichas + double(ahora - c.momento) / limites_.msPorRegistro);
    c.momento = ahora;
    if (c.fichas < 1) {
        avisarLimite(textoAviso(TextoAviso::LimiteAdmin).arg(t.NPuesto));
        return false;
    }
    c.fichas -= 1;
    return true;
}

void StationProtocol::leer(QByteArrayView datos, ConexionPuesto *socket)
{
    const VigiaHilo::Paso paso("station line");
    // One read is one unit of messages; CortarLectura drops what goes beyond a station's worth.
    // Nothing a line does may leave this handler with an exception (a modal box would stop the
    // stations): it becomes a notice.
    try {
        SSClientRead(datos, socket);
    } catch (const DbError &e) {
        avisarError(mensajeBD(e));
    } catch (const std::exception &e) {
        avisarError(mensajeError(e));
    }
}

void StationProtocol::SSClientRead(QByteArrayView datos, ConexionPuesto *socket)
{
    const QList<QByteArray> piezas = CortarLectura(datos);
    for (const QByteArray &pieza : piezas) {
        const std::optional<MensajePuesto> m = LeerMensaje(pieza);
        TTareaCliente *t = m ? BuscarPuesto(m->id1, m->id2) : nullptr;
        if (!t) {
            ++descartados_;
            continue;
        }
        if (!origenAdmitido(*t, socket) || deOtraDireccion(*t, socket)) {
            ++rechazadosOrigen_;
            ++descartados_;
            continue;
        }
        if (socket)
            socket->nombrada = true;
        ++procesados_;
        t->Recibido = m->recibido;
        t->Socket = socket;
        if (socket && socket->conectada() && t->Desconectado()) {
            t->SinConexion = false;
            t->Oido = true;
            repintar(*t);
        }
        ProcesarMensaje(*t);
        tomarSesion(*t, socket);
    }
}

namespace {
// From the login to the close: running, stopped, paused, in administrator mode over a session, or
// ended and waiting for its close.
bool sesionEnCurso(const TTareaCliente &t)
{
    auto enCurso = [](StationState e) {
        return e == StationState::Contador || e == StationState::Prepago || e == StationState::Detenido
            || e == StationState::PingTarifa || e == StationState::Pausado;
    };
    if (enCurso(t.Estado))
        return true;
    if (t.Estado == StationState::Administrador)
        return enCurso(t.EstadoAnterior);
    return t.Estado == StationState::Libre && t.EstadoAnterior != StationState::Libre;
}
} // namespace

bool StationProtocol::deOtraDireccion(TTareaCliente &t, ConexionPuesto *socket)
{
    if (!socket || !model_.Host())
        return false;
    if (!sesionEnCurso(t)) {
        t.DireccionSesion.clear();
        return false;
    }
    const QString dir = normal(socket->peerAddress()).toString();
    if (t.DireccionSesion.isEmpty() || t.DireccionSesion == dir)
        return false;
    const QString clave = QStringLiteral("%1|%2|%3").arg(QString::number(t.NPuesto), t.DireccionSesion, dir);
    if (!ajenosAvisados_.contains(clave)) {
        ajenosAvisados_.insert(clave);
        emit aviso(textoAviso(TextoAviso::SesionAjena).arg(QString::number(t.NPuesto), t.DireccionSesion, dir));
    }
    return true;
}

void StationProtocol::tomarSesion(TTareaCliente &t, ConexionPuesto *socket)
{
    if (!socket || !model_.Host())
        return;
    if (!sesionEnCurso(t)) {
        t.DireccionSesion.clear();
    } else if (t.DireccionSesion.isEmpty()) {
        t.DireccionSesion = normal(socket->peerAddress()).toString();
        // Kept with the station's row, so a restart does not hand the session to another host.
        model_.GuardarSesion(t);
    }
}

TTareaCliente *StationProtocol::BuscarPuesto(const QString &id1, const QString &id2) const
{
    for (const auto &t : model_.ListaTareas()) {
        // A station without a key is named by no message.
        if (t->IdPuesto.isEmpty())
            continue;
        if (t->IdPuesto == id2 || t->IdPuesto == id1)
            return t.get();
    }
    return nullptr;
}

void StationProtocol::avisarError(const QString &texto)
{
    const std::int64_t ahora = model_.clock().monotonicMs();
    if (texto == ultimoError_ && momentoError_ >= 0 && ahora - momentoError_ < 60000)
        return;
    ultimoError_ = texto;
    momentoError_ = ahora;
    emit errorBaseDatos(texto);
}

void StationProtocol::repintar(TTareaCliente &t)
{
    model_.grid().RepintarFila(t.Indice);
}

void StationProtocol::ProcesarMensaje(TTareaCliente &t)
{
    const bool adm = t.Estado == StationState::Administrador;
    const LineaPuesto tipo = ClasificarLinea(t.Recibido, adm);
    auto reset = [&t] { t.PendingCommand = Comando::Ninguno; };
    switch (tipo) {
    case LineaPuesto::Desconocida:
        return;
    case LineaPuesto::Finadm:
        t.UltimoTick = model_.clock().monotonicMs();
        if (registroPermitido(t))
            model_.EscribirLog(t, 0, 0, toInt(t.EstadoAnterior), SessionLogEvent::AdminEnded, QString());
        t.Estado = t.EstadoAnterior;
        reset();
        t.RedibujarDetalle = true;
        return;
    case LineaPuesto::Msg:
        // A bounded queue: a flood costs its oldest texts, not the console's memory.
        while (t.ChatRecibido.size() >= std::max(1, limites_.chatsPorPuesto)) {
            t.ChatRecibido.removeFirst();
            avisarLimite(textoAviso(TextoAviso::LimiteChat).arg(t.NPuesto));
        }
        t.ChatRecibido.append(TextoTrasClave(t.Recibido, tipo));
        reset();
        return;
    case LineaPuesto::Clino:
    case LineaPuesto::Tarno:
    case LineaPuesto::Finpau:
        t.Estado = StationState::Libre;
        reset();
        // Closed now, as the next tick would close it: a crash in between cannot bring it back.
        model_.CerrarSesionPendiente(t);
        return;
    case LineaPuesto::Pingtar: {
        const Pingtar p = LeerPingtar(t.Recibido);
        t.Tiempo = TiempoInformado(t, p.tiempo, toleranciaMs());
        // An amount is taken only within what the session was sold for.
        if (p.coste >= Money() && p.coste <= t.CostePrepago)
            t.CostePrepago = p.coste;
        if (t.Estado != StationState::Detenido)
            t.Estado = StationState::PingTarifa;
        reset();
        model_.GuardarSesion(t);
        return;
    }
    case LineaPuesto::Ack:
        if (t.Estado == StationState::PingTarifa) {
            t.Estado = StationState::Libre;
            reset();
            model_.CerrarSesionPendiente(t);
            return;
        }
        reset();
        return;
    case LineaPuesto::Setpass:
        SetPass(t);
        return;
    case LineaPuesto::Cli: {
        const QString clave = claveFreno(t, t.Socket.data());
        const std::int64_t ahora = reloj_.elapsed();
        const std::int64_t hasta = frenos_.value(clave).hasta;
        if (t.Estado != StationState::UsoLibre && hasta > ahora) {
            // Guessing is slowed down: the station's latest login is checked when its wait is over.
            ++loginsFrenados_;
            const bool programado = diferidos_.contains(t.NPuesto);
            diferidos_[t.NPuesto] = LoginDiferido{t.Recibido, t.Socket, clave};
            if (!programado)
                QTimer::singleShot(int(hasta - ahora) + 1, this, [this, n = t.NPuesto] { loginDiferido(n); });
            return;
        }
        login(t, clave);
        return;
    }
    case LineaPuesto::Adm:
        // A session that ended but was not closed yet is closed first: administrator mode would
        // otherwise return to a free station and the session would go unbilled.
        model_.CerrarSesionPendiente(t);
        if (registroPermitido(t))
            model_.EscribirLog(t, 0, 0, toInt(t.Estado), SessionLogEvent::AdminStarted, QString());
        t.EstadoAnterior = t.Estado;
        t.Estado = StationState::Administrador;
        reset();
        t.RedibujarDetalle = true;
        return;
    case LineaPuesto::Imppau: {
        const std::optional<Imppau> j = LeerImppau(t.Recibido);
        if (j)
            emit trabajoPausado(&t, *j);
        return;
    }
    case LineaPuesto::Impcon: {
        const std::optional<Impcon> j = LeerImpcon(t.Recibido);
        if (!j)
            return;
        t.TrabajoDecision = j->decision;
        t.TrabajoImpresora = j->impresora;
        t.TrabajoNumero = j->numero;
        emit trabajoConfirmado(&t, *j);
        return;
    }
    }
}

void StationProtocol::login(TTareaCliente &t, const QString &clave)
{
    auto reset = [&t] { t.PendingCommand = Comando::Ninguno; };
    if (t.Estado == StationState::UsoLibre) {
        t.ResultadoLogin = LoginDesconocido;
    } else {
        ComprobarCuenta(t);
        if (t.ResultadoLogin < 0)
            return;   // the check could not run (database error): no answer
    }
    const std::int64_t ahora = reloj_.elapsed();
    if (t.ResultadoLogin == LoginAceptado) {
        frenos_.remove(clave);
        t.Estado = t.tarifaDeTiempo() ? StationState::Prepago : StationState::Contador;
        reset();
        model_.accounts().AnadirCuentaEnUso(t.Cuenta);
        model_.GuardarSesion(t);
        repintar(t);
        return;
    }
    if (t.Estado != StationState::UsoLibre && rechazoDeClave(t.ResultadoLogin)) {
        Freno &f = frenos_[clave];
        if (ahora - f.ultimo > OlvidoFreno)
            f.fallos = 0;
        ++f.fallos;
        f.ultimo = ahora;
        const int pasos = f.fallos - limites_.loginsLibres - 1;
        if (pasos >= 0) {
            const std::int64_t espera = std::min<std::int64_t>(std::int64_t(limites_.msFrenoLogin) << std::min(pasos, 20),
                                                               limites_.msFrenoLoginMax);
            f.hasta = ahora + espera;
        }
    }
    if (t.ResultadoLogin == LoginNuevaClave) {
        t.CodigoCli = LoginNuevaClave;
        t.PendingCommand = Comando::Cli;
    } else {
        t.CodigoNoCli = t.ResultadoLogin;
        t.PendingCommand = Comando::NoCli;
    }
}

void StationProtocol::loginDiferido(int npuesto)
{
    auto it = diferidos_.find(npuesto);
    if (it == diferidos_.end())
        return;
    const LoginDiferido d = *it;
    diferidos_.erase(it);
    TTareaCliente *t = model_.BuscarPuesto(npuesto);
    if (!t)
        return;
    const std::int64_t ahora = reloj_.elapsed();
    const std::int64_t hasta = frenos_.value(d.clave).hasta;
    if (hasta > ahora) {
        diferidos_[npuesto] = d;
        QTimer::singleShot(int(hasta - ahora) + 1, this, [this, npuesto] { loginDiferido(npuesto); });
        return;
    }
    // The station may have begun a session from another address while this login waited.
    if (d.socket && deOtraDireccion(*t, d.socket.data()))
        return;
    t->Recibido = d.recibido;
    if (d.socket)
        t->Socket = d.socket;
    try {
        login(*t, d.clave);
        tomarSesion(*t, d.socket.data());
    } catch (const DbError &e) {
        avisarError(mensajeBD(e));
    } catch (const std::exception &e) {
        avisarError(mensajeError(e));
    }
}

int StationProtocol::toleranciaMs() const
{
    const int ping = model_.entorno().intervalo();
    return std::max(2000, 2 * ping);
}

std::int64_t StationProtocol::TiempoInformado(const TTareaCliente &t, std::int64_t informado, int toleranciaMs)
{
    // The session the report belongs to: the running one, or the one a stop or an earlier report holds.
    StationState sesion = t.Estado;
    if (sesion == StationState::Detenido || sesion == StationState::PingTarifa)
        sesion = t.EstadoAnterior;
    const std::int64_t medido = t.Tiempo;
    if (sesion == StationState::Prepago) {
        // The time left: never less than the console measured (no more charged than was used), never
        // more than was sold (nothing charged below zero), and only a little above the measure.
        const std::int64_t vendido = std::max<std::int64_t>(t.SegPrepago * 1000, medido);
        return std::clamp(informado, medido, std::max(medido, std::min(medido + toleranciaMs, vendido)));
    }
    if (sesion == StationState::Contador) {
        // The time used: never more than measured, never below zero, only a little below the measure.
        return std::clamp(informado, std::max<std::int64_t>(medido - toleranciaMs, 0), std::max<std::int64_t>(medido, 0));
    }
    // No session to report on: the station's time stays as it is.
    return medido;
}

void StationProtocol::ComprobarCuenta(TTareaCliente &t)
{
    const VigiaHilo::Paso paso("login check");
    const Credenciales cred = LeerCredenciales(TextoTrasClave(t.Recibido, LineaPuesto::Cli));
    Comprobacion c;
    try {
        Database *db = model_.database();
        std::optional<CuentaLeida> fila;
        if (db && !cred.login.isEmpty())
            fila = LeerCuentaLogin(*db, cred.login);
        const OpcionesProtocolo o = opciones();
        c = orv::ComprobarCuenta(cred, fila, OpcionesLogin{o.cad_cue, o.dias_cad_cue}, model_.tarifas(),
                                 model_.clock(), [this](const QString &l) { return CuentaEnUso(l); },
                                 t.Porcentaje, locale());
    } catch (const DbError &e) {
        t.ResultadoLogin = -1;
        avisarError(mensajeBD(e));
        return;
    }
    t.ResultadoLogin = c.resultado;
    t.CuentaComprobada = c.CuentaComprobada;
    if (c.resultado == LoginNuevaClave)
        t.CuentaNuevaClave = c.CuentaNuevaClave;
    t.CuentaOcupada = c.resultado == LoginEnUso;
    if (c.resultado != LoginAceptado)
        return;
    // A login never continues another session: one that ended but is not closed yet, or one still
    // running at this station, is closed first, exactly as the station timer closes it.
    if (t.Estado == StationState::Detenido || t.Estado == StationState::PingTarifa
        || t.Estado == StationState::Pausado) {
        t.Finalizada = true;
        t.Estado = StationState::Libre;
        t.PendingCommand = Comando::Ninguno;
    }
    model_.FinalizarSesion(t);          // states 1 and 2
    model_.CerrarSesionPendiente(t);    // state 0 whose session is not closed yet
    aplicarSesion(t, c.sesion);
}

void StationProtocol::aplicarSesion(TTareaCliente &t, const SesionLogin &s)
{
    t.Cuenta = s.Cuenta;
    t.Pass = s.Pass;
    t.SeguridadUsuario = s.SeguridadUsuario;
    t.CerrarAut = s.CerrarAut;
    t.Tarifa = s.Tarifa;
    t.TarifaActual = s.TarifaActual;
    t.TarifaFija = s.TarifaFija;
    if (s.porTiempo) {
        t.SegPrepago = s.SegPrepago;
        t.CostePrepago = s.CostePrepago;
    } else {
        t.Pagado = s.Pagado;
    }
    if (s.conMinimo) {
        t.TiempoMinimo = s.TiempoMinimo;
        t.TiempoRestante = s.TiempoRestante;
        t.Coste = s.Coste;
    }
    t.TipoTarifa = s.TipoTarifa;
    t.IntroPass = s.IntroPass;
    t.SetPassInicial = false;
    t.Aci = s.Aci;
    t.CreditoImpresion = s.CreditoImpresion;
    t.PausarImpresion = s.PausarImpresion;
}

void StationProtocol::SetPass(TTareaCliente &t)
{
    const Setpass sp = LeerSetpass(t.Recibido);
    t.NuevaClave = sp.nuevaClave;
    t.SetPassInicial = sp.inicial;
    const QString login = t.SetPassInicial ? t.CuentaNuevaClave : t.Cuenta;
    QString resultado = QStringLiteral("0");
    try {
        // A busy database refuses the change after a moment instead of holding every station.
        std::optional<EsperaBreve> espera;
        if (Database *db = model_.database())
            espera.emplace(*db, esperaBreveMs());
        if (cambiarPassword_)
            resultado = cambiarPassword_(login, t.NuevaClave);
        else if (Database *db = model_.database())
            resultado = CuentasStore([db] { return db; }).CambiarPasswordCuenta(login, t.NuevaClave);
    } catch (const DbError &e) {
        avisarError(mensajeBD(e));
        resultado = QStringLiteral("0");
    }
    if (resultado == u"1" && t.SetPassInicial) {
        resultado = QStringLiteral("11");
        // The first password is chosen once; the login asked for it cannot be set again this way.
        t.CuentaNuevaClave.clear();
    }
    t.ResultadoSetPass = resultado;
    t.SetPassInicial = false;
    if (resultado != u"0")
        t.Pass = t.NuevaClave.left(10);
    t.PendingCommand = Comando::SetPass;
}

void StationProtocol::ConstruirLinea(TTareaCliente &t)
{
    EstadoLinea e;
    e.Estado = toInt(t.Estado);
    e.EstadoAnterior = toInt(t.EstadoAnterior);
    e.PendingCommand = t.PendingCommand;
    e.ComandoTexto = t.ComandoTexto;
    if (!t.ChatEnviar.isEmpty())
        e.ChatEnviar = t.ChatEnviar.first();
    e.ModoApagado = t.ModoApagado;
    e.CodigoCli = t.CodigoCli;
    e.CodigoNoCli = t.CodigoNoCli;
    e.ResultadoSetPass = t.ResultadoSetPass;
    e.Volumen = t.Volumen;
    // A station's own line (a chat text, a logout...) clears the pending command; a print decision
    // still queued must go out all the same, or the station would wait for it for ever.
    if (!t.DecisionesImpcon.isEmpty() && t.ComandoTexto != ComandoTextoImpcon && t.PendingCommand != Comando::ImpCon) {
        if (t.PendingCommand == Comando::Ninguno)
            t.PendingCommand = Comando::ImpCon;
        else if (t.ComandoTexto.isEmpty())
            t.ComandoTexto = ComandoTextoImpcon;
        e.PendingCommand = t.PendingCommand;
        e.ComandoTexto = t.ComandoTexto;
    }
    // The same for chat texts: a text still queued goes out once the line is free, in order, and
    // never twice (each text leaves the queue when its line is built).
    if (!t.ChatEnviar.isEmpty() && t.PendingCommand == Comando::Ninguno) {
        t.PendingCommand = Comando::Msg;
        e.PendingCommand = t.PendingCommand;
    }
    // The oldest decision not sent yet is the one the line carries.
    const bool decisionPendiente = t.ComandoTexto == ComandoTextoImpcon || t.PendingCommand == Comando::ImpCon;
    if (decisionPendiente && t.DecisionesImpcon.isEmpty()) {
        // Every queued decision already went out: nothing is sent twice.
        if (t.ComandoTexto == ComandoTextoImpcon)
            t.ComandoTexto.clear();
        if (t.PendingCommand == Comando::ImpCon)
            t.PendingCommand = Comando::Ninguno;
        e.PendingCommand = t.PendingCommand;
        e.ComandoTexto = t.ComandoTexto;
    }
    if (!t.DecisionesImpcon.isEmpty()) {
        const TTareaCliente::DecisionImpcon &d = t.DecisionesImpcon.first();
        e.ImpconDecision = d.decision;
        e.ImpconImpresora = d.impresora;
        e.ImpconTrabajo = d.trabajo;
    } else {
        e.ImpconDecision = t.ImpconDecision;
        e.ImpconImpresora = t.ImpconImpresora;
        e.ImpconTrabajo = t.ImpconTrabajo;
    }
    e.Tiempo = t.Tiempo;
    e.TiempoRestante = t.TiempoRestante;
    e.SegPrepago = t.SegPrepago;
    e.Coste = t.Coste;
    e.Pagado = t.Pagado;
    e.Cuenta = t.Cuenta;
    e.Pass = t.Pass;
    e.TipoTarifa = t.TipoTarifa;
    e.SeguridadUsuario = t.SeguridadUsuario;
    e.Alarma = t.Alarma;
    e.Linea = t.Linea;
    const OpcionesProtocolo o = opciones();
    int minuto = int(t.MinutoAlarma);
    const LineaConstruida r = protocolo::ConstruirLinea(e, OpcionesLinea{o.tiemporestante, locale()}, minuto);
    t.MinutoAlarma = minuto;
    t.Linea = r.linea;
    const bool decisionEnviada = r.limpiarComandoTexto || (r.resetPendingCommand && e.PendingCommand == Comando::ImpCon);
    if (decisionEnviada && !t.DecisionesImpcon.isEmpty())
        t.DecisionesImpcon.removeFirst();
    // The text command stays while decisions remain: the next line carries the next one.
    if (r.limpiarComandoTexto && t.DecisionesImpcon.isEmpty())
        t.ComandoTexto.clear();
    if (decisionEnviada && t.DecisionesImpcon.isEmpty() && t.PendingCommand == Comando::ImpCon)
        t.PendingCommand = Comando::Ninguno;
    if (r.resetPendingCommand && e.PendingCommand == Comando::ImpCon && !t.DecisionesImpcon.isEmpty()) {
        // More decisions wait: the command stays queued for them.
    } else if (r.resetPendingCommand) {
        // Chat texts go out in order, one per line; the command stays queued while texts remain.
        if (t.PendingCommand == Comando::Msg && !t.ChatEnviar.isEmpty())
            t.ChatEnviar.removeFirst();
        if (t.PendingCommand != Comando::Msg || t.ChatEnviar.isEmpty())
            t.PendingCommand = Comando::Ninguno;
    }
}

void StationProtocol::EnviarLinea(TTareaCliente &t)
{
    ConexionPuesto *s = t.Socket.data();
    bool enviado = false;
    if (s && s->conectada() && s->bytesToWrite() <= MaxPendienteEnvio)
        enviado = s->escribir(LineaParaEnviar(t.Linea));
    if (!enviado && !t.SinConexion) {
        t.SinConexion = true;
        repintar(t);
    }
}

} // namespace orv
