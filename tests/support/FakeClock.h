// A clock that tests set and advance; "now" never moves on its own.
#pragma once

#include "Clock.h"

class FakeClock final : public Clock
{
public:
    explicit FakeClock(DateTime now = DateTime::encode(2024, 5, 17, 8, 5, 33)) : m_now(now) {}

    DateTime now() const override { return m_now; }
    // The instant of the wall-clock reading (local time zone); in the spring
    // gap the instant of the first valid minute after it.
    qint64 currentMSecsSinceEpoch() const override;

    void setNow(DateTime now) { m_now = now; }
    void advanceSeconds(double seconds) { m_now = m_now.addSeconds(seconds); }
    void advanceMinutes(double minutes) { m_now = m_now.addMinutes(minutes); }
    void advanceDays(double days) { m_now = m_now.addDays(days); }

private:
    DateTime m_now;
};
