/*
 * Manages stations and station groups in the database and keeps the in-memory station model in
 * step. The validators return a rejection holding a text key and the field it concerns; an empty
 * rejection means the input was accepted. GuardarPuesto validates again, writes the row in one
 * transaction, then rebuilds the station's task, carrying its connection over when the key is
 * unchanged. QuitarPuesto closes any pending session and flushes the journal before deleting the
 * row. Group renames and removals change the database first, then the group name each loaded
 * station holds. puestos_ may be null, and each model step is then skipped.
 */
#include "console/admin/Administracion.h"
#include "console/stations/StationModel.h"
#include "console/stations/TareaCliente.h"
#include "shared/db/Database.h"
#include "shared/options/Options.h"

namespace orv {

// Joins the six MAC boxes into upper-case, two-digit, dash-separated text, so "a", "1b", "c0",
// "0", "ff", "12" gives "0A-1B-C0-00-FF-12"; any other box count gives nullopt.
std::optional<QString> TextoMac(const QStringList &cajas)
{
    if (cajas.size() != 6)
        return std::nullopt;
    QStringList partes;
    for (const QString &c : cajas) {
        bool ok = false;
        const QString t = c.trimmed();
        const uint v = t.toUInt(&ok, 16);
        // A byte each: a box that is empty, not hexadecimal or beyond FF is refused.
        if (t.isEmpty() || !ok || v > 0xFF)
            return std::nullopt;
        partes << QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
    }
    return partes.join(QLatin1Char('-'));
}

// Takes two characters every three, so "0A-1B-2C-3D-4E-5F" yields six boxes; text shorter than 17
// characters leaves the last boxes empty.
QStringList CajasMac(const QString &mac)
{
    QStringList r;
    for (int i = 0; i < 6; ++i)
        r << mac.mid(i * 3, 2);
    return r;
}

AdministracionPuestos::AdministracionPuestos(Database &db, StationModel *puestos) : db_(db), puestos_(puestos) {}

// One past the highest number, so gaps left by removed stations are not reused; MAX over an empty
// table is NULL, which gives 1.
int AdministracionPuestos::SiguienteNumero()
{
    const QVariant v = db_.scalar(QStringLiteral("SELECT MAX(npuesto) AS MAX_ID FROM puestos"));
    return v.isNull() ? 1 : v.toInt() + 1;
}

bool AdministracionPuestos::hayPuestos()
{
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM puestos")).toInt() > 0;
}

std::optional<FilaPuesto> AdministracionPuestos::LeerPuesto(int npuesto)
{
    Query q = db_.query(QStringLiteral(
        "SELECT npuesto, ip, ip1, ip2, ip3, ip4, host, mac, libre, NivelSeguridad, grupo FROM puestos WHERE npuesto = ?"));
    q.bind(npuesto).exec();
    if (!q.next())
        return std::nullopt;
    FilaPuesto f;
    f.npuesto = q.value(0).toInt();
    f.ip = q.value(1).toString().trimmed();
    for (int i = 2; i <= 5; ++i)
        f.octetos << q.value(i).toInt();
    f.host = q.value(6).toString().trimmed();
    f.mac = q.value(7).toString().trimmed();
    // Any stored value other than "0", including an empty or NULL column, reads as free.
    f.libre = q.value(8).toString().trimmed() != QLatin1String("0");
    f.nivel = q.value(9).toInt();
    f.grupo = q.value(10).toInt();
    return f;
}

QList<GrupoPuestos> AdministracionPuestos::Grupos()
{
    QList<GrupoPuestos> g;
    Query q = db_.query(QStringLiteral("SELECT ID, Nombre FROM Grupos ORDER BY ID"));
    q.exec();
    while (q.next())
        g.append({q.value(0).toInt(), q.value(1).toString()});
    return g;
}

bool AdministracionPuestos::modoHost()
{
    return loadOptions(db_, {QStringLiteral("Host")}).Host;
}

void AdministracionPuestos::setModoHost(bool host)
{
    // The update has no WHERE, so it sets the option on every row of opciones.
    db_.exec(QStringLiteral("UPDATE opciones SET Host = ?"), {host ? 1 : 0});
}

// sqlWhere is pasted into the statement as it stands and must hold exactly one placeholder, which
// takes valor; excluir takes the second.
bool AdministracionPuestos::existe(const QString &sqlWhere, const QVariant &valor, int excluir)
{
    // The station being modified never counts as its own duplicate.
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM puestos WHERE ") + sqlWhere + QStringLiteral(" AND npuesto <> ?"),
                      {valor, excluir})
               .toInt()
           > 0;
}

