// Source of "now": the system clock in the programs, a settable clock in tests.
#pragma once

#include "DateTime.h"

namespace shared {

class Clock
{
public:
    virtual ~Clock() = default;
    // Local wall-clock now.
    virtual DateTime now() const = 0;
    // The same moment as an instant (seconds since the epoch, UTC), for
    // elapsed-time arithmetic that must not jump at daylight-saving changes.
    virtual qint64 currentMSecsSinceEpoch() const = 0;
};

class SystemClock final : public Clock
{
public:
    DateTime now() const override;
    qint64 currentMSecsSinceEpoch() const override;

    // The process-wide system clock, for code that is not given a clock.
    static const Clock &instance();
};

} // namespace shared
