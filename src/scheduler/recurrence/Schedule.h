// The recurrence of one scheduler task as a plain value: kind, counts, weekdays, start.
#pragma once

#include "DateTime.h"
#include "TExecItv.h"

#include <QString>

namespace scheduler::recurrence {

struct Schedule
{
    TExecItv kind = eiWeekly;
    // Minutes, days, weeks, day of month (-1 last, 0 weekday variant) or log-on delay in seconds.
    int count = 1;
    // Weekly: bit 0 = Monday … bit 6 = Sunday; 0 means every day.
    int daysOfWeek = 1;
    // Monthly weekday variant: 1 = first … 4 = fourth, 5 = last.
    int weekCount = 0;
    // Monthly weekday variant: 1 = Monday … 7 = Sunday.
    int dayOfWeek = 0;
    // The run date of a once schedule; its time of day is the start time of every kind that uses one.
    shared::DateTime start{};
    // The task's name, for the message about an impossible schedule.
    QString name{};
};

} // namespace scheduler::recurrence
