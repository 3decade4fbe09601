#pragma once
// The console's subsystems as the program assembles them: the tariff cache with today's time bands,
// the station records, their timers and their saving, the daily station log as the model's log,
// the account store and the session tickets, and the main window's station views.
#include "console/core/AvisosConsola.h"
#include "console/app/ConsoleSubsystems.h"
#include "console/grid/GridHooks.h"
#include "console/sessions/Cuentas.h"
#include "console/sessions/SesionTickets.h"
#include "shared/stationlog/SessionLog.h"
#include "console/stations/StationModel.h"
#include <functional>
#include <memory>

namespace orv {

// The model's log through the daily station log, with the operator logged in.
class PuestosSessionLog : public StationLogSink {
public:
    PuestosSessionLog(SessionLog &log, std::function<QString()> operador)
        : log_(log), operador_(std::move(operador)) {}
    void setOperador(std::function<QString()> f) { operador_ = std::move(f); }
    QString EscribirLog(int puesto, const QString &cuenta, std::int64_t segundos, std::int64_t copias, int modo,
                        SessionLogEvent evento, const QString &ticket) override;
    QString Operador() const override { return operador_ ? operador_() : QString(); }
    QString EscribirLogCierre(const QDateTime &momento, const QString &operador, bool unaVez, int puesto,
                              const QString &cuenta, std::int64_t segundos, int modo, const QString &ticket) override;
private:
    QString motivo(const SessionLogWrite &w) const;
    SessionLog &log_;
    std::function<QString()> operador_;
};

class PuestosSubsystems : public ConsoleSubsystems {
public:
    // database: the console's connection (asked for at each use); clock: nullptr uses
    // Clock::instance(); logFolder: empty uses the programs' database folder.
    explicit PuestosSubsystems(std::function<Database *()> database, Clock *clock = nullptr,
                               const QString &logFolder = {});
    ~PuestosSubsystems() override;

    StationModel &puestos() { return *model_; }
    TarifasCache &tarifas() { return *tarifas_; }
    SessionLog &sessionLog() { return *log_; }
    // The account store (logins in use, pushes) and the session tickets, plugged into the model.
    CuentasConsola &cuentas() { return *cuentas_; }
    SesionTickets &sesionTickets() { return *sesionTickets_; }
    // The operator named in the log lines and on the tickets (the login dialog's operator).
    void setOperador(std::function<QString()> f)
    {
        sesionTickets_->setOperador(f);
        logSink_->setOperador(std::move(f));
    }

    void createStationLists() override;
    void createStations() override;
    void resumeStations() override;
    void abandonStations() override;
    bool hasStationList() const override;
    int stationCount() const override;
    // Used by the close only: saved as at closing (an offline station's volume is 0).
    void saveStation(int index) override;
    // The close: every station in one transaction; when that fails, each on its own, so that one
    // station that cannot be saved does not cost the others theirs.
    QStringList saveStations(const std::function<void(int done, int total)> &step) override;
    // The failures of a tick or a save (a close the database refused, a log line that could not be
    // written) become notices (avisos()); nothing is thrown and the work goes on.
    void timerPuestos() override;
    void timerAutoGuardar() override;
    void loadTimeBands(int weekday0Monday) override;
    void loadTariffs() override;
    void timerFranjas() override;
    void startSettings(const StartSettings &settings) override;

    // The operator's notices (shown by the main window without a modal loop).
    AvisosConsola &avisos() { return *avisos_; }
    // The folder of the journal of closes not yet applied (default: "cierres" beside the daily logs).
    QString carpetaCierres() const;
    // A database error was seen (a station line, the autosave): the connection is checked at the
    // next ticks and, when it is gone, opened again with back-off.
    void sospecharConexion() { sospecha_ = true; }
    // Since when the database cannot be reached (local time); invalid while it can.
    QDateTime inaccesibleDesde() const { return inaccesibleDesde_; }

    // The main window's station views (grid, trees, actions); nullptr: none.
    void setVistas(PuestosVistas *v) { vistas_ = v; }
    PuestosVistas *vistas() const { return vistas_; }
    void prepareGrid() override { if (vistas_) vistas_->prepareGrid(); }
    void buildNavigation() override { if (vistas_) vistas_->buildNavigation(); }
    void enableStationViews() override { if (vistas_) vistas_->enableStationViews(); }
    void selectFirstViews() override { if (vistas_) vistas_->selectFirstViews(); }
    void showNavigationPage(int page) override { if (vistas_) vistas_->showNavigationPage(page); }
    void disableStationViews() override { if (vistas_) vistas_->disableStationViews(); }
    bool keyboardHook(int key, Qt::KeyboardModifiers modifiers, bool press) override
    {
        return vistas_ && vistas_->keyboardHook(key, modifiers, press);
    }
    // The print monitor's tree, built by the start sequence (set with the monitor's window).
    void setConstruirMonitor(std::function<void()> f) { construirMonitor_ = std::move(f); }
    void buildPrintMonitor() override { if (construirMonitor_) construirMonitor_(); }

private:
    std::function<Database *()> database_;
    std::unique_ptr<TarifasCache> tarifas_;
    PuestosVistas *vistas_ = nullptr;
    std::function<void()> construirMonitor_;
    void vigilarConexion();
    bool sospecha_ = false;
    QDateTime inaccesibleDesde_;
    std::int64_t proximaComprobacion_ = 0;
    int esperaComprobacion_ = 0;
    QString logFolder_;
    std::unique_ptr<AvisosConsola> avisos_;
    std::unique_ptr<SessionLog> log_;
    std::unique_ptr<PuestosSessionLog> logSink_;
    // Before the model, so they outlive it.
    std::unique_ptr<CuentasConsola> cuentas_;
    std::unique_ptr<SesionTickets> sesionTickets_;
    std::unique_ptr<StationModel> model_;
};

} // namespace orv
