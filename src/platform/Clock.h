#pragma once
// Time for billing and logs comes from here, so that tests can drive it with a fake clock.
#include <QDateTime>
#include <cstdint>

namespace orv {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t monotonicMs() const = 0;   // never wraps, never goes back
    virtual QDateTime now() const = 0;              // local date and time

    // The clock the programs use; tests may replace it (pass nullptr to restore the system clock).
    static Clock &instance();
    static void setInstance(Clock *clock);
};

class SystemClock : public Clock {
public:
    std::int64_t monotonicMs() const override;
    QDateTime now() const override;
};

// Names the local time zone for the rest of the process when the environment names none. Unnamed,
// the C library checks /etc/localtime again at every local-time conversion (a system call each),
// and a listing turns thousands of stored stamps into local date-times. The zone stays the one in
// force at start. Call before threads start.
void pinLocalTimeZone();

} // namespace orv
