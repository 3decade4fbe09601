#pragma once
// Takes every call out of the station model in place of the console's pieces and keeps it, so a
// test reads what the station timer asked for: tickets, charges, log lines, chat texts and logins
// in order (calls, cuentasEnUso); redraws, which come by the thousand every second, only mark
// their rows and cells. Header-only: it needs orv_console, which the test support library does
// not link.
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include "console/stations/StationModel.h"

namespace orvtest {

// One call kept by the recorder.
struct StationCall {
    QString name;        // "CerrarTicketContador", "CargarSesionCuenta", "EscribirLog", "MensajeRecibido",
                         // "AnadirCuentaEnUso"
    QVariantList args;   // in the interface's order; Money as its raw units, SessionLogEvent as int
};

class StationModelRecorder : public orv::StationTickets, public orv::StationLogSink, public orv::StationGrid,
                             public orv::StationChat, public orv::StationAccounts {
public:
    // Plugs the recorder into every piece of the model.
    void conectar(orv::StationModel &m)
    {
        m.setTickets(this);
        m.setLog(this);
        m.setGrid(this);
        m.setChat(this);
        m.setAccounts(this);
    }

    void CerrarTicketContador(const QString &tarifa, const QString &tipoTarifa, const QString &puesto,
                              const QString &cuenta, std::int64_t segundosSesion, orv::Money coste, int modo,
                              const QString &ticket) override
    {
        calls.append({QStringLiteral("CerrarTicketContador"),
                      {tarifa, tipoTarifa, puesto, cuenta, qint64(segundosSesion), qint64(coste.raw()), modo, ticket}});
    }
    void CargarSesionCuenta(const QString &cuenta, const QString &puesto, orv::Money credito, orv::Money coste,
                            std::int64_t creditoTiempo, std::int64_t segundosContador,
                            std::int64_t creditoTiempoCuenta, const QString &ticket,
                            const QString &tipoCuenta) override
    {
        calls.append({QStringLiteral("CargarSesionCuenta"),
                      {cuenta, puesto, qint64(credito.raw()), qint64(coste.raw()), qint64(creditoTiempo),
                       qint64(segundosContador), qint64(creditoTiempoCuenta), ticket, tipoCuenta}});
    }
    QString EscribirLog(int puesto, const QString &cuenta, std::int64_t segundos, std::int64_t copias, int modo,
                        orv::SessionLogEvent evento, const QString &ticket) override
    {
        calls.append({QStringLiteral("EscribirLog"),
                      {puesto, cuenta, qint64(segundos), qint64(copias), modo, int(evento), ticket}});
        return {};
    }
    void RepintarFila(int fila) override
    {
        filas.insert(fila);
        ++repintados;
    }
    void RepintarCelda(int fila, int columna) override
    {
        celdas.insert({fila, columna});
        ++repintados;
    }
    bool PuestoSeleccionado(int fila) override { return seleccion.contains(fila); }
    void HabilitarAccionesPuestos() override { ++habilitarAcciones; }
    void MensajeRecibido(int puesto, const QString &texto) override
    {
        calls.append({QStringLiteral("MensajeRecibido"), {puesto, texto}});
    }
    void AnadirCuentaEnUso(const QString &cuenta) override
    {
        cuentasEnUso.append(cuenta);
        calls.append({QStringLiteral("AnadirCuentaEnUso"), {cuenta}});
    }
    void QuitarCuentaEnUso(const QString &cuenta) override { cuentasEnUso.removeOne(cuenta); }

    QList<StationCall> callsNamed(const QString &name) const
    {
        QList<StationCall> out;
        for (const StationCall &c : calls)
            if (c.name == name)
                out.append(c);
        return out;
    }
    void clear()
    {
        calls.clear();
        cuentasEnUso.clear();
        filas.clear();
        celdas.clear();
        repintados = 0;
        habilitarAcciones = 0;
    }

    QList<StationCall> calls;
    QStringList cuentasEnUso;
    QSet<int> filas;                     // rows redrawn (whole)
    QSet<QPair<int, int>> celdas;        // (row, column) redrawn
    std::int64_t repintados = 0;         // every redraw call
    int habilitarAcciones = 0;
    QSet<int> seleccion;                 // rows PuestoSeleccionado answers true for
};

} // namespace orvtest
