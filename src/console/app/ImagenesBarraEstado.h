#pragma once
// The main window's own picture lists, 16 x 16, at fixed positions: the status-bar list
// (ImageListStatusBar), whose numbers the owner-drawn status panel, the print monitor's nodes and
// tool bar and the message queue's buttons use, and the message queue's entry pictures
// (ImageListMensajes: 0 normal, 1 the blink picture). Built from the icon bundle's pictures with
// small painted marks (a clock for a waiting job, a tick for a printed one, a cross for a
// cancelled one), so they keep the bundle's look. Widget-free.
#include "shared/icons/IconLibrary.h"
#include <QList>
#include <QPixmap>

namespace orv {

namespace ImagenBarra {
enum : int {
    Aviso = 0,             // the restart notice of the status panel
    Informacion = 1,
    Error = 2,
    Eliminar = 3,          // remove a printed job; delete every conversation
    Impreso = 4,           // the printed branch, a printed job, print again
    Impresora = 5,         // a watched printer, print a job
    VistaPrevia = 6,
    Operador = 7,
    Conversacion = 8,
    Puesto = 9,
    EnCola = 10,           // a job waiting at its printer
    Cancelado = 11,        // a job cancelled for want of print credit
    Cancelar = 12,         // cancel a job; delete the selected conversation
    ImprimirResumen = 13,  // print with the summary sheet
    CancelarTodos = 14,    // cancel every job of a printer
    EliminarTodos = 15,    // remove every printed job
    Numero = 16
};
} // namespace ImagenBarra

QList<QPixmap> ImagenesBarraEstado(const IconLists &iconos);
QList<QPixmap> ImagenesMensajes(const IconLists &iconos);

} // namespace orv
