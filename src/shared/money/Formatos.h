#pragma once
// Text formats of amounts of time that several programs write (movements, logs, station lines).
#include <QString>
#include <cstdint>

namespace orv {

// hours:mm:ss, hours without leading zero; a negative count keeps its sign ("-0:00:05").
QString FormatoHMSConSigno(std::int64_t segundos);

} // namespace orv
