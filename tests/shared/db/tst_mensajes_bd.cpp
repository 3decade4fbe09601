// What the operator reads when the database stops an action: the engines' faults told apart by
// kind on both engines (a lock, a read-only database, a refused change), and each kind said in
// the program's language without the engine's text or the statement.
#include "common/TestDb.h"
#include "platform/ProgramLanguage.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/db/MensajesBD.h"
#include <QtTest>

using namespace orv;

// These declarations let the fault kind and the action travel through the QTest data columns that
// messages_data fills and messages reads with QFETCH.
Q_DECLARE_METATYPE(orv::DbError::Kind)
Q_DECLARE_METATYPE(orv::AccionBD)

namespace {

// The fault a statement met, or none.
std::optional<DbError> fallo(const std::function<void()> &f)
{
    // Runs the statement and hands back a copy of the DbError it throws, or nullopt when it
    // succeeds, so QVERIFY(e) fails if the engine accepted what it should refuse; exceptions of
    // other types are not caught here and end the test.
    try {
        f();
    } catch (const DbError &e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

// Each _data slot adds one row per engine, so kindsOfTheEngines runs on both, while messages
// builds its faults by hand and touches no database.
class TstMensajesBD : public QObject {
    Q_OBJECT
private slots:
    // Set once before any row, so every ProgramLanguage::apply call in messages finds the
    // installed language files under this folder.
    void initTestCase()
    {
        // The programs' folder, where the language files are installed.
        ProgramPaths::setHome(qEnvironmentVariable("ORV_BIN_DIR"));
    }
    void cleanupTestCase()
    {
        // Clearing the folder and putting Spanish back as language 1 undoes whatever language the
        // last row of messages applied.
        ProgramPaths::setHome({});
        ProgramLanguage::apply(QStringLiteral("Español"), 1);
    }

    void kindsOfTheEngines_data() { orvtest::addEngineRows(); }
    void kindsOfTheEngines()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        Database &db = t.db();
        const bool pg = t.engine() == DbEngine::PostgreSQL;

        // A repeated unique value.
        db.exec(QStringLiteral("INSERT INTO bonos (codigo, descripcion) VALUES ('B1', 'uno')"));
        // 'b1' differs from 'B1' only in case, so the row counts on the bonos code being unique
        // regardless of case on both engines.
        auto e = fallo([&] { db.exec(QStringLiteral("INSERT INTO bonos (codigo, descripcion) VALUES ('b1', 'otro')")); });
        QVERIFY(e);
        QCOMPARE(e->kind(), DbError::Kind::Constraint);

        // Another program holds the write lock.
        auto otra = t.connect();
        if (pg) {
            otra->exec(QStringLiteral("BEGIN"));
            otra->exec(QStringLiteral("LOCK TABLE contador IN EXCLUSIVE MODE"));
        } else {
            otra->exec(QStringLiteral("BEGIN IMMEDIATE"));
        }
        // A short lock wait makes the UPDATE give up on the held lock quickly, so the fault comes
        // back as Busy instead of the test stalling.
        db.setLockWait(100);
        e = fallo([&] { db.exec(QStringLiteral("UPDATE contador SET num_ticket = num_ticket + 1")); });
        // The lock is released before any check, because a failing QVERIFY returns from the slot
        // at once.
        otra->exec(QStringLiteral("ROLLBACK"));
        QVERIFY(e);
        QCOMPARE(e->kind(), DbError::Kind::Busy);

        // A database that takes no writes.
        db.exec(pg ? QStringLiteral("SET default_transaction_read_only = on") : QStringLiteral("PRAGMA query_only = ON"));
        // Setting idioma to itself changes no value but is still a write, so it meets the
        // read-only refusal without altering the row.
        e = fallo([&] { db.exec(QStringLiteral("UPDATE opciones SET idioma = idioma")); });
        QVERIFY(e);
        QCOMPARE(e->kind(), DbError::Kind::ReadOnly);
        const QString m = mensajeBD(*e);
        QVERIFY2(m.startsWith(QStringLiteral("La base de datos no admite cambios")), qPrintable(m));
        // The message must not echo the table named in the statement.
        QVERIFY2(!m.contains(QStringLiteral("opciones"), Qt::CaseInsensitive), qPrintable(m));
    }

    // Each row gives a kind, an action, a language number (1 is Spanish, 2 English, as messages
    // maps them) and the fragments that must all appear in the message.
    void messages_data()
    {
        QTest::addColumn<DbError::Kind>("kind");
        QTest::addColumn<AccionBD>("accion");
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("parts");
        // Both sale texts are used by the AccionBD::Venta rows: for a sale the message says it
        // stays open, whether the kind is ReadOnly or Busy.
        const QString venta = QStringLiteral("La venta no se ha grabado y sigue abierta con sus líneas.");
        const QString sale = QStringLiteral("The sale was not recorded and stays open with its lines.");
        QTest::newRow("busy") << DbError::Kind::Busy << AccionBD::Operacion << 1
                              << QStringList{"La base de datos está ocupada por otro programa.", "La operación no se ha hecho.",
                                             "Vuelva a intentarlo dentro de un momento."};
        QTest::newRow("busy, English") << DbError::Kind::Busy << AccionBD::Operacion << 2
                                       << QStringList{"The database is busy with another program.", "The operation was not done."};
        QTest::newRow("away") << DbError::Kind::Unreachable << AccionBD::Operacion << 1
                              << QStringList{"No se puede acceder a la base de datos.", "La operación no se ha hecho."};
        QTest::newRow("away, English") << DbError::Kind::Unreachable << AccionBD::Operacion << 2
                                       << QStringList{"The database cannot be reached.", "Try again once it can be reached."};
        QTest::newRow("read-only sale") << DbError::Kind::ReadOnly << AccionBD::Venta << 1
                                        << QStringList{"La base de datos no admite cambios", venta};
        QTest::newRow("read-only sale, English") << DbError::Kind::ReadOnly << AccionBD::Venta << 2
                                                 << QStringList{"The database takes no changes", sale};
        QTest::newRow("busy sale") << DbError::Kind::Busy << AccionBD::Venta << 1
                                   << QStringList{venta, "Pulse [F2] para grabarla de nuevo"};
        QTest::newRow("refused, English") << DbError::Kind::Constraint << AccionBD::Operacion << 2
                                          << QStringList{"The database refused the change", "Check the data and try again."};
        QTest::newRow("other") << DbError::Kind::Other << AccionBD::Operacion << 1
                               << QStringList{"La base de datos ha devuelto un error.",
                                              "El detalle queda en el registro del programa."};
    }
    void messages()
    {
        QFETCH(DbError::Kind, kind);
        QFETCH(AccionBD, accion);
        QFETCH(int, language);
        QFETCH(QStringList, parts);
        // Only 1 chooses Spanish; any other number chooses English, and the number is passed on as
        // well.
        ProgramLanguage::apply(language == 1 ? QStringLiteral("Español") : QStringLiteral("English"), language);
        // A text no kind is told from, so each row has the kind it names.
        const DbError e(QStringLiteral("engine says no\nUPDATE opciones SET idioma = ?"), kind);
        const QString m = mensajeBD(e, accion);
        for (const QString &p : parts)
            QVERIFY2(m.contains(p), qPrintable(m));
        QVERIFY2(!m.contains(QStringLiteral("engine says")) && !m.contains(QStringLiteral("UPDATE")), qPrintable(m));
        // Any other exception keeps its own text; a DbError caught as one is still told by kind.
        QCOMPARE(mensajeError(std::runtime_error("Importe fuera de límites")), QStringLiteral("Importe fuera de límites"));
        // The cast hides the static type, so equality with m shows mensajeError finds the DbError
        // behind a std::exception reference and passes the action on.
        QCOMPARE(mensajeError(static_cast<const std::exception &>(e), accion), m);
    }
};

// Runs the slots with a core application and no GUI.
QTEST_GUILESS_MAIN(TstMensajesBD)
#include "tst_mensajes_bd.moc"
