/*
 * Starts the listings program. It begins the startup trace, fixes the local time zone, sets up the
 * application and its window-wide helpers, and creates the login and the listings window in the
 * language of the configuration file. The window's loginCancelled signal ends the event loop.
 * Showing the window starts its own delayed login.
 */
#include "reports/ui/ReportsMain.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/StartupTrace.h"
#include "platform/ui/MarcoFoco.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/ui/TitulosVentana.h"
#include "reports/ui/TFrmlistados.h"
#include "shared/db/ui/AplicacionPrograma.h"
#include "shared/login/ui/ProgramLogin.h"
#include <QApplication>

namespace orv {

int ejecutarReports(int argc, char **argv, const ArranquePrograma &arranque)
{
    using reports::TFrmlistados;
    startupTraceBegin(arranque.traza);
    pinLocalTimeZone();
    AplicacionPrograma app(argc, argv);   // an uncaught error is told, and the program goes on
    app.setApplicationName(QStringLiteral("Reports"));
    app.setApplicationDisplayName(QStringLiteral("Listados e informes"));
    TitulosVentana::instalar();   // no dialog narrower than its title
    MarcoFoco::instalar();        // every control the keyboard reaches shows it holds the focus

    // Reads language 1 when the configuration file has no value.
    const int language = IniFile(ProgramPaths::configIni()).readInt(QStringLiteral("Language"), QStringLiteral("Language"), 1);
    AccesoLogin login(AccessRight::Listings, language);
    TFrmlistados frm(login);
    // The optional hook receives the login dialog before the window is shown.
    if (arranque.conAcceso)
        arranque.conAcceso(login.dialog());
    // Queued, so the exit request is handled by the running event loop rather than inside the
    // emitting call.
    QObject::connect(&frm, &TFrmlistados::loginCancelled, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QObject::connect(&frm, &TFrmlistados::started, [] { startupTrace("login-ok"); });

    TerminationSignals termination;
    termination.closeOnRequest(&frm);

    frm.show();
    startupTrace("main-shown");
    return app.exec();
}

} // namespace orv
