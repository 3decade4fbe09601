// The accounts and prepaid-codes writes on both engines, as tables of cases: a new account with
// each kind of voucher (row, one ticket, its lines, one movement per line), the three top-ups on
// an account, a code and a login in session at a station (the push reaching the station client
// over the loopback protocol), code batches, the purge with a login in use, all-or-nothing saves,
// and texts with quotes and non-Latin letters kept as typed.
#include <QtTest>
#include <QSqlRecord>
#include "common/ConsolaLoopback.h"
#include "common/TestDb.h"
#include "console/accounts/CuentasLogica.h"
#include "console/accounts/ModeloLista.h"
#include "console/accounts/ServicioCuentas.h"
#include "console/sessions/Cuentas.h"
#include "shared/db/Database.h"
#include "shared/tickets/TicketService.h"

using namespace orv;

namespace {

// Stocks one voucher of each kind: a one-hour time voucher, a ten-copy voucher and a money top-up.
// Their raw prices (20000, 10000, 50000) match the Money::fromUnits(2), (1) and (5) prices the
// cases below use, so the expected raw totals count one unit as 10000 raw.
void vales(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO bonos (codigo, descripcion, precio, tiempo_bono) VALUES ('B60', 'Bono 1 hora', 20000, 60)"));
    db.exec(QStringLiteral("INSERT INTO copias (codigo, descripcion, precio, num_copias) VALUES ('C10', 'Diez copias', 10000, 10)"));
    db.exec(QStringLiteral("INSERT INTO recargas (codigo, descripcion, precio) VALUES ('R5', 'Recarga 5', 50000)"));
}

// Runs a single-value query and reads it as an int. A COUNT(*) over no rows gives 0, so the helper
// can check both "nothing written" and exact row counts.
int cuenta(Database &db, const QString &sql, const QVariantList &v = {})
{
    return db.scalar(sql, v).toInt();
}

// Pairs the console's account registry with the service over the same database. The service is
// built with the registry, so logins it marks in use are seen by deletes and purges (purga adds
// one through b.cuentas). Operator, tax and code digits are fixed here so tickets and generated
// logins are predictable.
struct Base {
    CuentasConsola cuentas;
    ServicioCuentas s;
    explicit Base(Database &db)
        : cuentas([&db] { return &db; }), s([&db] { return &db; }, cuentas)
    {
        s.setOperador([] { return QStringLiteral("ADMIN"); });
        s.setIdTax([] { return 1; });
        int n = 0;
        // The counter is copied into the mutable lambda, so calls go 1, 2, … 9, 0, 1 and repeat
        // that digit k times. With k = 4 the first call gives "1111" and the tenth gives "0000".
        s.setDigitos([n](int k) mutable { return QString::number(++n % 10).repeated(k); });
    }
};

// Builds a new-account form with a fixed tariff and fixed dates. The nuevaCuenta test checks that
// the registration date read back is the 1 March 2026 set here.
FormCuenta form(const QString &login)
{
    FormCuenta f;
    f.esNueva = true;
    f.login = login;
    f.tarifa = 1;
    f.tarifaTexto = QStringLiteral("Fija");
    f.alta = f.ultima = QDate(2026, 3, 1);
    f.fechaNac = QDate(1990, 5, 20);
    return f;
}

} // namespace

class TstServicioCuentas : public QObject {
    Q_OBJECT
private slots:
    void nuevaCuenta_data() { orvtest::addEngineRows(); }
    void nuevaCuenta();
    void textosComoSeEscriben_data() { orvtest::addEngineRows(); }
    void textosComoSeEscriben();
    void guardarTodoONada_data() { orvtest::addEngineRows(); }
    void guardarTodoONada();
    void recargas_data() { orvtest::addEngineRows(); }
    void recargas();
    void recargaEnSesion_data() { orvtest::addEngineRows(); }
    void recargaEnSesion();
    void validacionCodigos();
    void codigos_data() { orvtest::addEngineRows(); }
    void codigos();
    void purga_data() { orvtest::addEngineRows(); }
    void purga();
    void listas_data() { orvtest::addEngineRows(); }
    void listas();
    void listaPorBloques_data() { orvtest::addEngineRows(); }
    void listaPorBloques();
};

