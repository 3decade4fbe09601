/*
 * Turns ascending interval or band ends into their starts: each start is the previous end, and
 * bands wrap so the first starts at the last end.
 */
#include "shared/tariffs/TariffChains.h"

namespace orv {

QList<std::int32_t> encadenarIntervalos(const QList<std::int32_t> &fines)
{
    QList<std::int32_t> ini;
    std::int32_t prev = 0;
    for (std::int32_t f : fines) {
        ini << prev;
        prev = f;
    }
    return ini;
}

QList<QTime> encadenarFranjas(const QList<QTime> &fines)
{
    QList<QTime> ini;
    if (fines.isEmpty())
        return ini;
    if (fines.size() == 1)
        return {fines.first()};
    // Ends 08:00, 14:00, 22:00 give starts 22:00, 08:00, 14:00.
    ini << fines.last();
    for (int i = 1; i < fines.size(); ++i)
        ini << fines.at(i - 1);
    return ini;
}

} // namespace orv
