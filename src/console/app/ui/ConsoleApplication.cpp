#include "console/app/ui/ConsoleApplication.h"
#include "console/core/VigiaHilo.h"
#include "platform/TitulosVentana.h"
#include <QDateTime>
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
        errorEscapado(receiver, event, exceptionText(std::current_exception()));
        return false;
    }
}

void ConsoleApplication::errorEscapado(QObject *receiver, QEvent *event, const QString &texto)
{
    qWarning("%s: unhandled error in the handler of event %d of %s \"%s\": %s",
             qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
             int(event->type()), receiver ? receiver->metaObject()->className() : "?",
             receiver ? qPrintable(receiver->objectName()) : "", qPrintable(texto));
    if (!avisoError_)
        return;
    // The notices live on the main thread: an error of another thread's handler is shown from there.
    auto avisar = [this, texto] {
        // Whatever the notice itself throws stays here: notify() must return to the event loop.
        try {
            if (avisoError_)
                avisoError_(texto);
        } catch (...) {
            qWarning("the notice of that error could not be shown");
        }
    };
    if (QThread::currentThread() == thread())
        avisar();
    else
        QMetaObject::invokeMethod(this, avisar, Qt::QueuedConnection);
}

} // namespace orv