void TstServicioCuentas::nuevaCuenta()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    vales(db);
    Base b(db);
    const Vales v = b.s.vales();
    // Each pending line holds a code, a description, units, a unit price and the amount it
    // credits. For time the amount is minutes (one unit of 60 gives 3600 seconds); for copies it
    // is pages (2 units with 20 gives 20 pages).
    const LineaPendiente tiempo{QStringLiteral("B60"), QStringLiteral("Bono 1 hora"), 1, Money::fromUnits(2), 60};
    const LineaPendiente dinero{QStringLiteral("R5"), QStringLiteral("Recarga 5"), 1, Money::fromUnits(5), 0};
    const LineaPendiente copias{QStringLiteral("C10"), QStringLiteral("Diez copias"), 2, Money::fromUnits(1), 20};
    struct Caso {
        const char *login;
        Lineas t, d, c;
        bool panelT, panelD, panelC;
        int segundos, copias;
        qint64 creditoRaw, totalRaw;
        int lineas;
    };
    const Caso casos[] = {
        {"NADA", {}, {}, {}, false, false, false, 0, 0, 0, 0, 0},
        {"TIEMPO", {tiempo, tiempo}, {}, {}, true, false, false, 7200, 0, 0, 40000, 2},
        {"DINERO", {}, {dinero}, {}, false, true, false, 0, 0, 50000, 50000, 1},
        {"COPIAS", {}, {}, {copias}, false, false, true, 0, 20, 0, 20000, 1},
        // a line of no units (a pending window left empty) neither charges nor credits
        {"TODO", {tiempo, LineaPendiente{}}, {dinero}, {copias}, true, true, true, 3600, 20, 50000, 90000, 3},
        // a kind whose panel is empty sells nothing, whatever its lines hold
        {"PANEL", {tiempo}, {dinero}, {}, false, true, false, 0, 0, 50000, 50000, 1},
    };
    // Counts only the cases that sold something, so the final ticket count can be compared: five
    // of the six cases, all but NADA.
    int tickets = 0;
    for (const Caso &c : casos) {
        FormCuenta f = form(QString::fromLatin1(c.login).toLower());
        f.tiempo = c.t;
        f.dinero = c.d;
        f.copias = c.c;
        f.panelTiempo = c.panelT;
        f.panelDinero = c.panelD;
        f.panelCopias = c.panelC;
        // The money check box follows the money panel, so a case with money lines both shows and
        // enables them.
        f.chkDinero = c.panelD;
        // Existence is checked through the service, so validation sees what earlier cases stored.
        // All logins here are new, so validation must pass.
        QCOMPARE(validarCuenta(f, [&](const QString &l) { return b.s.existe(l); }), ErrorCuenta::Ninguno);
        const PlanCuenta p = planCuenta(f, b.s.idTax());
        // True marks a new account. The modify case in textosComoSeEscriben passes false along
        // with the original login.
        const auto g = b.s.guardarCuenta(p, true);
        QVERIFY(g.ok);
        const QString login = QString::fromLatin1(c.login);
        const auto leida = b.s.leer(login);
        QVERIFY2(leida, c.login);
        QCOMPARE(leida->d.Login, login);   // stored in upper case
        QCOMPARE(leida->d.BonoTiempo, c.segundos);
        QCOMPARE(leida->d.BonoCopias, c.copias);
        QCOMPARE(leida->d.Credito, Money::fromRaw(c.creditoRaw));
        // The stored type depends on whether money was sold: "0" with the money panel on, "3"
        // otherwise.
        QCOMPARE(leida->d.Tipo, c.panelD ? QStringLiteral("0") : QStringLiteral("3"));
        // Fields the form leaves unset read back as runs of spaces, two for the town and five for
        // the e-mail, not as empty strings.
        QCOMPARE(leida->d.Localidad, QStringLiteral("  "));
        QCOMPARE(leida->d.Email, QStringLiteral("     "));
        QCOMPARE(leida->d.Alta.date(), QDate(2026, 3, 1));
        // One movement row per sold line. A case with no lines must leave no movement and, as
        // checked next, no ticket (idTick 0).
        QCOMPARE(cuenta(db, QStringLiteral("SELECT COUNT(*) FROM movcuentas WHERE cuenta = ?"), {login}), c.lineas);
        if (c.lineas == 0) {
            QCOMPARE(g.idTick, 0);
            continue;
        }
        ++tickets;
        TicketService ts(db);
        const auto tk = ts.LeerTicket(g.idTick);
        QVERIFY(tk);
        QCOMPARE(tk->importe, Money::fromRaw(c.totalRaw));
        // The ticket is expected to carry conta 1 and the operator name fixed by Base.
        QCOMPARE(tk->conta, 1);
        QCOMPARE(tk->operador, QStringLiteral("ADMIN"));
        const auto lineas = ts.LineasTicket(g.idTick);
        QCOMPARE(lineas.size(), c.lineas);
        Money suma;
        for (const LineaLeida &l : lineas) {
            suma += l.importe;
            // Every voucher line is flagged as a voucher and carries the tax id 1 that Base
            // supplies.
            QVERIFY(l.bono);
            QCOMPARE(l.idTax, 1);
        }
        // The line amounts must add up exactly to the ticket total, so no line is dropped or
        // charged twice.
        QCOMPARE(suma, tk->importe);
        // every movement names this ticket
        QCOMPARE(cuenta(db, QStringLiteral("SELECT COUNT(*) FROM movcuentas WHERE cuenta = ? AND ticket = ?"),
                        {login, tk->numero}),
                 c.lineas);
    }
    // Five tickets in total: one per case with lines, none for NADA.
    QCOMPARE(cuenta(db, QStringLiteral("SELECT COUNT(*) FROM ticket")), tickets);
    // the time movements: the running balance, moved seconds as a credit
    Query q = db.query(QStringLiteral("SELECT saldoti_ant_bono, saldoti_fin_bono, saldoti_mov, saldoti_mov_bono FROM movcuentas "
                                      "WHERE cuenta = 'TIEMPO' ORDER BY id"));
    q.exec();
    // The first TIEMPO movement goes from 0 to 3600 seconds. It shows "1:00:00" as text and 0 in
    // the voucher-seconds column, because a credit does not fill that column; the charge in
    // recargas does.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(q.value(1).toInt(), 3600);
    QCOMPARE(q.value(2).toString(), QStringLiteral("1:00:00"));
    QCOMPARE(q.value(3).toInt(), 0);
    // The second line continues from the first's closing balance, 3600 to 7200. The running
    // balance is carried from line to line.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3600);
    QCOMPARE(q.value(1).toInt(), 7200);
    // a login that exists (any letter case) is refused before anything is written
    FormCuenta otra = form(QStringLiteral("Dinero"));
    QCOMPARE(validarCuenta(otra, [&](const QString &l) { return b.s.existe(l); }), ErrorCuenta::CuentaExiste);
    QVERIFY(!b.s.guardarCuenta(planCuenta(otra, 1), true).ok);
}

