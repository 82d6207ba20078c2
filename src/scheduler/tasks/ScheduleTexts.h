// The German texts that describe a task's schedule, next run and last run.
#pragma once

#include "LocaleFormat.h"

#include <QString>

namespace scheduler::tasks {

class TTask;

// Weekday abbreviations and the time separator come from the locale; the
// patterns "hh:mm" and "dd.mm.yyyy hh:mm" are fixed.
class ScheduleTexts final
{
public:
    explicit ScheduleTexts(const shared::LocaleFormat &format);

    // "Jeden Tag um 10:00", "Wöchentlich jeden Mo., Mi. um 10:00", "Deaktiviert", …
    QString Plan(const TTask &task) const;
    // The next run as "dd.mm.yyyy hh:mm", or "Deaktiviert", "Bei der Anmeldung", "Bei der Abmeldung", "Nie".
    QString NextExecText(const TTask &task) const;
    // The last run as "dd.mm.yyyy hh:mm", or "Nie".
    QString LastExecText(const TTask &task) const;

    // "hh:mm" of the time of day, with the locale's time separator.
    QString formatTime(shared::DateTime value) const;
    // "dd.mm.yyyy".
    QString formatDate(shared::DateTime value) const;
    // "dd.mm.yyyy hh:mm".
    QString formatDateTime(shared::DateTime value) const;

private:
    QString weeklyPlan(const TTask &task) const;
    QString monthlyPlan(const TTask &task) const;
    QString weekdayList(int daysOfWeek) const;

    const shared::LocaleFormat &m_format;
};

} // namespace scheduler::tasks