RechazoPuesto AdministracionPuestos::validarDireccion(const EdicionPuesto &e, bool porHost, bool claves)
{
    // claves: the save's keys; the MAC-learning button has its own, in lower case.
    const int yo = e.modificando ? e.numero.trimmed().toInt() : -1;
    if (!porHost) {
        QStringList ip;
        for (int i = 0; i < 4; ++i)
            ip << (i < e.ip.size() ? e.ip[i].trimmed() : QString());
        for (const QString &o : ip)
            if (o.isEmpty())
                return {QStringLiteral("DirIp"), CampoPuesto::Ip, false};
        QStringList numeros;
        for (const QString &o : ip) {
            bool ok = false;
            const int v = o.toInt(&ok);
            if (!ok)
                return {claves ? QStringLiteral("Invalid_IP") : QStringLiteral("invalid_ip"), CampoPuesto::Ip, true};
            if (v < 0 || v > 255)
                return {claves ? QStringLiteral("Rango_IP") : QStringLiteral("rango_ip"), CampoPuesto::Ip, true};
            numeros << QString::number(v);
        }
        const QString dir = numeros.join(QLatin1Char('.'));
        // An unchanged address skips the duplicate query, so a station can be saved again with its
        // own address.
        if ((!e.modificando || dir != e.ipOriginal.trimmed()) && existe(QStringLiteral("ip = ?"), dir, yo))
            return {claves ? QStringLiteral("Dupli_IP") : QStringLiteral("dupli_ip"), CampoPuesto::Ip, false};
    } else {
        const QString host = e.host.trimmed();
        if (host.isEmpty())
            return {QStringLiteral("NombreHost"), CampoPuesto::Host, false};
        if ((!e.modificando || host != e.hostOriginal.trimmed()) && existe(QStringLiteral("host = ?"), host, yo))
            return {claves ? QStringLiteral("Dupli_Host") : QStringLiteral("dupli_host"), CampoPuesto::Host, false};
    }
    return {};
}

RechazoPuesto AdministracionPuestos::ValidarDireccionWol(const EdicionPuesto &e, bool porHost)
{
    return validarDireccion(e, porHost, false);
}

RechazoPuesto AdministracionPuestos::ValidarPuesto(const EdicionPuesto &e, bool porHost)
{
    const QString numero = e.numero.trimmed();
    bool numOk = false;
    const int n = numero.toInt(&numOk);
    // A station with a session can't be modified; this rejection comes before every other one,
    // even an invalid number.
    if (e.modificando && numOk && puestos_ && !puestos_->PuestoSinSesion(n))
        return {QStringLiteral("Ocupado"), CampoPuesto::Ninguno, false};
    if (numero.isEmpty() || !numOk || n < 1 || n > 9999)
        return {QStringLiteral("NumeroPuesto"), CampoPuesto::Numero, false};
    // A modified station's number exists by definition, so only a new number is checked against
    // the table.
    if (!e.modificando && db_.scalar(QStringLiteral("SELECT COUNT(*) FROM puestos WHERE npuesto = ?"), {n}).toInt() > 0)
        return {QStringLiteral("Dupli"), CampoPuesto::Numero, false};
    if (RechazoPuesto r = validarDireccion(e, porHost, true); !r.ok())
        return r;
    // A MAC is checked only when its first box holds text; an empty first box means no MAC,
    // whatever the other boxes hold.
    if (!e.mac.isEmpty() && !e.mac.first().trimmed().isEmpty()) {
        const std::optional<QString> mac = TextoMac(e.mac);
        if (!mac)
            return {QStringLiteral("Invalid_MAC"), CampoPuesto::Mac, true};
        // For a new station n excludes no row yet, since its row is written only on save.
        if ((!e.modificando || *mac != e.macOriginal.trimmed()) && existe(QStringLiteral("mac = ?"), *mac, n))
            return {QStringLiteral("Dupli_MAC"), CampoPuesto::Mac, false};
    }
    return {};
}