void TstServicioCuentas::textosComoSeEscriben()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    vales(db);
    Base b(db);
    // Quotes, a backslash, statement-like text, non-Latin scripts and the LIKE wildcards % and _.
    // Each must be stored and read back exactly as typed.
    const QString raros[] = {
        QStringLiteral("O'Brien \"el Ñandú\""), QStringLiteral("back\\slash; DROP TABLE cuentas; --"),
        QStringLiteral("北京市 Ελλάδα Москва"), QStringLiteral("50% _guión_ 'x'"),
    };
    int i = 0;
    for (const QString &s : raros) {
        // Logins Q0 to Q3, one per odd text, so the four accounts never collide.
        FormCuenta f = form(QStringLiteral("Q%1").arg(i++));
        f.nombre = s;
        f.dir = s;
        // The notes add a line break, to check that multi-line text survives the round trip.
        f.observaciones = s + QStringLiteral("\nsegunda línea");
        f.email = s;
        QVERIFY(b.s.guardarCuenta(planCuenta(f, 1), true).ok);
        const auto r = b.s.leer(f.login);
        QVERIFY(r);
        QCOMPARE(r->nombre, s);
        QCOMPARE(r->d.Dir, s);
        QCOMPARE(r->d.Email, s);
        QCOMPARE(r->d.Observaciones, s + QStringLiteral("\nsegunda línea"));
        // a money top-up whose free text carries the same
        EntradaRecarga e;
        e.kind = Credito::Dinero;
        e.ud = 1;
        e.pre = Money::fromUnits(3);
        e.articulo = s;
        // A 1 × 3-unit money top-up whose article text is the odd string. It becomes the
        // movement's concepto, the only movement on this login, so the scalar query that follows
        // is unambiguous.
        QVERIFY(b.s.recargar(f.login, e).existe);
        QCOMPARE(db.scalar(QStringLiteral("SELECT concepto FROM movcuentas WHERE cuenta = ?"), {f.login}).toString(), s);
        // modify keeps the login and rewrites the texts
        FormCuenta m = f;
        m.esNueva = false;
        m.modificando = true;
        m.loginOriginal = f.login;
        m.nombre = s + QStringLiteral(" (2)");
        QCOMPARE(validarCuenta(m, [&](const QString &l) { return b.s.existe(l); }), ErrorCuenta::Ninguno);
        // Modify passes false and the original login. The check after it shows the name rewritten
        // and the 3-unit credit from the top-up left as it was.
        QVERIFY(b.s.guardarCuenta(planCuenta(m, 1), false, f.login).ok);
        QCOMPARE(b.s.leer(f.login)->nombre, s + QStringLiteral(" (2)"));
        QCOMPARE(b.s.leer(f.login)->d.Credito, Money::fromUnits(3));   // modify leaves the credits
    }
    // All four odd-text accounts exist as accounts (not codes) after their modifications.
    QCOMPARE(b.s.contar(false), 4);
}

void TstServicioCuentas::guardarTodoONada()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    vales(db);
    Base b(db);
    // Without a ticket counter the ticket cannot be numbered: the account is not left behind.
    db.exec(QStringLiteral("DELETE FROM contador"));
    FormCuenta f = form(QStringLiteral("ROTA"));
    f.panelDinero = true;
    f.chkDinero = true;
    f.dinero = {LineaPendiente{QStringLiteral("R5"), QStringLiteral("Recarga 5"), 1, Money::fromUnits(5), 0}};
    QVERIFY_THROWS_EXCEPTION(DbError, b.s.guardarCuenta(planCuenta(f, 1), true));
    QVERIFY(!b.s.existe(QStringLiteral("ROTA")));
    QCOMPARE(cuenta(db, QStringLiteral("SELECT COUNT(*) FROM movcuentas")), 0);
    QCOMPARE(cuenta(db, QStringLiteral("SELECT COUNT(*) FROM ticket")), 0);
    // the same for a top-up and a batch of codes
    db.exec(QStringLiteral("INSERT INTO cuentas (login, tipo, credito) VALUES ('ANA', '0', 10000)"));
    EntradaRecarga e;
    e.kind = Credito::Dinero;
    e.ud = 1;
    e.pre = Money::fromUnits(5);
    e.articulo = QStringLiteral("x");
    QVERIFY_THROWS_EXCEPTION(DbError, b.s.recargar(QStringLiteral("ANA"), e));
    QCOMPARE(b.s.leer(QStringLiteral("ANA"))->d.Credito, Money::fromUnits(1));
    ServicioCuentas::PeticionCodigos p;
    p.cantidad = 3;
    // The first time voucher read back by the service, which includes B60 inserted by vales.
    p.tiempo = b.s.vales().bonos.first();
    QVERIFY_THROWS_EXCEPTION(DbError, b.s.crearCodigos(p));
    // A failing code batch creates no codes and no movements, so the batch is saved as a whole or
    // not at all.
    QCOMPARE(b.s.contar(true), 0);
    QCOMPARE(cuenta(db, QStringLiteral("SELECT COUNT(*) FROM movcuentas")), 0);
}

