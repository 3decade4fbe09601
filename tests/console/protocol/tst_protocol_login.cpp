// The login check of a station's "CLI" line over real account rows, on SQLite and PostgreSQL:
// every refusal code, letter case, expiry, tariffs and bands, and the fields of an accepted login.
#include <QtTest>
#include "common/TestDb.h"
#include "console/protocol/ComprobarCuenta.h"
#include "shared/accounts/Cuentas.h"
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"
#include "shared/db/Database.h"

using namespace orv;
using namespace orv::protocolo;

namespace {

// One row of the cuentas table. The defaults make an account that a plain login accepts: a
// fixed-tariff customer with 5.00 credit and both expiry dates left out.
struct Cuenta {
    QString login = QStringLiteral("ANA");
    QString pass = QStringLiteral("Secret");
    QString tipo = QStringLiteral("0");
    QString tarifa = QStringLiteral("Fija");
    qint64 credito = 50000;   // 5.00
    int bonotiempo = 0;
    // Refusing credit below the tariff's minimum depends on this flag: "variable no block" clears
    // it and a zero credit is then accepted.
    bool bloquear = true;
    bool desactivada = false;
    bool intropass = false;
    bool nomodpass = false;
    int level = 3;
    // Invalid dates are written as NULL, so a case sets only the date its expiry mode reads.
    QDateTime alta;
    QDateTime ultima;
};

// Writes the account with bound parameters; alta and ultima go through the engine's date format.
// The print columns are fixed (credit 7, active, not paused); aceptada reads them back as
// CreditoImpresion 7, Aci and !PausarImpresion.
void insertar(Database &db, const Cuenta &c)
{
    db.exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bonocopias, "
                           "bonocopias_act, pausarcopias, bloquear, desactivada, intropass, nomodpass, id_level, "
                           "alta, ultima) VALUES (?, ?, ?, ?, ?, ?, 7, 1, 0, ?, ?, ?, ?, ?, ?, ?)"),
            {c.login, c.pass, c.tipo, c.tarifa, Dialect::moneyValue(Money::fromRaw(c.credito)), c.bonotiempo,
             c.bloquear, c.desactivada, c.intropass, c.nomodpass, c.level,
             c.alta.isValid() ? db.dialect().dateTimeValue(c.alta) : QVariant(),
             c.ultima.isValid() ? db.dialect().dateTimeValue(c.ultima) : QVariant()});
}

// A fixed tariff of 2.00/h with a minimum of 0.50, a variable one whose first interval costs 0.80,
// and Monday's bands: 09:00-12:00 "Fija", 12:00-12:00 never reached before 12:00.
void tarifas(TarifasCache &cache)
{
    // Raw money is in ten-thousandths, so 20000 is 2.00 an hour and 5000 a 0.50 minimum. Credit
    // must exceed that minimum: 5000 is refused and 5100 accepted.
    Ttarifas fija;
    fija.Nombre = QStringLiteral("Fija");
    fija.Tipo = Ttarifas::Fija;
    fija.CosHora = Money::fromRaw(20000);
    fija.CosMin = Money::fromRaw(5000);
    cache.CargarTarifa(fija);
    // Here credit equal to the first interval's price is enough: 8000 is accepted and 7900 is
    // refused.
    Ttarifas var;
    var.Nombre = QStringLiteral("Variable");
    var.Tipo = Ttarifas::Variable;
    var.Intervalos = {IntervaloTarifa{0, 30, Money::fromRaw(8000)}, IntervaloTarifa{30, 60, Money::fromRaw(15000)}};
    cache.CargarTarifa(var);
}

// At 10:00 the 09:00-12:00 band covers the login; the 12:00-14:00 band in "bands no band now" does
// not.
const QDateTime Ahora(QDate(2026, 1, 5), QTime(10, 0));   // a Monday

} // namespace

class TstProtocolLogin : public QObject {
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void aceptada_data() { orvtest::addEngineRows(); }
    void aceptada();
    void cambiarClave_data() { orvtest::addEngineRows(); }
    void cambiarClave();
};

