// The seven schedule kinds of a scheduler task, in their stored byte order.
#pragma once

#include <QtGlobal>

namespace scheduler::recurrence {

enum TExecItv : quint8 {
    eiMinutely = 0, // every ItvCount minutes, counted from the last planned run
    eiDaily = 1,    // every ItvCount days at the start time
    eiWeekly = 2,   // on the DaysOfWeek of every ItvCount-th week at the start time
    eiMonthly = 3,  // on day ItvCount, the last day (-1) or the WeekCount-th DayOfWeek
    eiOnce = 4,     // once, at StartDate (date and time)
    eiLogin = 5,    // at log-on, after ItvCount seconds
    eiLogoff = 6,   // at log-off
};

} // namespace scheduler::recurrence
