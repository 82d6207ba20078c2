/*
 * Decides whether a planned run is due: its first existing wall-clock minute must not lie after
 * the start of the current minute.
 */
#include "DueMinute.h"

#include "LocalTimeGap.h"
#include "WallClockMsecs.h"

namespace scheduler::recurrence {

bool DueMinute::reached(shared::DateTime nextExec, shared::DateTime now)
{
    using Ms = WallClockMsecs;
    if (!(nextExec.value() > 0))
        return false;
    const qint64 minuteStart = Ms::fromDateTime(now) / Ms::PerMinute * Ms::PerMinute;
    return Ms::fromDateTime(LocalTimeGap::firstExistingMinute(nextExec)) <= minuteStart;
}

} // namespace scheduler::recurrence