// Each case name runs once per engine, in rows named like "sqlite ok" or "postgres in use".
void TstProtocolLogin::refusals_data()
{
    QTest::addColumn<orv::DbEngine>("engine");
    QTest::addColumn<QString>("caso");
    const QStringList casos{"ok",          "wrong password", "password case", "intropass wrong", "intropass right",
                            "unknown",     "deactivated",     "fixed at minimum", "fixed above minimum",
                            "variable at first price", "variable below", "variable no block", "no tariff",
                            "bands none today", "bands no band now", "bands ok", "time none", "time ok",
                            "in use",      "expired by last use", "not expired yet", "expiry by creation",
                            "expiry off",  "prepaid never expires", "no date", "login case"};
    for (const auto engine : {DbEngine::SQLite, DbEngine::PostgreSQL})
        for (const QString &c : casos)
            QTest::newRow(qPrintable((engine == DbEngine::SQLite ? QStringLiteral("sqlite ") : QStringLiteral("postgres ")) + c))
                << engine << c;
}

// Every case starts from an accepted login and changes only the account, the typed line, the
// expiry options or the in-use answer, together with the code it expects.
void TstProtocolLogin::refusals()
{
    QFETCH(QString, caso);
    ORV_TEST_DB(base);
    FakeClock clock(Ahora);
    TarifasCache cache(nullptr, &clock);
    tarifas(cache);
    cache.setFranjasHoy(0, {Tfranjas{0, QTime(9, 0), QTime(12, 0), QStringLiteral("Fija")}});
    // The field that cases set as cad_cue starts at 2, which turns expiry off ("expiry off"
    // accepts dates 400 days old), so cases that don't test expiry never depend on dates.
    OpcionesLogin opciones{2, 30};
    Cuenta c;
    QString tecleado = QStringLiteral("ANA\tSecret");
    bool enUso = false;
    int esperado = LoginAceptado;

    // Letter case is ignored on both fields: "ana\tSECRET" and "Ana\tsecret" are accepted against
    // the stored ANA/Secret.
    if (caso == u"wrong password") { tecleado = "ANA\tother"; esperado = LoginClaveErronea; }
    else if (caso == u"password case") { tecleado = "ana\tSECRET"; }
    else if (caso == u"login case") { tecleado = "Ana\tsecret"; }
    else if (caso == u"intropass wrong") { c.intropass = true; tecleado = "ANA\tother"; esperado = LoginNuevaClave; }
    else if (caso == u"intropass right") { c.intropass = true; esperado = LoginNuevaClave; }
    else if (caso == u"unknown") { tecleado = "NADIE\tSecret"; esperado = LoginDesconocido; }
    else if (caso == u"deactivated") { c.desactivada = true; esperado = LoginDesactivada; }
    else if (caso == u"fixed at minimum") { c.credito = 5000; esperado = LoginSinCredito; }
    else if (caso == u"fixed above minimum") { c.credito = 5100; }
    else if (caso == u"variable at first price") { c.tarifa = "Variable"; c.credito = 8000; }
    else if (caso == u"variable below") { c.tarifa = "Variable"; c.credito = 7900; esperado = LoginSinCredito; }
    else if (caso == u"variable no block") { c.tarifa = "Variable"; c.credito = 0; c.bloquear = false; }
    else if (caso == u"no tariff") { c.tarifa = "Missing"; esperado = LoginSinTarifa; }
    else if (caso == u"bands none today") { c.tipo = "1"; cache.setFranjasHoy(0, {}); esperado = LoginSinTarifa; }
    else if (caso == u"bands no band now") {
        c.tipo = "1";
        cache.setFranjasHoy(0, {Tfranjas{0, QTime(12, 0), QTime(14, 0), QStringLiteral("Fija")}});
        esperado = LoginSinTarifa;
    }
    else if (caso == u"bands ok") { c.tipo = "1"; }
    else if (caso == u"time none") { c.tipo = "2"; c.bonotiempo = 0; esperado = LoginSinCredito; }
    else if (caso == u"time ok") { c.tipo = "2"; c.bonotiempo = 3600; }
    else if (caso == u"in use") { enUso = true; esperado = LoginEnUso; }
    else if (caso == u"expired by last use") {
        // Mode 1 measures from last use: 31 days back is refused, while midnight plus one second
        // 30 calendar days back is still accepted.
        opciones.cad_cue = 1;
        c.ultima = Ahora.addDays(-31);
        esperado = LoginCaducada;
    }
    else if (caso == u"not expired yet") { opciones.cad_cue = 1; c.ultima = QDateTime(Ahora.date().addDays(-30), QTime(0, 0, 1)); }
    else if (caso == u"expiry by creation") { opciones.cad_cue = 0; c.alta = Ahora.addDays(-40); esperado = LoginCaducada; }
    else if (caso == u"expiry off") { opciones.cad_cue = 2; c.alta = c.ultima = Ahora.addDays(-400); }
    else if (caso == u"prepaid never expires") { opciones.cad_cue = 1; c.tipo = "9"; c.bonotiempo = 60; c.ultima = Ahora.addDays(-400); }
    else if (caso == u"no date") { opciones.cad_cue = 0; }
    // The row is inserted after the case has adjusted it, and the bands are already in the cache
    // when the check runs.
    insertar(base.db(), c);

    const Credenciales cred = LeerCredenciales(tecleado);
    QString preguntada;
    // The callback records which login the check asks about and answers that it is in use only in
    // the "in use" case.
    const Comprobacion r = ComprobarCuenta(cred, LeerCuentaLogin(base.db(), cred.login), opciones, cache, clock,
                                           [&](const QString &l) { preguntada = l; return enUso; }, 100,
                                           QLocale(QLocale::Spanish, QLocale::Spain));
    QCOMPARE(r.resultado, esperado);
    if (esperado == LoginNuevaClave)
        QCOMPARE(r.CuentaNuevaClave, QStringLiteral("ANA"));
    if (esperado == LoginAceptado) {
        // The in-use question and the accepted login carry the login as typed. In "password case",
        // for example, both are "ana", not the stored "ANA".
        QCOMPARE(preguntada, cred.login);
        QCOMPARE(r.CuentaComprobada, cred.login);
    }
    // An account found in use is not reported as checked.
    if (esperado == LoginEnUso)
        QVERIFY(r.CuentaComprobada.isEmpty());
}

