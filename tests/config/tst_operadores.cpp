// Operators and schemes on both engines: the checks of a save in order, values stored as typed,
// ADMIN kept, and a right removed here refused by the console's check at once.
#include <QtTest>
#include "common/TestDb.h"
#include "config/app/ConfigLinks.h"
#include "config/operators/Operadores.h"
#include "shared/db/Database.h"
#include "shared/login/AccesoLogic.h"
#include "shared/rights/Derechos.h"

using namespace orv;
using Check = OperadoresRepo::Check;

// Registering Check lets QFETCH carry it as a data column.
Q_DECLARE_METATYPE(OperadoresRepo::Check)

namespace {
// Builds NumDerechos rights, each set to v.
Derechos67 todos(bool v) { return Derechos67(NumDerechos, v); }
} // namespace

class TstOperadores : public QObject {
    Q_OBJECT
private slots:
    void catalogue()
    {
        // The lists must be contiguous. Each list starts where the previous ones end, and together
        // they cover exactly NumDerechos rights.
        int total = 0;
        for (const ListaDerechos &l : listasDerechos()) {
            QCOMPARE(l.first, total);
            total += l.count;
        }
        QCOMPARE(total, NumDerechos);
        QCOMPARE(listasDerechos().at(1).prefix, QStringLiteral("Lista_p"));
    }

    void saveChecks_data()
    {
        QTest::addColumn<orv::DbEngine>("engine");
        QTest::addColumn<bool>("nuevo");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("pass2");
        QTest::addColumn<OperadoresRepo::Check>("expected");
        for (auto [tag, e] : {std::pair{"sqlite", DbEngine::SQLite}, std::pair{"postgres", DbEngine::PostgreSQL}}) {
            // The lambda adds the tagged row and its engine, then returns the row so each case can
            // append the remaining columns.
            auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s %s", tag, name) << e; };
            row("empty name") << true << "" << "a" << "a" << Check::NombreVacio;
            row("name of blanks") << true << "   " << "a" << "a" << Check::NombreVacio;
            // " MARTA " is trimmed and matches the MARTA saved at the start, so it is refused
            // before the password is checked.
            row("existing, with blanks") << true << " MARTA " << "" << "" << Check::NombreExistente;
            row("blanks around a new name") << true << "  PEPE " << "p" << "p" << Check::Ok;
            // Names are limited to 30 characters and passwords to 10; the row "30 and 10
            // characters" is accepted.
            row("name too long") << true << QString(31, 'x') << "" << "" << Check::NombreLargo;
            // Name comparison ignores case, so "marta" matches MARTA.
            row("existing, other case") << true << "marta" << "" << "" << Check::NombreExistente;
            row("password too long") << true << "PEPE" << "12345678901" << "12345678901" << Check::PassLarga;
            row("passwords differ") << true << "PEPE" << "abc" << "abd" << Check::PassDistinta;
            row("quote in name and password") << true << "O'Hara" << "it's" << "it's" << Check::Ok;
            row("empty password") << true << "PEPE" << "" << "" << Check::Ok;
            row("30 and 10 characters") << true << QString(30, 'y') << "1234567890" << "1234567890" << Check::Ok;
            row("modify existing") << false << "MARTA" << "new" << "new" << Check::Ok;
        }
    }
    void saveChecks()
    {
        QFETCH(bool, nuevo);
        QFETCH(QString, nombre);
        QFETCH(QString, pass);
        QFETCH(QString, pass2);
        QFETCH(OperadoresRepo::Check, expected);
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        OperadoresRepo repo(t.db());
        // MARTA is saved first so the rows that test an existing name have a match.
        QCOMPARE(repo.guardar(true, QStringLiteral("MARTA"), QStringLiteral("m"), QStringLiteral("m"), todos(false)), Check::Ok);
        const int before = t.db().scalar("SELECT COUNT(*) FROM operadores").toInt();
        QCOMPARE(repo.guardar(nuevo, nombre, pass, pass2, todos(true)), expected);
        const int after = t.db().scalar("SELECT COUNT(*) FROM operadores").toInt();
        // A row is added only when a new operator is accepted. Modifying an operator or a refusal
        // adds none.
        QCOMPARE(after, before + (expected == Check::Ok && nuevo ? 1 : 0));
        if (expected == Check::Ok) {
            // Stored as typed, without outer blanks: the login of every program finds it with its
            // password.
            QCOMPARE(t.db().scalar("SELECT PASS FROM operadores WHERE NOMBRE = ?", {nombre.trimmed()}).toString(), pass);
            // The trimmed name with the password as typed must pass the login for the
            // Configuration right.
            QCOMPARE(checkLogin(t.db(), nombre.trimmed(), pass, AccessRight::Configuration), LoginResult::Granted);
        }
    }