void TstServicioCuentas::recargas()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    vales(db);
    Base b(db);
    // ANA starts with 1 unit of money, 100 seconds and 5 pages. C1 is a code with 1799940 seconds,
    // 60 short of 500 hours (1800000).
    db.exec(QStringLiteral("INSERT INTO cuentas (login, tipo, credito, bonotiempo, bonocopias) VALUES ('ANA', '0', 10000, 100, 5)"));
    db.exec(QStringLiteral("INSERT INTO cuentas (login, tipo, credito, bonotiempo, bonocopias) VALUES ('C1', '9', 0, 1799940, 0)"));
    const Bono hora{QStringLiteral("B60"), QStringLiteral("Bono 1 hora"), Money::fromUnits(2), 60};
    const Bono diez{QStringLiteral("C10"), QStringLiteral("Diez copias"), Money::fromUnits(1), 10};
    struct Caso {
        const char *login;
        Credito kind;
        double ud;
        std::optional<Bono> bono;
        const char *texto;      // free money text
        qint64 precioRaw;       // money: unit price
        ErrorRecarga error;
        qint64 despues;         // seconds, pages, or money raw
        qint64 movido;
        bool cargo;
    };
    // Traced cases. Time +2 × 60 min: 100 + 7200 = 7300. Then −3 hours: 7300 − 10800 is below
    // zero, so 0 is stored and the full 10800 is recorded as a charge. C1 + 60 s reaches exactly
    // 1800000; the next minute is refused. Money 1.5 × 20000 = 30000 takes 10000 to 40000, then
    // −50000 gives −10000. Copies 2 × 10 takes 5 to 25, then −30 stores 0 with a real change of
    // −25.
    const Caso casos[] = {
        {"ANA", Credito::Tiempo, 2, hora, "", 0, ErrorRecarga::Ninguno, 7300, 7200, false},
        // a correction below nothing stores 0 and records the whole correction, as a charge
        {"ANA", Credito::Tiempo, -3, hora, "", 0, ErrorRecarga::Ninguno, 0, 10800, true},
        {"ANA", Credito::Tiempo, 1, std::nullopt, "", 0, ErrorRecarga::NoDescripcion, 0, 0, false},
        // exactly 500 hours is accepted; one second more is refused
        {"C1", Credito::Tiempo, 1, Bono{QStringLiteral("B1"), QStringLiteral("Un minuto"), Money(), 1}, "", 0,
         ErrorRecarga::Ninguno, 1800000, 60, false},
        {"C1", Credito::Tiempo, 1, Bono{QStringLiteral("B1"), QStringLiteral("Un minuto"), Money(), 1}, "", 0,
         ErrorRecarga::Bono, 0, 0, false},
        {"ANA", Credito::Dinero, 1.5, std::nullopt, "Recarga libre", 20000, ErrorRecarga::Ninguno, 40000, 30000, false},
        // money may go negative
        {"ANA", Credito::Dinero, -1, std::nullopt, "Devolución", 50000, ErrorRecarga::Ninguno, -10000, -50000, false},
        {"ANA", Credito::Dinero, 1, std::nullopt, "   ", 10000, ErrorRecarga::NoDes, 0, 0, false},
        {"ANA", Credito::Dinero, 1e9, std::nullopt, "enorme", 10000, ErrorRecarga::Cantidad, 0, 0, false},
        {"ANA", Credito::Copias, 2, diez, "", 0, ErrorRecarga::Ninguno, 25, 20, false},
        // a correction below one page keeps nothing and records the real change
        {"ANA", Credito::Copias, -3, diez, "", 0, ErrorRecarga::Ninguno, 0, -25, false},
        {"C1", Credito::Copias, 1, diez, "", 0, ErrorRecarga::Ninguno, 10, 10, false},
    };
    TicketService ts(db);
    int tickets = 0;
    for (const Caso &c : casos) {
        const QString login = QString::fromLatin1(c.login);
        EntradaRecarga e;
        e.kind = c.kind;
        e.ud = c.ud;
        // A voucher supplies its amount, code, price and description. A free money entry supplies
        // only a text and a price and leaves the code empty, which the line check further down
        // compares against.
        if (c.bono) {
            e.bono = true;
            e.cantidad = c.bono->cantidad;
            e.codigo = c.bono->codigo;
            e.pre = c.bono->precio;
            e.articulo = c.bono->descripcion;
        } else {
            e.articulo = QString::fromUtf8(c.texto);
            e.pre = Money::fromRaw(c.precioRaw);
        }
        const auto antes = b.s.leer(login);
        // Copies are validated against the page balance, every other kind against the time balance
        // read before the top-up.
        const std::int64_t saldo = c.kind == Credito::Copias ? antes->d.BonoCopias : antes->d.BonoTiempo;
        const ErrorRecarga err = validarRecarga(e, saldo);
        QCOMPARE(err, c.error);
        // A refused entry is never passed to recargar, so it writes no ticket and is not counted.
        if (err != ErrorRecarga::Ninguno)
            continue;
        const auto r = b.s.recargar(login, e);
        QVERIFY(r.existe);
        // No station is in session in this test, so no top-up can be pushed to a client.
        QVERIFY(!r.empujado);   // no station in session
        ++tickets;
        const auto d = b.s.leer(login);
        switch (c.kind) {
        // For time and copies the moved amount is in seconds or pages. For money it is the raw
        // change of the credit.
        case Credito::Tiempo: QCOMPARE(qint64(d->d.BonoTiempo), c.despues); QCOMPARE(qint64(r.r.movido), c.movido); break;
        case Credito::Dinero: QCOMPARE(d->d.Credito.raw(), c.despues); QCOMPARE(r.r.dCambio.raw(), c.movido); break;
        case Credito::Copias: QCOMPARE(qint64(d->d.BonoCopias), c.despues); QCOMPARE(qint64(r.r.movido), c.movido); break;
        }
        QCOMPARE(r.r.cargo, c.cargo);
        // one ticket with one line of UD x PRE, its movement on that ticket
        const auto tk = ts.LeerTicket(r.idTick);
        QVERIFY(tk);
        // The ticket total is the units times the unit price, via importe. For the −1 × 50000
        // refund it is negative.
        QCOMPARE(tk->importe, importe(c.ud, e.pre));
        const auto l = ts.LineasTicket(r.idTick);
        QCOMPARE(l.size(), 1);
        QCOMPARE(l.first().codigo, e.codigo);
        QCOMPARE(cuenta(db, QStringLiteral("SELECT COUNT(*) FROM movcuentas WHERE cuenta = ? AND ticket = ?"), {login, tk->numero}), 1);
    }
    QCOMPARE(cuenta(db, QStringLiteral("SELECT COUNT(*) FROM ticket")), tickets);
    // the money movement: before, change and after from the balance read under the lock
    Query q = db.query(QStringLiteral("SELECT saldo_ant, saldo_mov, saldo_fin FROM movcuentas WHERE cuenta = 'ANA' AND tipomov = 1 ORDER BY id"));
    q.exec();
    QVERIFY(q.next());
    // ANA's first money movement: balance before 1 unit, change 1.5 × 2 = 3, after 4. These are
    // the balances on either side of the change.
    QCOMPARE(Dialect::toMoney(q.value(0)), Money::fromUnits(1));
    QCOMPARE(Dialect::toMoney(q.value(1)), Money::fromUnits(3));
    QCOMPARE(Dialect::toMoney(q.value(2)), Money::fromUnits(4));
    // the time charge carries its seconds in SALDOTI_MOV_BONO and a "-" in the text
    QCOMPARE(db.scalar(QStringLiteral("SELECT saldoti_mov FROM movcuentas WHERE cuenta = 'ANA' AND saldoti_mov_bono = 10800")).toString(),
             QStringLiteral("-3:00:00"));
    // without a general tax there is no ticket: the movement carries two blanks
    b.s.setIdTax([] { return 0; });
    EntradaRecarga e;
    e.kind = Credito::Dinero;
    e.ud = 1;
    e.pre = Money::fromUnits(1);
    e.articulo = QStringLiteral("sin ticket");
    const auto r = b.s.recargar(QStringLiteral("ana"), e);
    QCOMPARE(r.idTick, 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT ticket FROM movcuentas WHERE concepto = 'sin ticket'")).toString(), QStringLiteral("  "));
    QCOMPARE(cuenta(db, QStringLiteral("SELECT COUNT(*) FROM ticket")), tickets);
    // the money topped up since a day: positives only, whole days up to today included
    const QDate hoy = QDate::currentDate();
    // Today's money movements are +3, −5 and +1. Positives only: 3 + 1 = 4. All of them: 3 − 5 + 1
    // = −1. Starting tomorrow there are none, so the result is nullopt rather than zero.
    QCOMPARE(b.s.dineroDesde(QStringLiteral("ANA"), hoy, true, hoy), Money::fromUnits(4));
    QCOMPARE(b.s.dineroDesde(QStringLiteral("ANA"), hoy, false, hoy), Money::fromUnits(-1));
    QCOMPARE(b.s.dineroDesde(QStringLiteral("ANA"), hoy.addDays(1), true, hoy.addDays(1)), std::nullopt);
    // An unknown login is reported as not existing instead of throwing.
    QVERIFY(!b.s.recargar(QStringLiteral("NADIE"), e).existe);
}

