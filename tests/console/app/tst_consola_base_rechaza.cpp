// The console as main.cpp assembles it on a database that takes no writes, on both engines: its
// start says so in the operator's language (Spanish or English, as config.ini names it), and a new
// account added from the accounts bar ("Añadir") is refused with a clear sentence, never the
// engine's text or the statement.
#include <QApplication>
#include "common/ConsolaMontada.h"
#include "common/CajaInesperada.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/accounts/ui/TFrmModusr.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

using namespace orv;

namespace {

// One station, a fixed tariff of 6 per hour and an operator named ADMIN. It runs while the
// database still takes writes, so these inserts go through.
void prepararBase(orvtest::TestDb &b)
{
    Database &db = b.db();
    db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (1, '10.0.0.1', 'PC1', 0, 11, 0)"));
    db.exec(QStringLiteral("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', ?, 0, 0)"),
            {Dialect::moneyValue(Money::fromUnits(6))});
    db.exec(QStringLiteral("INSERT INTO operadores (nombre) VALUES ('ADMIN')"));
}

// Turns writes off through the test's connection, with the engine's own switch:
// default_transaction_read_only on PostgreSQL, query_only on SQLite. Callers run it after
// prepararBase, and in addAccountOnReadOnlyDatabase only after the console has started.
void soloLectura(orvtest::TestDb &b)
{
    b.db().exec(b.engine() == DbEngine::PostgreSQL ? QStringLiteral("SET default_transaction_read_only = on")
                                                   : QStringLiteral("PRAGMA query_only = ON"));
}

} // namespace

// Every message box goes to cajas_ instead of the screen, so a test can count the boxes and read
// their text and caption.
class TstConsolaBaseRechaza : public QObject {
    Q_OBJECT
    orvtest::CajasVistas<MessageBox::Request> cajas_;
private slots:
    void initTestCase()
    {
        // Answering Ok at once means no box waits for a click and the test never blocks on one.
        MessageBox::setHook([this](const MessageBox::Request &r) {
            cajas_ << r;
            return MessageBox::Answer::Ok;
        });
    }
    void cleanupTestCase() { MessageBox::setHook({}); }
    // After each test function, the boxes recorded are handed to sinCajasSinMirar.
    void cleanup() { orvtest::sinCajasSinMirar(cajas_); }
    // Emptied before each row, so its counts only see the boxes that row raised.
    void init() { cajas_.clear(); }

    void startOnReadOnlyDatabase_data()
    {
        QTest::addColumn<orv::DbEngine>("engine");
        // This value is written to config.ini as Language. In the rows, 1 gives the Spanish text
        // and the caption "Atención", and 2 gives the English ones.
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("texto");
        QTest::newRow("SQLite") << DbEngine::SQLite << 1
                                << QStringLiteral("La base de datos no admite cambios: la consola no puede registrar las sesiones en ella.");
        QTest::newRow("SQLite, English") << DbEngine::SQLite << 2
                                         << QStringLiteral("The database takes no changes: the console cannot record sessions in it.");
        QTest::newRow("PostgreSQL, English") << DbEngine::PostgreSQL << 2
                                             << QStringLiteral("The database takes no changes: the console cannot record sessions in it.");
    }
    void startOnReadOnlyDatabase()
    {
        QFETCH(int, idioma);
        QFETCH(QString, texto);
        ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
        prepararBase(b);
        soloLectura(b);
        orvtest::ConsolaMontada c(b);
        // It is written before arrancar so that the start already reads the operator's language.
        IniFile(c.home.path() + QStringLiteral("/database/config.ini")).writeInt(QStringLiteral("Language"), QStringLiteral("Language"), idioma);
        QVERIFY(!c.arrancar());
        QCOMPARE(cajas_.size(), 1);
        QCOMPARE(cajas_.at(0).text, texto);
        QCOMPARE(cajas_.at(0).caption, idioma == 1 ? QStringLiteral("Atención") : QStringLiteral("Attention"));
    }

    void addAccountOnReadOnlyDatabase_data() { orvtest::addEngineRows(); }
    void addAccountOnReadOnlyDatabase()
    {
        ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
        prepararBase(b);
        orvtest::ConsolaMontada c(b);
        QVERIFY(c.arrancar());
        // Counted while writes still work; after the refusal, the count must be the same.
        const int cuentas = b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas")).toInt();
        soloLectura(b);
        // "Añadir" on the accounts bar: the new login's number is drawn from the options row.
        PaginaCuentas *p = c.w->paginaCuentas();
        bool editor = false;
        // This runs from the event loop, inside any modal loop the trigger starts. If the account
        // editor shows, it is rejected and editor is set, so the test fails instead of hanging.
        QTimer::singleShot(0, [&] {
            if (auto *d = qobject_cast<TFrmModusr *>(QApplication::activeModalWidget())) {
                editor = true;
                d->reject();
            }
        });
        // The bar's first action is "Añadir".
        p->barraArriba()->actions().at(0)->trigger();
        QVERIFY(!editor);
        QCOMPARE(cajas_.size(), 1);
        const QString m = cajas_.at(0).text;
        QVERIFY2(m.startsWith(QStringLiteral("La base de datos no admite cambios")), qPrintable(m));
        QVERIFY2(m.contains(QStringLiteral("La operación no se ha hecho.")), qPrintable(m));
        // The sentence must not show the table's name or the engine's own word for the refusal.
        QVERIFY2(!m.contains(QStringLiteral("opciones"), Qt::CaseInsensitive) && !m.contains(QStringLiteral("readonly")),
                 qPrintable(m));
        // Writes are on again; the count that follows must still match the one taken before
        // "Añadir".
        b.db().exec(b.engine() == DbEngine::PostgreSQL ? QStringLiteral("SET default_transaction_read_only = off")
                                                       : QStringLiteral("PRAGMA query_only = OFF"));
        QCOMPARE(b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas")).toInt(), cuentas);
    }
};

// QTEST_MAIN creates the application object and runs the slots in the order they are declared.
QTEST_MAIN(TstConsolaBaseRechaza)
#include "tst_consola_base_rechaza.moc"
