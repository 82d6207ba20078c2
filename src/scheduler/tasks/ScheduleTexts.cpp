/*
 * Builds the German display texts for a task's plan, next run and last run from the task's
 * getters. Times and dates are taken apart with WallClockMsecs, so the displayed reading comes
 * from the same millisecond count the next-run rules step on. The locale supplies only the time
 * separator and the weekday abbreviations; the patterns themselves are fixed here.
 */
#include "ScheduleTexts.h"

#include <algorithm>

#include "TTask.h"
#include "WallClockMsecs.h"

namespace scheduler::tasks {

namespace {

using Ms = recurrence::WallClockMsecs;

// Any weekCount outside 1..5 gives an empty string, so the plan text shows a gap there rather than
// throwing as the next-run rules do.
QString ordinal(int weekCount)
{
    switch (weekCount) {
    case 1: return QStringLiteral("ersten");
    case 2: return QStringLiteral("zweiten");
    case 3: return QStringLiteral("dritten");
    case 4: return QStringLiteral("vierten");
    case 5: return QStringLiteral("letzten");
    default: return QString();
    }
}

// Pads with zeros to at least two digits without cutting longer values, so 7 gives "07" and 123
// stays "123".
QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

ScheduleTexts::ScheduleTexts(const shared::LocaleFormat &format)
    : m_format(format)
{
}

QString ScheduleTexts::Plan(const TTask &task) const
{
    if (!task.Active())
        return QStringLiteral("Deaktiviert");
    // The count as the next-run rules use it: a stored 0 or less steps by 1.
    const int count = task.ExecItv() == recurrence::eiLogin ? task.ItvCount() : std::max(task.ItvCount(), 1);
    // Built for every kind, though only the daily, weekly, monthly and once texts append it.
    const QString at = QStringLiteral(" um ") + formatTime(task.StartTime());
    switch (task.ExecItv()) {
    case recurrence::eiMinutely:
        return QStringLiteral("Alle %1 Minute(n)").arg(count);
    case recurrence::eiDaily:
        // A count of 1 reads as every day; a count of 3 gives "Alle 3 Tage um 10:00".
        if (count == 1)
            return QStringLiteral("Jeden Tag") + at;
        return QStringLiteral("Alle %1 Tage").arg(count) + at;
    case recurrence::eiWeekly:
        return weeklyPlan(task) + at;
    case recurrence::eiMonthly:
        return monthlyPlan(task) + at;
    case recurrence::eiOnce:
        return QStringLiteral("Am ") + formatDate(task.StartDate()) + at;
    case recurrence::eiLogin:
        // The log-on count is not clamped, so a delay of 0 or below leaves the delay out of the
        // text.
        if (count > 0)
            return QStringLiteral("Bei der Anmeldung, Verzögerung: %1s").arg(count);
        return QStringLiteral("Bei der Anmeldung");
    case recurrence::eiLogoff:
        return QStringLiteral("Bei der Abmeldung");
    }
    // Reached only for a kind byte outside the seven enum values.
    return QString();
}

QString ScheduleTexts::NextExecText(const TTask &task) const
{
    if (!task.Active())
        return QStringLiteral("Deaktiviert");
    // Log-on and log-off are checked before the stored next run, so their text never depends on
    // it.
    if (task.ExecItv() == recurrence::eiLogin)
        return QStringLiteral("Bei der Anmeldung");
    if (task.ExecItv() == recurrence::eiLogoff)
        return QStringLiteral("Bei der Abmeldung");
    if (!task.NextExec().isNull())
        return formatDateTime(task.NextExec());
    return QStringLiteral("Nie");
}

QString ScheduleTexts::LastExecText(const TTask &task) const
{
    if (!task.LastExec().isNull())
        return formatDateTime(task.LastExec());
    return QStringLiteral("Nie");
}

QString ScheduleTexts::formatTime(shared::DateTime value) const
{
    // Only the time-of-day part of the count is used, so 10:05 on any date gives minute 605, shown
    // as 10 and 5.
    const qint64 minuteOfDay = Ms::timeOfDay(Ms::fromDateTime(value)) / Ms::PerMinute;
    return twoDigits(minuteOfDay / 60) + m_format.timeSeparator() + twoDigits(minuteOfDay % 60);
}

QString ScheduleTexts::formatDate(shared::DateTime value) const
{
    const QDate date = Ms::toDate(Ms::dayOf(Ms::fromDateTime(value)));
    // Day and month go into one arg call and the year into a second one padded to four digits; 5
    // March 2024 gives "05.03.2024".
    return QStringLiteral("%1.%2.%3")
        .arg(twoDigits(date.day()), twoDigits(date.month()))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString ScheduleTexts::formatDateTime(shared::DateTime value) const
{
    return formatDate(value) + QLatin1Char(' ') + formatTime(value);
}

QString ScheduleTexts::weeklyPlan(const TTask &task) const
{
    // The same clamp to 1 as in Plan, so a stored 0 reads as weekly.
    const int weeks = std::max(task.ItvCount(), 1);
    const QString lead = weeks == 1 ? QStringLiteral("Wöchentlich jeden ") : QStringLiteral("Jede %1. Woche ").arg(weeks);
    return lead + weekdayList(task.DaysOfWeek());
}

QString ScheduleTexts::monthlyPlan(const TTask &task) const
{
    const int count = task.ItvCount();
    if (count == -1)
        return QStringLiteral("Am letzten Tag jedes Monats");
    if (count > 0)
        return QStringLiteral("Am %1. Tag jeden Monats").arg(count);
    const int weekday = task.DayOfWeek();
    // A weekday outside 1..7 is not passed to the locale and leaves the name empty.
    const QString dayName = weekday >= 1 && weekday <= 7 ? m_format.shortDayName(weekday) : QString();
    return QStringLiteral("Jeden Monat am %1 %2").arg(ordinal(task.WeekCount()), dayName);
}

QString ScheduleTexts::weekdayList(int daysOfWeek) const
{
    QString list;
    // Bit 0 is Monday, so a mask of 0b101 lists Monday then Wednesday in week order; a mask of 0
    // gives an empty list.
    for (int bit = 0; bit < 7; ++bit) {
        if ((daysOfWeek & (1 << bit)) == 0)
            continue;
        if (!list.isEmpty())
            list += QStringLiteral(", ");
        list += m_format.shortDayName(bit + 1) + QLatin1Char('.');
    }
    return list;
}

} // namespace scheduler::tasks