void TstServicioCuentas::recargaEnSesion()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    vales(db);
    db.exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bonocopias, bloquear, desactivada, "
                           "intropass, nomodpass, id_level) VALUES ('K9', 'P', '9', '', 0, 600, 0, 1, 0, 0, 0, 3)"));
    db.exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bonocopias, bloquear, desactivada, "
                           "intropass, nomodpass, id_level) VALUES ('ANA', 'S', '0', 'Fija', 50000, 0, 0, 0, 0, 0, 0, 3)"));
    Ttarifas fija;
    fija.Nombre = QStringLiteral("Fija");
    fija.CosHora = Money::fromUnits(3);
    // Brings up a console with the Fija tariff and two stations reachable over the loopback
    // protocol. K9 (a code) and ANA (an account) then log in with lowercase logins, which must
    // mark the uppercase stored logins as in use.
    orvtest::ConsolaLoopback c(t, fija);
    TTareaCliente *p1 = c.puesto(1);
    TTareaCliente *p2 = c.puesto(2);
    auto c1 = c.cliente(1);
    auto c2 = c.cliente(2);
    QVERIFY(c.dice(*c1, QStringLiteral("CLI\tk9\tP")));
    QVERIFY(c.dice(*c2, QStringLiteral("CLI\tana\tS")));
    QVERIFY(c.subs.cuentas().CuentaEnUso(QStringLiteral("K9")));
    QVERIFY(c.subs.cuentas().CuentaEnUso(QStringLiteral("ANA")));
    // A separate service over the same registry the console uses, so its top-ups can find the
    // stations where these logins are in session.
    ServicioCuentas s([&db] { return &db; }, c.subs.cuentas());
    s.setIdTax([] { return 1; });
    // Each station pings once before any push, so the later ping replies are compared against a
    // settled exchange.
    c.ping(p1, *c1);
    c.ping(p2, *c2);

    // a code's time top-up reaches its station: the new balance, then "_OFFGNIP" on the wire
    EntradaRecarga e;
    e.kind = Credito::Tiempo;
    e.ud = 1;
    e.bono = true;
    e.cantidad = 60;
    e.pre = Money::fromUnits(2);
    e.articulo = QStringLiteral("Bono 1 hora");
    e.codigo = QStringLiteral("B60");
    auto r = s.recargar(QStringLiteral("K9"), e);
    QVERIFY(r.empujado);
    // K9 had 600 seconds; one hour more gives 4200 in the station's prepaid seconds.
    QCOMPARE(p1->SegPrepago, 4200);
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("_OFFGNIP\t"));
    // a money top-up of the account: Pagado of its station
    EntradaRecarga m;
    m.kind = Credito::Dinero;
    m.ud = 2;
    m.pre = Money::fromUnits(5);
    m.articulo = QStringLiteral("Recarga");
    r = s.recargar(QStringLiteral("ANA"), m);
    QVERIFY(r.empujado);
    // ANA had 50000 raw (5 units); 2 × 5 units more gives 15 units in the station's Pagado.
    QCOMPARE(p2->Pagado, Money::fromUnits(15));
    QCOMPARE(c.ping(p2, *c2), QStringLiteral("_OFFGNIP\t"));
    // copies: the station's print credit
    EntradaRecarga k;
    k.kind = Credito::Copias;
    k.ud = 1;
    k.bono = true;
    k.cantidad = 10;
    k.articulo = QStringLiteral("Diez copias");
    QVERIFY(s.recargar(QStringLiteral("K9"), k).empujado);
    QCOMPARE(p1->CreditoImpresion, 10);

    // a login in session is never deleted or purged
    QVERIFY(!s.borrar(QStringLiteral("k9")));
    QVERIFY(s.existe(QStringLiteral("K9")));
    const PlanPurga p = planPurga(true, CriterioPurga::Ninguno, true);
    // Zeroing every time balance makes K9 a spent code that the purge would remove. The purge is
    // refused as a whole and names K9 as the login in use.
    db.exec(QStringLiteral("UPDATE cuentas SET bonotiempo = 0"));
    const auto pr = s.purgar(true, p, QDate::currentDate());
    QVERIFY(!pr.hecho);
    QCOMPARE(pr.enUso, QStringList{QStringLiteral("K9")});
    QVERIFY(s.existe(QStringLiteral("K9")));
}

