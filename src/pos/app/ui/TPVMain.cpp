#include "pos/app/ui/TPVMain.h"
#include "platform/StartupTrace.h"
#include "platform/ui/MarcoFoco.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/ui/TitulosVentana.h"
#include "pos/sale/ui/TFrmTPV.h"
#include "shared/db/ui/AplicacionPrograma.h"
#include "shared/login/ui/UAcceso.h"
#include <QApplication>

namespace orv {

int ejecutarTPV(int argc, char **argv, const ArranquePrograma &arranque)
{
    startupTraceBegin(arranque.traza);
    AplicacionPrograma app(argc, argv);   // an uncaught error is told, and the program goes on
    app.setApplicationName(QStringLiteral("TPV"));
    app.setApplicationDisplayName(QStringLiteral("TPV"));
    TitulosVentana::instalar();   // no dialog narrower than its title
    MarcoFoco::instalar();        // every control the keyboard reaches shows it holds the focus
    app.setQuitOnLastWindowClosed(true);

    std::unique_ptr<TFrmAcceso> login;
    ConexionTPV conexion;
    conexion.login = [&login](bool soloOperador) {
        login->setSoloOperador(soloOperador);
        return login->exec() == TFrmAcceso::mrOk;
    };
    conexion.operador = [&login] { return login->operador(); };
    conexion.database = [&login] { return login->database(); };
    conexion.idioma = [&login](int n) { login->setLanguage(n); };

    TFrmTPV frm(conexion);
    login = std::make_unique<TFrmAcceso>(AccessRight::PointOfSale, frm.lenguaje().language());
    if (arranque.conAcceso)
        arranque.conAcceso(login.get());
    QObject::connect(&frm, &TFrmTPV::loggedIn, [] { startupTrace("login-ok"); });
    // Login cancelled or the right refused: the program ends.
    QObject::connect(&frm, &TFrmTPV::startFinished, &app, [](bool ok) {
        if (!ok)
            QCoreApplication::exit(0);
    }, Qt::QueuedConnection);

    // Stopped by the system: close as the operator's close does (a sale in progress stays
    // unrecorded, as on the operator's exit, and nothing half-written remains).
    // Boxes are put away first, so nothing the cancel or the close says waits for a click.
    TerminationSignals termination;
    termination.closeOnRequest(&frm);
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &frm, [&frm] { frm.BtnF3Click(); });

    frm.show();
    startupTrace("main-shown");
    return app.exec();
}

} // namespace orv
