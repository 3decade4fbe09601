// Quick accounts through the keypad as the console installs it: the login cards print one per
// account on the login-card printer (a folder: one PDF per job; a file: one PDF of every card), each with its login; with no
// login-card printer set the operator is warned once and the accounts stand.
#include <QtTest>
#include <QTableWidget>
#include <QToolButton>
#include <QPushButton>
#include "common/TestDb.h"
#include "common/VentanaConsola.h"
#include "console/grid/ui/AccionesPanel.h"
#include "console/grid/ui/GridConsole.h"
#include "console/grid/ui/RejillaVista.h"
#include "console/keypad/TarjetasLogin.h"
#include "platform/Translator.h"
#include "console/keypad/ui/TFrmOpen.h"
#include "console/keypad/ui/TecladoConsola.h"
#include "console/app/PuestosSubsystems.h"
#include "common/FakeClock.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/report/ReportTestTools.h"

using namespace orv;

namespace {

struct Sala {
    orvtest::TestDb base{DbEngine::SQLite, orvtest::TestDb::Seeded};
    FakeClock clock{QDateTime(QDate(2026, 1, 5), QTime(10, 0))};
    QTemporaryDir logs;
    PuestosSubsystems subs{[this] { return &base.db(); }, &clock, logs.path()};
    orvtest::VentanaPaneles v;
    std::unique_ptr<GridConsole> grid;

    Sala()
    {
        // An operator "ADMIN" holds every right (creating accounts among them).
        base.db().exec(QStringLiteral("INSERT INTO operadores (NOMBRE) VALUES ('ADMIN')"));
        base.db().exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (1, '10.0.0.1', 'PC1', 0, 11, 0)"));
        GridConsole::Entorno env;
        env.database = [this] { return &base.db(); };
        env.iconoEstado = [](int) { return QPixmap(16, 16); };
        grid = std::make_unique<GridConsole>(&v.win, subs, env);
        grid->setPermiso([](int) { return true; });
        // As the main window installs it: the cards are the keypad's own printing.
        EntornoTeclado teclado;
        teclado.database = env.database;
        teclado.operador = [] { return QStringLiteral("ADMIN"); };
        InstalarTeclado(*grid, subs, teclado, &v.win);
        QVERIFY(orvtest::ArrancarPuestos(subs, [this] { return &base.db(); }));
        v.win.show();
    }
    // Opens the keypad on station 1 and asks for n quick accounts with their cards.
    void cuentasRapidas(int n)
    {
        RejillaVista *rv = grid->vista();
        QTest::mouseClick(rv->viewport(), Qt::LeftButton, {}, rv->visualRect(rv->model()->index(0, 0)).center());
        bool visto = false;
        QTimer::singleShot(0, [&] { pulsar(n, &visto); });
        grid->panelAcciones()->boton(AccionPuesto::AbrirPuesto)->click();
        QVERIFY(visto);
    }
    static void pulsar(int n, bool *visto)
    {
        auto *f = qobject_cast<TFrmOpen *>(QApplication::activeModalWidget());
        if (!f) {
            QTimer::singleShot(0, [n, visto] { pulsar(n, visto); });
            return;
        }
        *visto = true;
        auto tecla = [f](const QString &name) { f->findChild<QToolButton *>(name)->click(); };
        f->grid()->setCurrentCell(3, 0);   // the fourth option: quick accounts
        tecla(QStringLiteral("T_Intro"));
        tecla(QStringLiteral("T%1").arg(n));
        tecla(QStringLiteral("T_Intro"));   // the accounts are made and listed
        tecla(QStringLiteral("T_Intro"));   // print the cards? the first row, yes
        tecla(QStringLiteral("T_Intro"));
        if (f->isVisible())
            f->reject();
    }
    QStringList logins()
    {
        QStringList out;
        Query q = base.db().query(QStringLiteral("SELECT login FROM cuentas ORDER BY login"));
        q.exec();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

} // namespace

class TstTarjetasLogin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        ProgramPaths::setHome(home_.path());
    }
    void cleanup() { MessageBox::setHook({}); }
    void oneCardPerAccount();
    void batchToOneFile();
    void noPrinterChosenWarnsOnce();
    void cardFilled();

private:
    QTemporaryDir home_;
};

