#pragma once
// The seam between the console's start sequence (ConsoleStartup) and its subsystems: the station
// model and protocol, the tariff cache, and the main window's station views and print monitor.
// PuestosSubsystems is the console's own; the defaults let a start run without a piece.
#include "console/core/ConsoleSettings.h"
#include "shared/money/Money.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <qnamespace.h>

namespace orv {

class ConexionPuesto;

// The values of the options row that the start sequence reads.
struct StartOptions {
    int idioma = 0;                 // 0-based
    int ping = 0;                   // seconds
    Money alarmacredito;
    int cambiotarifa = 0;
    Money redondeo;
    int ivaGen = 0;
    QString impresoratick;
    QString impresoraSeasonTick;
};

// What the start sequence reads from the database. Every call may throw DbError.
class ConsoleData {
public:
    virtual ~ConsoleData() = default;
    // Opens every table of the console's data module, then the account and code queries.
    virtual void openTables() = 0;
    virtual StartOptions readOptions() = 0;
    // tasas.IdTax of the row whose IdTax is ivaGen; -1 when there is none.
    virtual int generalTaxId(int ivaGen) = 0;
    // Empty when the database takes writes; otherwise why not, in words for the operator.
    virtual QString writeProblem() { return {}; }
};

class ConsoleSubsystems {
public:
    virtual ~ConsoleSubsystems() = default;

    // Station model: the lists, one station per PUESTOS row (created stopped), the resume of every
    // station not deactivated, the save of one station at close, the two station timers.
    virtual void createStationLists() {}
    virtual void createStations() {}
    virtual void resumeStations() {}
    // The lists are dropped when the start fails, so that nothing half-loaded is saved.
    virtual void abandonStations() {}
    virtual bool hasStationList() const { return false; }
    virtual int stationCount() const { return 0; }
    virtual void saveStation(int /*index*/) {}
    // The close's save of every station; step(done, total) after each one (step may be empty).
    // A station that fails does not stop the others: the failures' texts are returned. The
    // default saves them one at a time through saveStation.
    virtual QStringList saveStations(const std::function<void(int done, int total)> &step);
    // The same, with the indexes of the stations that failed.
    QStringList saveEachStation(const std::function<void(int done, int total)> &step, QList<int> *failed);
    virtual void timerPuestos() {}
    virtual void timerAutoGuardar() {}
    // Station protocol: a station client connected to the server socket (the subsystem owns it).
    // The default hands it to stationClients, set by the station protocol once it is in place,
    // and drops it while that is unset.
    virtual void clientConnected(ConexionPuesto *conexion);
    std::function<void(ConexionPuesto *)> stationClients;

    // Tariffs and time bands.
    virtual void loadTimeBands(int /*weekday0Monday*/) {}
    virtual void loadTariffs() {}   // fixed tariffs, then variable ones
    virtual void timerFranjas() {}
    // The start-time settings have been read (IntervaloPing, AlarmaCredito, CambioTarifa, PasoRedondeo).
    virtual void startSettings(const StartSettings &) {}

    // The main window's panels.
    virtual void prepareGrid() {}
    virtual void buildNavigation() {}        // content list, trees, navigation pages
    virtual void buildPrintMonitor() {}
    virtual void enableStationViews() {}     // grid drawing, supervision label, actions layout
    virtual void selectFirstViews() {}       // first supervision node, first account tab
    virtual void showNavigationPage(int /*page: 0 stations, 1 supervision*/) {}
    virtual void disableStationViews() {}    // at close, before the stations are saved
    // A key the application saw before any window (the keyboard hook); true when it was handled.
    virtual bool keyboardHook(int /*key*/, Qt::KeyboardModifiers /*modifiers*/, bool /*press*/) { return false; }
};

} // namespace orv
