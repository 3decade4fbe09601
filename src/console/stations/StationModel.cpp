#include "console/stations/StationModel.h"
#include "shared/tariffs/Tarifas.h"
#include "platform/Clock.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <algorithm>
#include <optional>

namespace orv {

// --- Recorder ----------------------------------------------------------------------------------

void StationModelRecorder::CerrarTicketContador(const QString &tarifa, const QString &tipoTarifa,
                                                const QString &puesto, const QString &cuenta,
                                                std::int64_t segundosSesion, Money coste, int modo,
                                                const QString &ticket)
{
    calls.append({QStringLiteral("CerrarTicketContador"),
                  {tarifa, tipoTarifa, puesto, cuenta, qint64(segundosSesion), qint64(coste.raw()), modo, ticket}});
}

void StationModelRecorder::CargarSesionCuenta(const QString &cuenta, const QString &puesto, Money credito,
                                              Money coste, std::int64_t creditoTiempo,
                                              std::int64_t segundosContador, std::int64_t creditoTiempoCuenta,
                                              const QString &ticket, const QString &tipoCuenta)
{
    calls.append({QStringLiteral("CargarSesionCuenta"),
                  {cuenta, puesto, qint64(credito.raw()), qint64(coste.raw()), qint64(creditoTiempo),
                   qint64(segundosContador), qint64(creditoTiempoCuenta), ticket, tipoCuenta}});
}

QString StationModelRecorder::EscribirLog(int puesto, const QString &cuenta, std::int64_t segundos,
                                          std::int64_t copias, int modo, SessionLogEvent evento,
                                          const QString &ticket)
{
    calls.append({QStringLiteral("EscribirLog"),
                  {puesto, cuenta, qint64(segundos), qint64(copias), modo, int(evento), ticket}});
    return {};
}

void StationModelRecorder::RepintarFila(int fila)
{
    filas.insert(fila);
    ++repintados;
}

void StationModelRecorder::RepintarCelda(int fila, int columna)
{
    celdas.insert({fila, columna});
    ++repintados;
}

void StationModelRecorder::MensajeRecibido(int puesto, const QString &texto)
{
    calls.append({QStringLiteral("MensajeRecibido"), {puesto, texto}});
}

void StationModelRecorder::AnadirCuentaEnUso(const QString &cuenta)
{
    cuentasEnUso.append(cuenta);
    calls.append({QStringLiteral("AnadirCuentaEnUso"), {cuenta}});
}

QList<StationCall> StationModelRecorder::callsNamed(const QString &name) const
{
    QList<StationCall> out;
    for (const StationCall &c : calls)
        if (c.name == name)
            out.append(c);
    return out;
}

void StationModelRecorder::clear()
{
    calls.clear();
    cuentasEnUso.clear();
    filas.clear();
    celdas.clear();
    repintados = 0;
    habilitarAcciones = 0;
}

// --- Model -------------------------------------------------------------------------------------

namespace {

// The columns a station is created from, in this order.
const QString SelectPuestos = QStringLiteral(
    "SELECT p.npuesto, p.host, p.ip, p.sinconex, p.NivelSeguridad, g.Nombre, p.cuenta, p.pass, "
    "p.SeguridadUsuario, p.CreditoTiempo, p.tiempo, p.coste, p.seg_prepago, p.coste_prepago, "
    "p.tipotarifa, p.tarifa, p.cerraraut, p.pagado, p.tiempointercambio, p.estado, p.libre, p.aci, "
    "p.CreditoImpresion, p.PausarImpresion, p.volumen, p.ticket "
    "FROM puestos p LEFT JOIN Grupos g ON g.ID = p.grupo");
enum Col {
    cNpuesto, cHost, cIp, cSinconex, cNivel, cGrupo, cCuenta, cPass, cSeguridad, cCreditoTiempo, cTiempo,
    cCoste, cSegPrepago, cCostePrepago, cTipoTarifa, cTarifa, cCerrarAut, cPagado, cIntercambio, cEstado,
    cLibre, cAci, cCreditoImpresion, cPausar, cVolumen, cTicket
};

const QString UpdatePuesto = QStringLiteral(
    "UPDATE puestos SET sinconex = ?, cuenta = ?, pass = ?, SeguridadUsuario = ?, tiempo = ?, coste = ?, "
    "coste_prepago = ?, pagado = ?, cerraraut = ?, CreditoTiempo = ?, seg_prepago = ?, tarifa = ?, "
    "tipotarifa = ?, tiempointercambio = ?, aci = ?, CreditoImpresion = ?, PausarImpresion = ?, "
    "ticket = ?, estado = ?, volumen = ? WHERE npuesto = ?");

QString texto(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }
bool bit(const QVariant &v) { return !v.isNull() && v.toLongLong() != 0; }

const QString Uno = QStringLiteral("1");

// Keeps a walk over the list safe against removals made by the calls it makes.
struct Recorrido {
    int &n;
    std::vector<std::unique_ptr<TTareaCliente>> &eliminadas;
    explicit Recorrido(int &c, std::vector<std::unique_ptr<TTareaCliente>> &e) : n(c), eliminadas(e) { ++n; }
    ~Recorrido()
    {
        if (--n == 0)
            eliminadas.clear();
    }
};

} // namespace

StationModel::StationModel(std::function<Database *()> db, TarifasCache &tarifas, const Clock *clock)
    : db_(std::move(db)), tarifas_(tarifas), clock_(clock), tickets_(&recorder_), log_(&recorder_),
      grid_(&recorder_), chat_(&recorder_), cuentas_(&recorder_)
{
}

StationModel::~StationModel()
{
    // The records go before the recorder they may point to.
    tareas_.clear();
    eliminadas_.clear();
}

const Clock &StationModel::clock() const
{
    return clock_ ? *clock_ : Clock::instance();
}

Database &StationModel::requireDb() const
{
    Database *d = database();
    if (!d)
        throw DbError(QStringLiteral("No database connection"));
    return *d;
}

void StationModel::LeerOpciones()
{
    Query q = requireDb().query(QStringLiteral("SELECT Host, alarmaprepago FROM opciones"));
    q.exec();
    if (q.next()) {
        host_ = bit(q.value(0));
        alarmaPrepago_ = q.value(1).toInt();
    }
}

// --- List --------------------------------------------------------------------------------------

void StationModel::CrearLista()
{
    DestruirLista();
    listed_ = true;
}

void StationModel::DestruirLista()
{
    listed_ = false;
    for (auto &t : tareas_) {
        t->Suspend();
        t->eliminada_ = true;
        eliminadas_.push_back(std::move(t));
    }
    tareas_.clear();
}

TTareaCliente *StationModel::BuscarPuesto(int npuesto) const
{
    for (const auto &t : tareas_)
        if (t->NPuesto == npuesto)
            return t.get();
    return nullptr;
}

TTareaCliente *StationModel::BuscarIdPuesto(const QString &id) const
{
    for (const auto &t : tareas_)
        if (t->IdPuesto == id)
            return t.get();
    return nullptr;
}

int StationModel::indexOf(const TTareaCliente *t) const
{
    for (std::size_t i = 0; i < tareas_.size(); ++i)
        if (tareas_[i].get() == t)
            return int(i);
    return -1;
}

void StationModel::OrdenarTareas(const std::function<bool(const TTareaCliente &, const TTareaCliente &)> &antes)
{
    std::stable_sort(tareas_.begin(), tareas_.end(),
                     [&](const auto &a, const auto &b) { return antes(*a, *b); });
}

bool StationModel::EliminarTarea(int npuesto)
{
    for (auto it = tareas_.begin(); it != tareas_.end(); ++it) {
        if ((*it)->NPuesto != npuesto)
            continue;
        (*it)->Suspend();
        (*it)->eliminada_ = true;
        eliminadas_.push_back(std::move(*it));
        tareas_.erase(it);
        return true;
    }
    return false;
}

// --- Creation ----------------------------------------------------------------------------------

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
    t->TarifaActual = nullptr;
    // The tick base starts now: a restored stop, or a station activated later, must not count
    // the time before the record existed.
    t->UltimoTick = clock().monotonicMs();
    return t;
}

