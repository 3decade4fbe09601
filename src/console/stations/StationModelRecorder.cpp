/*
 * Captures each outward call it receives as a name plus its arguments in calls, in the order made,
 * while repaint requests are kept apart as sets of rows and cells plus one shared counter.
 * callsNamed reads the log back filtered by name, and clear empties every store at once, so checks
 * made after it see only later calls.
 */
#include "console/stations/StationModel.h"

namespace orv {

// --- Recorder ----------------------------------------------------------------------------------

void StationModelRecorder::CerrarTicketContador(const QString &tarifa, const QString &tipoTarifa,
                                                const QString &puesto, const QString &cuenta,
                                                std::int64_t segundosSesion, Money coste, int modo,
                                                const QString &ticket)
{
    // Money goes in as its raw integer and int64 seconds as qint64, so the argument list holds
    // only plain QVariant values that compare exactly.
    calls.append({QStringLiteral("CerrarTicketContador"),
                  {tarifa, tipoTarifa, puesto, cuenta, qint64(segundosSesion), qint64(coste.raw()), modo, ticket}});
}

void StationModelRecorder::CargarSesionCuenta(const QString &cuenta, const QString &puesto, Money credito,
                                              Money coste, std::int64_t creditoTiempo,
                                              std::int64_t segundosContador, std::int64_t creditoTiempoCuenta,
                                              const QString &ticket, const QString &tipoCuenta)
{
    calls.append({QStringLiteral("CargarSesionCuenta"),
                  {cuenta, puesto, qint64(credito.raw()), qint64(coste.raw()), qint64(creditoTiempo),
                   qint64(segundosContador), qint64(creditoTiempoCuenta), ticket, tipoCuenta}});
}

QString StationModelRecorder::EscribirLog(int puesto, const QString &cuenta, std::int64_t segundos,
                                          std::int64_t copias, int modo, SessionLogEvent evento,
                                          const QString &ticket)
{
    // The event is kept as its int value, so a reader compares against int(SessionLogEvent::...).
    calls.append({QStringLiteral("EscribirLog"),
                  {puesto, cuenta, qint64(segundos), qint64(copias), modo, int(evento), ticket}});
    // Always answers an empty string, whatever was logged.
    return {};
}

void StationModelRecorder::RepintarFila(int fila)
{
    // A set, so the same row repainted twice leaves one entry while repintados still counts both.
    filas.insert(fila);
    ++repintados;
}

void StationModelRecorder::RepintarCelda(int fila, int columna)
{
    // Cells share the repintados counter with rows, so it counts every repaint request of either
    // kind.
    celdas.insert({fila, columna});
    ++repintados;
}

void StationModelRecorder::MensajeRecibido(int puesto, const QString &texto)
{
    calls.append({QStringLiteral("MensajeRecibido"), {puesto, texto}});
}

void StationModelRecorder::AnadirCuentaEnUso(const QString &cuenta)
{
    // The list keeps duplicates in order, and the same call also goes to the general log.
    cuentasEnUso.append(cuenta);
    calls.append({QStringLiteral("AnadirCuentaEnUso"), {cuenta}});
}

QList<StationCall> StationModelRecorder::callsNamed(const QString &name) const
{
    // Keeps recording order; an unknown name gives an empty list.
    QList<StationCall> out;
    for (const StationCall &c : calls)
        if (c.name == name)
            out.append(c);
    return out;
}

void StationModelRecorder::clear()
{
    calls.clear();
    cuentasEnUso.clear();
    filas.clear();
    celdas.clear();
    repintados = 0;
    // habilitarAcciones is reset too, so every counter starts again from zero.
    habilitarAcciones = 0;
}

} // namespace orv