void TstServicioCuentas::codigos()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    vales(db);
    Base b(db);
    // Every draw gives the same zeros, so generated logins depend only on the service's counter.
    // The pre-inserted '10000' forces at least one redraw.
    b.s.setDigitos([](int n) { return QString(n, QLatin1Char('0')); });
    const Vales v = b.s.vales();
    // the login the next counter gives exists already: it is drawn again, not stored twice
    db.exec(QStringLiteral("INSERT INTO cuentas (login, tipo) VALUES ('10000', '3')"));
    struct Caso {
        int cantidad;
        const char *login;
        double ud;
        int copiasLineas;
        ServicioCuentas::ErrorCodigo error;
        int segundos;
        int lineasTicket;
    };
    // Traced cases. Five codes with one copies line give 5 × (1 time + 1 copies) = 10 ticket
    // lines. One named code at 2 hours with two copies lines gives 3 lines and 7200 s. The same
    // name in upper case is refused as a repeat. 0 and 100000 codes are refused by count.
    const Caso casos[] = {
        {5, "", 1, 1, ServicioCuentas::ErrorCodigo::Ninguno, 3600, 10},
        {1, "mi codigo", 2, 2, ServicioCuentas::ErrorCodigo::Ninguno, 7200, 3},
        {1, "MI CODIGO", 1, 0, ServicioCuentas::ErrorCodigo::Repetido, 0, 0},
        {0, "", 1, 0, ServicioCuentas::ErrorCodigo::Cantidad, 0, 0},
        {100000, "", 1, 0, ServicioCuentas::ErrorCodigo::Cantidad, 0, 0},
    };
    TicketService ts(db);
    for (const Caso &c : casos) {
        const int antes = b.s.contar(true);
        const int movs = cuenta(db, QStringLiteral("SELECT COUNT(*) FROM movcuentas"));
        ServicioCuentas::PeticionCodigos p;
        p.cantidad = c.cantidad;
        p.login = QString::fromLatin1(c.login);
        // The password is given as a function; the stored password reads back in upper case
        // ("ABC").
        p.password = [] { return QStringLiteral("abc"); };
        p.tiempo = v.bonos.first();
        p.ud = c.ud;
        p.copiasAct = true;
        for (int i = 0; i < c.copiasLineas; ++i)
            p.copias << LineaPendiente{QStringLiteral("C10"), QStringLiteral("Diez copias"), 1, Money::fromUnits(1), 10 - 5 * i};
        ServicioCuentas::ErrorCodigo err;
        const auto r = b.s.crearCodigos(p, &err);
        QCOMPARE(err, c.error);
        // A refused batch returns nothing and changes neither the code count nor the movement
        // count.
        if (err != ServicioCuentas::ErrorCodigo::Ninguno) {
            QVERIFY(r.isEmpty());
            QCOMPARE(b.s.contar(true), antes);
            QCOMPARE(cuenta(db, QStringLiteral("SELECT COUNT(*) FROM movcuentas")), movs);
            continue;
        }
        QCOMPARE(r.size(), c.cantidad);
        QCOMPARE(b.s.contar(true), antes + c.cantidad);
        for (const auto &k : r) {
            const auto f = b.s.leer(k.login);
            QVERIFY(f);
            QCOMPARE(f->d.Tipo, QStringLiteral("9"));
            QCOMPARE(f->d.Pass, QStringLiteral("ABC"));
            QCOMPARE(f->d.BonoTiempo, c.segundos);
            QVERIFY(f->d.Bloquear);
            // Every code in a batch shares the first code's ticket.
            QCOMPARE(k.idTick, r.first().idTick);   // one ticket for the batch
        }
        QCOMPARE(ts.LineasTicket(r.first().idTick).size(), c.lineasTicket);
        // Each code has one time movement plus one per copies line, all on the batch's ticket.
        QCOMPARE(cuenta(db, QStringLiteral("SELECT COUNT(*) FROM movcuentas WHERE ticket = ?"), {r.first().numTicket}),
                 c.cantidad * (1 + c.copiasLineas));
    }
    // The existing '10000' still has type "3": the collision was redrawn, not overwritten as a
    // code.
    QCOMPARE(db.scalar(QStringLiteral("SELECT tipo FROM cuentas WHERE login = '10000'")).toString(), QStringLiteral("3"));
    // two copies lines of 10 and 5: balances 0 -> 10 and 10 -> 15
    Query q = db.query(QStringLiteral("SELECT saldoti_ant_bono, saldoti_fin_bono FROM movcuentas WHERE cuenta = 'MI CODIGO' "
                                      "AND tipomov = 2 ORDER BY id"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(q.value(1).toInt(), 10);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 10);
    QCOMPARE(q.value(1).toInt(), 15);
    // modify: password in upper case, flags, level and dates
    b.s.modificarCodigo(QStringLiteral("MI CODIGO"), QStringLiteral("nueva"), true, false, 4, QDate(2026, 2, 1), QDate(2026, 1, 1));
    const auto f = b.s.leer(QStringLiteral("MI CODIGO"));
    QCOMPARE(f->d.Pass, QStringLiteral("NUEVA"));
    QVERIFY(f->d.Intropass);
    QCOMPARE(f->d.ID_Level, 4);
    QCOMPARE(f->d.Alta.date(), QDate(2026, 1, 1));
}

