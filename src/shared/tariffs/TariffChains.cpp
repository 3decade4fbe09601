#include "shared/tariffs/TariffChains.h"
#include <algorithm>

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
    ini << fines.last();
    for (int i = 1; i < fines.size(); ++i)
        ini << fines.at(i - 1);
    return ini;
}

bool franjasCubrenDia(const QList<QPair<QTime, QTime>> &franjas)
{
    if (franjas.isEmpty())
        return false;
    constexpr int Day = 86400;
    // Length of each band in seconds; they tile the day when the lengths add up to a day and
    // each band starts where another ends.
    std::int64_t total = 0;
    QList<int> starts, ends;
    for (const auto &[s, e] : franjas) {
        const int a = s.msecsSinceStartOfDay() / 1000, b = e.msecsSinceStartOfDay() / 1000;
        total += a == b ? Day : (b - a + Day) % Day;
        starts << a;
        ends << b;
    }
    if (total != Day)
        return false;
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    return starts == ends;
}

} // namespace orv