void TstTarjetasLogin::oneCardPerAccount()
{
    Sala s;
    QTemporaryDir out(QStringLiteral("/tmp/tl-XXXXXX"));
    s.base.db().exec(QStringLiteral("UPDATE opciones SET impresora_season_tick = ?"), {out.path()});
    QStringList boxes;
    MessageBox::setHook([&](const MessageBox::Request &r) { boxes << r.text; return MessageBox::Answer::Ok; });
    s.cuentasRapidas(3);
    QCOMPARE(boxes, QStringList());
    const QStringList logins = s.logins();
    QCOMPARE(logins.size(), 3);
    const QStringList pdfs = QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    QCOMPARE(pdfs.size(), 3);
    QStringList printed;
    for (const QString &f : pdfs) {
        const QString pdf = out.path() + u'/' + f;
        QCOMPARE(reporttest::pdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Season login"));
        QCOMPARE(reporttest::pdfPages(pdf), 1);
        const QString text = reporttest::pdfText(pdf);
        for (const QString &l : logins)
            if (text.contains(l))
                printed << l;
    }
    printed.sort();
    QCOMPARE(printed, logins);   // each card its own account
}

// A file as the login-card printer: the batch is one document with a page per card, not the last
// card alone.
void TstTarjetasLogin::batchToOneFile()
{
    Sala s;
    QTemporaryDir out(QStringLiteral("/tmp/tl-XXXXXX"));
    const QString pdf = out.path() + QStringLiteral("/tarjetas.pdf");
    s.base.db().exec(QStringLiteral("UPDATE opciones SET impresora_season_tick = ?"), {pdf});
    QStringList boxes;
    MessageBox::setHook([&](const MessageBox::Request &r) { boxes << r.text; return MessageBox::Answer::Ok; });
    s.cuentasRapidas(3);
    QCOMPARE(boxes, QStringList());
    QCOMPARE(reporttest::pdfPages(pdf), 3);
    const QString text = reporttest::pdfText(pdf);
    const QStringList logins = s.logins();
    QCOMPARE(logins.size(), 3);
    for (const QString &l : logins)
        QVERIFY2(text.contains(l), qPrintable(l + u'\n' + text));
}

void TstTarjetasLogin::noPrinterChosenWarnsOnce()
{
    Sala s;
    s.base.db().exec(QStringLiteral("UPDATE opciones SET impresora_season_tick = ''"));
    QList<MessageBox::Request> boxes;
    MessageBox::setHook([&](const MessageBox::Request &r) { boxes << r; return MessageBox::Answer::Ok; });
    s.cuentasRapidas(2);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().icon, MessageBox::Icon::Warning);
    QCOMPARE(s.logins().size(), 2);   // the accounts stand
}

void TstTarjetasLogin::cardFilled()
{
    CuentasRapidasHechas c;
    c.logins = {QStringLiteral("1001ABC")};
    c.passwords = {QStringLiteral("4321")};
    c.vista.total = Money::fromUnits(5);
    QTemporaryDir out(QStringLiteral("/tmp/tl-XXXXXX"));
    const QString pdf = out.path() + QStringLiteral("/card.pdf");
    QVERIFY(ImprimirTarjetasLogin(c, pdf, QDateTime(QDate(2026, 1, 5), QTime(18, 4, 9))).ok());
    const QString text = reporttest::pdfText(pdf);
    for (const QString &s : {QStringLiteral("1001ABC"), QStringLiteral("4321"), QStringLiteral("5,00 €"), QStringLiteral("5/1/26 18:04:09")})
        QVERIFY2(text.contains(s), qPrintable(s + u'\n' + text));
    // In an English venue the card's own words are English (the console's language file).
    Translator ingles;
    QVERIFY(ingles.loadFile(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/FrmMain.sil")));
    ingles.setLanguage(2);
    QVERIFY(ImprimirTarjetasLogin(c, pdf, QDateTime(QDate(2026, 1, 5), QTime(18, 4, 9)), QLocale(), &ingles).ok());
    const QString en = reporttest::pdfText(pdf);
    for (const QString &s : {QStringLiteral("Login card"), QStringLiteral("User:"), QStringLiteral("Password:"), QStringLiteral("1001ABC")})
        QVERIFY2(en.contains(s), qPrintable(s + u'\n' + en));
    QVERIFY2(!en.contains(QStringLiteral("Contraseña")), qPrintable(en));
    // A broken card template is a failure naming the file, not a crash.
    QDir(home_.path()).mkpath(QStringLiteral("reports"));
    QFile f(home_.path() + QStringLiteral("/reports/seasonlogin.rtm"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<report format=\"orvenda-report\" version=\"1\"><band kind=\"nope\"/></report>");
    f.close();
    const report::PrintOutcome r = ImprimirTarjetasLogin(c, pdf, QDateTime::currentDateTime());
    QCOMPARE(r.result, report::PrintOutcome::Failed);
    QVERIFY(r.error.contains(QStringLiteral("seasonlogin.rtm")));
    QFile::remove(f.fileName());
}

QTEST_MAIN(TstTarjetasLogin)
#include "tst_tarjetas_login.moc"
