#include "console/stations/StationModel.h"
#include "platform/Clock.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include <algorithm>

// What the journal keeps of the stations besides their closes: the rows the database refused, the
// marks by which the database says what it took, and what the journal holds at the next start.

namespace orv {

void StationModel::guardarFilasEnDiario(const QList<int> &puestos)
{
    if (!diario_.enDisco() || puestos.isEmpty())
        return;
    const std::int64_t ahora = clock().now().toMSecsSinceEpoch();
    for (int n : puestos) {
        const TTareaCliente *t = BuscarPuesto(n);
        if (!t || t->eliminada_)
            continue;
        FilaPendiente f;
        f.id = IdDiario::nuevo(ahora);
        f.npuesto = n;
        f.valores = valoresFila(*t);
        filasSinTomar_[n] << f.id;
        escritor().guardar(f);
    }
}

void StationModel::GuardarSesionesEnDiario(bool todos)
{
    QList<int> puestos;
    for (const auto &t : tareas_) {
        if (t->eliminada_)
            continue;
        if (todos || t->enSesion() || t->Estado == StationState::Pausado || sinGuardar_.contains(t->NPuesto))
            puestos << t->NPuesto;
    }
    GuardarSesionesEnDiario(puestos);
}

void StationModel::GuardarSesionesEnDiario(const QList<int> &puestos)
{
    for (int n : puestos)
        sinDiario_.remove(n);
    guardarFilasEnDiario(puestos);
}

void StationModel::filaEnDisco(const EscritorCierres::Resultado &r)
{
    int n = -1;
    for (auto it = filasSinTomar_.cbegin(); it != filasSinTomar_.cend() && n < 0; ++it)
        if (it->contains(r.id))
            n = it.key();
    if (n < 0)
        return;   // taken by the database meanwhile
    QStringList &filas = filasSinTomar_[n];
    if (!r.ok) {
        // Not on disk: the station's earlier kept row stays, and the change is tried again with
        // the next save that fails.
        filas.removeAll(r.id);
        if (filas.isEmpty())
            filasSinTomar_.remove(n);
        sinDiario_.insert(n);
        ++fallosFila_;
        if (!avisoFila_)
            aviso(QStringLiteral("cierres"), conPuesto(n, textoAviso(TextoAviso::DiarioSesion).arg(r.error)));
        avisoFila_ = true;
        return;
    }
    avisoFila_ = false;
    // On disk: the station's earlier kept rows are no longer needed (until their removal is
    // done, the mark of this one covers them).
    for (const QString &id : std::as_const(filas))
        if (id < r.id) {
            atascadas_.insert(id, n);
            escritor().quitar(id);
        }
}

void StationModel::quitarFilaSinTomar(const QString &id)
{
    for (auto it = filasSinTomar_.begin(); it != filasSinTomar_.end(); ++it)
        if (it->removeAll(id) > 0) {
            if (it->isEmpty())
                filasSinTomar_.erase(it);
            return;
        }
}

QStringList StationModel::marcarFilas(int npuesto, const QStringList &yaTomadas)
{
    QStringList ids;
    for (const QString &id : filasSinTomar_.value(npuesto))
        if (!yaTomadas.contains(id))
            ids << id;
    if (ids.isEmpty())
        return ids;
    // Ids are made in order, so the last is the largest; no close of the station waits (the
    // callers leave such a station to its close), so the mark passes none.
    requireDb().exec(QStringLiteral("UPDATE puestos SET desktop = ? WHERE npuesto = ?"), {ids.last(), npuesto});
    return ids;
}

void StationModel::filasTomadas(const QStringList &ids)
{
    for (const QString &id : ids) {
        int n = -1;
        for (auto it = filasSinTomar_.begin(); it != filasSinTomar_.end(); ++it)
            if (it->removeAll(id) > 0) {
                n = it.key();
                if (it->isEmpty())
                    filasSinTomar_.erase(it);
                break;
            }
        if (n < 0 || !diario_.enDisco())
            continue;
        atascadas_.insert(id, n);
        escritor().quitar(id);
    }
}

bool StationModel::tieneEntradaEnDiario(int npuesto) const
{
    return tieneCierrePendiente(npuesto) || !filasSinTomar_.value(npuesto).isEmpty()
           || std::find(atascadas_.cbegin(), atascadas_.cend(), npuesto) != atascadas_.cend();
}

void StationModel::CargarCierresPendientes()
{
    prepararEscritor();
    // Each station's mark: the last entry of it the database took.
    QHash<int, QString> marcas;
    bool conMarcas = false;
    if (Database *d = database()) {
        try {
            Query q = d->query(QStringLiteral("SELECT npuesto, desktop FROM puestos"));
            q.exec();
            while (q.next()) {
                const QString marca = q.value(1).isNull() ? QString() : q.value(1).toString().trimmed();
                marcas.insert(q.value(0).toInt(), marca);
                // Entries made from now on come after every one taken, whatever the clock says.
                IdDiario::noAntesDe(marca);
            }
            conMarcas = true;
        } catch (const DbError &) {
            // Unknown: every close is taken as owed, and its transaction tells; kept rows wait.
        }
    }
    const QList<CierreSesion> kept = diario_.cargar();
    QString ilegibles = diario_.error();
    const QList<FilaPendiente> filas = diario_.cargarFilas();
    if (!diario_.error().isEmpty())
        ilegibles += (ilegibles.isEmpty() ? QString() : QStringLiteral(", ")) + diario_.error();
    if (!ilegibles.isEmpty())
        aviso(QStringLiteral("cierres"), textoAviso(TextoAviso::DiarioIlegible).arg(ilegibles));
    QHash<int, QString> ultimoCierre;
    for (const CierreSesion &c : kept) {
        IdDiario::noAntesDe(c.id);
        ultimoCierre[c.npuesto] = std::max(ultimoCierre.value(c.npuesto), c.id);
    }
    for (const FilaPendiente &f : filas)
        IdDiario::noAntesDe(f.id);

    for (const CierreSesion &c : kept) {
        if (std::any_of(pendientes_.begin(), pendientes_.end(), [&c](const CierreSesion &p) { return p.id == c.id; }))
            continue;
        // Applied before the crash, or before a later entry of its station, its removal not on
        // disk: only the entry is left to go.
        if (conMarcas && IdDiario::tomada(c.id, marcas.value(c.npuesto))) {
            registrarCierre(c, true);
            quitarDelDiario(c);
            continue;
        }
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

    // Rows kept while the database refused them: the last one of a station, made after its last
    // close, is the station's state; earlier ones wait to be taken with it.
    QHash<int, FilaPendiente> estado;
    for (const FilaPendiente &f : filas) {
        if (!conMarcas)
            break;
        if (IdDiario::tomada(f.id, marcas.value(f.npuesto)) || !BuscarPuesto(f.npuesto)) {
            // The database holds it or a later row (or the station is gone): the entry goes.
            if (diario_.enDisco()) {
                atascadas_.insert(f.id, f.npuesto);
                escritor().quitar(f.id);
            }
            continue;
        }
        filasSinTomar_[f.npuesto] << f.id;
        if (f.id > ultimoCierre.value(f.npuesto))
            estado.insert(f.npuesto, f);
    }
    for (auto it = estado.cbegin(); it != estado.cend(); ++it) {
        TTareaCliente *t = BuscarPuesto(it.key());
        try {
            if (t && aplicarFilaGuardada(*t, *it))
                sinGuardar_.insert(it.key());
        } catch (const DbError &) {
            // The station as the database has it; the row waits on disk for the next start.
        }
    }
    ReintentarCierres(true);
    if (!sinGuardar_.isEmpty())
        guardarSinGuardar();
    // The start may wait for the disk: the stations begin with the journal settled.
    VaciarDiario(EscritorCierres::tiempoMaximoMs);
}

} // namespace orv
