#pragma once
// The login check of an account or prepaid code typed at a station ("CLI" line): reading the
// account row (login bound, never spliced) and deciding, as a plain function of the row, the
// options, the tariff cache and the clock, whether the session opens and with what.
//
// A refused login changes nothing at the station; only an accepted one hands back the session's
// fields (SesionLogin) for the station record.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include "console/protocol/StationProtocolWire.h"
#include "shared/money/Money.h"

namespace orv {

class Clock;
class Database;
class TarifasCache;
struct Ttarifas;

// The columns of a cuentas row the check reads.
struct CuentaLeida {
    QString Login;
    QString Pass;
    QString Tipo;            // "0" money by a tariff, "1" money by the bands, "2" time, "9" prepaid code
    QString Tarifa;
    Money Credito;
    int BonoTiempo = 0;      // seconds
    int BonoCopias = 0;
    bool BonoCopias_act = false;
    bool PausarCopias = false;
    bool Bloquear = false;
    bool Desactivada = false;
    bool Intropass = false;
    int ID_Level = 0;
    QDateTime Alta;          // invalid when empty
    QDateTime Ultima;
};

// The row of that login (letter case ignored by the collation); nullopt unless exactly one row
// comes back. Throws DbError.
std::optional<CuentaLeida> LeerCuentaLogin(Database &db, const QString &login);

struct OpcionesLogin {
    int cad_cue = 2;          // 0 expiry by creation date, 1 by last use, other values: none
    int dias_cad_cue = 0;
};

// The session an accepted login opens (fields of the station record).
struct SesionLogin {
    QString Cuenta;
    QString Pass;
    QString Tarifa;
    const Ttarifas *TarifaActual = nullptr;
    bool TarifaFija = false;
    QString TipoTarifa;
    int SeguridadUsuario = 0;
    bool CerrarAut = false;
    bool porTiempo = false;            // kinds "2" and "9": SegPrepago and CostePrepago are set
    std::int64_t SegPrepago = 0;
    Money CostePrepago;
    Money Pagado;                      // the other kinds
    bool conMinimo = false;            // kind "0": TiempoMinimo, TiempoRestante and Coste are set
    std::int64_t TiempoMinimo = 0;     // ms
    std::int64_t TiempoRestante = 0;   // ms
    Money Coste;
    bool IntroPass = false;
    bool Aci = false;
    int CreditoImpresion = 0;
    bool PausarImpresion = false;
};

struct Comprobacion {
    int resultado = protocolo::LoginDesconocido;   // a ResultadoLogin
    QString CuentaComprobada;      // the login checked, cleared when it is in use elsewhere
    QString CuentaNuevaClave;      // result 21: the login that must choose a password
    SesionLogin sesion;            // result 0 only
};

// The check, in the order the refusals are tested; the first refusal ends it.
// cuenta: LeerCuentaLogin's answer for credenciales.login. cuentaEnUso: whether a login is in
// session at some station. porcentaje: the station's price percentage (100).
Comprobacion ComprobarCuenta(const protocolo::Credenciales &credenciales,
                             const std::optional<CuentaLeida> &cuenta, const OpcionesLogin &opciones,
                             const TarifasCache &tarifas, const Clock &clock,
                             const std::function<bool(const QString &)> &cuentaEnUso, int porcentaje = 100,
                             const QLocale &locale = QLocale());

// The options the protocol reads.
struct OpcionesProtocolo {
    bool tiemporestante = false;
    int cad_cue = 2;
    int dias_cad_cue = 0;
};

// Reads the protocol's options from the options row (throws DbError).
OpcionesProtocolo LeerOpcionesProtocolo(Database &db);

} // namespace orv
