#pragma once
// What the operator reads when the database stopped an action: one clear text per kind of fault
// (busy, unreachable, read-only, a change refused, anything else), in the program's active
// language, from the language file "BaseDatos.sil" (Spanish built in when the file or a key is
// missing). The database's own text and its statement never reach the operator; they go to the
// program's log (standard error) when the message is made.
#include <QString>
#include <exception>

namespace orv {

class DbError;

// What was stopped, for the sentence that says what became of it.
enum class AccionBD {
    Operacion,   // "the operation was not done"
    Venta,       // the point of sale's recording of a sale: it stays open with its lines
};

// The message for that fault: what happened, what became of the action, what to do.
QString mensajeBD(const DbError &e, AccionBD accion = AccionBD::Operacion);

// Only what happened (the first sentence of mensajeBD()), for a notice that says the rest itself.
QString causaBD(const DbError &e);

// For a handler that catches any exception: a DbError as mensajeBD(), any other its own text
// (the system's own exceptions speak the operator's language already).
QString mensajeError(const std::exception &e, AccionBD accion = AccionBD::Operacion);

// One text of "BaseDatos.sil" in the active language, for the sentences built around these
// faults elsewhere (the console's check at start that the database takes writes).
QString textoBD(const QString &key, const QString &spanish);

} // namespace orv
