#include "console/app/ui/ConsoleApplication.h"
#include "console/core/VigiaHilo.h"
#include "platform/MessageBox.h"
#include "platform/ui/MarcoFoco.h"
#include "platform/ui/TitulosVentana.h"
#include <QDateTime>
#include <QThread>

namespace orv {

ConsoleApplication::ConsoleApplication(int &argc, char **argv) : AplicacionPrograma(argc, argv)
{
    TitulosVentana::instalar();
    MarcoFoco::instalar();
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
        errorEscapado(receiver, event, textoExcepcion(std::current_exception()));
        return false;
    }
}

void ConsoleApplication::errorEscapado(QObject *receiver, QEvent *event, const QString &texto)
{
    qWarning("%s: unhandled error in the handler of event %d of %s \"%s\": %s",
             qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
             int(event->type()), receiver ? receiver->metaObject()->className() : "?",
             receiver ? qPrintable(receiver->objectName()) : "", qPrintable(texto));
    const bool principal = QThread::currentThread() == thread();
    if (!avisoError_) {
        if (principal)
            MessageBox::notice(activeWindow(), texto);
        return;
    }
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
    if (principal)
        avisar();
    else
        QMetaObject::invokeMethod(this, avisar, Qt::QueuedConnection);
}

} // namespace orv
