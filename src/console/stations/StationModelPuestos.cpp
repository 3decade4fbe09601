#include "console/stations/StationModel.h"
#include "platform/Clock.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include "shared/options/Options.h"
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <algorithm>
#include <optional>
#include "shared/db/MensajesBD.h"

// The station model's side of PUESTOS: a station record made from its row, its session written
// back (one station, every station at the autosave or at closing, a session that just began), the
// options the station timer reads, and the rows kept in a file when the database is away at closing.

namespace orv {

namespace {

// The columns a station is created from, in this order.
const QString SelectPuestos = QStringLiteral(
    "SELECT p.npuesto, p.host, p.ip, p.sinconex, p.NivelSeguridad, g.Nombre, p.cuenta, p.pass, "
    "p.SeguridadUsuario, p.CreditoTiempo, p.tiempo, p.coste, p.seg_prepago, p.coste_prepago, "
    "p.tipotarifa, p.tarifa, p.cerraraut, p.pagado, p.tiempointercambio, p.estado, p.libre, p.aci, "
    "p.CreditoImpresion, p.PausarImpresion, p.volumen, p.ticket, p.dirsesion "
    "FROM puestos p LEFT JOIN Grupos g ON g.ID = p.grupo");
enum Col {
    cNpuesto, cHost, cIp, cSinconex, cNivel, cGrupo, cCuenta, cPass, cSeguridad, cCreditoTiempo, cTiempo,
    cCoste, cSegPrepago, cCostePrepago, cTipoTarifa, cTarifa, cCerrarAut, cPagado, cIntercambio, cEstado,
    cLibre, cAci, cCreditoImpresion, cPausar, cVolumen, cTicket, cDirSesion
};

const QString UpdatePuesto = QStringLiteral(
    "UPDATE puestos SET sinconex = ?, cuenta = ?, pass = ?, SeguridadUsuario = ?, tiempo = ?, coste = ?, "
    "coste_prepago = ?, pagado = ?, cerraraut = ?, CreditoTiempo = ?, seg_prepago = ?, tarifa = ?, "
    "tipotarifa = ?, tiempointercambio = ?, aci = ?, CreditoImpresion = ?, PausarImpresion = ?, "
    "ticket = ?, estado = ?, volumen = ?, dirsesion = ? WHERE npuesto = ?");
// The values of a row in the closing file; a file written before the rows kept the session's
// address has one fewer (no address: whoever speaks first).
constexpr int ValoresFila = 22;
constexpr int ValoresFilaSinDireccion = 21;

QString texto(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }
bool bit(const QVariant &v) { return !v.isNull() && v.toLongLong() != 0; }

const QString Uno = QStringLiteral("1");

} // namespace

void StationModel::LeerOpciones()
{
    // Without the options row the values last read (or the defaults) stay.
    const std::optional<Opciones> o =
        loadOptionsIfPresent(requireDb(), {QStringLiteral("Host"), QStringLiteral("alarmaprepago")});
    if (o) {
        host_ = o->Host;
        alarmaPrepago_ = o->alarmaprepago;
    }
}

std::unique_ptr<TTareaCliente> StationModel::crearDeFila(const Query &q)
{
    auto t = std::make_unique<TTareaCliente>(&entorno_);
    t->IdPuesto = texto(q.value(host_ ? cHost : cIp)).trimmed();
    t->Alarma = false;
    t->Finalizada = false;
    t->SinConexion = texto(q.value(cSinconex)).trimmed() == Uno;
    t->NPuesto = q.value(cNpuesto).toInt();
    t->NivelSeguridad = q.value(cNivel).toInt();
    t->Grupo = texto(q.value(cGrupo));
    t->Cuenta = texto(q.value(cCuenta)).trimmed();
    t->Pass = texto(q.value(cPass));
    if (!t->Cuenta.isEmpty()) {
        cuentas_->AnadirCuentaEnUso(t->Cuenta);
        t->SeguridadUsuario = q.value(cSeguridad).toInt();
    } else {
        t->SeguridadUsuario = t->NivelSeguridad;
    }
    t->CreditoTiempo = q.value(cCreditoTiempo).toLongLong();
    // puestos.tiempo holds whole seconds.
    t->Tiempo = q.value(cTiempo).toLongLong() * 1000;
    t->Coste = Dialect::toMoney(q.value(cCoste));
    // seg_prepago is kept as money: seconds as a whole amount.
    t->SegPrepago = divRoundHalfEven(Dialect::toMoney(q.value(cSegPrepago)).raw(), Money::Scale);
    t->CostePrepago = Dialect::toMoney(q.value(cCostePrepago));
    t->TipoTarifa = texto(q.value(cTipoTarifa)).trimmed();
    t->Tarifa = texto(q.value(cTarifa));
    t->CerrarAut = bit(q.value(cCerrarAut));
    t->Pagado = Dialect::toMoney(q.value(cPagado));
    t->TiempoIntercambio = q.value(cIntercambio).toLongLong();
    const EstadoGuardado e = DecodificarEstado(texto(q.value(cEstado)).trimmed());
    t->EstadoAnterior = e.anterior;
    t->Estado = e.estado;

    if (texto(q.value(cLibre)).trimmed() != Uno) {
        // A row no session has saved yet holds no print settings: the station starts as one
        // whose session just ended (jobs wait for the operator), not as "decide by credit 0".
        const bool sinGuardar = q.value(cAci).isNull() && q.value(cCreditoImpresion).isNull() && q.value(cPausar).isNull();
        t->Aci = sinGuardar || bit(q.value(cAci));
        t->CreditoImpresion = sinGuardar ? -1 : q.value(cCreditoImpresion).toInt();
        t->PausarImpresion = sinGuardar || bit(q.value(cPausar));
        if (t->Estado == StationState::Administrador && t->EstadoAnterior == StationState::UsoLibre)
            t->EstadoAnterior = StationState::Libre;
        else if (t->Estado == StationState::UsoLibre)
            t->Estado = StationState::Libre;
    } else {
        t->SeguridadUsuario = t->NivelSeguridad;
        t->Aci = true;
        t->CreditoImpresion = -1;
        t->PausarImpresion = true;
        if (t->Estado == StationState::Administrador)
            t->EstadoAnterior = StationState::UsoLibre;
        else
            t->Estado = StationState::UsoLibre;
    }

    t->ReiniciarTick = t->Estado == StationState::Contador || t->Estado == StationState::Prepago
                       || t->Estado == StationState::Detenido;
    t->Volumen = q.value(cVolumen).toInt();
    t->ChatEnviar.clear();
    t->ChatRecibido.clear();
    t->Porcentaje = 100;
    t->Ticket = texto(q.value(cTicket)).trimmed();
    // Host mode: the session stays with the address it began from, across a restart too.
    t->DireccionSesion = texto(q.value(cDirSesion)).trimmed();
    t->TarifaActual = nullptr;
    // The tick base starts now: a restored stop, or a station activated later, must not count
    // the time before the record existed.
    t->UltimoTick = clock().monotonicMs();
    return t;
}

TTareaCliente *StationModel::CrearTareaPuesto(int npuesto, bool resume)
{
    Query q = requireDb().query(SelectPuestos + QStringLiteral(" WHERE p.npuesto = ?"));
    q.bind(npuesto).exec();
    if (!q.next())
        return nullptr;
    return anadir(crearDeFila(q), resume);
}

void StationModel::CrearTareasPuestos(bool resume)
{
    // The table's order is its key's.
    Query q = requireDb().query(SelectPuestos + QStringLiteral(" ORDER BY p.npuesto"));
    q.exec();
    while (q.next())
        anadir(crearDeFila(q), resume);
    cerrando_ = false;
}

QVariantList StationModel::valoresFila(const TTareaCliente &t) const
{
    return {t.SinConexion ? Uno : QStringLiteral("0"),
            t.Cuenta,
            t.Pass,
            t.SeguridadUsuario,
            qint64(t.Tiempo / 1000),   // whole seconds, truncated
            Dialect::moneyValue(t.Coste),
            Dialect::moneyValue(t.CostePrepago),
            Dialect::moneyValue(t.Pagado),
            t.CerrarAut,
            qint64(t.CreditoTiempo),
            Dialect::moneyValue(Money::fromUnits(t.SegPrepago)),
            t.Tarifa,
            t.TipoTarifa,
            qint64(t.TiempoIntercambio),
            t.Aci,
            t.CreditoImpresion,
            t.PausarImpresion,
            t.Ticket,
            CodificarEstado(t.EstadoAnterior, t.Estado),
            // An offline station saved at closing comes back silent.
            cerrando_ && t.SinConexion ? 0 : t.Volumen,
            t.DireccionSesion,
            t.NPuesto};
}

void StationModel::enlazar(Query &q, const TTareaCliente &t) const
{
    static const QString Cero = QStringLiteral("0");
    q.bindText(t.SinConexion ? Uno : Cero)
        .bindText(t.Cuenta)
        .bindText(t.Pass)
        .bindInt(t.SeguridadUsuario)
        .bindInt(t.Tiempo / 1000)   // whole seconds, truncated
        .bindMoney(t.Coste)
        .bindMoney(t.CostePrepago)
        .bindMoney(t.Pagado)
        .bindInt(t.CerrarAut)
        .bindInt(t.CreditoTiempo)
        .bindMoney(Money::fromUnits(t.SegPrepago))
        .bindText(t.Tarifa)
        .bindText(t.TipoTarifa)
        .bindInt(t.TiempoIntercambio)
        .bindInt(t.Aci)
        .bindInt(t.CreditoImpresion)
        .bindInt(t.PausarImpresion)
        .bindText(t.Ticket)
        .bindInt(CodificarEstado(t.EstadoAnterior, t.Estado))
        .bindInt(cerrando_ && t.SinConexion ? 0 : t.Volumen)
        .bindText(t.DireccionSesion)
        .bindInt(t.NPuesto);
}

void StationModel::guardar(Query &q, const TTareaCliente &t)
{
    enlazar(q, t);
    q.exec();
}

bool StationModel::GuardarInstantanea(const QString &file, QString *error)
{
    QJsonArray filas;
    for (const auto &t : tareas_) {
        if (t->eliminada_ || tieneCierrePendiente(t->NPuesto))
            continue;
        filas.append(QJsonArray::fromVariantList(valoresFila(*t)));
    }
    QSaveFile f(file);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.write(QJsonDocument(filas).toJson(QJsonDocument::Compact));
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool StationModel::AplicarInstantanea(const QString &file, QString *error)
{
    QFile f(file);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QJsonDocument d = QJsonDocument::fromJson(f.readAll());
    f.close();
    try {
        Database &db = requireDb();
        Transaction tx(db);
        Query q = db.query(UpdatePuesto);
        for (const QJsonValue &fila : d.array()) {
            QVariantList valores = fila.toArray().toVariantList();
            if (valores.size() == ValoresFilaSinDireccion)
                valores.insert(valores.size() - 1, QString());
            if (valores.size() != ValoresFila)
                continue;
            // JSON keeps numbers as doubles: the whole ones go back to integers.
            for (const QVariant &v : valores)
                q.bind(v.typeId() == QMetaType::Double ? QVariant(qlonglong(v.toDouble())) : v);
            q.exec();
        }
        tx.commit();
    } catch (const DbError &e) {
        if (error)
            *error = causaBD(e);
        return false;
    }
    QFile::remove(file);
    return true;
}

void StationModel::GuardarPuesto(const TTareaCliente &t)
{
    Query q = requireDb().query(UpdatePuesto);
    guardar(q, t);
}

void StationModel::GuardarSesiones(const QList<const TTareaCliente *> &puestos)
{
    for (const TTareaCliente *t : puestos)
        if (!t->eliminada_)
            sinGuardar_.insert(t->NPuesto);
    guardarSinGuardar();
}

bool StationModel::guardarSinGuardar()
{
    // While the database refuses the closes, the retry is what knocks.
    if (fallandoDesde_.isValid())
        return false;
    try {
        Database &d = requireDb();
        EsperaBreve espera(d, esperaBreveMs());
        Transaction tx(d);
        Query q = d.query(UpdatePuesto);
        for (int n : std::as_const(sinGuardar_)) {
            const TTareaCliente *t = BuscarPuesto(n);
            if (t && !tieneCierrePendiente(n))
                guardar(q, *t);
        }
        tx.commit();
    } catch (const DbError &) {
        return false;
    }
    sinGuardar_.clear();
    return true;
}

// --- Changes that go with a ticket -----------------------------------------------------------------

CambioSesiones::~CambioSesiones()
{
    // Not confirmed: the sale was not recorded, so the sessions are as they were.
    for (auto it = antes_.rbegin(); it != antes_.rend(); ++it) {
        TTareaCliente &t = *it->t;
        t.Estado = it->estado;
        t.EstadoAnterior = it->estadoAnterior;
        t.PendingCommand = it->pendingCommand;
        t.Tiempo = it->tiempo;
        t.TiempoRestante = it->tiempoRestante;
        t.SegPrepago = it->segPrepago;
        t.CreditoTiempo = it->creditoTiempo;
        t.Coste = it->coste;
        t.CostePrepago = it->costePrepago;
        t.Pagado = it->pagado;
        t.PorCobrar = it->porCobrar;
        t.TicketPorCobrar = it->ticketPorCobrar;
        t.Cuenta = it->cuenta;
        t.CuentaNuevaClave = it->cuentaNuevaClave;
        t.Pass = it->pass;
        t.Tarifa = it->tarifa;
        t.TipoTarifa = it->tipoTarifa;
        t.Ticket = it->ticket;
        t.TarifaActual = it->tarifaActual;
        t.TarifaFija = it->tarifaFija;
        t.CerrarAut = it->cerrarAut;
        t.Descuento = it->descuento;
        t.CreditoImpresion = it->creditoImpresion;
    }
}

void CambioSesiones::anotar(TTareaCliente &t)
{
    if (std::any_of(antes_.begin(), antes_.end(), [&t](const Antes &a) { return a.t == &t; }))
        return;
    antes_.push_back(Antes{&t, t.Estado, t.EstadoAnterior, t.PendingCommand, t.Tiempo, t.TiempoRestante,
                           t.SegPrepago, t.CreditoTiempo, t.Coste, t.CostePrepago, t.Pagado, t.PorCobrar,
                           t.Cuenta, t.CuentaNuevaClave, t.Pass, t.Tarifa, t.TipoTarifa, t.Ticket, t.TicketPorCobrar,
                           t.TarifaActual, t.TarifaFija, t.CerrarAut, t.Descuento, t.CreditoImpresion});
}

void CambioSesiones::guardar()
{
    if (!model_)
        return;
    for (const Antes &a : antes_) {
        // A close of the station still waiting goes first, in the same transaction.
        cierres_ << model_->aplicarCierresDentro(a.t->NPuesto);
        model_->GuardarPuesto(*a.t);
    }
}

void CambioSesiones::confirmar()
{
    antes_.clear();
    if (model_)
        model_->cierresConfirmados(cierres_);
    cierres_.clear();
}

void StationModel::GuardarPuestos(const Progreso &progreso)
{
    Database &d = requireDb();
    Recorrido r(*this);
    // A snapshot: the progress window lets events run between two stations.
    std::vector<TTareaCliente *> lista;
    lista.reserve(tareas_.size());
    for (const auto &t : tareas_)
        lista.push_back(t.get());
    const int total = int(lista.size());
    const bool mostrar = cerrando_ && total > UmbralProgreso;
    struct Fin {
        const std::function<void()> *end;
        ~Fin() { if (end && *end) (*end)(); }
    } fin{mostrar ? &progreso.end : nullptr};
    if (mostrar && progreso.begin)
        progreso.begin(total);
    Transaction tx(d);
    Query q = d.query(UpdatePuesto);
    int hechos = 0;
    for (TTareaCliente *t : lista) {
        // A station whose close waits is saved by that close, so its ended session is never saved
        // as running.
        if (!t->eliminada_ && !tieneCierrePendiente(t->NPuesto)) {
            enlazar(q, *t);
            q.queue();
        }
        ++hechos;
        if (mostrar && progreso.step)
            progreso.step(hechos, total);
    }
    // All the rows at once: on a server, one round trip for the whole list.
    q.execBatch();
    tx.commit();
    sinGuardar_.clear();
}

void StationModel::GuardarPuestosAlCerrar(const Progreso &progreso)
{
    cerrando_ = true;
    GuardarPuestos(progreso);
}

void StationModel::TimerAutoGuardarTimer()
{
    if (!listed_)
        return;
    // While the database refuses the closes, the retry is what knocks; the autosave waits.
    if (fallandoDesde_.isValid())
        return;
    const bool antes = cerrando_;
    cerrando_ = false;
    Database *d = database();
    std::optional<EsperaBreve> espera;
    if (d)
        espera.emplace(*d, esperaBreveMs());
    try {
        GuardarPuestos();
    } catch (...) {
        cerrando_ = antes;
        throw;
    }
    cerrando_ = antes;
    // The options row is read while the database is being written anyway: a changed low-time
    // alarm reaches the stations within a minute.
    LeerOpciones();
}

} // namespace orv