void TstServicioCuentas::purga()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    Base b(db);
    const QDate d0(2026, 3, 10);
    // Refills the table before each case, since every purge deletes rows. Registration is at 18:30
    // and last use at 9:00, so only the day decides.
    auto poblar = [&] {
        db.exec(QStringLiteral("DELETE FROM cuentas"));
        struct F { const char *login, *tipo; QDate alta, ultima; int tiempo; };
        const F filas[] = {
            {"VIEJO", "9", d0.addDays(-30), d0.addDays(-20), 100},
            {"USADO", "9", d0.addDays(-30), d0, 100},
            {"HOY", "9", d0, d0, 100},
            {"GASTADO", "9", d0, d0, 0},
            {"CUEVIEJA", "0", d0.addDays(-30), d0.addDays(-20), 0},
            {"CUENUEVA", "0", d0, d0, 0},
        };
        for (const F &f : filas)
            db.exec(QStringLiteral("INSERT INTO cuentas (login, tipo, alta, ultima, bonotiempo) VALUES (?, ?, ?, ?, ?)"),
                    {QString::fromLatin1(f.login), QString::fromLatin1(f.tipo),
                     db.dialect().dateTimeValue(QDateTime(f.alta, QTime(18, 30))),
                     db.dialect().dateTimeValue(QDateTime(f.ultima, QTime(9, 0))), f.tiempo});
    };
    struct Caso {
        bool codigos;
        CriterioPurga c;
        bool gastados;
        QDate dia;
        QStringList quedan;
    };
    const QStringList todos{"CUENUEVA", "CUEVIEJA", "GASTADO", "HOY", "USADO", "VIEJO"};
    // Traced cases. With codes and Alta at d0, VIEJO and USADO (created d0−30) go. With Ultima
    // only VIEJO goes (last used d0−20). Adding spent codes also removes GASTADO (0 seconds). With
    // no criterion only GASTADO goes. At d0−60 nothing is older. For accounts, Alta at d0 removes
    // CUEVIEJA, and Ultima at d0+1 removes both accounts.
    const Caso casos[] = {
        // the day itself is kept: created or used on it is not before it
        {true, CriterioPurga::Alta, false, d0, {"CUENUEVA", "CUEVIEJA", "GASTADO", "HOY"}},
        {true, CriterioPurga::Ultima, false, d0, {"CUENUEVA", "CUEVIEJA", "GASTADO", "HOY", "USADO"}},
        {true, CriterioPurga::Alta, true, d0, {"CUENUEVA", "CUEVIEJA", "HOY"}},
        {true, CriterioPurga::Ninguno, true, d0, {"CUENUEVA", "CUEVIEJA", "HOY", "USADO", "VIEJO"}},
        {true, CriterioPurga::Alta, false, d0.addDays(-60), todos},
        {false, CriterioPurga::Alta, false, d0, {"CUENUEVA", "GASTADO", "HOY", "USADO", "VIEJO"}},
        {false, CriterioPurga::Ultima, false, d0.addDays(1), {"GASTADO", "HOY", "USADO", "VIEJO"}},
    };
    for (const Caso &c : casos) {
        poblar();
        const PlanPurga p = planPurga(c.codigos, c.c, c.gastados);
        QVERIFY(p.valido);
        // The count taken before purging must equal what the purge deletes. The total counts every
        // row of the chosen kind: 4 codes or 2 accounts.
        const auto [n, total] = b.s.contarPurga(c.codigos, p, c.dia);
        const auto r = b.s.purgar(c.codigos, p, c.dia);
        QVERIFY(r.hecho);
        QCOMPARE(r.borrados, n);
        QCOMPARE(total, c.codigos ? 4 : 2);
        QStringList quedan;
        Query q = db.query(QStringLiteral("SELECT login FROM cuentas ORDER BY login"));
        q.exec();
        while (q.next())
            quedan << q.value(0).toString();
        QCOMPARE(quedan, c.quedan);
    }
    // no criterion and no spent codes: nothing is planned
    QVERIFY(!planPurga(true, CriterioPurga::Ninguno, false).valido);
    // one code in use blocks the whole purge
    poblar();
    // Marking "viejo" in use blocks the whole purge. It is reported as "VIEJO", and all four codes
    // remain.
    b.cuentas.AnadirCuentaEnUso(QStringLiteral("viejo"));
    const auto r = b.s.purgar(true, planPurga(true, CriterioPurga::Alta, false), d0);
    QVERIFY(!r.hecho);
    QCOMPARE(r.enUso, QStringList{QStringLiteral("VIEJO")});
    QCOMPARE(b.s.contar(true), 4);
}

void TstServicioCuentas::listas()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    Base b(db);
    // Logins containing _ and % test literal matching. C9 is the only code (type "9"); the other
    // four are accounts.
    for (const char *l : {"ANA", "B_X", "B%Y", "BOB", "C9"})
        db.exec(QStringLiteral("INSERT INTO cuentas (login, nombre, tipo) VALUES (?, ?, ?)"),
                {QString::fromLatin1(l), QStringLiteral("n ") + QString::fromLatin1(l), QLatin1String(l) == "C9" ? "9" : "0"});
    auto lista = [&](const QString &texto, bool contiene, bool nombre) {
        // Builds the filtered list query, on the name when nombre is set and on the login
        // otherwise. The search text is bound as a value made by patronBusqueda, not pasted into
        // the statement. That is why the single quote just matches nothing.
        Query q = db.query(ServicioCuentas::sqlLista(false, ordenLista(false, 0, false), true, nombre));
        q.bind(patronBusqueda(texto, contiene)).exec();
        QStringList r;
        while (q.next())
            r << q.value(0).toString();
        // Sorted so the comparisons do not depend on the list's own order.
        r.sort();
        return r;
    };
    // literal matching: "_" and "%" are letters here, not wildcards; letter case does not matter
    QCOMPARE(lista(QStringLiteral("b_"), false, false), QStringList{QStringLiteral("B_X")});
    QCOMPARE(lista(QStringLiteral("%"), true, false), QStringList{QStringLiteral("B%Y")});
    QCOMPARE(lista(QStringLiteral("b"), false, false), (QStringList{"B%Y", "BOB", "B_X"}));
    QCOMPARE(lista(QStringLiteral("n a"), false, true), QStringList{QStringLiteral("ANA")});
    QCOMPARE(lista(QStringLiteral("'"), true, false), QStringList());
    QCOMPARE(b.s.contar(false), 4);
    QCOMPARE(b.s.contar(true), 1);
    // the e-mail list: non-blank addresses, a comma after each but the last selected row's
    db.exec(QStringLiteral("UPDATE cuentas SET email = 'a@x' WHERE login = 'ANA'"));
    db.exec(QStringLiteral("UPDATE cuentas SET email = '     ' WHERE login = 'BOB'"));
    // BOB's blank address is skipped. ANA is not the last selected row, so its address keeps a
    // trailing comma; with ANA last it has none.
    QCOMPARE(b.s.emails({QStringLiteral("ANA"), QStringLiteral("BOB")}), QStringLiteral("a@x,"));
    QCOMPARE(b.s.emails({QStringLiteral("BOB"), QStringLiteral("ANA")}), QStringLiteral("a@x"));
}

