// The console brought up the way an operator does it, offscreen: a demo database made by venue-db,
// the real login dialog answered through its controls, the start sequence on SQLite, and the close.
#include "console/app/ui/ConsoleApplication.h"
#include "console/app/ConsoleData.h"
#include "console/app/PuestosSubsystems.h"
#include "console/grid/RejillaPuestos.h"
#include "console/grid/ui/GridConsole.h"
#include "shared/login/ui/ProgramLogin.h"
#include "console/app/ui/TFrmMain.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include <QSqlRecord>
#include "shared/db/Database.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include "common/CajaInesperada.h"

using namespace orv;

// Shared state for the one test below: home_ is the temporary home directory for the whole run,
// db_ is the database file and boxes_ collects every message box text.
class TstConsoleLogin : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    // Path of the SQLite file that venue-db builds in initTestCase. The same path is written to
    // config.ini as the only DBOFILES entry.
    QString db_;
    // cleanup hands these texts to orvtest::sinCajasSinMirar after each test. The test itself
    // requires the list to be empty once the console has started.
    orvtest::CajasVistas<QString> boxes_;
private slots:
    void initTestCase()
    {
        // venue-db is found through ORV_BIN_DIR. If it has not been built, the whole case is
        // skipped rather than failed.
        const QString venueDb = qEnvironmentVariable("ORV_BIN_DIR") + "/venue-db";
        if (!QFile::exists(venueDb))
            QSKIP("venue-db is not built");
        // The home is set before any path is asked for, so that configIni() and the database and
        // language folders all resolve inside the temporary directory.
        ProgramPaths::setHome(home_.path());
        QDir(home_.path()).mkpath("database");
        QDir(home_.path()).mkpath("language");
        const QString src = qEnvironmentVariable("ORV_SOURCE_DIR") + "/resources/language/";
        for (const QString &f : QDir(src).entryList({"*.sil"}))
            QFile::copy(src + f, home_.path() + "/language/" + f);
        db_ = home_.path() + "/database/venue.db";
        // "create" runs before "demo" so that the demo venue is written into a database that
        // already exists. "clave" is the admin password the answering timer types later. Each run
        // gets 30 s, and a nonzero exit fails with the process's stderr as the message.
        for (const QStringList &args : {QStringList{"create", "--sqlite", db_, "--admin-password", "clave"},
                                        QStringList{"demo", "--sqlite", db_}}) {
            QProcess p;
            p.start(venueDb, args);
            QVERIFY(p.waitForFinished(30000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        }
        // Type 0 and the single DBOFILES entry point the login's connection choice at db_.
        IniFile ini(ProgramPaths::configIni());
        ini.writeInt("CONNECTION", "TYPE", 0);
        ini.rewriteList("DBOFILES", {db_});
        // Every box is answered Ok so that no modal dialog blocks the offscreen run. Its text is
        // kept so the test can fail on any box that appeared.
        MessageBox::setHook([this](const MessageBox::Request &r) { boxes_ << r.text; return MessageBox::Answer::Ok; });
    }
    void cleanup() { orvtest::sinCajasSinMirar(boxes_); }
    void cleanupTestCase()
    {
        MessageBox::setHook({});
        ProgramPaths::setHome({});
    }

    void operatorLogsInAndTheConsoleStarts()
    {
        // The login, data, subsystems and window are wired together. Data and subsystems read the
        // database through the lambda on each call, so they see whatever the login holds at that
        // moment.
        AccesoLogin login(AccessRight::Console, 1);
        auto database = [&login]() -> Database * { return login.database().get(); };
        SqlConsoleData data(database);
        PuestosSubsystems subs(database);
        subs.setOperador([&login] { return login.operatorName(); });
        TFrmMain w(subs, data, login);
        int ended = -1;
        w.setTerminate([&](int c) { ended = c; });
        // Port 0 lets the system choose a free port, so the test never collides with a running
        // console.
        w.startup().setPort(0);

        // Answer the dialog as an operator would: connect, then name and password.
        QDialog *dlg = login.dialog();
        // Counts the OK clicks. At least two are expected, because both a connection page and the
        // operator page must be passed.
        int step = 0;
        QTimer answer;
        answer.setInterval(50);
        // Every 50 ms, while the dialog is visible, the timer fills ADMIN and the password if the
        // dialog is on page Tab2. On any other page it accepts what is shown. In both cases it
        // then presses OK.
        connect(&answer, &QTimer::timeout, this, [&] {
            if (!dlg->isVisible())
                return;
            auto *pages = dlg->findChild<QStackedWidget *>("Pages");
            auto *ok = dlg->findChild<QAbstractButton *>("BtnOK");
            const bool onOperatorPage = pages->currentWidget()->objectName() == "Tab2";
            if (onOperatorPage) {
                dlg->findChild<QComboBox *>("cmb_user")->setCurrentText("ADMIN");
                dlg->findChild<QLineEdit *>("pass")->setText("clave");
            }
            ++step;
            ok->click();
        });
        answer.start();
        w.show();
        // The start runs from the window's own timers, so the test polls for a result for up to 15
        // s.
        QTRY_VERIFY_WITH_TIMEOUT(w.startResult().has_value(), 15000);
        answer.stop();
        QVERIFY2(boxes_.isEmpty(), qPrintable(boxes_.join('\n')));
        QCOMPARE(*w.startResult(), ConsoleStartup::Result::Started);
        QVERIFY(step >= 2);
        QCOMPARE(w.statusPanel(0)->text(), QStringLiteral("Operador: ADMIN"));
        QVERIFY(w.startup().server()->isListening());
        QVERIFY(subs.hasStationList());
        // Every station of the demo venue is in the grid.
        const int rows = login.database()->scalar("SELECT COUNT(*) FROM puestos").toInt();
        QVERIFY(rows > 0);
        QCOMPARE(subs.stationCount(), rows);
        QCOMPARE(w.gridConsole()->rejilla().filasPuestos(), rows);
        // Both settings are derived from the options row during the start, so positive values show
        // that the row was read.
        QVERIFY(consoleSettings().IntervaloPing > 0);
        QVERIFY(consoleSettings().PasoRedondeo > Money());

        // Closing stops the socket and writes the FrmMain layout section. It does not call the
        // terminate callback, so ended stays at -1.
        w.close();
        QVERIFY(!w.startup().server()->isListening());
        QVERIFY(IniFile(ProgramPaths::configIni()).hasSection("FrmMain"));
        QCOMPARE(ended, -1);
    }
};

int main(int argc, char **argv)
{
    // The test runs inside the console's own application class, which the window and the
    // message-box path are built on.
    ConsoleApplication app(argc, argv);
    app.setApplicationDisplayName("Orvenda 2008");
    TstConsoleLogin t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_console_login.moc"
