#include "platform/Clock.h"

#include <QElapsedTimer>

#include <atomic>
#include <ctime>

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

void pinLocalTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The same zone as unset (both read this file), without the check for a changed file.
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}

} // namespace orv