RechazoPuesto AdministracionPuestos::GuardarPuesto(const EdicionPuesto &e, bool porHost)
{
    // Validating again here means no unchecked input is ever written.
    if (RechazoPuesto r = ValidarPuesto(e, porHost); !r.ok())
        return r;
    const int n = e.numero.trimmed().toInt();
    QVariant mac;   // NULL when the first box is empty, whatever the others hold
    if (!e.mac.isEmpty() && !e.mac.first().trimmed().isEmpty())
        mac = *TextoMac(e.mac);
    // A group chosen that has gone meanwhile leaves the station without one.
    int grupo = 0;
    if (e.grupoId > 0 && db_.scalar(QStringLiteral("SELECT COUNT(*) FROM Grupos WHERE ID = ?"), {e.grupoId}).toInt() > 0)
        grupo = e.grupoId;

    // The old task is looked up before the transaction, so its session can be written inside it
    // and its connection state carried afterwards.
    TTareaCliente *vieja = puestos_ ? puestos_->BuscarPuesto(n) : nullptr;
    {
        Transaction tx(db_);
        if (!e.modificando)
            db_.exec(QStringLiteral("INSERT INTO puestos (npuesto, libre, grupo, NivelSeguridad, aci, CreditoImpresion, PausarImpresion) "
                                    "VALUES (?, '1', 0, 0, 1, -1, 1)"), {n});
        if (!porHost) {
            QList<int> o;
            for (int i = 0; i < 4; ++i)
                o << e.ip[i].trimmed().toInt();
            const QString dir = QStringLiteral("%1.%2.%3.%4").arg(o[0]).arg(o[1]).arg(o[2]).arg(o[3]);
            db_.exec(QStringLiteral("UPDATE puestos SET ip = ?, ip1 = ?, ip2 = ?, ip3 = ?, ip4 = ? WHERE npuesto = ?"),
                     {dir, o[0], o[1], o[2], o[3], n});
        } else {
            db_.exec(QStringLiteral("UPDATE puestos SET host = ? WHERE npuesto = ?"), {e.host.trimmed(), n});
        }
        // The level is clamped to 0..4, so 7 is stored as 4.
        db_.exec(QStringLiteral("UPDATE puestos SET mac = ?, libre = ?, NivelSeguridad = ?, grupo = ? WHERE npuesto = ?"),
                 {mac, e.libre ? QStringLiteral("1") : QStringLiteral("0"), qBound(0, e.nivel, 4), grupo, n});
        // The session the old record holds goes to the row before the record is replaced.
        if (vieja && e.modificando)
            puestos_->GuardarPuesto(*vieja);
        tx.commit();
    }
    if (!puestos_)
        return {};
    QPointer<ConexionPuesto> linea;
    QString clave;
    bool sinConexion = true, oido = false;
    if (vieja) {
        // The connection state is copied before EliminarTarea removes the old task.
        linea = vieja->Socket;
        clave = vieja->IdPuesto;
        sinConexion = vieja->SinConexion;
        oido = vieja->Oido;
        puestos_->EliminarTarea(n);
    }
    TTareaCliente *nueva = puestos_->CrearTareaPuesto(n, true);
    // A station that keeps its key keeps its line: otherwise it would look offline and lose
    // its commands until it next speaks.
    if (nueva && vieja && nueva->IdPuesto == clave) {
        nueva->Socket = linea;
        nueva->SinConexion = sinConexion;
        nueva->Oido = oido;
    }
    return {};
}

// A station can go only with no session, no account on its task, and not hidden: paused, or
// disabled or in administrator state with a previous state of 1, 2, 5, 6 or 7. Without a model or
// a task, nothing blocks removal.
bool AdministracionPuestos::PuedeQuitarse(int npuesto) const
{
    if (!puestos_)
        return true;
    if (!puestos_->PuestoSinSesion(npuesto))
        return false;
    const TTareaCliente *t = puestos_->BuscarPuesto(npuesto);
    if (!t)
        return true;
    const int ant = toInt(t->EstadoAnterior);
    const bool oculta = t->Estado == StationState::Pausado
                        || ((t->Estado == StationState::Desactivado || t->Estado == StationState::Administrador)
                            && (ant == 1 || ant == 2 || ant == 5 || ant == 6 || ant == 7));
    return !oculta && t->Cuenta.isEmpty();
}

