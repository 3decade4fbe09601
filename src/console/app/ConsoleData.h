#pragma once
// The start sequence's reads on the console's database connection.
#include "console/app/ConsoleSubsystems.h"
#include <functional>
#include <memory>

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
    QString writeProblem() override;
private:
    Database &db();
    std::function<Database *()> database_;
    std::function<void()> openTables_;
};

} // namespace orv
