#pragma once
// The print-job monitor's logic: the watched printers (the impresoras table), the jobs stations
// announce ("IMPPAU") waiting at them, the jobs already printed, the approval rule against a
// session's print credit, the operator's decisions sent back to the stations ("IMPCON"), and the
// charge of a printed job: to the account's print credit with a copies movement, or as a line at
// the printer article's price on the station's ticket (opening one when the station has none),
// followed by the station-log line.
//
// Everything runs on the main thread. The window (TFrmMonitor) draws the tree from here and asks
// the confirmations; nothing here shows anything.
//
// Widget-free; database errors of a charge throw DbError (the job then stays in its queue).
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include "console/protocol/StationProtocolWire.h"

namespace orv {

class CuentasConsola;
class Database;
class StationModel;
class StationProtocol;
class TTareaCliente;

// One job on show (TTrabajo).
struct TTrabajo {
    int Id = 0;                 // the monitor's own key of the entry (never reused in a run)
    std::int32_t NPuesto = 0;
    QString Grupo;
    QString Cuenta;
    bool Anonimo = false;
    QString Impresora;
    std::int32_t Numero = 0;
    QString Documento;
    std::int32_t Paginas = 0;
    std::int32_t Copias = 0;
    QString Fecha;
    QString Hora;
    bool ConResumen = false;
    std::int32_t Decision = 0;
    bool Impreso = false;       // in the printed branch
    // Cancelled by the automatic decision (no print credit): kept under its printer, marked, so
    // the operator sees what was refused, until removed or announced again.
    bool Cancelado = false;
    // Why its summary sheet did not print (empty: printed, or none asked for): shown with the job.
    QString ErrorResumen;
    // Pages x copies, the units charged; never negative (a station's numbers are not trusted).
    std::int64_t unidades() const;
};

// One watched printer (TImpresora).
struct TImpresora {
    QString Nombre;
    QString CodArt;             // impresoras.cod_Art: the article charged per page
};

class MonitorImpresion : public QObject {
    Q_OBJECT
public:
    struct Entorno {
        std::function<Database *()> database;
        std::function<QString()> operador;            // recorded on the tickets
        std::function<int()> idTaxGeneral;            // tax of the print lines (0 allowed)
        std::function<QString(const QString &key, const QString &fallback)> texto;   // translation
        std::function<void(const TTareaCliente &)> repintar;   // the station's grid row
        // The summary sheet of a printed job asked for with summary (its printing is the
        // window's): why it did not print, or empty; a throw counts as not printed.
        std::function<QString(const TTrabajo &)> imprimirResumen;
    };

    MonitorImpresion(StationModel &model, CuentasConsola &cuentas, Entorno env, QObject *parent = nullptr);

    // Listens to the protocol's "IMPPAU" and "IMPCON".
    void conectar(StationProtocol *protocolo);

    // --- The tree ------------------------------------------------------------------------------
    // ConstruirMonitor: the watched printers, in table order, when activar is set; else none
    // (the tree shows "MonitorNoIniciado"). Once per run.
    void ConstruirMonitor(bool activar, const QList<TImpresora> &impresoras);
    // The same reading opciones.Activar_Monitor and the impresoras table (throws DbError).
    void ConstruirMonitorDesdeBase();
    bool iniciado() const { return !impresoras_.isEmpty(); }
    const QList<TImpresora> &impresoras() const { return impresoras_; }
    int indiceImpresora(const QString &nombre) const;
    QList<TTrabajo> enCola(const QString &impresora) const;
    // The printer's jobs cancelled for want of credit, oldest first.
    QList<TTrabajo> cancelados(const QString &impresora) const;
    // How many cancelled entries are kept at most (the oldest go first): a station announcing
    // job after job without credit cannot grow the list without end.
    static constexpr int MaxCancelados = 100;
    QList<TTrabajo> impresos() const;
    const QList<TTrabajo> &trabajos() const { return trabajos_; }
    const TTrabajo *trabajo(int id) const;

    // Node texts.
    QString textoImpresora(const QString &nombre) const;
    QString textoNoIniciado() const;
    QString textoImpresos() const;
    QString textoTrabajo(const TTrabajo &j) const;

    // --- Jobs arriving and printed (from the protocol) --------------------------------------------
    // A job announced by a station: ignored unless its printer is watched. The station's job
    // fields are filled; the job is added; when the station's PausarImpresion is clear it is
    // decided at once (approved, or cancelled with decision 1). Returns the job's id, 0 when ignored.
    int TrabajoPausado(TTareaCliente &t, const protocolo::Imppau &j);
    // A station reports a job: when approved and printed, the job is charged and moved to the
    // printed branch. Returns the id of the job charged, 0 when none.
    int TrabajoConfirmado(TTareaCliente &t, const protocolo::Impcon &j);

    // --- The approval rule and the decisions -----------------------------------------------------
    // AprobarTrabajo: Aci and pages x copies within CreditoImpresion; sets the station's "IMPCON"
    // approval. False: nothing changed.
    bool AprobarTrabajo(TTareaCliente &t, const TTrabajo &j);

    enum class Resultado { Hecho, NoTrabajo, NoUsuario, NoCreditoImpresion };
    // The operator's print (ImprimirTrabajoClick / ImprimirConResumenClick) of a waiting job. A
    // station without account is given the job's exact need first (both ways).
    Resultado ImprimirTrabajo(int id, bool conResumen);
    // Hecho when the waiting job's station still runs the job's session (NoUsuario otherwise).
    Resultado ComprobarUsuario(int id) const;
    // Cancel of a waiting job: decision 1 when automatic, 0 from the operator. False when the job
    // or its station is missing (nothing changes). The operator's cancel drops the entry; the
    // automatic one keeps it, marked cancelled.
    bool CancelarTrabajo(int id, bool automatico);
    // Every job of the printer dropped; every station told to cancel at it with job number 0.
    void CancelarTodosLosTrabajos(const QString &impresora);
    // The station of a printed job is asked to print it again; the entry stays.
    bool IntentarReimprimir(int id);
    // Removes a printed or a cancelled entry.
    bool EliminarTrabajo(int id);
    void EliminarTodosLosTrabajos();

    // --- The charge (called by TrabajoConfirmado) -------------------------------------------------
    void CobrarTrabajo(TTareaCliente &t, const TTrabajo &j);
    void TrabajoImpreso(int id);

signals:
    void cambiado();
    // A job was added (the window selects it).
    void trabajoAnadido(int id);
    // A charge failed (database): the text for the operator.
    void errorCobro(const QString &texto);

private:
    QString tr2(const QString &key, const QString &fallback) const;
    TTareaCliente *puesto(int npuesto) const;
    void cancelar(TTareaCliente &t, int id, int decision);
    void cobrarTicket(TTareaCliente &t, const TTrabajo &j);
    int posicion(int id) const;

    StationModel &model_;
    CuentasConsola &cuentas_;
    Entorno env_;
    QList<TImpresora> impresoras_;
    QList<TTrabajo> trabajos_;
    int siguienteId_ = 1;
};

} // namespace orv
