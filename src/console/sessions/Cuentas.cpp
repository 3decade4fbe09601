/*
 * Keeps the logins in session and pushes account top-ups into the session of the station using
 * that login. Logins are matched case-insensitively, the list may hold one login several times,
 * and each removal takes one entry. Pushes find the station through model_ and either save it at
 * once through the model or hand it to the caller's CambioSesiones.
 */
#include "console/sessions/Cuentas.h"
#include "console/protocol/StationProtocolWire.h"

namespace orv {

CuentasConsola::CuentasConsola(std::function<Database *()> db, StationModel *model)
    : CuentasStore(std::move(db)), model_(model)
{
}

void CuentasConsola::AnadirCuentaEnUso(const QString &login)
{
    // No duplicate check: a login added twice needs two removals.
    enUso_.append(login);
}

bool CuentasConsola::CuentaEnUso(const QString &login) const
{
    return enUso_.contains(login, Qt::CaseInsensitive);
}

void CuentasConsola::QuitarCuentaEnUso(const QString &login)
{
    for (int i = 0; i < enUso_.size(); ++i) {
        if (enUso_.at(i).compare(login, Qt::CaseInsensitive) == 0) {
            enUso_.removeAt(i);
            return;
        }
    }
}

// --- Pushes ----------------------------------------------------------------------------------------

TTareaCliente *CuentasConsola::puestoDe(const QString &login) const
{
    // Stations with an empty Cuenta are skipped as well, so a station without an account never
    // matches.
    if (!model_ || login.isEmpty())
        return nullptr;
    for (const auto &t : model_->ListaTareas())
        if (!t->Cuenta.isEmpty() && t->Cuenta.compare(login, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

bool CuentasConsola::ActualizarSesionCuenta(const QString &login, std::int64_t saldoTiempo, bool cerrarAut,
                                          Money saldoDinero, CambioSesiones *cambio)
{
    TTareaCliente *t = puestoDe(login);
    if (!t)
        return false;
    // Called before any field of the station is written.
    if (cambio)
        cambio->anotar(*t);
    if (t->tarifaDeTiempo()) {
        // SegPrepago is in seconds and Tiempo in milliseconds: SegPrepago 3600 with Tiempo 1800000
        // gives 1800000 used, so a new balance of 7200 leaves Tiempo 5400000.
        const std::int64_t usado = t->SegPrepago * 1000 - t->Tiempo;
        t->SegPrepago = saldoTiempo;
        t->Tiempo = saldoTiempo * 1000 - usado;
    } else {
        t->Pagado = saldoDinero;
    }
    t->CerrarAut = cerrarAut;
    t->PendingCommand = Comando::OffGnip;
    // With cambio the caller saves the row; without, it is saved here.
    if (!cambio && model_)
        model_->GuardarSesion(*t);
    return true;
}

bool CuentasConsola::ActualizarCopiasPuesto(const QString &login, int copias, CambioSesiones *cambio)
{
    TTareaCliente *t = puestoDe(login);
    if (!t)
        return false;
    if (cambio)
        cambio->anotar(*t);
    t->CreditoImpresion = copias;
    return true;
}

} // namespace orv