// The accepted logins fill in their session fields. A fixed account, a banded one and a prepaid
// code all come back with tariff, credit and time worked out from the same cache and clock.
void TstProtocolLogin::aceptada()
{
    ORV_TEST_DB(base);
    FakeClock clock(Ahora);
    TarifasCache cache(nullptr, &clock);
    tarifas(cache);
    cache.setFranjasHoy(0, {Tfranjas{0, QTime(9, 0), QTime(12, 0), QStringLiteral("Fija")}});
    insertar(base.db(), Cuenta{});
    Cuenta bandas;
    bandas.login = "BEA";
    bandas.tipo = "1";
    insertar(base.db(), bandas);
    Cuenta tiempo;
    tiempo.login = "1234";
    tiempo.pass = "5678";
    tiempo.tipo = "9";
    tiempo.bonotiempo = 3600;
    tiempo.level = 2;
    insertar(base.db(), tiempo);
    // a login that is SQL text is just a login nobody has
    QVERIFY(!LeerCuentaLogin(base.db(), QStringLiteral("' OR '1'='1")));

    auto comprobar = [&](const QString &tecleado) {
        const Credenciales cred = LeerCredenciales(tecleado);
        // With default options and no in-use callback, only the account and the tariffs decide the
        // result.
        return ComprobarCuenta(cred, LeerCuentaLogin(base.db(), cred.login), OpcionesLogin{}, cache, clock,
                               nullptr, 100, QLocale(QLocale::Spanish, QLocale::Spain));
    };
    // fixed tariff 2.00/h, minimum 0.50, credit 5.00
    Comprobacion r = comprobar("ana\tsecret");
    QCOMPARE(r.resultado, int(LoginAceptado));
    const SesionLogin &s = r.sesion;
    QCOMPARE(s.Cuenta, QStringLiteral("ana"));
    QCOMPARE(s.Pass, QStringLiteral("secret"));
    QCOMPARE(s.Tarifa, QStringLiteral("Fija"));
    QVERIFY(s.TarifaActual && s.TarifaActual->Nombre == u"Fija");
    QVERIFY(s.TarifaFija);
    QCOMPARE(s.TipoTarifa, QStringLiteral("0"));
    QCOMPARE(s.SeguridadUsuario, 3);
    QVERIFY(s.CerrarAut);
    // Pagado is the whole 5.00 credit and Coste is the tariff's 0.50 minimum, charged up front
    // because conMinimo is set.
    QCOMPARE(s.Pagado, Money::fromRaw(50000));
    QVERIFY(s.conMinimo);
    QCOMPARE(s.Coste, Money::fromRaw(5000));
    QCOMPARE(s.TiempoMinimo, qint64(899000));     // 0.50 at 2.00/h: 15 min, as 104/10000 of a day
    QCOMPARE(s.TiempoRestante, qint64(9003000));  // 5.00 at 2.00/h: 2.5 h in 1/10000 days, rounded
    QVERIFY(s.Aci);
    QCOMPARE(s.CreditoImpresion, 7);
    QVERIFY(!s.PausarImpresion);

    // bands: the band's tariff, then "FRANJAS" while CambioTarifa is 0
    r = comprobar("bea\tsecret");
    QCOMPARE(r.resultado, int(LoginAceptado));
    QCOMPARE(r.sesion.Tarifa, QStringLiteral("FRANJAS"));
    QVERIFY(r.sesion.TarifaActual && r.sesion.TarifaActual->Nombre == u"Fija");
    // A banded login is not charged the band tariff's minimum.
    QVERIFY(!r.sesion.conMinimo);
    // Once CambioTarifa is nonzero, the session names the band's tariff itself instead of
    // "FRANJAS".
    cache.setCambioTarifa(1);
    QCOMPARE(comprobar("bea\tsecret").sesion.Tarifa, QStringLiteral("Fija"));

    // prepaid code
    r = comprobar("1234\t5678");
    QCOMPARE(r.resultado, int(LoginAceptado));
    // A type "9" code is charged by time, and its prepaid seconds are the account's bonotiempo of
    // 3600.
    QVERIFY(r.sesion.porTiempo);
    QCOMPARE(r.sesion.SegPrepago, qint64(3600));
    QCOMPARE(r.sesion.Tarifa, QStringLiteral("BONO TIEMPO"));
    QCOMPARE(r.sesion.TipoTarifa, QStringLiteral("9"));
}

