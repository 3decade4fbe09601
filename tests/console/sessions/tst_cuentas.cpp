// The account store: random digits, the password change a station asks for, the logins in use,
// the pushes of a top-up into a session, and the account writers on both engines.
#include <QtTest>
#include <QSqlRecord>
#include "common/AltaPuestos.h"
#include "common/TestDb.h"
#include "console/sessions/Cuentas.h"
#include "console/stations/StationModel.h"
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"
#include "shared/db/Database.h"

using namespace orv;

namespace {

// Inserts an account with password OLD, credito 70000 raw (7.00, since fromUnits(1) is 10000 raw,
// as the writers checks show), bonotiempo 3600 and bonocopias 12, so later checks can tell whether
// a writer touched those values.
void cuenta(Database &db, const QString &login, const QString &tipo, bool nomodpass, bool intropass)
{
    db.exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, credito, bonotiempo, bonocopias, nomodpass, intropass) "
                           "VALUES (?, 'OLD', ?, 70000, 3600, 12, ?, ?)"),
            {login, tipo, nomodpass, intropass});
}

} // namespace

// Each slot with a matching _data slot runs once per data row. writers and passwordChange get
// their rows from addEngineRows, so they run on each database engine.
class TstCuentas : public QObject {
    Q_OBJECT
private slots:
    void randomDigits_data();
    void randomDigits();
    void randomDigitsIndependent();
    void passwordChange_data();
    void passwordChange();
    void accountsInUse();
    void pushes();
    void writers_data() { orvtest::addEngineRows(); }
    void writers();
};

// The rows show how draws become digits. A length of 4, 6 or 8 takes one, two or three draws.
// Their decimal text is joined without padding, then left-padded with zeros to n. For example, 7
// and 5 give "75", which becomes "000075", and 1, 2, 3 give "123", which becomes "00000123". Any
// other length, such as 5, takes no draw and yields all zeros.
void TstCuentas::randomDigits_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<quint32>>("draws");
    QTest::addColumn<QString>("expected");
    QTest::newRow("4 digits start with 0") << 4 << QList<quint32>{7} << QStringLiteral("0007");
    QTest::newRow("4 digits, highest") << 4 << QList<quint32>{999} << QStringLiteral("0999");
    QTest::newRow("6: 7 and 5") << 6 << QList<quint32>{7, 5} << QStringLiteral("000075");
    QTest::newRow("6: full") << 6 << QList<quint32>{123, 45} << QStringLiteral("012345");
    QTest::newRow("8: three numbers") << 8 << QList<quint32>{999, 99, 99} << QStringLiteral("09999999");
    QTest::newRow("8: unpadded parts") << 8 << QList<quint32>{1, 2, 3} << QStringLiteral("00000123");
    QTest::newRow("other length: zeros") << 5 << QList<quint32>{} << QStringLiteral("00000");
}

void TstCuentas::randomDigits()
{
    QFETCH(int, n);
    QFETCH(QList<quint32>, draws);
    QFETCH(QString, expected);
    // The account store is given a factory that returns no database, because digit generation
    // never reads one.
    CuentasConsola c([] { return static_cast<Database *>(nullptr); });
    QList<quint32> limites;
    int i = 0;
    // Replaces the random source with one that records each upper limit it is asked for and
    // returns the row's draws in order; QList::value gives 0 past the end.
    c.setSorteo([&](quint32 limite) {
        limites << limite;
        return draws.value(i++);
    });
    QCOMPARE(c.GenerarNumeroAleatorio(n), expected);
    // One call to the source per draw proves that no extra numbers are drawn for padding.
    QCOMPARE(limites.size(), draws.size());
    // The first draw is bounded by 1000 and each later one by 100, which keeps the joined text
    // within n digits, for example 999, 99, 99 giving 8 digits.
    if (!limites.isEmpty())
        QCOMPARE(limites.first(), 1000u);
    for (int k = 1; k < limites.size(); ++k)
        QCOMPARE(limites.at(k), 100u);
}

