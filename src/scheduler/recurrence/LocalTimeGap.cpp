#include "LocalTimeGap.h"

#include "WallClockMsecs.h"

#include <ctime>

namespace scheduler::recurrence {

namespace {

using Ms = WallClockMsecs;

// Gaps last an hour in most zones; a skipped calendar day is the largest
// known one. Searching two days covers every case and still ends.
constexpr int MaxGapMinutes = 2 * 24 * 60;

} // namespace

bool LocalTimeGap::exists(shared::DateTime wallClock)
{
    const qint64 msecs = Ms::fromDateTime(wallClock);
    const QDate date = Ms::toDate(Ms::dayOf(msecs));
    const int minuteOfDay = int(Ms::timeOfDay(msecs) / Ms::PerMinute);

    std::tm wanted{};
    wanted.tm_year = date.year() - 1900;
    wanted.tm_mon = date.month() - 1;
    wanted.tm_mday = date.day();
    wanted.tm_hour = minuteOfDay / 60;
    wanted.tm_min = minuteOfDay % 60;
    wanted.tm_isdst = -1;
    std::tm request = wanted;
    const std::time_t instant = std::mktime(&request);
    if (instant == std::time_t(-1))
        return true;
    std::tm shown{};
    if (!localtime_r(&instant, &shown))
        return true;
    // mktime moves a reading inside a gap to a different clock reading.
    return shown.tm_year == wanted.tm_year && shown.tm_mon == wanted.tm_mon
        && shown.tm_mday == wanted.tm_mday && shown.tm_hour == wanted.tm_hour
        && shown.tm_min == wanted.tm_min;
}

shared::DateTime LocalTimeGap::firstExistingMinute(shared::DateTime wallClock)
{
    if (exists(wallClock))
        return wallClock;
    qint64 minute = (Ms::fromDateTime(wallClock) / Ms::PerMinute + 1) * Ms::PerMinute;
    for (int i = 0; i < MaxGapMinutes; ++i, minute += Ms::PerMinute) {
        const shared::DateTime candidate = Ms::toDateTime(minute);
        if (exists(candidate))
            return candidate;
    }
    return wallClock;
}

} // namespace scheduler::recurrence
