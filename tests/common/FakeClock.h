#pragma once
// A clock the test moves by hand: billing, ping deadlines and logs see exactly the time it is given.
#include "platform/Clock.h"
#include <utility>

namespace orv {

class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(10, 0)), std::int64_t ms = 1000000)
        : now_(std::move(start)), ms_(ms) {}
    std::int64_t monotonicMs() const override { return ms_; }
    QDateTime now() const override { return now_; }
    void advanceMs(std::int64_t ms) { ms_ += ms; now_ = now_.addMSecs(ms); }
    void setNow(const QDateTime &dt) { now_ = dt; }
private:
    QDateTime now_;
    std::int64_t ms_;
};

} // namespace orv