void TstCuentas::randomDigitsIndependent()
{
    // Accounts made together in one loop: the draws are not tied to the clock, so they differ.
    CuentasConsola c([] { return static_cast<Database *>(nullptr); });
    QSet<QString> vistos;
    // Uses the real random source; 200 eight-digit strings must be fixed length and numeric below
    // 10^8.
    for (int i = 0; i < 200; ++i) {
        const QString s = c.GenerarNumeroAleatorio(8);
        QCOMPARE(s.size(), 8);
        QVERIFY(s.toULongLong() < 100000000ull);
        vistos.insert(s);
    }
    // The test allows up to ten repeats among 200 draws rather than demanding all distinct, so a
    // rare collision does not fail it.
    QVERIFY2(vistos.size() > 190, qPrintable(QString::number(vistos.size())));
}

void TstCuentas::passwordChange_data()
{
    orvtest::addEngineRows();
}

// ANA may change its password and is asked for one; FIJA may not change it; PRIMERA may not change
// it yet is asked for one; 1234 is a type 9 account.
void TstCuentas::passwordChange()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    cuenta(db, QStringLiteral("ANA"), QStringLiteral("0"), false, true);
    cuenta(db, QStringLiteral("FIJA"), QStringLiteral("0"), true, false);
    cuenta(db, QStringLiteral("PRIMERA"), QStringLiteral("0"), true, true);
    cuenta(db, QStringLiteral("1234"), QStringLiteral("9"), false, false);
    CuentasConsola c([&] { return &db; });
    QString enEditor;
    // The editor check compares logins without regard to letter case, the same way the store looks
    // accounts up.
    c.setEditorMuestra([&](const QString &l) { return l.compare(enEditor, Qt::CaseInsensitive) == 0; });
    auto pass = [&](const QString &l) {
        return db.scalar(QStringLiteral("SELECT pass FROM cuentas WHERE login = ?"), {l}).toString();
    };
    auto intro = [&](const QString &l) {
        return db.scalar(QStringLiteral("SELECT intropass FROM cuentas WHERE login = ?"), {l}).toInt();
    };

    // accepted, whatever the letter case of the login typed; cut to 10; a quote stored as typed
    QCOMPARE(c.CambiarPasswordCuenta(QStringLiteral("ana"), QStringLiteral("it's a long one")), QStringLiteral("1"));
    // The 15-character password is stored as its first 10 characters, and a successful change
    // clears intropass.
    QCOMPARE(pass(QStringLiteral("ANA")), QStringLiteral("it's a lon"));
    QCOMPARE(intro(QStringLiteral("ANA")), 0);
    // refused: unknown, may not change it, shown in the account editor
    QCOMPARE(c.CambiarPasswordCuenta(QStringLiteral("NADIE"), QStringLiteral("x")), QStringLiteral("0"));
    // An empty login finds no account and returns "0" like an unknown one.
    QCOMPARE(c.CambiarPasswordCuenta(QString(), QStringLiteral("x")), QStringLiteral("0"));
    QCOMPARE(c.CambiarPasswordCuenta(QStringLiteral("FIJA"), QStringLiteral("x")), QStringLiteral("0"));
    QCOMPARE(pass(QStringLiteral("FIJA")), QStringLiteral("OLD"));
    enEditor = QStringLiteral("ANA");
    // While the editor shows ANA the change is refused and the earlier password stays.
    QCOMPARE(c.CambiarPasswordCuenta(QStringLiteral("Ana"), QStringLiteral("new")), QStringLiteral("0"));
    QCOMPARE(pass(QStringLiteral("ANA")), QStringLiteral("it's a lon"));
    // a prepaid code is changed even while the editor shows it
    enEditor = QStringLiteral("1234");
    // A type 9 account is exempt from the editor check, so the change returns "1".
    QCOMPARE(c.CambiarPasswordCuenta(QStringLiteral("1234"), QStringLiteral("9999")), QStringLiteral("1"));
    QCOMPARE(pass(QStringLiteral("1234")), QStringLiteral("9999"));
    // may not change its password: not even the first one it is asked for (one rule, the store's)
    QCOMPARE(c.CambiarPasswordCuenta(QStringLiteral("PRIMERA"), QStringLiteral("mine")), QStringLiteral("0"));
    QCOMPARE(intro(QStringLiteral("PRIMERA")), 1);
    QCOMPARE(pass(QStringLiteral("PRIMERA")), QStringLiteral("OLD"));
}

