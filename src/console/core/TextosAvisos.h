#pragma once
// The texts of the operator's notices (AvisosConsola), of the database panel of the status bar
// and of the closing's report when the database is gone: each has a key of the main window's language file (FrmMain) and its Spanish text, used
// when the file or the key is missing. The language files separate their languages with "%", so
// the texts mark their blanks {1}, {2}; the texts handed out have them as %1, %2 for QString::arg.
//
// Widget-free.
#include <QString>

namespace orv {

enum class TextoAviso {
    Titulo,             // the notices' caption, as the message boxes'
    Puesto,             // "Puesto %1: %2": a notice about one station
    Instantanea,        // the stations kept at the last closing were not written (%1 why)
    BaseDatosVuelve,    // the database is back (%1 time)
    BaseDatosCaida,     // the database cannot be reached (%1 since when)
    Guardado,           // the autosave failed
    Diario,             // a close cannot be kept on disk (%1 why)
    DiarioIlegible,     // the pending closes on disk cannot be read (%1 why)
    DiarioSesion,       // a session the database refused cannot be kept on disk (%1 why)
    CierreRechazado,    // the database refused a close
    Registro,           // the daily station log cannot be written (%1 why)
    LimiteAdmin,        // a station switches administrator mode too often (%1 station)
    LimiteChat,         // a station floods its chat (%1 station)
    SesionAjena,        // Host mode: lines naming a station in session from another address (%1 station,
                        // %2 the session's address, %3 the other)
    EstadoInaccesible,  // status bar: database unreachable (%1 time)
    EstadoSinEscritura, // status bar: database refusing writes (%1 time)
    EstadoUnCierre,     // status bar: one close pending
    EstadoCierres,      // status bar: %1 closes pending
    PuestosEnOrdenador, // closing: the database is gone, the stations kept on this computer
    PuestosSinGuardar,  // closing: the database is gone and the stations not kept (%1 why)
    ErrorInesperado,    // an error no handler caught stopped one action (%1 the error)
    PorCobrar,          // a session ended owing what no close asked (%1 station, %2 amount)
    Cuantos
};

struct ClaveAviso {
    const char *clave;
    const char *espanol;
};

// The key and Spanish text of a notice text.
ClaveAviso ClaveDeAviso(TextoAviso t);
// The Spanish text (no language file at hand), ready for QString::arg.
QString TextoAvisoPorDefecto(TextoAviso t);
// A text with {1}..{9} turned into %1..%9.
QString PlantillaAviso(QString texto);

} // namespace orv
