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
#include <functional>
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
    llenarDeFila(*t, [&q](int c) { return q.value(c); });
    return t;
}

void StationModel::llenarDeFila(TTareaCliente &tarea, const std::function<QVariant(int)> &columna)
{
    TTareaCliente *t = &tarea;
    t->IdPuesto = texto(columna(host_ ? cHost : cIp)).trimmed();
    t->Alarma = false;
    t->Finalizada = false;
    t->SinConexion = texto(columna(cSinconex)).trimmed() == Uno;
    t->NPuesto = columna(cNpuesto).toInt();
    t->NivelSeguridad = columna(cNivel).toInt();
    t->Grupo = texto(columna(cGrupo));
    t->Cuenta = texto(columna(cCuenta)).trimmed();
    t->Pass = texto(columna(cPass));
    if (!t->Cuenta.isEmpty()) {
        cuentas_->AnadirCuentaEnUso(t->Cuenta);
        t->SeguridadUsuario = columna(cSeguridad).toInt();
    } else {
        t->SeguridadUsuario = t->NivelSeguridad;
    }
    t->CreditoTiempo = columna(cCreditoTiempo).toLongLong();
    // puestos.tiempo holds whole seconds.
    t->Tiempo = columna(cTiempo).toLongLong() * 1000;
    t->Coste = Dialect::toMoney(columna(cCoste));
    // seg_prepago is kept as money: seconds as a whole amount.
    t->SegPrepago = divRoundHalfEven(Dialect::toMoney(columna(cSegPrepago)).raw(), Money::Scale);
    t->CostePrepago = Dialect::toMoney(columna(cCostePrepago));
    t->TipoTarifa = texto(columna(cTipoTarifa)).trimmed();
    t->Tarifa = texto(columna(cTarifa));
    t->CerrarAut = bit(columna(cCerrarAut));
    t->Pagado = Dialect::toMoney(columna(cPagado));
    t->TiempoIntercambio = columna(cIntercambio).toLongLong();
    const EstadoGuardado e = DecodificarEstado(texto(columna(cEstado)).trimmed());
    t->EstadoAnterior = e.anterior;
    t->Estado = e.estado;

    if (texto(columna(cLibre)).trimmed() != Uno) {
        // A row no session has saved yet holds no print settings: the station starts as one
        // whose session just ended (jobs wait for the operator), not as "decide by credit 0".
        const bool sinGuardar = columna(cAci).isNull() && columna(cCreditoImpresion).isNull() && columna(cPausar).isNull();
        t->Aci = sinGuardar || bit(columna(cAci));
        t->CreditoImpresion = sinGuardar ? -1 : columna(cCreditoImpresion).toInt();
        t->PausarImpresion = sinGuardar || bit(columna(cPausar));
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
    t->Volumen = columna(cVolumen).toInt();
    t->ChatEnviar.clear();
    t->ChatRecibido.clear();
    t->Porcentaje = 100;
    t->Ticket = texto(columna(cTicket)).trimmed();
    // Host mode: the session stays with the address it began from, across a restart too.
    t->DireccionSesion = texto(columna(cDirSesion)).trimmed();
    t->TarifaActual = nullptr;
    // The tick base starts now: a restored stop, or a station activated later, must not count
    // the time before the record existed.
    t->UltimoTick = clock().monotonicMs();
}

bool StationModel::aplicarFilaGuardada(TTareaCliente &t, const FilaPendiente &f)
{
    if (f.valores.size() != ValoresFila || f.valores.last().toInt() != t.NPuesto)
        return false;
    Query q = requireDb().query(SelectPuestos + QStringLiteral(" WHERE p.npuesto = ?"));
    q.bind(t.NPuesto).exec();
    if (!q.next())
        return false;
    // The kept row's values in place of the row's session columns (valoresFila's order); the
    // station's own columns (key, level, group, free use) stay the database's.
    static const QHash<int, int> DeLaFila{
        {cSinconex, 0}, {cCuenta, 1}, {cPass, 2}, {cSeguridad, 3}, {cTiempo, 4}, {cCoste, 5},
        {cCostePrepago, 6}, {cPagado, 7}, {cCerrarAut, 8}, {cCreditoTiempo, 9}, {cSegPrepago, 10},
        {cTarifa, 11}, {cTipoTarifa, 12}, {cIntercambio, 13}, {cAci, 14}, {cCreditoImpresion, 15},
        {cPausar, 16}, {cTicket, 17}, {cEstado, 18}, {cVolumen, 19}, {cDirSesion, 20}};
    if (!t.Cuenta.isEmpty())
        cuentas_->QuitarCuentaEnUso(t.Cuenta);
    llenarDeFila(t, [&](int c) {
        const auto it = DeLaFila.constFind(c);
        return it == DeLaFila.constEnd() ? q.value(c) : f.valores.at(*it);
    });
    return true;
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
        if (!t->eliminada_) {
            sinGuardar_.insert(t->NPuesto);
            sinDiario_.insert(t->NPuesto);
        }
    guardarSinGuardar();
}

bool StationModel::guardarSinGuardar()
{
    QSet<int> escritos;
    QStringList tomadas;
    bool hecho = false;
    // While the database refuses the closes, the retry is what knocks.
    if (!fallandoDesde_.isValid()) {
        try {
            Database &d = requireDb();
            EsperaBreve espera(d, esperaBreveMs());
            Transaction tx(d);
            Query q = d.query(UpdatePuesto);
            for (int n : std::as_const(sinGuardar_)) {
                const TTareaCliente *t = BuscarPuesto(n);
                if (t && !tieneCierrePendiente(n)) {
                    guardar(q, *t);
                    tomadas << marcarFilas(n);
                    escritos.insert(n);
                }
            }
            tx.commit();
            hecho = true;
        } catch (const DbError &) {
            escritos.clear();
            tomadas.clear();
        }
    }
    if (hecho) {
        // A station whose close waits is left to that close, which writes its row as it is then.
        sinGuardar_.clear();
        filasTomadas(tomadas);
    }
    // What the database has not taken is kept on disk until it does.
    QList<int> aDisco;
    for (int n : std::as_const(sinDiario_))
        if (!escritos.contains(n))
            aDisco << n;
    sinDiario_.clear();
    guardarFilasEnDiario(aDisco);
    return hecho;
}

void StationModel::GuardarPuestoSolo(const TTareaCliente &t)
{
    Database &d = requireDb();
    QStringList tomadas;
    {
        Transaction tx(d);
        GuardarPuesto(t);
        tomadas = marcarFilas(t.NPuesto);
        tx.commit();
    }
    filasTomadas(tomadas);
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
        // A close of the station still waiting goes first, in the same transaction; the row
        // written takes what the journal keeps of the station.
        const QStringList cierres = model_->aplicarCierresDentro(a.t->NPuesto);
        cierres_ << cierres;
        model_->GuardarPuesto(*a.t);
        cierres_ << model_->marcarFilas(a.t->NPuesto, cierres);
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
    QStringList tomadas;
    {
        Transaction tx(d);
        Query q = d.query(UpdatePuesto);
        int hechos = 0;
        QList<int> escritos;
        for (TTareaCliente *t : lista) {
            // A station whose close waits is saved by that close, so its ended session is never
            // saved as running.
            if (!t->eliminada_ && !tieneCierrePendiente(t->NPuesto)) {
                enlazar(q, *t);
                q.queue();
                escritos << t->NPuesto;
            }
            ++hechos;
            if (mostrar && progreso.step)
                progreso.step(hechos, total);
        }
        // All the rows at once: on a server, one round trip for the whole list.
        q.execBatch();
        for (int n : std::as_const(escritos))
            tomadas << marcarFilas(n);
        tx.commit();
    }
    sinGuardar_.clear();
    sinDiario_.clear();
    filasTomadas(tomadas);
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
    // While the database refuses the closes, the retry is what knocks; the autosave keeps the
    // sessions on disk instead, so a crash loses only the seconds since.
    if (fallandoDesde_.isValid()) {
        GuardarSesionesEnDiario();
        return;
    }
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
        GuardarSesionesEnDiario();
        throw;
    }
    cerrando_ = antes;
    // The options row is read while the database is being written anyway: a changed low-time
    // alarm reaches the stations within a minute.
    LeerOpciones();
}

} // namespace orv
