/*
 * Keeps the key and Spanish fallback of each operator notice in one table indexed by TextoAviso,
 * and turns a text's {n} blanks into Qt's %n markers. ClaveDeAviso looks a notice up by its
 * position in the table and PlantillaAviso rewrites the blanks. TextoAvisoPorDefecto chains the
 * two for the case where no language file supplies the text.
 */
#include "console/core/TextosAvisos.h"
#include <iterator>

namespace orv {

namespace {

// In the order of TextoAviso.
const ClaveAviso Claves[] = {
    {"Atencion", "Atención"},
    {"AvisoPuesto", "Puesto {1}: {2}"},
    {"AvisoInstantanea", "Los puestos guardados en este ordenador al cerrar la última vez no se pudieron escribir "
                         "en la base de datos: {1}"},
    {"AvisoBaseDatosVuelve", "La base de datos vuelve a estar accesible (desde las {1})."},
    {"AvisoBaseDatosCaida", "No se puede acceder a la base de datos desde las {1}. Los puestos siguen contando; "
                            "las sesiones que terminen mientras tanto se guardan y se cobran cuando vuelva."},
    {"AvisoGuardado", "No se pudieron guardar los puestos; se volverán a guardar dentro de un minuto."},
    {"AvisoDiario", "El cierre no se puede guardar en disco hasta que la base de datos lo acepte: {1}"},
    {"AvisoDiarioIlegible", "Los cierres y puestos pendientes guardados en disco no se pudieron leer: {1}"},
    {"AvisoDiarioSesion", "La sesión no se puede guardar en disco hasta que la base de datos la acepte: {1}"},
    {"AvisoCierreRechazado", "La base de datos no aceptó el cierre de la sesión; queda guardado y se aplicará "
                             "cuando la base de datos lo acepte."},
    {"AvisoRegistro", "No se pudo escribir el registro diario de los puestos: {1}"},
    {"AvisoLimiteAdmin", "El puesto {1} cambia al modo administrador demasiado a menudo: no todos los cambios se "
                         "escriben en el registro diario."},
    {"AvisoLimiteChat", "El puesto {1} envía mensajes más deprisa de lo que se pueden mostrar: se han descartado "
                        "los más antiguos."},
    {"AvisoSesionAjena", "La sesión del puesto {1} empezó desde {2}: se ignoran las líneas que lo nombran desde {3} "
                         "hasta que termine."},
    {"EstadoBDInaccesible", "Base de datos inaccesible desde las {1}"},
    {"EstadoBDSinEscritura", "La base de datos no acepta escrituras desde las {1}"},
    {"EstadoUnCierre", "1 cierre de sesión pendiente"},
    {"EstadoCierres", "{1} cierres de sesión pendientes"},
    {"AvisoPuestosEnOrdenador", "No se puede acceder a la base de datos: los puestos quedan guardados en este "
                                "ordenador y se escribirán en ella al siguiente inicio."},
    {"AvisoPuestosSinGuardar", "No se pudieron guardar los puestos: no se puede acceder a la base de datos y "
                               "{1}."},
    {"AvisoErrorInesperado", "Un error inesperado interrumpió una operación; los puestos siguen contando: {1}"},
    {"AvisoPorCobrar", "La sesión del puesto {1} terminó con {2} por cobrar: cóbrelo con «Cerrar sesión» en ese "
                       "puesto."},
};
// The table is read by position, so each enum value must have its row at the same place. This
// check catches only a count that differs, not rows in the wrong order.
static_assert(std::size(Claves) == std::size_t(TextoAviso::Cuantos), "one key per notice text");

} // namespace

ClaveAviso ClaveDeAviso(TextoAviso t)
{
    const auto i = std::size_t(t);
    // An index past the table, such as Cuantos itself, yields a pair of empty texts instead of a
    // read past the array's end.
    return i < std::size(Claves) ? Claves[i] : ClaveAviso{"", ""};
}

QString PlantillaAviso(QString texto)
{
    // Only single-digit blanks are rewritten: "{10}" does not match "{1}" and stays as it is.
    // Example: "Puesto {1}: {2}" becomes "Puesto %1: %2", ready for QString::arg.
    for (char16_t n = u'1'; n <= u'9'; ++n)
        texto.replace(QString(u'{') + QChar(n) + u'}', QString(u'%') + QChar(n));
    return texto;
}

QString TextoAvisoPorDefecto(TextoAviso t)
{
    // fromUtf8 is used because the table's literals hold accented Spanish characters.
    return PlantillaAviso(QString::fromUtf8(ClaveDeAviso(t).espanol));
}

} // namespace orv
