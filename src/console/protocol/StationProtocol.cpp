#include "console/protocol/StationProtocol.h"
#include "console/stations/StationModel.h"
#include "shared/accounts/Cuentas.h"
#include "shared/tariffs/Tarifas.h"
#include "platform/Clock.h"
#include "shared/db/Database.h"
#include <QTcpServer>
#include <QTcpSocket>

namespace orv {

using namespace protocolo;

StationProtocol::StationProtocol(StationModel &model, QObject *parent)
    : QObject(parent), model_(model)
{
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

void StationProtocol::escuchar(QTcpServer *server)
{
    if (!server)
        return;
    connect(server, &QTcpServer::newConnection, this, [this, server] {
        while (QTcpSocket *s = server->nextPendingConnection())
            aceptar(s);
    });
}

void StationProtocol::aceptar(QTcpSocket *socket)
{
    if (!socket)
        return;
    socket->setParent(this);
    socket->setReadBufferSize(TamanoLectura);
    ++conexiones_;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { leer(socket); });
    // Socket errors are not the operator's business; a closed connection is freed, and the station
    // that spoke on it has none until it speaks again (its QPointer empties).
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        --conexiones_;
        socket->deleteLater();
    });
}

void StationProtocol::leer(QTcpSocket *socket)
{
    // One read event is one unit of messages. A read buffer filled by a flood is taken whole and
    // cut; CortarLectura drops what goes beyond a station's worth.
    const QByteArray datos = socket->read(TamanoLectura);
    SSClientRead(datos, socket);
    if (socket->bytesAvailable() > 0) {
        // More than one read's worth arrived at once: that is a flood; drop it.
        socket->skip(socket->bytesAvailable());
    }
}

void StationProtocol::SSClientRead(QByteArrayView datos, QTcpSocket *socket)
{
    const QList<QByteArray> piezas = CortarLectura(datos);
    for (const QByteArray &pieza : piezas) {
        const std::optional<MensajePuesto> m = LeerMensaje(pieza);
        TTareaCliente *t = m ? BuscarPuesto(m->id1, m->id2) : nullptr;
        if (!t) {
            ++descartados_;
            continue;
        }
        ++procesados_;
        t->Recibido = m->recibido;
        t->Socket = socket;
        if (socket && socket->state() == QAbstractSocket::ConnectedState && t->SinConexion) {
            t->SinConexion = false;
            repintar(*t);
        }
        ProcesarMensaje(*t);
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
        model_.EscribirLog(t, 0, 0, toInt(t.EstadoAnterior), SessionLogEvent::AdminEnded, QString());
        t.Estado = t.EstadoAnterior;
        reset();
        t.RedibujarDetalle = true;
        return;
    case LineaPuesto::Msg:
        t.ChatRecibido.append(TextoTrasClave(t.Recibido, tipo));
        reset();
        return;
    case LineaPuesto::Clino:
    case LineaPuesto::Tarno:
    case LineaPuesto::Finpau:
        t.Estado = StationState::Libre;
        reset();
        return;
    case LineaPuesto::Pingtar: {
        const Pingtar p = LeerPingtar(t.Recibido);
        t.Tiempo = p.tiempo;
        t.CostePrepago = p.coste;
        if (t.Estado != StationState::Detenido)
            t.Estado = StationState::PingTarifa;
        reset();
        return;
    }
    case LineaPuesto::Ack:
        if (t.Estado == StationState::PingTarifa)
            t.Estado = StationState::Libre;
        reset();
        return;
    case LineaPuesto::Setpass:
        SetPass(t);
        return;
    case LineaPuesto::Cli:
        if (t.Estado == StationState::UsoLibre) {
            t.ResultadoLogin = LoginDesconocido;
        } else {
            ComprobarCuenta(t);
            if (t.ResultadoLogin < 0)
                return;   // the check could not run (database error): no answer
        }
        if (t.ResultadoLogin == LoginAceptado) {
            t.Estado = t.tarifaDeTiempo() ? StationState::Prepago : StationState::Contador;
            reset();
            model_.accounts().AnadirCuentaEnUso(t.Cuenta);
            repintar(t);
        } else if (t.ResultadoLogin == LoginNuevaClave) {
            t.CodigoCli = LoginNuevaClave;
            t.PendingCommand = Comando::Cli;
        } else {
            t.CodigoNoCli = t.ResultadoLogin;
            t.PendingCommand = Comando::NoCli;
        }
        return;
    case LineaPuesto::Adm:
        // A session that ended but was not closed yet is closed first: administrator mode would
        // otherwise return to a free station and the session would go unbilled.
        model_.CerrarSesionPendiente(t);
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

void StationProtocol::ComprobarCuenta(TTareaCliente &t)
{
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
                                 t.Porcentaje, locale_);
    } catch (const DbError &e) {
        t.ResultadoLogin = -1;
        avisarError(e.text());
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
        if (cambiarPassword_)
            resultado = cambiarPassword_(login, t.NuevaClave);
        else if (Database *db = model_.database())
            resultado = CuentasStore([db] { return db; }).CambiarPasswordCuenta(login, t.NuevaClave);
    } catch (const DbError &e) {
        avisarError(e.text());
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
    const LineaConstruida r = protocolo::ConstruirLinea(e, OpcionesLinea{o.tiemporestante, locale_}, minuto);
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
    QTcpSocket *s = t.Socket.data();
    bool enviado = false;
    if (s && s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() <= MaxPendienteEnvio) {
        const QByteArray bytes = LineaParaEnviar(t.Linea);
        enviado = s->write(bytes) == bytes.size();
    }
    if (!enviado && !t.SinConexion) {
        t.SinConexion = true;
        repintar(t);
    }
}

} // namespace orv
