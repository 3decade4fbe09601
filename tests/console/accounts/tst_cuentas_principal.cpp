// The accounts page as the program assembles it: the main window built as main() builds it (the
// station subsystems, the data module, a login with a real database), started, then a real click
// on the codes tab and on its "new" button; the status bar shows the totals before and after.
#include <QtTest>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include <QSqlRecord>
#include "common/TestDb.h"
#include "common/CajaInesperada.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/app/ConsoleData.h"
#include "shared/login/ui/ProgramLogin.h"
#include "console/app/ui/TFrmMain.h"
#include "console/app/PuestosSubsystems.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"

using namespace orv;

namespace {

// A login that succeeds at once, names ADMIN as its operator and hands every caller the database
// it was built with.
class Login : public ProgramLogin {
public:
    explicit Login(std::shared_ptr<Database> db) : db_(std::move(db)) {}
    bool exec(bool) override { return true; }
    QString operatorName() const override { return QStringLiteral("ADMIN"); }
    std::shared_ptr<Database> database() const override { return db_; }
private:
    std::shared_ptr<Database> db_;
};

} // namespace

class TstCuentasPrincipal : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    // Every message box the window raises lands here through the hook set in initTestCase.
    orvtest::CajasVistas<MessageBox::Request> boxes_;
private slots:
    void initTestCase()
    {
        // The program's home is a temporary folder, so config and language files come only from
        // what is copied into it below.
        ProgramPaths::setHome(home_.path());
        QDir(home_.path()).mkpath(QStringLiteral("database"));
        QDir(home_.path()).mkpath(QStringLiteral("language"));
        const QString src = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/");
        QFile::copy(src + QStringLiteral("FrmMain.sil"), home_.path() + QStringLiteral("/language/FrmMain.sil"));
        // Each box is recorded and answered Yes, so none blocks the test waiting for a click.
        MessageBox::setHook([this](const MessageBox::Request &r) { boxes_ << r; return MessageBox::Answer::Yes; });
    }
    // After each run, the recorded boxes are handed to sinCajasSinMirar.
    void cleanup() { orvtest::sinCajasSinMirar(boxes_); }
    void cleanupTestCase()
    {
        // The hook and home are cleared so they do not outlive this test object.
        MessageBox::setHook({});
        ProgramPaths::setHome({});
    }
    // The test runs once for each row addEngineRows adds.
    void clickOnTheTabAndNew_data() { orvtest::addEngineRows(); }
    void clickOnTheTabAndNew();
};

void TstCuentasPrincipal::clickOnTheTabAndNew()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &base = t.db();
    base.exec(QStringLiteral("INSERT INTO bonos (codigo, descripcion, precio, tiempo_bono) VALUES ('B60', 'Bono 1 hora', 20000, 60)"));
    // The options name B60 as the voucher for new codes; its 60 minutes become the 3600 seconds of
    // bonotiempo checked after the click.
    base.exec(QStringLiteral("UPDATE opciones SET op3_3 = 1, ini_time_cod = 'B60', op3_2 = 0"));
    // One account and no codes, so at start the accounts total ends in 1 and the codes total ends
    // in 0.
    base.exec(QStringLiteral("INSERT INTO cuentas (login, nombre, tipo) VALUES ('ANA', 'Ana', '0')"));
    base.exec(QStringLiteral("INSERT INTO operadores (NOMBRE) VALUES ('ADMIN')"));
    // The window gets its own connection through the shared pointer; base stays with the test for
    // the checks.
    std::shared_ptr<Database> db(t.connect().release());
    Login login(db);
    // Data and subsystems reach the database through this lambda each time, always through the
    // login.
    auto database = [&login]() -> Database * { return login.database().get(); };
    SqlConsoleData data(database);
    PuestosSubsystems subs(database);
    subs.setOperador([&login] { return login.operatorName(); });
    {
        TFrmMain w(subs, data, login);
        // An empty handler, so a terminate request does nothing in the test.
        w.setTerminate([](int) {});
        w.startup().setPort(0);
        w.show();
        // Startup finishes after show(), so the result is polled for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(w.startResult().has_value(), 10000);
        QCOMPARE(*w.startResult(), ConsoleStartup::Result::Started);
        PaginaCuentas *p = w.paginaCuentas();
        QVERIFY(p);
        QVERIFY(p->isVisible());
        // the start shows both totals and the accounts tab
        QVERIFY(w.statusPanel(1)->text().endsWith(u'1'));
        QVERIFY(w.statusPanel(2)->text().endsWith(u'0'));
        QCOMPARE(p->loginActual(), QStringLiteral("ANA"));

        auto *tabs = w.findChild<QTabBar *>(QStringLiteral("JvTabCuentas"));
        QVERIFY(tabs);
        // A real click at the centre of the second tab, the codes tab.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QVERIFY(p->vistaCodigos());
        QCOMPARE(p->filas(), 0);
        BarraFluida *arriba = p->barraArriba();
        // The top bar's first action is its "new" button.
        QWidget *nuevo = arriba->boton(arriba->actions().at(0));
        QVERIFY(nuevo && nuevo->isVisible());
        QTest::mouseClick(nuevo, Qt::LeftButton);
        // made at once with the options' voucher: one code, its ticket, the totals
        QCOMPARE(p->filas(), 1);
        QVERIFY(w.statusPanel(2)->text().endsWith(u'1'));
        const QString code = p->loginActual();
        QCOMPARE(base.scalar(QStringLiteral("SELECT bonotiempo FROM cuentas WHERE login = ?"), {code}).toInt(), 3600);
        QCOMPARE(base.scalar(QStringLiteral("SELECT intropass FROM cuentas WHERE login = ?"), {code}).toInt(), 1);
        QCOMPARE(base.scalar(QStringLiteral("SELECT COUNT(*) FROM movcuentas WHERE cuenta = ?"), {code}).toInt(), 1);
        QCOMPARE(base.scalar(QStringLiteral("SELECT operador FROM ticket")).toString(), QStringLiteral("ADMIN"));
        w.close();
    }
}

QTEST_MAIN(TstCuentasPrincipal)
#include "tst_cuentas_principal.moc"