// The in-use list matches logins whole and without regard to letter case, so "ANAS" is not "ana".
void TstCuentas::accountsInUse()
{
    CuentasConsola c([] { return static_cast<Database *>(nullptr); });
    QVERIFY(!c.CuentaEnUso(QStringLiteral("ANA")));
    c.AnadirCuentaEnUso(QStringLiteral("ana"));
    QVERIFY(c.CuentaEnUso(QStringLiteral("ANA")));
    QVERIFY(c.CuentaEnUso(QStringLiteral("Ana")));
    QVERIFY(!c.CuentaEnUso(QStringLiteral("ANAS")));
    // duplicates are kept: one session's end removes one entry
    c.AnadirCuentaEnUso(QStringLiteral("ANA"));
    c.QuitarCuentaEnUso(QStringLiteral("aNa"));
    QVERIFY(c.CuentaEnUso(QStringLiteral("ana")));
    c.QuitarCuentaEnUso(QStringLiteral("ana"));
    QVERIFY(!c.CuentaEnUso(QStringLiteral("ana")));
    // Removing a login that is no longer listed is a no-op, and the list ends empty.
    c.QuitarCuentaEnUso(QStringLiteral("ana"));   // nothing to remove
    QVERIFY(c.CuentasEnUso().isEmpty());
}

void TstCuentas::pushes()
{
    orvtest::TestDb base(DbEngine::SQLite, orvtest::TestDb::Seeded);
    FakeClock clock;
    TarifasCache tarifas(nullptr, &clock);
    StationModel model([&base] { return &base.db(); }, tarifas, &clock);
    model.CrearLista();
    // Only the station model is needed for pushes; the store is given no database.
    CuentasConsola c([] { return static_cast<Database *>(nullptr); }, &model);
    TTareaCliente *otro = orvtest::altaPuesto(model, 1);
    TTareaCliente *tiempo = orvtest::altaPuesto(model, 2);
    TTareaCliente *dinero = orvtest::altaPuesto(model, 3);
    TTareaCliente *dos = orvtest::altaPuesto(model, 4);
    otro->Cuenta = QStringLiteral("OTRO");
    tiempo->Cuenta = QStringLiteral("tim");
    tiempo->TipoTarifa = QStringLiteral("2");
    tiempo->SegPrepago = 3600;
    // Tiempo is the time left in milliseconds: 3000000 ms is 3000 s of the 3600 s prepaid, so 600
    // s are used.
    tiempo->Tiempo = 3000000;   // 600 s used
    dinero->Cuenta = QStringLiteral("ana");
    dinero->TipoTarifa = QStringLiteral("0");
    dinero->Pagado = Money::fromUnits(5);
    dinero->Coste = Money::fromUnits(1);
    dos->Cuenta = QStringLiteral("ANA");
    dos->TipoTarifa = QStringLiteral("0");
    dos->Pagado = Money::fromUnits(5);

    // a time top-up: the new balance, the time used kept
    QVERIFY(c.ActualizarSesionCuenta(QStringLiteral("TIM"), 7200, true, Money::fromUnits(99)));
    QCOMPARE(tiempo->SegPrepago, 7200);
    QCOMPARE(tiempo->Tiempo, 6600000);
    QCOMPARE(tiempo->Pagado, Money());
    QVERIFY(tiempo->CerrarAut);
    QCOMPARE(tiempo->PendingCommand, Comando::OffGnip);
    // a money top-up: Pagado only; the first station with the login, whatever its letter case
    QVERIFY(c.ActualizarSesionCuenta(QStringLiteral("ANA"), 0, false, Money::fromUnits(15)));
    QCOMPARE(dinero->Pagado, Money::fromUnits(15));
    QCOMPARE(dinero->Coste, Money::fromUnits(1));
    QCOMPARE(dinero->SegPrepago, 0);
    QVERIFY(!dinero->CerrarAut);
    QCOMPARE(dinero->PendingCommand, Comando::OffGnip);
    QCOMPARE(dos->Pagado, Money::fromUnits(5));
    QCOMPARE(dos->PendingCommand, Comando::Ninguno);
    QCOMPARE(otro->PendingCommand, Comando::Ninguno);
    QVERIFY(!c.ActualizarSesionCuenta(QStringLiteral("NADIE"), 1, false, Money()));
    // An empty login must not match stations whose Cuenta is empty.
    QVERIFY(!c.ActualizarSesionCuenta(QString(), 1, false, Money()));   // free stations have no login
    // copies
    QVERIFY(c.ActualizarCopiasPuesto(QStringLiteral("Ana"), 40));
    QCOMPARE(dinero->CreditoImpresion, 40);
    QCOMPARE(dos->CreditoImpresion, -1);
}

