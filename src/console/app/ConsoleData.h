#pragma once
// The start sequence's reads on the console's database connection.
#include "console/app/ConsoleSubsystems.h"
#include <functional>
#include <memory>

namespace orv {

class Database;
class TarifasCache;

class SqlConsoleData : public ConsoleData {
public:
    // database: the connection the login made (asked for at each call, since the login makes it
    // after this object exists). openTables: the data module's opening of its tables.
    SqlConsoleData(std::function<Database *()> database, std::function<void()> openTables = {});
    void openTables() override;
    StartOptions readOptions() override;
    int generalTaxId(int ivaGen) override;
    QString writeProblem() override;
private:
    Database &db();
    std::function<Database *()> database_;
    std::function<void()> openTables_;
};

// The subsystems the console has so far: the tariff cache with today's time bands, and, while the
// station model is not there, a station list of one entry per PUESTOS row with its number and
// state (enough to count, resume the stations not deactivated, and close).
class DefaultSubsystems : public ConsoleSubsystems {
public:
    explicit DefaultSubsystems(std::function<Database *()> database);
    ~DefaultSubsystems() override;
    struct Station { int numero = 0; int estado = 0; bool running = false; };
    void createStationLists() override { listed_ = true; stations_.clear(); }
    void createStations() override;
    void resumeStations() override;
    void abandonStations() override { listed_ = false; stations_.clear(); }
    bool hasStationList() const override { return listed_; }
    int stationCount() const override { return int(stations_.size()); }
    const QList<Station> &stations() const { return stations_; }

    void loadTimeBands(int weekday0Monday) override;
    void loadTariffs() override;
    void timerFranjas() override;
    void startSettings(const StartSettings &settings) override;
    TarifasCache &tarifas() { return *tarifas_; }
private:
    std::unique_ptr<TarifasCache> tarifas_;
    std::function<Database *()> database_;
    QList<Station> stations_;
    bool listed_ = false;
};

} // namespace orv