    void adminKeptAndSchemes_data() { orvtest::addEngineRows(); }
    void adminKeptAndSchemes()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        OperadoresRepo repo(t.db());
        // ADMIN saved with no rights still reads back with every right.
        QCOMPARE(repo.guardar(true, AdminName, "a", "a", todos(false)), Check::Ok);   // all granted anyway
        const auto list = repo.lista();
        // lista gives pairs of name and id, with ADMIN first.
        QCOMPARE(list.first().first, AdminName);
        auto admin = repo.leer(list.first().second);
        QVERIFY(admin);
        QCOMPARE(admin->derechos, todos(true));
        // Modifying ADMIN changes its password to "b" but keeps every right.
        QCOMPARE(repo.guardar(false, AdminName, "b", "b", todos(false)), Check::Ok);
        QCOMPARE(repo.leer(list.first().second)->derechos, todos(true));
        QCOMPARE(repo.leer(list.first().second)->pass, QStringLiteral("b"));
        // ADMIN cannot be deleted, and the list keeps its single entry.
        QVERIFY(!repo.borrar(AdminName));
        QCOMPARE(repo.lista().size(), 1);

        // Schemes: insert, overwrite, read back, names with a quote.
        Derechos67 d = todos(false);
        d[0] = d[30] = d[66] = true;
        repo.guardarEsquema("Turno de l'tarde", d);
        // Scheme names match regardless of case, so the upper-case form finds the scheme.
        QVERIFY(repo.existeEsquema("TURNO DE L'TARDE"));
        QCOMPARE(*repo.leerEsquema("Turno de l'tarde"), d);
        d[5] = true;
        // Saving under an existing name overwrites it: one scheme remains, and it now includes
        // right 5.
        repo.guardarEsquema("Turno de l'tarde", d);
        QCOMPARE(repo.esquemas().size(), 1);
        QCOMPARE(*repo.leerEsquema("Turno de l'tarde"), d);
        // An unknown scheme reads as empty.
        QVERIFY(!repo.leerEsquema("otro"));
    }

    // A right removed here is refused by the console's and this program's checks at the next
    // check, without a restart.
    void rightsSeenAtOnce_data() { orvtest::addEngineRows(); }
    void rightsSeenAtOnce()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        OperadoresRepo repo(t.db());
        QCOMPARE(repo.guardar(true, "ANA", "", "", todos(true)), Check::Ok);
        // With every right, both the console's Cuentas check and this program's check 4 allow.
        QVERIFY(decidirPermiso(t.db(), "ANA", RightsCheck::Cuentas, 0, false).allowed);
        QVERIFY(tienePermiso(t.db(), "ANA", 4, nullptr).allowed);
        Derechos67 d = todos(true);
        d[8] = false;    // CUEADD
        d[34] = false;   // CONFTAR
        QCOMPARE(repo.guardar(false, "ANA", "", "", d), Check::Ok);
        QVERIFY(!decidirPermiso(t.db(), "ANA", RightsCheck::Cuentas, 0, false).allowed);
        // Check 4 is refused once rights 8 and 34 are cleared. The refusal is to be shown, and its
        // message opens with the name and a blank line.
        const PermisoConfig p = tienePermiso(t.db(), "ANA", 4, nullptr);
        QVERIFY(!p.allowed);
        QVERIFY(p.showRefusal);
        QVERIFY(p.message.startsWith("ANA:\n\n"));
        QVERIFY(tienePermiso(t.db(), "ANA", 11, nullptr).allowed);    // above 10: allowed
        QVERIFY(!tienePermiso(t.db(), "NADIE", 1, nullptr).allowed);  // no row: refused
        QVERIFY(!tienePermiso(t.db(), "NADIE", 1, nullptr).showRefusal);
        // No access right: the login of this program refuses.
        d[30] = false;
        QCOMPARE(repo.guardar(false, "ANA", "", "", d), Check::Ok);
        QCOMPARE(checkLogin(t.db(), "ANA", "", AccessRight::Configuration), LoginResult::NoRight);
        repo.borrar("ANA");
        QVERIFY(!repo.existe("ANA"));
    }

    void links()
    {
        QCOMPARE(consolaLinks().size(), 12);
        // The operators link shows only for the exact upper-case name ADMIN.
        QVERIFY(veEnlaceOperadores("ADMIN"));
        QVERIFY(!veEnlaceOperadores("admin"));
        // Only the tax-free, account and code links save without a restart notice.
        QStringList noNotice;
        for (const ConsolaLink &l : consolaLinks())
            if (!l.restartNotice)
                noNotice << l.name;
        QCOMPARE(noNotice, (QStringList{"JvLabel2", "JvLabel3", "JvLabel7", "JvLabel11", "JvLabel12"}));
        // Arguments 2 and 1 give language 3 and mark a change, while 0 and 1 report no change.
        const IdiomaSync s = sincronizarIdioma(2, 1);
        QCOMPARE(s.language, 3);
        QVERIFY(s.changed);
        QVERIFY(!sincronizarIdioma(0, 1).changed);
    }
};

QTEST_GUILESS_MAIN(TstOperadores)
#include "tst_operadores.moc"
