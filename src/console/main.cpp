// The station console: one per user, a splash while it starts, the main window, the login.
#include "console/app/ui/ConsoleApplication.h"
#include "console/app/ConsoleData.h"
#include "console/app/ui/ConsoleLogin.h"
#include "console/stations/PuestosSubsystems.h"
#include "console/app/SingleInstance.h"
#include "console/app/ui/TFrmMain.h"
#include "console/app/ui/TFrmSplash.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/TerminationSignals.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <cstdio>
#include <csignal>
#include "platform/MessageBox.h"

using namespace orv;

namespace {

QElapsedTimer gClock;

// ORV_STARTUP_TRACE: the moments of the start on stderr, for the start-up benchmark.
void trace(const char *what)
{
    static const bool on = qEnvironmentVariableIsSet("ORV_STARTUP_TRACE");
    if (on) {
        std::fprintf(stderr, "orv-trace %s %lld\n", what, static_cast<long long>(gClock.nsecsElapsed() / 1000));
        std::fflush(stderr);
    }
}

// ORV_AUTOLOGIN="OPERATOR:PASSWORD": answers the login dialog through its controls (connect with
// what the dialog offers, then log the operator in). For demonstrations and measurements only.
class AutoLogin : public QObject {
public:
    AutoLogin(QDialog *dlg, QString user, QString password, bool answer = true)
        : QObject(dlg), dlg_(dlg), user_(std::move(user)), password_(std::move(password)), answer_(answer)
    {
        dlg->installEventFilter(this);
    }
protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            trace("login-shown");
            if (answer_)
                QTimer::singleShot(0, this, [this] { answer(); });
        }
        return false;
    }
private:
    void answer()
    {
        auto *pages = dlg_->findChild<QStackedWidget *>(QStringLiteral("Pages"));
        auto *ok = dlg_->findChild<QAbstractButton *>(QStringLiteral("BtnOK"));
        if (!pages || !ok || !dlg_->isVisible() || ++tries_ > 4)
            return;
        if (pages->currentWidget() && pages->currentWidget()->objectName() == QLatin1String("Tab2")) {
            if (auto *user = dlg_->findChild<QComboBox *>(QStringLiteral("cmb_user")))
                user->setCurrentText(user_);
            if (auto *pass = dlg_->findChild<QLineEdit *>(QStringLiteral("pass")))
                pass->setText(password_);
        }
        ok->click();
        if (dlg_->isVisible())
            QTimer::singleShot(0, this, [this] { answer(); });
    }
    QDialog *dlg_;
    QString user_, password_;
    bool answer_;
    int tries_ = 0;
};

// The login the main window uses, made once the main window exists.
struct DeferredLogin : ConsoleLogin {
    std::unique_ptr<AccesoLogin> impl;
    bool exec(bool soloOperador) override { return impl && impl->exec(soloOperador); }
    QString operatorName() const override { return impl ? impl->operatorName() : QString(); }
    std::shared_ptr<Database> database() const override { return impl ? impl->database() : nullptr; }
    void setLanguage(int n) override { if (impl) impl->setLanguage(n); }
    QDialog *dialog() override { return impl ? impl->dialog() : nullptr; }
};

} // namespace

int main(int argc, char **argv)
{
    gClock.start();
    ConsoleApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("Orvenda 2008"));
    app.setApplicationName(QStringLiteral("Orvenda"));

    SingleInstance instance(QStringLiteral("Tavrel"));
    if (!instance.acquire())
        return 0;

    const int language = IniFile(ProgramPaths::configIni()).readInt(QStringLiteral("Language"), QStringLiteral("Language"), 1);
    auto *splash = new TFrmSplash(language);
    setFrmSplash(splash);
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    // The login dialog is made after the main window, whose language it takes.
    DeferredLogin login;
    auto database = [&login]() -> Database * { return login.database().get(); };
    SqlConsoleData data(database);
    PuestosSubsystems subsystems(database);
    subsystems.setOperador([&login] { return login.operatorName(); });
    // ORV_CRASH_AT=antes|dentro|despues: the process kills itself at that moment of the first
    // session close that reaches it, as a power cut would (crash tests only).
    if (const QByteArray at = qgetenv("ORV_CRASH_AT"); !at.isEmpty())
        subsystems.puestos().setPuntoCierre([at](const char *punto) {
            if (at == punto)
                ::raise(SIGKILL);
        });
    TFrmMain frmMain(subsystems, data, login);
    bool okPort = false;
    const int port = qEnvironmentVariableIntValue("ORV_CONSOLE_PORT", &okPort);
    if (okPort && port > 0 && port < 65536)
        frmMain.startup().setPort(quint16(port));
    QObject::connect(&frmMain, &TFrmMain::loggedIn, [] { trace("login-ok"); });
    QObject::connect(&frmMain, &TFrmMain::startFinished, [](int r) {
        if (r == int(ConsoleStartup::Result::Started))
            trace("listening");
    });

    login.impl = std::make_unique<AccesoLogin>(frmMain.lenguaje().language());
    closeFrmSplash();
    const QString autoLogin = qEnvironmentVariable("ORV_AUTOLOGIN");
    if (!autoLogin.isEmpty()) {
        const int colon = autoLogin.indexOf(QLatin1Char(':'));
        new AutoLogin(login.dialog(), autoLogin.left(colon), colon < 0 ? QString() : autoLogin.mid(colon + 1));
    } else if (qEnvironmentVariableIsSet("ORV_STARTUP_TRACE")) {
        new AutoLogin(login.dialog(), QString(), QString(), false);   // traces only
    }

    // Stopped by the system (shutdown, kill, Ctrl+C, the terminal gone): close as the operator's
    // close does, so the stations are saved and the layout written, instead of losing whatever
    // changed since the last autosave.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &frmMain, [&frmMain] {
        // A dialog waiting for an answer runs its own loop: cancel it first (the login dialog
        // cancelled ends the program by itself).
        for (int i = 0; i < 8; ++i) {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                break;
            if (auto *dlg = qobject_cast<QDialog *>(modal))
                dlg->reject();
            else
                modal->close();
        }
        // Nobody is there to answer a box now: what the close has to say goes to the system's log.
        MessageBox::setHook([](const MessageBox::Request &r) {
            std::fprintf(stderr, "Orvenda: %s\n", qPrintable(r.text));
            std::fflush(stderr);
            return r.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::No : MessageBox::Answer::Ok;
        });
        QTimer::singleShot(0, &frmMain, [&frmMain] {
            if (frmMain.close())
                QCoreApplication::exit(0);
        });
    });

    frmMain.show();
    trace("main-shown");
    return app.exec();
}
