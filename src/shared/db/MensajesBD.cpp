/*
 * Turns a DbError into the message the operator reads, and logs the fault. A message is up to
 * three sentences. The first depends on the error's kind (what happened). The second depends on
 * the action that was stopped (what became of it). The third depends on both (what to do). Each
 * sentence is a Texto: a key of the language file with its built-in Spanish, looked up through
 * textoBD(). The engine's own text goes only to qWarning.
 */
#include "shared/db/MensajesBD.h"
#include "shared/db/DbError.h"
#include "platform/ProgramLanguage.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include <QMutex>
#include <QMutexLocker>

namespace orv {

namespace {

// One sentence of the language file: the key it is looked up by, and the Spanish used when the
// file lacks it.
struct Texto {
    const char *key;
    const char *spanish;
};

// What happened, per kind of fault.
constexpr Texto Ocupada{"BDOcupada", "La base de datos está ocupada por otro programa."};
constexpr Texto Inaccesible{"BDInaccesible", "No se puede acceder a la base de datos."};
constexpr Texto SoloLectura{"BDSoloLectura", "La base de datos no admite cambios: el archivo o el servidor es de solo lectura."};
constexpr Texto Rechazo{"BDRechazo", "La base de datos ha rechazado el cambio: choca con datos ya guardados (un nombre o "
                                     "un código que ya existe, un registro que otros usan) o se sale de sus límites."};
constexpr Texto Error{"BDError", "La base de datos ha devuelto un error."};
// What became of the action.
constexpr Texto NoHecha{"NoHecha", "La operación no se ha hecho."};
constexpr Texto VentaNoGrabada{"VentaNoGrabada", "La venta no se ha grabado y sigue abierta con sus líneas."};
// What the operator can do.
constexpr Texto ReintentarOcupada{"ReintentarOcupada", "Vuelva a intentarlo dentro de un momento."};
constexpr Texto ReintentarInaccesible{"ReintentarInaccesible", "Vuelva a intentarlo cuando vuelva a estar accesible."};
constexpr Texto VentaOcupada{"VentaReintentarOcupada", "Pulse [F2] para grabarla de nuevo dentro de un momento."};
constexpr Texto VentaInaccesible{"VentaReintentarInaccesible",
                                 "Pulse [F2] para grabarla cuando la base de datos vuelva a estar accesible."};
constexpr Texto PermisoEscritura{"PermisoEscritura",
                                 "Pida a quien administra el equipo o el servidor que permita escribir en ella."};
constexpr Texto RevisarDatos{"RevisarDatos", "Revise los datos y vuelva a intentarlo."};
constexpr Texto DetalleRegistro{"DetalleRegistro", "El detalle queda en el registro del programa."};

// The kind as an English word, used only in the log line; Other, and any value not listed, gives
// "error".
const char *nombreTipo(DbError::Kind k)
{
    switch (k) {
    case DbError::Kind::Busy: return "busy";
    case DbError::Kind::Unreachable: return "unreachable";
    case DbError::Kind::ReadOnly: return "read-only";
    case DbError::Kind::Constraint: return "refused";
    case DbError::Kind::Other: break;
    }
    return "error";
}

QString texto(const Texto &t)
{
    return textoBD(QLatin1String(t.key), QString::fromUtf8(t.spanish));
}

} // namespace

QString textoBD(const QString &key, const QString &spanish)
{
    // Loaded once per language file (the program's folder is fixed for its run); errors may be
    // told from a worker thread as well.
    static QMutex mutex;
    // Path of the file now loaded into lenguaje. When ProgramPaths gives a different path, a fresh
    // Translator is loaded, so no texts of the old file linger.
    static QString cargado;
    static Translator lenguaje;
    QMutexLocker lock(&mutex);
    const QString path = ProgramPaths::languageFile(QStringLiteral("BaseDatos"));
    if (path != cargado) {
        lenguaje = Translator();
        lenguaje.loadFile(path);
        cargado = path;
    }
    // Set on every call, so a change of the active language between calls takes effect without
    // reloading the file.
    lenguaje.setLanguage(ProgramLanguage::number());
    return lenguaje.str(key, spanish);
}

namespace {

// Kinds without a sentence of their own fall through to the general Error text.
const Texto &causa(DbError::Kind k)
{
    switch (k) {
    case DbError::Kind::Busy: return Ocupada;
    case DbError::Kind::Unreachable: return Inaccesible;
    case DbError::Kind::ReadOnly: return SoloLectura;
    case DbError::Kind::Constraint: return Rechazo;
    case DbError::Kind::Other: break;
    }
    return Error;
}

} // namespace

QString causaBD(const DbError &e)
{
    // Every call logs, so using causaBD() and mensajeBD() for one fault logs it twice.
    qWarning("database %s: %s", nombreTipo(e.kind()), qUtf8Printable(e.text()));
    return texto(causa(e.kind()));
}

QString mensajeBD(const DbError &e, AccionBD accion)
{
    qWarning("database %s: %s", nombreTipo(e.kind()), qUtf8Printable(e.text()));
    const bool venta = accion == AccionBD::Venta;
    // The advice defaults to pointing at the log, which is what Other keeps. ReadOnly and
    // Constraint give the same advice for a sale as for any other operation.
    const Texto *queHacer = &DetalleRegistro;
    switch (e.kind()) {
    case DbError::Kind::Busy: queHacer = venta ? &VentaOcupada : &ReintentarOcupada; break;
    case DbError::Kind::Unreachable: queHacer = venta ? &VentaInaccesible : &ReintentarInaccesible; break;
    case DbError::Kind::ReadOnly: queHacer = &PermisoEscritura; break;
    case DbError::Kind::Constraint: queHacer = &RevisarDatos; break;
    case DbError::Kind::Other: break;
    }
    // Example: Busy while recording a sale gives Ocupada, then VentaNoGrabada, then VentaOcupada,
    // joined by single spaces.
    return QStringList{texto(causa(e.kind())), texto(venta ? VentaNoGrabada : NoHecha), texto(*queHacer)}
        .join(QLatin1Char(' '));
}

QString mensajeError(const std::exception &e, AccionBD accion)
{
    // Only a DbError gets the three sentences and the log line; any other exception shows its
    // what() text, read as UTF-8.
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return mensajeBD(*db, accion);
    return QString::fromUtf8(e.what());
}

} // namespace orv