// Changing a password matches the login in any letter case and answers "1" or "0". The text is
// stored as given, quote and dashes included, but cut to 10 characters: "it's;--quote" becomes
// "it's;--quo". The intropass flag is cleared.
void TstProtocolLogin::cambiarClave()
{
    ORV_TEST_DB(base);
    Cuenta c;
    c.intropass = true;
    insertar(base.db(), c);
    Cuenta fija;
    fija.login = "FIJA";
    fija.nomodpass = true;
    insertar(base.db(), fija);
    QCOMPARE(CuentasStore([&] { return &base.db(); }).CambiarPasswordCuenta("ana", "it's;--quote"), QStringLiteral("1"));
    QCOMPARE(base.db().scalar("SELECT pass FROM cuentas WHERE login = 'ANA'").toString(), QStringLiteral("it's;--quo"));
    QCOMPARE(base.db().scalar("SELECT intropass FROM cuentas WHERE login = 'ANA'").toInt(), 0);
    // A nomodpass account, an unknown login and an empty login are all refused with "0".
    QCOMPARE(CuentasStore([&] { return &base.db(); }).CambiarPasswordCuenta("FIJA", "x"), QStringLiteral("0"));
    QCOMPARE(CuentasStore([&] { return &base.db(); }).CambiarPasswordCuenta("NADIE", "x"), QStringLiteral("0"));
    QCOMPARE(CuentasStore([&] { return &base.db(); }).CambiarPasswordCuenta("", "x"), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TstProtocolLogin)
#include "tst_protocol_login.moc"
