// The listings program: the listings window, then the shared login over it; a cancelled login
// ends the program.
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/StartupTrace.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/ui/TitulosVentana.h"
#include "shared/login/ui/ProgramLogin.h"
#include "reports/ui/TFrmlistados.h"
#include "shared/login/ui/AutoLogin.h"
#include "shared/db/ui/AplicacionPrograma.h"
#include <QApplication>

using namespace orv;
using namespace orv::reports;

int main(int argc, char **argv)
{
    startupTraceBegin();
    pinLocalTimeZone();
    AplicacionPrograma app(argc, argv);   // an uncaught error is told, and the program goes on
    app.setApplicationName(QStringLiteral("Reports"));
    app.setApplicationDisplayName(QStringLiteral("Listados e informes"));
    TitulosVentana::instalar();   // no dialog narrower than its title

    const int language = IniFile(ProgramPaths::configIni()).readInt(QStringLiteral("Language"), QStringLiteral("Language"), 1);
    AccesoLogin login(AccessRight::Listings, language);
    TFrmlistados frm(login);
    AutoLogin::installFromEnvironment(login.dialog());
    QObject::connect(&frm, &TFrmlistados::loginCancelled, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QObject::connect(&frm, &TFrmlistados::started, [] { startupTrace("login-ok"); });

    TerminationSignals termination;
    termination.closeOnRequest(&frm);

    frm.show();
    startupTrace("main-shown");
    return app.exec();
}
