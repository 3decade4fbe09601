#pragma once
// The console's side of the account store: the logins in session (CuentasEnUso) and the pushes of
// credit changes into the session of the station where a login is in use.
//
// Widget-free.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include "console/stations/StationModel.h"
#include "shared/accounts/Cuentas.h"

namespace orv {

class CuentasConsola : public CuentasStore, public StationAccounts {
public:
    // model: the stations the pushes look at (may be set later).
    explicit CuentasConsola(std::function<Database *()> db, StationModel *model = nullptr);
    void setModel(StationModel *m) { model_ = m; }

    // --- Logins in session -------------------------------------------------------------------------
    void AnadirCuentaEnUso(const QString &login) override;
    bool CuentaEnUso(const QString &login) const;
    // Removes one entry of that login (the session's end).
    void QuitarCuentaEnUso(const QString &login) override;
    const QStringList &CuentasEnUso() const { return enUso_; }

    // --- Pushes into a session ---------------------------------------------------------------------
    // A time or money top-up written to the account reaches the first station (list order) whose
    // session is that login: time accounts and prepaid codes get the new time balance with the time
    // used kept, the others the new money balance; CerrarAut and the "_OFFGNIP" command. False
    // when no station has the login. With cambio the station goes into the caller's change (its
    // row written in the account's transaction); without, its row is saved at once.
    bool ActualizarSesionCuenta(const QString &login, std::int64_t saldoTiempo, bool cerrarAut, Money saldoDinero,
                                CambioSesiones *cambio = nullptr);
    // A copies top-up: CreditoImpresion of that station.
    bool ActualizarCopiasPuesto(const QString &login, int copias, CambioSesiones *cambio = nullptr);
    StationModel *model() const { return model_; }

private:
    TTareaCliente *puestoDe(const QString &login) const;

    StationModel *model_;
    QStringList enUso_;
};

} // namespace orv