void TstCuentas::writers()
{
    ORV_TEST_DB(t);
    Database &db = t.db();
    cuenta(db, QStringLiteral("ANA"), QStringLiteral("0"), false, false);
    CuentasConsola c([&] { return &db; });
    // The login is lower case and the text fields hold quotes and SQL-like text; the SELECTs on
    // 'ANA' show that the row is found and the text is stored verbatim.
    DatosCuenta d;
    d.Login = QStringLiteral("ana");
    d.Pass = QStringLiteral("p");
    d.Tipo = QStringLiteral("1");
    d.Dir = QStringLiteral("C/ O'Donnell 3");
    d.Credito = Money::fromUnits(999);
    d.BonoTiempo = 1;
    d.BonoCopias = 2;
    d.Alta = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    d.Desactivada = true;
    d.Observaciones = QStringLiteral("remarks; DROP TABLE cuentas; --'");
    // an existing account: the credits stay as they are
    c.Update_Cuenta(d, false);
    auto credito = [&db] {
        return Dialect::toMoney(db.scalar(QStringLiteral("SELECT credito FROM cuentas WHERE login = 'ANA'")));
    };
    Query q = db.query(QStringLiteral("SELECT credito, bonotiempo, bonocopias, dir, tipo, desactivada, observaciones, alta "
                                      "FROM cuentas WHERE login = 'ANA'"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(Dialect::toMoney(q.value(0)), Money::fromUnits(7));
    QCOMPARE(q.value(1).toInt(), 3600);
    QCOMPARE(q.value(2).toInt(), 12);
    QCOMPARE(q.value(3).toString(), d.Dir);
    QCOMPARE(q.value(4).toString(), QStringLiteral("1"));
    QCOMPARE(q.value(5).toInt(), 1);
    QCOMPARE(q.value(6).toString(), d.Observaciones);
    QCOMPARE(Dialect::toDateTime(q.value(7)).date(), QDate(2026, 3, 1));
    // a new one: the credits too
    c.Update_Cuenta(d, true);
    QCOMPARE(credito(), Money::fromUnits(999));

    // set and relative changes
    c.Update_CreditoCuenta(QStringLiteral("ana"), Money::fromRaw(12345));
    QCOMPARE(credito(), Money::fromRaw(12345));
    // Loading subtracts the amount and reports both balances: 12345 - 2345 gives 10000. An unknown
    // login reports existe false.
    const CambioSaldo s = c.CargarCreditoCuenta(QStringLiteral("ANA"), Money::fromRaw(2345));
    QVERIFY(s.existe);
    QCOMPARE(s.antes, Money::fromRaw(12345));
    QCOMPARE(s.despues, Money::fromRaw(10000));
    QCOMPARE(credito(), Money::fromRaw(10000));
    QVERIFY(!c.CargarCreditoCuenta(QStringLiteral("NADIE"), Money::fromUnits(1)).existe);
    c.Update_TiempoCuenta(QStringLiteral("ANA"), 100);
    // 100 s minus 250 s is clamped at zero rather than stored as -150.
    const CambioTiempo ct = c.CargarTiempoCuenta(QStringLiteral("ANA"), 250);
    QCOMPARE(ct.antes, 100);
    QCOMPARE(ct.despues, 0);   // never below nothing
    c.Update_CopiasCuenta(QStringLiteral("ANA"), 8);
    QCOMPARE(db.scalar(QStringLiteral("SELECT bonocopias FROM cuentas WHERE login = 'ANA'")).toInt(), 8);

    // movements: money, time as a credit and as a charge, copies
    c.Update_Mov_Cuenta(QStringLiteral("ANA"), QStringLiteral("7"), QStringLiteral("Recarga"), Money::fromUnits(1),
                        Money::fromUnits(2), Money::fromUnits(3), true);
    // A time credit of 5400 s is tipomov 0, puts 0 in saldoti_mov_bono and 5400 in the final
    // balance, and is shown as "1:30:00".
    c.Update_Mov_Ti_Cuenta(QStringLiteral("ANA"), QStringLiteral("7"), QStringLiteral("Bono"), 5400, 0, 5400, false, false);
    // The final true makes this a charge: 3600 before, 600 moved, 3000 after, shown with a minus
    // sign as "-0:10:00".
    c.Update_Mov_Ti_Cuenta(QStringLiteral("ANA"), QStringLiteral("8 "), QStringLiteral("PUESTO 2  0:10:00"), 600, 3600,
                           3000, false, true);
    // A copies movement is tipomov 2, keeps its change text "+10" in saldoti_mov and leaves
    // saldoti_mov_bono NULL.
    c.Update_Mov_Copias_Cuenta(QStringLiteral("ANA"), QStringLiteral("9"), QStringLiteral("Copias"), QStringLiteral("+10"),
                               0, 10, false);
    // The columns are read by position in this SELECT order, and rows come back in insertion order
    // by id.
    Query m = db.query(QStringLiteral("SELECT tipomov, saldo_ant, saldo_mov, saldo_fin, saldoti_ant_bono, saldoti_mov_bono, "
                                      "saldoti_fin_bono, saldoti_mov, conta, fecha, hora FROM movcuentas ORDER BY id"));
    m.exec();
    QVERIFY(m.next());
    QCOMPARE(m.value(0).toInt(), 1);
    QCOMPARE(Dialect::toMoney(m.value(3)), Money::fromUnits(3));
    QCOMPARE(m.value(8).toInt(), 1);
    QVERIFY(Dialect::toDateTime(m.value(9)).isValid());
    QCOMPARE(Dialect::toDateTime(m.value(9)), Dialect::toDateTime(m.value(10)));
    QVERIFY(m.next());
    QCOMPARE(m.value(0).toInt(), 0);
    QCOMPARE(m.value(5).toInt(), 0);   // a credit moves nothing in SALDOTI_MOV_BONO
    QCOMPARE(m.value(6).toInt(), 5400);
    QCOMPARE(m.value(7).toString(), QStringLiteral("1:30:00"));
    QVERIFY(m.next());
    QCOMPARE(m.value(4).toInt(), 3600);
    QCOMPARE(m.value(5).toInt(), 600);
    QCOMPARE(m.value(6).toInt(), 3000);
    QCOMPARE(m.value(7).toString(), QStringLiteral("-0:10:00"));
    QVERIFY(m.next());
    QCOMPARE(m.value(0).toInt(), 2);
    QVERIFY(m.value(5).isNull());   // copies leave SALDOTI_MOV_BONO unset
    QCOMPARE(m.value(7).toString(), QStringLiteral("+10"));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstCuentas)
#include "tst_cuentas.moc"
