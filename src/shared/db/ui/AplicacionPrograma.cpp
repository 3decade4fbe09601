/*
 * Turns an exception that escapes an event handler into a notice for the operator. notify()
 * catches whatever QApplication::notify throws, and textoExcepcion rethrows it to pick the text by
 * its type, logging the details of non-database exceptions itself.
 */
#include "shared/db/ui/AplicacionPrograma.h"
#include "platform/MessageBox.h"
#include "shared/db/DbError.h"
#include "shared/db/MensajesBD.h"

namespace orv {

AplicacionPrograma::AplicacionPrograma(int &argc, char **argv) : QApplication(argc, argv) {}

// Rethrowing the exception_ptr lets ordinary catch clauses sort it: database errors first, then
// standard exceptions, then anything else.
QString AplicacionPrograma::textoExcepcion(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const DbError &err) {
        return mensajeBD(err);   // logs the engine's text and the statement
    } catch (const std::exception &err) {
        qWarning("uncaught exception: %s", err.what());
        return mensajeError(err);
    } catch (...) {
        qWarning("uncaught exception of unknown type");
        return textoBD(QStringLiteral("ErrorInesperado"),
                       QStringLiteral("Se ha producido un error inesperado. La operación no se ha hecho. "
                                      "El detalle queda en el registro del programa."));
    }
}

bool AplicacionPrograma::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        MessageBox::notice(activeWindow(), textoExcepcion(std::current_exception()));
        // The failed event is reported as not handled.
        return false;
    }
}

} // namespace orv
