#include "console/protocol/ComprobarCuenta.h"
#include "shared/tariffs/Tarifas.h"
#include "platform/Clock.h"
#include "shared/db/Database.h"
#include "shared/options/Options.h"

namespace orv {

namespace {

bool bit(const QVariant &v) { return !v.isNull() && v.toInt() != 0; }

// An empty date tells nothing about the account's age: it does not expire it.
bool anterior(const QDateTime &fecha, const QDateTime &limite) { return fecha.isValid() && fecha < limite; }

} // namespace

std::optional<CuentaLeida> LeerCuentaLogin(Database &db, const QString &login)
{
    Query q = db.query(QStringLiteral(
        "SELECT login, pass, tipo, tarifa, credito, bonotiempo, bonocopias, bonocopias_act, pausarcopias, "
        "bloquear, desactivada, intropass, id_level, alta, ultima FROM cuentas WHERE login = ?"));
    q.bind(login).exec();
    if (!q.next())
        return std::nullopt;
    CuentaLeida c;
    c.Login = q.value(0).toString().trimmed();
    c.Pass = q.value(1).toString();
    c.Tipo = q.value(2).toString().trimmed();
    c.Tarifa = q.value(3).toString().trimmed();
    c.Credito = Dialect::toMoney(q.value(4));
    c.BonoTiempo = q.value(5).toInt();
    c.BonoCopias = q.value(6).toInt();
    c.BonoCopias_act = bit(q.value(7));
    c.PausarCopias = bit(q.value(8));
    c.Bloquear = bit(q.value(9));
    c.Desactivada = bit(q.value(10));
    c.Intropass = bit(q.value(11));
    c.ID_Level = q.value(12).toInt();
    c.Alta = Dialect::toDateTime(q.value(13));
    c.Ultima = Dialect::toDateTime(q.value(14));
    if (q.next())
        return std::nullopt;   // more than one row: not a login the station can mean
    return c;
}

namespace {

using namespace protocolo;

// What the row alone refuses, in this order: the password (or, for an account whose password is
// still to be chosen, that choice), the deactivation, the expiry (never for a prepaid code), and a
// password still to be chosen. LoginAceptado when it refuses nothing.
int rechazoDeLaCuenta(const Credenciales &cred, const CuentaLeida &c, const OpcionesLogin &opciones,
                      const QDateTime &ahora)
{
    if (c.Pass.trimmed().toUpper() != cred.password.toUpper())
        return c.Intropass ? LoginNuevaClave : LoginClaveErronea;
    if (c.Desactivada)
        return LoginDesactivada;
    if (c.Tipo != u"9") {
        const QDateTime limite(ahora.date().addDays(-qint64(opciones.dias_cad_cue)), QTime(0, 0));
        if ((opciones.cad_cue == 0 && anterior(c.Alta, limite)) || (opciones.cad_cue == 1 && anterior(c.Ultima, limite)))
            return LoginCaducada;
    }
    if (c.Intropass)
        return LoginNuevaClave;
    return LoginAceptado;
}

// The credit as the locale shows it (to cents for the euro).
Money creditoMostrado(Money credito, const QLocale &locale)
{
    std::int64_t paso = Money::Scale;
    for (int d = DecimalesMoneda(locale); d > 0 && paso > 1; --d)
        paso /= 10;
    return credito.roundToStep(Money::fromRaw(paso));
}

// A money account (kind "0" by its tariff, "1" by the time band's): the session's tariff and its
// minimum charge, or the refusal when there is no tariff or a blocked account's credit does not
// cover that minimum.
int tarifaDeDinero(const CuentaLeida &c, const TarifasCache &tarifas, const QDateTime &ahora, const QLocale &locale,
                   SesionLogin &s, Money &minimo)
{
    if (c.Tipo == u"0") {
        s.Tarifa = c.Tarifa;
    } else {
        if (tarifas.FranjasHoy().isEmpty())
            return LoginSinTarifa;
        const int i = tarifas.IndiceFranja(MsDelDia(ahora));
        if (i < 0)
            return LoginSinTarifa;
        s.Tarifa = tarifas.FranjasHoy().at(i).tarifa;
    }
    s.TarifaActual = tarifas.BuscarTarifa(s.Tarifa);
    if (!s.TarifaActual)
        return LoginSinTarifa;
    const Money credito = creditoMostrado(c.Credito, locale);
    if (s.TarifaActual->esFija()) {
        s.TarifaFija = true;
        minimo = s.TarifaActual->CosMin;
        if (c.Bloquear && credito - minimo <= Money())
            return LoginSinCredito;
    } else {
        s.TarifaFija = false;
        minimo = s.TarifaActual->Intervalos.isEmpty() ? Money() : s.TarifaActual->Intervalos.first().precio;
        if (c.Bloquear && credito - minimo < Money())
            return LoginSinCredito;
    }
    if (c.Tipo == u"1" && tarifas.CambioTarifa() == 0)
        s.Tarifa = QStringLiteral("FRANJAS");
    return LoginAceptado;
}

// The tariff of the session by the account's kind: money (see tarifaDeDinero), time ("2") or a
// prepaid code ("9"), which need time left; any other kind opens without one.
int tarifaDeLaSesion(const CuentaLeida &c, const TarifasCache &tarifas, const QDateTime &ahora, const QLocale &locale,
                     SesionLogin &s, Money &minimo)
{
    if (c.Tipo == u"0" || c.Tipo == u"1")
        return tarifaDeDinero(c, tarifas, ahora, locale, s, minimo);
    if (c.Tipo == u"2" || c.Tipo == u"9") {
        if (c.BonoTiempo <= 0)
            return LoginSinCredito;
        s.Tarifa = QStringLiteral("BONO TIEMPO");
    }
    return LoginAceptado;
}

// The rest of an accepted login's session: who, the credit, a kind "0" session's minimum and the
// time its credit buys, and the print settings.
void completarSesion(SesionLogin &s, const Credenciales &cred, const CuentaLeida &c, const TarifasCache &tarifas,
                     Money minimo, int porcentaje, const QDateTime &ahora)
{
    s.Cuenta = cred.login;
    s.Pass = cred.password;
    s.SeguridadUsuario = c.ID_Level;
    s.CerrarAut = c.Bloquear;
    if (c.Tipo == u"2" || c.Tipo == u"9") {
        s.porTiempo = true;
        s.SegPrepago = c.BonoTiempo;
        s.CostePrepago = Money();
    } else {
        s.Pagado = c.Credito;
    }
    if (c.Tipo == u"0") {
        const int ahoraMs = MsDelDia(ahora);
        s.conMinimo = true;
        s.TiempoMinimo = MsDeFraccionDia(tarifas.TiempoParaCredito(0, s.Tarifa, minimo, porcentaje, ahoraMs));
        s.TiempoRestante = MsDeFraccionDia(tarifas.TiempoParaCredito(0, s.Tarifa, s.Pagado, porcentaje, ahoraMs));
        s.Coste = minimo;
    }
    s.TipoTarifa = c.Tipo;
    s.IntroPass = c.Intropass;
    s.Aci = c.BonoCopias_act;
    s.CreditoImpresion = c.BonoCopias;
    s.PausarImpresion = c.PausarCopias;
}

} // namespace

Comprobacion ComprobarCuenta(const protocolo::Credenciales &cred, const std::optional<CuentaLeida> &fila,
                             const OpcionesLogin &opciones, const TarifasCache &tarifas, const Clock &clock,
                             const std::function<bool(const QString &)> &cuentaEnUso, int porcentaje,
                             const QLocale &locale)
{
    Comprobacion r;
    r.resultado = LoginDesconocido;
    if (!fila || cred.login.isEmpty())
        return r;
    const CuentaLeida &c = *fila;
    const QDateTime ahora = clock.now();

    r.resultado = rechazoDeLaCuenta(cred, c, opciones, ahora);
    if (r.resultado == LoginNuevaClave)
        r.CuentaNuevaClave = c.Login;
    if (r.resultado != LoginAceptado)
        return r;
    Money minimo;
    r.resultado = tarifaDeLaSesion(c, tarifas, ahora, locale, r.sesion, minimo);
    if (r.resultado != LoginAceptado)
        return r;

    r.CuentaComprobada = cred.login;
    if (cuentaEnUso && cuentaEnUso(cred.login)) {
        r.CuentaComprobada.clear();
        r.resultado = LoginEnUso;
        return r;
    }
    completarSesion(r.sesion, cred, c, tarifas, minimo, porcentaje, ahora);
    return r;
}

OpcionesProtocolo LeerOpcionesProtocolo(Database &db)
{
    const Opciones leidas = loadOptions(db, {QStringLiteral("tiemporestante"), QStringLiteral("cad_cue"), QStringLiteral("dias_cad_cue")});
    OpcionesProtocolo o;
    o.tiemporestante = leidas.tiemporestante;
    o.cad_cue = leidas.cad_cue;
    o.dias_cad_cue = leidas.dias_cad_cue;
    return o;
}

} // namespace orv
