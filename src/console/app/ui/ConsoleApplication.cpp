#include "console/app/ui/ConsoleApplication.h"
#include "console/core/VigiaHilo.h"
#include "platform/ui/TitulosVentana.h"
#include <QThread>

namespace orv {

ConsoleApplication::ConsoleApplication(int &argc, char **argv) : AplicacionPrograma(argc, argv)
{
    TitulosVentana::instalar();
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
    return AplicacionPrograma::notify(receiver, event);
}

} // namespace orv
