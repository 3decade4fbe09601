#include "console/app/ui/ConsoleApplication.h"
#include "console/core/VigiaHilo.h"
#include "platform/ui/TitulosVentana.h"
#include "platform/MessageBox.h"
#include <QThread>
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include "shared/db/MensajesBD.h"

namespace orv {

ConsoleApplication::ConsoleApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    TitulosVentana::instalar();
}

QString ConsoleApplication::exceptionText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const DbError &err) {
        return mensajeBD(err);
    } catch (const std::exception &err) {
        return mensajeError(err);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

bool ConsoleApplication::notify(QObject *receiver, QEvent *event)
{
    // Each event of the main thread is timed for the stall log.
    struct Medida {
        VigiaHilo *v;
        ~Medida() { if (v) v->despuesDeEvento(); }
    } medida{VigiaHilo::instance()};
    if (medida.v && QThread::currentThread() == medida.v->thread())
        medida.v->antesDeEvento(receiver, event);
    else
        medida.v = nullptr;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        MessageBox::error(activeWindow(), text);
        return false;
    }
}

} // namespace orv