// The page's list reads a block at a time: the first block only, then growing blocks as the view
// scrolls, in the statement's order with no row lost or repeated at a block's edge; a filter's
// bound value is applied to every block; a failing block stops the list and reports, never throws.
void TstServicioCuentas::listaPorBloques()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    db.exec(QStringLiteral("DELETE FROM cuentas"));
    const int n = 1000;
    {
        Transaction tx(db);
        for (int i = 0; i < n; ++i)   // names in reverse order of the logins, two accounts per name
            db.exec(QStringLiteral("INSERT INTO cuentas (login, nombre, tipo) VALUES (?, ?, '0')"),
                    {QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("N%1").arg((n - i) / 2, 4, 10, QLatin1Char('0'))});
        tx.commit();
    }
    Database *d = &db;
    ModeloLista m([d] { return d; }, 5);
    QString fallo;
    m.error = [&](const QString &e) { fallo = e; };
    // Column 0 sorts by login and column 1 by name. Each must arrive complete and in the same
    // order as the statement run directly.
    for (int col : {0, 1}) {
        m.setConsulta(ServicioCuentas::sqlLista(false, ordenLista(false, col, col == 0), false, false));
        // Setting the query reads only the first block.
        QCOMPARE(m.rowCount(), int(ModeloLista::BloqueInicial));
        int lecturas = 0;
        while (m.canFetchMore()) {
            m.fetchMore();
            ++lecturas;
        }
        // Blocks grow as more are read, so 1000 rows take at most three further reads.
        QVERIFY2(lecturas <= 3, "blocks grow with the list");
        QCOMPARE(m.rowCount(), n);
        QStringList esperado, leido;
        Query q = db.query(ServicioCuentas::sqlLista(false, ordenLista(false, col, col == 0), false, false));
        q.exec();
        while (q.next())
            esperado << q.value(0).toString();
        for (int f = 0; f < m.rowCount(); ++f)
            leido << m.data(m.index(f, 0)).toString();
        QCOMPARE(leido, esperado);
        // No login is repeated, so no row was read twice at a block edge.
        QCOMPARE(QSet<QString>(leido.begin(), leido.end()).size(), n);
        // hovering a cell a narrow pane cuts shows it whole
        QCOMPARE(m.data(m.index(n - 1, 1), Qt::ToolTipRole).toString(), m.data(m.index(n - 1, 1)).toString());
        QVERIFY(!m.data(m.index(n - 1, 1), Qt::ToolTipRole).toString().isEmpty());
    }
    // The bound prefix "L09" matches L0900 to L0999, 100 rows. They all arrive in the first read,
    // leaving nothing more to fetch.
    m.setConsulta(ServicioCuentas::sqlLista(false, {}, true, false), {patronBusqueda(QStringLiteral("L09"), false)});
    QCOMPARE(m.rowCount(), 100);
    QVERIFY(!m.canFetchMore());

    m.setConsulta(ServicioCuentas::sqlLista(false, {}, false, false));
    // With the table dropped, the next block fails. The failure goes to the error callback instead
    // of throwing, stops further fetching and keeps the rows already read. Setting a new query on
    // the missing table does throw.
    db.exec(QStringLiteral("DROP TABLE cuentas"));
    m.fetchMore();
    QVERIFY(!fallo.isEmpty());
    QVERIFY(!m.canFetchMore());
    QCOMPARE(m.rowCount(), int(ModeloLista::BloqueInicial));
    QVERIFY_EXCEPTION_THROWN(m.setConsulta(ServicioCuentas::sqlLista(false, {}, false, false)), DbError);
}

// The generated main needs only the class declaration, so validacionCodigos, defined below it,
// still runs as a slot.
QTEST_GUILESS_MAIN(TstServicioCuentas)
// What the codes window checks before anything is written, each refusal with the key of its message.
void TstServicioCuentas::validacionCodigos()
{
    const Bono hora{QStringLiteral("H1"), QStringLiteral("Hora"), Money::fromUnits(2), 60};
    // Traced cases. Code counts of 0, 1001 or non-numeric text are refused. A blank login is
    // refused, and a non-Latin letter in the login or password is too. Without a voucher the batch
    // is refused. Units of x, −1 or 100001 are refused. 501 hourly units exceed 500 hours, while
    // 1000 codes of 500 units pass.
    const struct { const char *cantidad, *login, *password; const Bono *bono; const char *unidades; ErrorCodigos error; } casos[] = {
        {"0", "", "", &hora, "1", ErrorCodigos::NumCodigos},
        {"1001", "", "", &hora, "1", ErrorCodigos::NumCodigos},
        {"diez", "", "", &hora, "1", ErrorCodigos::NumCodigos},
        {"1", "  ", "1234", &hora, "1", ErrorCodigos::NoLogin},
        {"1", "ANA\u4e00", "1234", &hora, "1", ErrorCodigos::LoginCaracteres},
        {"1", "ANA", "12\u4e00", &hora, "1", ErrorCodigos::LoginCaracteres},
        {"5", "", "", nullptr, "1", ErrorCodigos::NoBono},
        {"5", "", "", &hora, "x", ErrorCodigos::Cantidad},
        {"5", "", "", &hora, "-1", ErrorCodigos::Cantidad},
        {"5", "", "", &hora, "100001", ErrorCodigos::Cantidad},
        {"5", "", "", &hora, "501", ErrorCodigos::Bono},
        {"1000", "", "", &hora, "500", ErrorCodigos::Ninguno},
        {"1", "ANA", "1234", &hora, "2", ErrorCodigos::Ninguno},
    };
    for (const auto &c : casos) {
        // Starting the outputs at −1 shows that a passing validation actually wrote the parsed
        // count and units.
        int cantidad = -1;
        double unidades = -1;
        const ErrorCodigos e = validarCodigos({QString::fromUtf8(c.cantidad), QString::fromUtf8(c.login), QString::fromUtf8(c.password),
                                               c.bono, QString::fromUtf8(c.unidades)},
                                              &cantidad, &unidades);
        QVERIFY2(e == c.error, c.cantidad);
        if (e == ErrorCodigos::Ninguno) {
            QCOMPARE(cantidad, QString::fromUtf8(c.cantidad).toInt());
            QCOMPARE(unidades, QString::fromUtf8(c.unidades).toDouble());
        } else {
            // Every refusal must map to a non-empty message key.
            QVERIFY(!claveError(e).isEmpty());
        }
    }
}

#include "tst_servicio_cuentas.moc"
