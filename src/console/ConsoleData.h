#pragma once
// The start sequence's reads on the console's database connection.
#include "console/ConsoleSubsystems.h"
#include <functional>

namespace orv {

class Database;

class SqlConsoleData : public ConsoleData {
public:
    // database: the connection the login made (asked for at each call, since the login makes it
    // after this object exists). openTables: the data module's opening of its tables.
    SqlConsoleData(std::function<Database *()> database, std::function<void()> openTables = {});
    void openTables() override;
    StartOptions readOptions() override;
    int generalTaxId(int ivaGen) override;
private:
    Database &db();
    std::function<Database *()> database_;
    std::function<void()> openTables_;
};

// The station list kept while the station model is not there: one entry per PUESTOS row with its
// number and state, enough to count, resume (state not 3) and close.
class BasicStations : public ConsoleSubsystems {
public:
    explicit BasicStations(std::function<Database *()> database) : database_(std::move(database)) {}
    struct Station { int numero = 0; int estado = 0; bool running = false; };
    void createStationLists() override { listed_ = true; stations_.clear(); }
    void createStations() override;
    void resumeStations() override;
    void abandonStations() override { listed_ = false; stations_.clear(); }
    bool hasStationList() const override { return listed_; }
    int stationCount() const override { return int(stations_.size()); }
    const QList<Station> &stations() const { return stations_; }
private:
    std::function<Database *()> database_;
    QList<Station> stations_;
    bool listed_ = false;
};

} // namespace orv
