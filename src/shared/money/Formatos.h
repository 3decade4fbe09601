#pragma once
// Text formats of amounts of time that several programs write (movements, logs, station lines).
#include <QString>
#include <cstdint>

namespace orv {

// H:MM:SS: hours without leading zero, minutes and seconds with two digits; a negative count
// keeps its sign ("-0:00:05"). The one format of seconds everywhere (grid, station lines, ticket
// lines, movements).
QString FormatoHMS(std::int64_t segundos);

} // namespace orv
