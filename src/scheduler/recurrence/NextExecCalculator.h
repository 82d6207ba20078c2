// The next-run rules of a schedule, computed on local wall-clock day counts.
#pragma once

#include "Clock.h"
#include "DateTime.h"
#include "Schedule.h"

#include <QDate>

namespace scheduler::recurrence {

// Reads one schedule and "now" from the clock at every comparison.
// Wall-clock days are never converted to instants here, so a run time
// inside the spring daylight-saving gap is an ordinary value: the clock
// jumps past it and the run falls due with the first minute after the gap
// (DueMinute::reached). In the repeated autumn hour the readings were
// already passed once, so a daily run happens in the first pass only, and a
// minutely task that ran up to 02:45 goes on at 03:00 of the second pass.
class NextExecCalculator final
{
public:
    NextExecCalculator(const Schedule &schedule, const shared::Clock &clock);

    // The next run: one schedule step from the planned run `nextExec` (or
    // from now when it is 0), then further steps while the result lies in
    // the past; 0 when there is no further run. Throws AppError for a monthly
    // weekday variant with WeekCount outside 1..5 or DayOfWeek outside 1..7.
    shared::DateTime CalcNextExec(shared::DateTime nextExec) const;
    // The next candidate run after the reference `x`, possibly still in the
    // past; 0 when the schedule has no further run.
    shared::DateTime NextExecAfter(shared::DateTime x) const;
    // Whether `day` is a run day of a weekly task.
    bool IsExecDay(QDate day) const;

private:
    qint64 nowMsecs() const;
    qint64 startTimeOfDay() const;
    qint64 minutelyStep() const;
    qint64 dailyDay(qint64 day, bool late) const;
    qint64 weeklyDay(qint64 day, bool late) const;
    qint64 monthlyDay(qint64 day, bool late) const;
    // The schedule's n-th (or last) weekday in the given month.
    qint64 monthlyWeekdayIn(int year, int month) const;
    void checkMonthlyWeekday() const;

    const Schedule m_schedule;
    const shared::Clock &m_clock;
};

} // namespace scheduler::recurrence
