// A clock that tests set and advance; "now" never moves on its own.
#pragma once

#include "Clock.h"

#include <mutex>

// The run's thread advances it (progress hooks) while the window's thread
// reads it (the progress timer), so "now" is kept under a lock.
class FakeClock final : public shared::Clock
{
public:
    explicit FakeClock(shared::DateTime now = shared::DateTime::encode(2024, 5, 17, 8, 5, 33)) : m_now(now) {}

    shared::DateTime now() const override
    {
        const std::lock_guard lock(m_mutex);
        return m_now;
    }
    // The instant of the wall-clock reading (local time zone); in the spring
    // gap the instant of the first valid minute after it.
    qint64 currentMSecsSinceEpoch() const override;

    void setNow(shared::DateTime now)
    {
        const std::lock_guard lock(m_mutex);
        m_now = now;
    }
    void advanceSeconds(double seconds)
    {
        const std::lock_guard lock(m_mutex);
        m_now = m_now.addSeconds(seconds);
    }
    void advanceMinutes(double minutes)
    {
        const std::lock_guard lock(m_mutex);
        m_now = m_now.addMinutes(minutes);
    }
    void advanceDays(double days)
    {
        const std::lock_guard lock(m_mutex);
        m_now = m_now.addDays(days);
    }

private:
    mutable std::mutex m_mutex;
    shared::DateTime m_now;
};
