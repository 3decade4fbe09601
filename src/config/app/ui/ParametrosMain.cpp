#include "config/app/ui/ParametrosMain.h"
#include "config/app/ui/ConfigLogin.h"
#include "config/app/ui/TFrmConsola.h"
#include "platform/SingleInstance.h"
#include "platform/StartupTrace.h"
#include "platform/ui/MarcoFoco.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/ui/TitulosVentana.h"
#include "shared/db/ui/AplicacionPrograma.h"
#include <QApplication>

namespace orv {

int ejecutarParametros(int argc, char **argv, const ArranquePrograma &arranque)
{
    startupTraceBegin(arranque.traza);
    AplicacionPrograma app(argc, argv);   // an uncaught error is told, and the program goes on
    app.setApplicationDisplayName(QStringLiteral("Orvenda 2008"));
    TitulosVentana::instalar();   // no dialog narrower than its title
    MarcoFoco::instalar();        // every control the keyboard reaches shows it holds the focus
    app.setApplicationName(QStringLiteral("Parametros"));

    // A second start ends at once, without a word.
    SingleInstance instance(QStringLiteral("OrvendaParameters"));
    if (!instance.acquire())
        return 0;

    std::unique_ptr<AccesoConfigLogin> login;
    struct Deferred : ConfigLogin {
        AccesoConfigLogin *impl = nullptr;
        bool exec() override { return impl && impl->exec(); }
        QString operatorName() const override { return impl ? impl->operatorName() : QString(); }
        std::shared_ptr<Database> database() const override { return impl ? impl->database() : nullptr; }
        QDialog *dialog() override { return impl ? impl->dialog() : nullptr; }
    } deferred;
    // The login dialog takes the main window's language, so it is made after it.
    TFrmConsola frm(deferred);
    login = std::make_unique<AccesoConfigLogin>(frm.lenguaje().language());
    deferred.impl = login.get();
    if (arranque.conAcceso)
        arranque.conAcceso(login->dialog());
    QObject::connect(&frm, &TFrmConsola::loggedIn, [] { startupTrace("login-ok"); });

    TerminationSignals termination;
    termination.closeOnRequest(&frm);

    frm.show();
    startupTrace("main-shown");
    return app.exec();
}

} // namespace orv