TTareaCliente *StationModel::anadir(std::unique_ptr<TTareaCliente> t, bool resume)
{
    TTareaCliente *p = t.get();
    tareas_.push_back(std::move(t));
    p->Indice = count();
    if (resume && p->Estado != StationState::Desactivado)
        p->Resume();
    return p;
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

TTareaCliente *StationModel::AnadirTarea(int npuesto, bool resume)
{
    auto t = std::make_unique<TTareaCliente>(&entorno_);
    t->NPuesto = npuesto;
    t->UltimoTick = clock().monotonicMs();
    return anadir(std::move(t), resume);
}

void StationModel::ReanudarTareas()
{
    for (const auto &t : tareas_)
        if (t->Estado != StationState::Desactivado)
            t->Resume();
}

// --- Saving ------------------------------------------------------------------------------------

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
            t.NPuesto};
}

// The values of valoresFila(), bound as they are: this runs for every station at every autosave.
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
            const QVariantList valores = fila.toArray().toVariantList();
            if (valores.size() != 21)
                continue;
            // JSON keeps numbers as doubles: the whole ones go back to integers.
            for (const QVariant &v : valores)
                q.bind(v.typeId() == QMetaType::Double ? QVariant(qlonglong(v.toDouble())) : v);
            q.exec();
        }
        tx.commit();
    } catch (const DbError &e) {
        if (error)
            *error = e.text();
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

void StationModel::GuardarInicio(const TTareaCliente &t)
{
    if (!guardarInicio(t))
        iniciosSinGuardar_.insert(t.NPuesto);
}

bool StationModel::guardarInicio(const TTareaCliente &t)
{
    Database *d = database();
    if (!d || t.eliminada_ || tieneCierrePendiente(t.NPuesto))
        return true;
    // While the database refuses the closes, the retry is what knocks.
    if (fallandoDesde_.isValid())
        return false;
    try {
        EsperaBreve espera(*d, esperaBreveMs());
        GuardarPuesto(t);
    } catch (const DbError &) {
        return false;
    }
    iniciosSinGuardar_.remove(t.NPuesto);
    return true;
}

void StationModel::GuardarPuestos(const Progreso &progreso)
{
    Database &d = requireDb();
    Recorrido r(recorriendo_, eliminadas_);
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
    iniciosSinGuardar_.clear();
}

void StationModel::GuardarPuestosAlCerrar(const Progreso &progreso)
{
    cerrando_ = true;
    GuardarPuestos(progreso);
}

bool StationModel::PuestoSinSesion(int npuesto) const
{
    const TTareaCliente *t = BuscarPuesto(npuesto);
    return !t || !t->enSesion();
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

QString StationModel::conPuesto(int npuesto, const QString &texto) const
{
    return textoAviso(TextoAviso::Puesto).arg(QString::number(npuesto), texto);
}

void StationModel::aviso(const QString &tipo, const QString &texto)
{
    if (avisos_)
        avisos_(tipo, texto);
    else
        errores_ << texto;
}

QStringList StationModel::tomarErrores()
{
    QStringList e;
    e.swap(errores_);
    return e;
}

// --- Station timer -----------------------------------------------------------------------------

int StationModel::msDelDia(Tick &tick) const
{
    if (tick.msDelDia < 0)
        tick.msDelDia = MsDelDia(clock().now());
    return tick.msDelDia;
}

void StationModel::repintar(TTareaCliente &t, Tick &tick)
{
    grid_->RepintarFila(t.Indice);
    if (grid_->PuestoSeleccionado(t.Indice))
        tick.refrescar = true;
}

void StationModel::TimerPuestosTimer()
{
    if (!listed_)
        return;
    // Closes the database refused are tried again first, when their back-off allows; then the
    // starts of sessions not saved yet.
    ReintentarCierres();
    if (!iniciosSinGuardar_.isEmpty() && !fallandoDesde_.isValid()) {
        const QSet<int> inicios = iniciosSinGuardar_;
        for (int n : inicios) {
            const TTareaCliente *t = BuscarPuesto(n);
            if (!t) {
                iniciosSinGuardar_.remove(n);
            } else if (!guardarInicio(*t)) {
                break;
            }
        }
    }
    Tick tick;
    tick.ahora = clock().monotonicMs();
    {
        Recorrido r(recorriendo_, eliminadas_);
        std::vector<TTareaCliente *> lista;
        lista.reserve(tareas_.size());
        for (const auto &t : tareas_)
            lista.push_back(t.get());
        for (TTareaCliente *t : lista) {
            if (t->eliminada_)
                continue;
            // One station's failure (a redraw, the message queue) does not hold the others still.
            try {
                paso(*t, tick);
                cola(*t, tick);
            } catch (const DbError &e) {
                aviso(QStringLiteral("puestos"), conPuesto(t->NPuesto, e.text()));
            } catch (const std::exception &e) {
                aviso(QStringLiteral("puestos"), conPuesto(t->NPuesto, QString::fromLocal8Bit(e.what())));
            }
        }
    }
    if (tick.refrescar)
        grid_->HabilitarAccionesPuestos();
}

void StationModel::paso(TTareaCliente &t, Tick &tick)
{
    switch (t.Estado) {
    case StationState::Libre:
        pasoLibre(t, tick);
        break;
    case StationState::Contador:
        pasoContador(t, tick);
        break;
    case StationState::Prepago:
        pasoPrepago(t, tick);
        break;
    case StationState::Desactivado:
        if (t.EstadoAnterior != StationState::Desactivado)
            repintar(t, tick);
        break;
    case StationState::Administrador:
    case StationState::PingTarifa:
        break;
    case StationState::Detenido:
        pasoDetenido(t, tick);
        break;
    case StationState::Pausado:
        pasoPausado(t, tick);
        break;
    case StationState::UsoLibre:
        if (t.EstadoAnterior != StationState::UsoLibre) {
            t.EstadoAnterior = StationState::UsoLibre;
            repintar(t, tick);
            t.Tiempo = 0;
            t.Coste = Money();
            t.Pagado = Money();
            t.CostePrepago = Money();
            t.SegPrepago = 0;
            t.Tarifa.clear();
        }
        break;
    }
}

void StationModel::pasoLibre(TTareaCliente &t, Tick &tick)
{
    if (t.EstadoAnterior != StationState::Libre)
        cerrarSesion(t, tick);
    if (t.Cuenta.isEmpty()) {
        t.Tiempo = 0;
        t.Coste = Money();
        t.Pagado = Money();
        t.CostePrepago = Money();
        t.SegPrepago = 0;
        t.Tarifa.clear();
    }
}

void StationModel::limpiarSesion(TTareaCliente &t)
{
    t.Cuenta.clear();
    t.Pass.clear();
    t.Finalizada = false;
    t.Tiempo = 0;
    t.CreditoTiempo = 0;
    t.Coste = Money();
    t.Pagado = Money();
    t.CostePrepago = Money();
    t.SegPrepago = 0;
    t.TiempoIntercambio = -1;
    t.TipoTarifa.clear();
    t.Alarma = false;
    t.Aci = true;
    t.CreditoImpresion = -1;
    t.PausarImpresion = true;
    t.EstadoAnterior = StationState::Libre;
    t.ReiniciarTick = false;
    t.ChatEnviar.clear();
    t.ChatRecibido.clear();
    t.Ticket.clear();
    t.DireccionSesion.clear();
    // The next session must not be sent the last account's level.
    t.SeguridadUsuario = t.NivelSeguridad;
}

void StationModel::cerrarSesion(TTareaCliente &t, Tick &tick)
{
    // What the close needs, taken before the station is cleared.
    const StationState anterior = t.EstadoAnterior;
    CierreSesion c;
    c.npuesto = t.NPuesto;
    c.anterior = toInt(anterior);
    c.tarifa = t.Tarifa;
    c.tipoTarifa = t.TipoTarifa;
    c.cuenta = t.Cuenta;
    c.ticket = t.Ticket;
    c.tiempo = t.Tiempo;
    c.segPrepago = t.SegPrepago;
    c.creditoTiempo = t.CreditoTiempo;
    c.segundosSesion = SegundosSesion(t);
    c.coste = t.Coste;
    c.pagado = t.Pagado;
    // A paused session is a prepaid one held still: ending from the pause it is closed like any
    // other (the login leaves the accounts in use, the time used is charged).
    const bool pausada = anterior == StationState::Pausado;
    const bool factura = anterior == StationState::Contador || anterior == StationState::Prepago || pausada;

    // Chat texts that came with the session's last lines still reach the message queue.
    while (!t.ChatRecibido.isEmpty())
        chat_->MensajeRecibido(t.NPuesto, t.ChatRecibido.takeFirst());

    // The close is kept on disk before anything else: from here a crash can neither lose it nor
    // bring the session back (the journal is applied at the next start). Its log line goes with it.
    if (factura) {
        const QDateTime ahora = clock().now();
        c.id = CierreSesion::nuevoId(ahora.toMSecsSinceEpoch());
        // The pause already wrote the session's log line when it began.
        if (!pausada) {
            c.momentoLog = ahora.toMSecsSinceEpoch();
            c.operadorLog = log_->Operador();
            if (anterior == StationState::Contador) {
                c.modoLog = SessionLogModeCounter;
                c.segundosLog = c.tiempo / 1000;
            } else {
                c.modoLog = SessionLogModePrepaid;
                // Never a negative time, whatever the station reported.
                c.segundosLog = c.cuenta.isEmpty() ? c.segPrepago
                                                   : std::max<std::int64_t>(c.segPrepago - c.tiempo / 1000, 0);
            }
        }
        if (diario_.enDisco() && !diario_.guardar(c)) {
            if (!avisoDiario_)
                aviso(QStringLiteral("cierres"), conPuesto(t.NPuesto, textoAviso(TextoAviso::Diario).arg(diario_.error())));
            avisoDiario_ = true;
        } else {
            avisoDiario_ = false;
        }
        punto("antes");
    }

    // The station is cleared now: whatever the database does, this close is not run again.
    limpiarSesion(t);
    if (factura && !c.cuenta.isEmpty())
        cuentas_->QuitarCuentaEnUso(c.cuenta);
    repintar(t, tick);

    if (!factura)
        return;

    // Written before the close can leave the journal, so a crash after it cannot lose the line.
    registrarCierre(c, false);

    // The ticket, the charge and the station's row: one transaction, applied once. A close the
    // database refuses waits in the journal, behind any earlier one, and is retried.
    const bool esperar = fallandoDesde_.isValid() || tieneCierrePendiente(c.npuesto);
    QString error;
    if (esperar || !aplicarCierre(c, &error)) {
        if (!esperar && !database()) {
            // Without a database there is no transaction to make a retry safe: reported only.
            aviso(QStringLiteral("cierres"), conPuesto(c.npuesto, error));
            diario_.quitar(c.id);
        } else {
            pendientes_.push_back(c);
            if (!esperar)
                fallo(c.npuesto, error);
        }
    } else {
        diario_.quitar(c.id);
    }
}

void StationModel::registrarCierre(const CierreSesion &c, bool unaVez)
{
    if (c.momentoLog == 0)
        return;
    const QString err = log_->EscribirLogCierre(QDateTime::fromMSecsSinceEpoch(c.momentoLog), c.operadorLog, unaVez,
                                                c.npuesto, c.cuenta, c.segundosLog, c.modoLog, c.ticket);
    if (!err.isEmpty())
        aviso(QStringLiteral("registro"), conPuesto(c.npuesto, textoAviso(TextoAviso::Registro).arg(err)));
}

bool StationModel::aplicarCierre(const CierreSesion &c, QString *error)
{
    Database *d = database();
    try {
        if (!d) {
            // No database (tests with the recorder): the calls go out as they are.
            if (c.anterior == toInt(StationState::Contador))
                tickets_->CerrarTicketContador(c.tarifa, c.tipoTarifa, QString::number(c.npuesto), c.cuenta,
                                               c.segundosSesion, c.coste, SessionLogModeCounter, c.ticket);
            if (!c.cuenta.isEmpty())
                tickets_->CargarSesionCuenta(c.cuenta, QString::number(c.npuesto), c.pagado, c.coste, c.segPrepago,
                                             divRoundHalfEven(c.tiempo, 1000), c.creditoTiempo, c.ticket, c.tipoTarifa);
            return true;
        }
        // A busy database is given a moment, not the whole busy timeout: the stations go on.
        EsperaBreve espera(*d, esperaBreveMs());
        Transaction tx(*d);
        // The id of the last close applied at this station: a close already there is not charged again.
        const QString marca = d->scalar(QStringLiteral("SELECT desktop FROM puestos WHERE npuesto = ?"), {c.npuesto})
                                  .toString();
        if (marca != c.id) {
            const QString puesto = QString::number(c.npuesto);
            if (c.anterior == toInt(StationState::Contador))
                tickets_->CerrarTicketContador(c.tarifa, c.tipoTarifa, puesto, c.cuenta, c.segundosSesion, c.coste,
                                               SessionLogModeCounter, c.ticket);
            if (!c.cuenta.isEmpty())
                tickets_->CargarSesionCuenta(c.cuenta, puesto, c.pagado, c.coste, c.segPrepago,
                                             divRoundHalfEven(c.tiempo, 1000), c.creditoTiempo, c.ticket, c.tipoTarifa);
            // The station's row as it is now (free after its close, or its next session), so a
            // restart does not bring the closed session back.
            if (const TTareaCliente *t = BuscarPuesto(c.npuesto); t && !t->eliminada_) {
                Query q = d->query(UpdatePuesto);
                guardar(q, *t);
            }
            d->exec(QStringLiteral("UPDATE puestos SET desktop = ? WHERE npuesto = ?"), {c.id, c.npuesto});
            punto("dentro");
        }
        tx.commit();
    } catch (const DbError &e) {
        if (error)
            *error = e.text();
        return false;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    punto("despues");
    return true;
}

void StationModel::fallo(int npuesto, const QString &texto)
{
    // Shown once when the database starts refusing; the pending closes are shown by their count.
    if (!fallandoDesde_.isValid()) {
        fallandoDesde_ = clock().now();
        aviso(QStringLiteral("cierres"),
              conPuesto(npuesto, textoAviso(TextoAviso::CierreRechazado) + QLatin1Char('\n') + texto));
    }
    // Back-off: 1 s, doubling up to ORV_DB_RETRY_MAX_MS (default 4 s).
    static const int maximo = [] {
        bool ok = false;
        const int v = qEnvironmentVariableIntValue("ORV_DB_RETRY_MAX_MS", &ok);
        return ok && v > 0 ? v : 4000;
    }();
    esperaReintento_ = esperaReintento_ <= 0 ? std::min(1000, maximo) : std::min(esperaReintento_ * 2, maximo);
    proximoIntento_ = clock().monotonicMs() + esperaReintento_;
}

bool StationModel::tieneCierrePendiente(int npuesto) const
{
    return std::any_of(pendientes_.begin(), pendientes_.end(), [npuesto](const CierreSesion &c) {
        return c.npuesto == npuesto;
    });
}

int StationModel::ReintentarCierres(bool forzar)
{
    if (pendientes_.empty()) {
        fallandoDesde_ = QDateTime();
        esperaReintento_ = 0;
        return 0;
    }
    if (!forzar && clock().monotonicMs() < proximoIntento_)
        return 0;
    QString error;
    if (database() && asegurarConexion_ && !asegurarConexion_(&error)) {
        fallo(pendientes_.front().npuesto, error);
        return 0;
    }
    int hechos = 0;
    while (!pendientes_.empty()) {
        const CierreSesion c = pendientes_.front();
        if (!aplicarCierre(c, &error)) {
            fallo(c.npuesto, error);
            return hechos;
        }
        diario_.quitar(c.id);
        pendientes_.erase(pendientes_.begin());
        ++hechos;
    }
    fallandoDesde_ = QDateTime();
    esperaReintento_ = 0;
    return hechos;
}

void StationModel::CargarCierresPendientes()
{
    const QList<CierreSesion> kept = diario_.cargar();
    if (!diario_.error().isEmpty())
        aviso(QStringLiteral("cierres"), textoAviso(TextoAviso::DiarioIlegible).arg(diario_.error()));
    for (const CierreSesion &c : kept) {
        if (std::any_of(pendientes_.begin(), pendientes_.end(), [&c](const CierreSesion &p) { return p.id == c.id; }))
            continue;
        pendientes_.push_back(c);
        // Its log line may or may not have been written before the crash: once, either way.
        registrarCierre(c, true);
        // The session this close ended may have been saved as running: it is over.
        if (TTareaCliente *t = BuscarPuesto(c.npuesto)) {
            if (!t->Cuenta.isEmpty())
                cuentas_->QuitarCuentaEnUso(t->Cuenta);
            switch (t->Estado) {
            case StationState::Libre:
            case StationState::Contador:
            case StationState::Prepago:
            case StationState::Detenido:
            case StationState::PingTarifa:
                t->Estado = StationState::Libre;
                break;
            default:
                break;
            }
            limpiarSesion(*t);
        }
    }
    ReintentarCierres(true);
}

void StationModel::pasoContador(TTareaCliente &t, Tick &tick)
{
    if (t.EstadoAnterior == StationState::Libre) {
        t.Tiempo = 0;
        t.UltimoTick = tick.ahora;
        t.EstadoAnterior = StationState::Contador;
        repintar(t, tick);
        // However it began (a login, an open, a swap), a session is on disk from its first second.
        GuardarInicio(t);
        return;
    }
    if (t.EstadoAnterior != StationState::Contador)
        return;
    if (t.ReiniciarTick)
        t.UltimoTick = tick.ahora;
    t.ReiniciarTick = false;
    t.Tiempo += tick.ahora - t.UltimoTick;
    t.UltimoTick = tick.ahora;

    const bool porFranjas = t.TipoTarifa == Uno && cambioTarifa_ == 0;
    if (!t.Cuenta.isEmpty()) {
        t.TiempoRestante = MsDeFraccionDia(
            tarifas_.TiempoParaCredito(t.TipoTarifa.toInt(), t.Tarifa, t.Pagado - t.Coste, t.Porcentaje, msDelDia(tick)));
        if (t.tarifaDeTiempo()) {
            t.Coste = Money();
        } else {
            const Money c = porFranjas
                ? tarifas_.CostePorFranjas(t.Descuento, t.Tiempo, t.Cuenta, false, t.Porcentaje, msDelDia(tick))
                : tarifas_.CosteSesion(t.Descuento, t.Tiempo, t.Porcentaje, t.Tarifa, t.Cuenta);
            const Money queda = t.Pagado - c;
            t.Alarma = t.CerrarAut && queda < alarmaCredito_;
            const bool agotado = t.CerrarAut && (t.TarifaFija ? queda <= Money() : queda < Money());
            if (!agotado) {
                t.Coste = c;
            } else {
                if (t.TarifaFija)
                    t.Coste = t.Pagado;
                if (!t.Finalizada) {
                    t.Finalizada = true;
                    t.Estado = StationState::Libre;
                    t.PendingCommand = Comando::Ninguno;
                }
            }
        }
    } else if (t.TipoTarifa == Uno) {
        t.Coste = porFranjas
            ? tarifas_.CostePorFranjas(t.Descuento, t.Tiempo, QString(), false, t.Porcentaje, msDelDia(tick))
            : tarifas_.CosteSesion(t.Descuento, t.Tiempo, t.Porcentaje, t.Tarifa, QString());
    } else if (t.TipoTarifa == QLatin1String("0")) {
        t.Coste = tarifas_.CosteSesion(t.Descuento, t.Tiempo, t.Porcentaje, t.Tarifa, QString());
    }
    grid_->RepintarCelda(t.Indice, 4);
    grid_->RepintarCelda(t.Indice, 5);
}

void StationModel::pasoPrepago(TTareaCliente &t, Tick &tick)
{
    switch (t.EstadoAnterior) {
    case StationState::Libre:
        t.Tiempo = t.SegPrepago * 1000;
        t.UltimoTick = tick.ahora;
        t.EstadoAnterior = StationState::Prepago;
        repintar(t, tick);
        GuardarInicio(t);
        return;
    case StationState::Pausado:
        if (!t.Cuenta.isEmpty())
            t.Tiempo = t.SegPrepago * 1000;
        t.UltimoTick = tick.ahora;
        t.EstadoAnterior = StationState::Prepago;
        repintar(t, tick);
        return;
    case StationState::Prepago:
        break;
    default:
        return;
    }
    if (t.ReiniciarTick)
        t.UltimoTick = tick.ahora;
    t.ReiniciarTick = false;
    if (t.Tiempo <= 0) {
        if (!t.Finalizada) {
            t.Finalizada = true;
            t.Tiempo = 0;
            t.Estado = StationState::Libre;
            t.PendingCommand = Comando::Ninguno;
        }
        return;
    }
    t.Tiempo -= tick.ahora - t.UltimoTick;
    // Never below zero: the remaining time is what an account's time credit is set to.
    if (t.Tiempo < 0)
        t.Tiempo = 0;
    t.TiempoRestante = t.Tiempo;
    t.UltimoTick = tick.ahora;
    t.Alarma = std::int64_t(alarmaPrepago_) * 1000 > t.Tiempo;
    t.Coste = t.CostePrepago;
    grid_->RepintarCelda(t.Indice, 4);
    grid_->RepintarCelda(t.Indice, 5);
}

void StationModel::pasoDetenido(TTareaCliente &t, Tick &tick)
{
    if (t.TiempoIntercambio <= -1)
        return;
    // A stop restored after a restart counts from the first tick, not from before the restart.
    if (t.ReiniciarTick)
        t.UltimoTick = tick.ahora;
    t.ReiniciarTick = false;
    t.TiempoIntercambio -= tick.ahora - t.UltimoTick;
    t.UltimoTick = tick.ahora;
    if (t.TiempoIntercambio > 0)
        return;
    t.TiempoIntercambio = -1;
    EscribirLog(t, 0, 0, toInt(t.EstadoAnterior), SessionLogEvent::CounterResumed, QString());
    t.Estado = t.EstadoAnterior;
    t.PendingCommand = Comando::Ninguno;
    repintar(t, tick);
}

void StationModel::pasoPausado(TTareaCliente &t, Tick &tick)
{
    t.Alarma = !t.Alarma;
    repintar(t, tick);
    if (t.EstadoAnterior != StationState::Pausado) {
        const std::int64_t segundos = t.Cuenta.isEmpty() ? t.SegPrepago : t.SegPrepago - t.Tiempo / 1000;
        EscribirLog(t, segundos, 0, SessionLogModePrepaid, SessionLogEvent::SessionEnded, QString());
        t.EstadoAnterior = StationState::Pausado;
    }
}

void StationModel::cola(TTareaCliente &t, Tick &tick)
{
    if (t.RedibujarDetalle) {
        t.RedibujarDetalle = false;
        grid_->RepintarCelda(t.Indice, 2);
        if (grid_->PuestoSeleccionado(t.Indice))
            tick.refrescar = true;
    }
    while (!t.ChatRecibido.isEmpty())
        chat_->MensajeRecibido(t.NPuesto, t.ChatRecibido.takeFirst());
}

void StationModel::EscribirLog(const TTareaCliente &t, std::int64_t segundos, std::int64_t copias, int modo,
                               SessionLogEvent evento, const QString &ticket)
{
    EscribirLog(t, t.Cuenta, segundos, copias, modo, evento, ticket);
}

void StationModel::EscribirLog(const TTareaCliente &t, const QString &cuenta, std::int64_t segundos,
                               std::int64_t copias, int modo, SessionLogEvent evento, const QString &ticket)
{
    const QString err = log_->EscribirLog(t.NPuesto, cuenta, segundos, copias, modo, evento, ticket);
    if (!err.isEmpty())
        aviso(QStringLiteral("registro"), conPuesto(t.NPuesto, textoAviso(TextoAviso::Registro).arg(err)));
}

// --- Closing at once ---------------------------------------------------------------------------

bool StationModel::CerrarSesionPendiente(TTareaCliente &t)
{
    if (t.Estado != StationState::Libre || t.EstadoAnterior == StationState::Libre)
        return false;
    Tick tick;
    tick.ahora = clock().monotonicMs();
    pasoLibre(t, tick);
    if (tick.refrescar)
        grid_->HabilitarAccionesPuestos();
    return true;
}

bool StationModel::FinalizarSesion(TTareaCliente &t)
{
    if (t.Estado != StationState::Contador && t.Estado != StationState::Prepago)
        return false;
    t.Finalizada = true;
    t.Estado = StationState::Libre;
    t.PendingCommand = Comando::Ninguno;
    t.TiempoRestante = 0;
    CerrarSesionPendiente(t);
    return true;
}

} // namespace orv
