#include "console/app/ui/ConsoleMain.h"
#include "console/app/ui/ConsoleApplication.h"
#include "console/app/ConsoleData.h"
#include "console/core/VigiaHilo.h"
#include "shared/login/ui/ProgramLogin.h"
#include "console/app/PuestosSubsystems.h"
#include "platform/SingleInstance.h"
#include "console/app/ui/TFrmMain.h"
#include "console/app/ui/TFrmSplash.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/StartupTrace.h"
#include "platform/ui/TerminationSignals.h"
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include "platform/MessageBox.h"

namespace orv {

namespace {

// The login the main window uses, made once the main window exists.
struct DeferredLogin : ProgramLogin {
    std::unique_ptr<AccesoLogin> impl;
    bool exec(bool soloOperador) override { return impl && impl->exec(soloOperador); }
    QString operatorName() const override { return impl ? impl->operatorName() : QString(); }
    std::shared_ptr<Database> database() const override { return impl ? impl->database() : nullptr; }
    void setLanguage(int n) override { if (impl) impl->setLanguage(n); }
    QDialog *dialog() override { return impl ? impl->dialog() : nullptr; }
};

} // namespace

int ejecutarConsola(int argc, char **argv, const ArranqueConsola &arranque)
{
    startupTraceBegin(arranque.traza);
    // Qt's own event loop rather than glib's: with thousands of station connections glib's loop
    // spends most of the console's time listing and re-listing their sockets. Chosen before the
    // application object exists; the programs the console starts choose for themselves.
    const bool bucleElegido = !qEnvironmentVariableIsSet("QT_NO_GLIB");
    if (bucleElegido)
        qputenv("QT_NO_GLIB", "1");
    ConsoleApplication app(argc, argv);
    if (bucleElegido)
        qunsetenv("QT_NO_GLIB");
    // Any hold of the main thread over 200 ms goes to the log, with what it was doing.
    VigiaHilo vigia;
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
    if (arranque.puntoCierre)
        subsystems.puestos().setPuntoCierre(arranque.puntoCierre);
    if (arranque.puntoDiario)
        subsystems.puestos().setPuntoDiario(arranque.puntoDiario);
    TFrmMain frmMain(subsystems, data, login);
    if (arranque.puerto)
        frmMain.startup().setPort(arranque.puerto);
    QObject::connect(&frmMain, &TFrmMain::loggedIn, [] { startupTrace("login-ok"); });
    QObject::connect(&frmMain, &TFrmMain::startFinished, [](int r) {
        if (r == int(ConsoleStartup::Result::Started))
            startupTrace("listening");
    });

    login.impl = std::make_unique<AccesoLogin>(AccessRight::Console, frmMain.lenguaje().language());
    closeFrmSplash();
    if (arranque.conAcceso)
        arranque.conAcceso(login.dialog());

    // Stopped by the system (shutdown, kill, Ctrl+C, the terminal gone): close as the operator's
    // close does, so the stations are saved and the layout written, instead of losing whatever
    // changed since the last autosave.
    // Nobody is there to answer a box then: what the close has to say goes to the standard error.
    TerminationSignals termination;
    termination.closeOnRequest(&frmMain);

    frmMain.show();
    startupTrace("main-shown");
    return app.exec();
}

} // namespace orv
