#include "NextExecCalculator.h"

#include "AppError.h"
#include "WallClockMsecs.h"

#include <algorithm>

namespace scheduler::recurrence {

namespace {

using Ms = WallClockMsecs;

// Weekday bits 0 (Monday) to 6 (Sunday).
constexpr int AllWeekdayBits = 0x7F;

// Counts below 1 can only come from a hand-edited store; a step of zero or
// a negative step would never leave the past, so they count as 1.
int atLeastOne(int count)
{
    return std::max(count, 1);
}

int dayOfWeek(qint64 day)
{
    return Ms::toDate(day).dayOfWeek();
}

// Calendar month stepping: December plus one month is January of the next year.
struct YearMonth
{
    int year;
    int month;

    void next()
    {
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    int daysInMonth() const { return QDate(year, month, 1).daysInMonth(); }
    qint64 day(int dayOfMonth) const { return Ms::fromDate(QDate(year, month, dayOfMonth)); }
    // The n-th (1..4) given weekday (1 = Monday) of the month.
    qint64 nthWeekday(int n, int weekday) const
    {
        const int firstWeekday = QDate(year, month, 1).dayOfWeek();
        const int firstDay = 1 + (weekday - firstWeekday + 7) % 7;
        return day(firstDay + 7 * (n - 1));
    }
};

} // namespace

NextExecCalculator::NextExecCalculator(const Schedule &schedule, const shared::Clock &clock)
    : m_schedule(schedule), m_clock(clock)
{
}

shared::DateTime NextExecCalculator::CalcNextExec(shared::DateTime nextExec) const
{
    shared::DateTime r = NextExecAfter(nextExec.value() > 0 ? nextExec : m_clock.now());
    while (r.value() > 0 && Ms::fromDateTime(r) < nowMsecs()) {
        if (m_schedule.kind == eiMinutely) {
            // Many equal steps at once: the same result as stepping one by
            // one, without millions of steps after a long downtime.
            const qint64 from = Ms::fromDateTime(r);
            const qint64 step = minutelyStep();
            const qint64 steps = (nowMsecs() - from + step - 1) / step;
            r = Ms::toDateTime(from + std::max<qint64>(steps, 1) * step);
        } else {
            r = NextExecAfter(r);
        }
    }
    return r;
}

shared::DateTime NextExecCalculator::NextExecAfter(shared::DateTime x) const
{
    const qint64 reference = Ms::fromDateTime(x);
    if (m_schedule.kind == eiMinutely)
        return Ms::toDateTime(reference + minutelyStep());

    const qint64 day = Ms::dayOf(reference);
    const bool late = day * Ms::PerDay + startTimeOfDay() < nowMsecs();
    qint64 runDay = 0;
    switch (m_schedule.kind) {
    case eiDaily:
        runDay = dailyDay(day, late);
        break;
    case eiWeekly:
        runDay = weeklyDay(day, late);
        break;
    case eiMonthly:
        runDay = monthlyDay(day, late);
        break;
    case eiOnce: {
        const qint64 start = Ms::fromDateTime(m_schedule.start);
        return start > nowMsecs() ? Ms::toDateTime(start) : shared::DateTime();
    }
    case eiMinutely:
    case eiLogin:
    case eiLogoff:
        return shared::DateTime();
    }
    return Ms::toDateTime(runDay * Ms::PerDay + startTimeOfDay());
}

bool NextExecCalculator::IsExecDay(QDate day) const
{
    // A value without any weekday bit cannot come from the editor; it counts
    // as "every day" so that the weekly search always ends.
    const int days = m_schedule.daysOfWeek & AllWeekdayBits;
    if (days == 0 || !day.isValid())
        return true;
    return (days & (1 << (day.dayOfWeek() - 1))) != 0;
}

qint64 NextExecCalculator::nowMsecs() const
{
    return Ms::fromDateTime(m_clock.now());
}

qint64 NextExecCalculator::startTimeOfDay() const
{
    return Ms::timeOfDay(Ms::fromDateTime(m_schedule.start));
}

qint64 NextExecCalculator::minutelyStep() const
{
    return qint64(atLeastOne(m_schedule.count)) * Ms::PerMinute;
}

qint64 NextExecCalculator::dailyDay(qint64 day, bool late) const
{
    return late ? day + atLeastOne(m_schedule.count) : day;
}

qint64 NextExecCalculator::weeklyDay(qint64 day, bool late) const
{
    const qint64 weeks = atLeastOne(m_schedule.count);
    if (late)
        ++day;
    qint64 weekEnd = day + (7 - dayOfWeek(day));
    if (dayOfWeek(day) == 1) {
        // Entering a new week skips the weeks between run weeks.
        day += 7 * (weeks - 1);
        weekEnd += 7 * (weeks - 1);
    }
    while (!IsExecDay(Ms::toDate(day))) {
        if (day == weekEnd)
            day = day - (dayOfWeek(day) - 1) + 7 * weeks;
        else
            ++day;
    }
    return day;
}

qint64 NextExecCalculator::monthlyDay(qint64 day, bool late) const
{
    const QDate date = Ms::toDate(day);
    YearMonth month{date.year(), date.month()};
    const bool lastDayOfMonth = date.day() == date.daysInMonth();
    const int count = m_schedule.count;

    if (count == -1) {
        if (lastDayOfMonth && late)
            month.next();
        return month.day(month.daysInMonth());
    }
    if (count > 0) {
        if ((date.day() >= count || lastDayOfMonth) && late)
            month.next();
        return month.day(std::min(count, month.daysInMonth()));
    }

    checkMonthlyWeekday();
    // Late is a matter of this month's run day, not of the reference day:
    // planned on the 1st after the start time, the first Friday on the 5th
    // is still ahead.
    const qint64 runDay = monthlyWeekdayIn(month.year, month.month);
    if (runDay * Ms::PerDay + startTimeOfDay() >= nowMsecs())
        return runDay;
    month.next();
    return monthlyWeekdayIn(month.year, month.month);
}

qint64 NextExecCalculator::monthlyWeekdayIn(int year, int month) const
{
    YearMonth in{year, month};
    if (m_schedule.weekCount == 5) {
        // The last given weekday: one week before the first of the next month.
        in.next();
        return in.nthWeekday(1, m_schedule.dayOfWeek) - 7;
    }
    return in.nthWeekday(m_schedule.weekCount, m_schedule.dayOfWeek);
}

void NextExecCalculator::checkMonthlyWeekday() const
{
    const int weekCount = m_schedule.weekCount;
    const int weekday = m_schedule.dayOfWeek;
    if (weekCount < 1 || weekCount > 5 || weekday < 1 || weekday > 7) {
        throw shared::AppError(QStringLiteral("Ungültiges Datum: Die Aufgabe \"%1\" hat einen ungültigen "
                                              "monatlichen Zeitplan (Woche %2, Wochentag %3).")
                           // One call, so that a "%2" inside the task name stays as it is.
                           .arg(m_schedule.name, QString::number(weekCount), QString::number(weekday)));
    }
}

} // namespace scheduler::recurrence
