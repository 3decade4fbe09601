#include "platform/Clock.h"

#include <QElapsedTimer>

#include <atomic>

namespace orv {

namespace {
std::atomic<Clock *> g_clock{nullptr};
}

Clock &Clock::instance()
{
    static SystemClock system;
    Clock *c = g_clock.load();
    return c ? *c : system;
}

void Clock::setInstance(Clock *clock)
{
    g_clock.store(clock);
}

std::int64_t SystemClock::monotonicMs() const
{
    // The monotonic clock's reading in ms (since boot on Linux): 64 bits, so it never wraps.
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

} // namespace orv
