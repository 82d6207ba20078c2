// Local wall-clock readings that the clock skips when daylight saving time begins.
#pragma once

#include "DateTime.h"

namespace scheduler::recurrence {

// Asks the C library's time zone rules (TZ) whether a wall-clock reading
// exists; QDateTime is not used for this because its treatment of gap times
// differs between Qt versions.
class LocalTimeGap final
{
public:
    // Whether the reading (to the minute) is shown by the local clock at all.
    static bool exists(shared::DateTime wallClock);
    // `wallClock` itself when it exists; inside a gap the first whole minute
    // after it (02:30 on the spring day in Berlin gives 03:00).
    static shared::DateTime firstExistingMinute(shared::DateTime wallClock);
};

} // namespace scheduler::recurrence
