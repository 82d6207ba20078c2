// Exact millisecond arithmetic on local wall-clock day counts.
#pragma once

#include "DateTime.h"

#include <QDate>

namespace scheduler::recurrence {

// Schedules step in whole milliseconds so that repeated steps (96 steps of
// 15 minutes make a day) never drift by floating-point rounding. Only for
// values from 30 December 1899 on, the range of every run time.
class WallClockMsecs final
{
public:
    static constexpr qint64 PerMinute = 60 * 1000;
    static constexpr qint64 PerDay = 24 * 60 * PerMinute;

    // Milliseconds since 30 December 1899 00:00, rounded; negative values give 0.
    static qint64 fromDateTime(shared::DateTime value);
    // The day count as DateTime::encode forms it for the same reading.
    static shared::DateTime toDateTime(qint64 msecs);

    static qint64 dayOf(qint64 msecs) { return msecs / PerDay; }
    static qint64 timeOfDay(qint64 msecs) { return msecs % PerDay; }

    // Day number (days since 30 December 1899) <-> calendar date.
    static QDate toDate(qint64 day);
    static qint64 fromDate(QDate date);
};

} // namespace scheduler::recurrence