bool AdministracionPuestos::QuitarPuesto(int npuesto)
{
    // A session that ended but is not closed yet is closed before its station goes.
    // Its closes are applied, and its entries out of the journal, before its row (whose mark
    // tells which of them the database took) goes.
    if (puestos_) {
        if (TTareaCliente *t = puestos_->BuscarPuesto(npuesto))
            puestos_->CerrarSesionPendiente(*t);
        // The flush waits at most EscritorCierres::tiempoMaximoMs; an entry still in the journal
        // afterwards refuses the removal, so the row whose mark records it stays.
        puestos_->VaciarDiario(EscritorCierres::tiempoMaximoMs);
        if (puestos_->tieneEntradaEnDiario(npuesto))
            return false;
    }
    if (!PuedeQuitarse(npuesto))
        return false;
    // The row goes before the task, and only after PuedeQuitarse allowed it.
    db_.exec(QStringLiteral("DELETE FROM puestos WHERE npuesto = ?"), {npuesto});
    if (puestos_)
        puestos_->EliminarTarea(npuesto);
    return true;
}

// Compares the trimmed name to the original as given: unchanged gives Cancelar, empty or held by
// another group gives Rechazar with its key in clave when one is passed, else Aceptar. A row with
// the group's own ID never counts as a duplicate.
AdministracionPuestos::Grupo AdministracionPuestos::ValidarGrupo(int idGrupo, const QString &nombreOriginal,
                                                                 const QString &nombre, QString *clave)
{
    const QString t = nombre.trimmed();
    if (t.isEmpty()) {
        if (clave)
            *clave = QStringLiteral("NoGrupo");
        return Grupo::Rechazar;
    }
    if (t == nombreOriginal)
        return Grupo::Cancelar;
    Query q = db_.query(QStringLiteral("SELECT ID FROM Grupos WHERE Nombre = ?"));
    q.bind(t).exec();
    while (q.next()) {
        if (q.value(0).toInt() != idGrupo) {
            if (clave)
                *clave = QStringLiteral("GrupoDup");
            return Grupo::Rechazar;
        }
    }
    return Grupo::Aceptar;
}

int AdministracionPuestos::CrearGrupo(const QString &nombre)
{
    // insertReturning yields the new row's ID column, returned as the group's number.
    return db_.insertReturning(QStringLiteral("INSERT INTO Grupos (Nombre) VALUES (?)"), {nombre.trimmed()},
                               QStringLiteral("ID"))
        .toInt();
}

void AdministracionPuestos::RenombrarGrupo(int idGrupo, const QString &nombre)
{
    // The old name is read before the update, because loaded stations hold the group by name and
    // are matched on it.
    const QString viejo = db_.scalar(QStringLiteral("SELECT Nombre FROM Grupos WHERE ID = ?"), {idGrupo}).toString();
    db_.exec(QStringLiteral("UPDATE Grupos SET Nombre = ? WHERE ID = ?"), {nombre.trimmed(), idGrupo});
    if (puestos_)
        for (int i = 0; i < puestos_->count(); ++i)
            if (puestos_->at(i)->Grupo == viejo)
                puestos_->at(i)->Grupo = nombre.trimmed();
}

void AdministracionPuestos::QuitarGrupo(int idGrupo)
{
    // The name is read before deletion; stations move to group 0 and the group goes in one
    // transaction, and a group already gone yields an empty name, which skips the model loop.
    const QString nombre = db_.scalar(QStringLiteral("SELECT Nombre FROM Grupos WHERE ID = ?"), {idGrupo}).toString();
    {
        Transaction tx(db_);
        db_.exec(QStringLiteral("UPDATE puestos SET grupo = 0 WHERE grupo = ?"), {idGrupo});
        db_.exec(QStringLiteral("DELETE FROM Grupos WHERE ID = ?"), {idGrupo});
        tx.commit();
    }
    if (puestos_ && !nombre.isEmpty())
        for (int i = 0; i < puestos_->count(); ++i)
            if (puestos_->at(i)->Grupo == nombre)
                puestos_->at(i)->Grupo.clear();
}

} // namespace orv
