// Whether a planned run has been reached by the scheduling loop's current minute.
#pragma once

#include "DateTime.h"

namespace scheduler::recurrence {

class DueMinute final
{
public:
    // Whether `nextExec` (0 = never) is reached by the start of the minute
    // of `now`. A run inside the spring daylight-saving gap counts from the
    // first minute after the gap, which the clock does show.
    static bool reached(shared::DateTime nextExec, shared::DateTime now);
};

} // namespace scheduler::recurrence
