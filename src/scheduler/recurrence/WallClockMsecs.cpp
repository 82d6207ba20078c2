#include "WallClockMsecs.h"

#include <cmath>

namespace scheduler::recurrence {

namespace {

qint64 epochJulianDay()
{
    return QDate(1899, 12, 30).toJulianDay();
}

} // namespace

qint64 WallClockMsecs::fromDateTime(shared::DateTime value)
{
    if (!(value.value() > 0))
        return 0;
    return std::llround(value.value() * double(PerDay));
}

shared::DateTime WallClockMsecs::toDateTime(qint64 msecs)
{
    // Whole days plus the fraction, the same sum DateTime::fromDateAndTime
    // forms, so equal readings compare equal.
    return shared::DateTime(double(dayOf(msecs)) + double(timeOfDay(msecs)) / double(PerDay));
}

QDate WallClockMsecs::toDate(qint64 day)
{
    return QDate::fromJulianDay(epochJulianDay() + day);
}

qint64 WallClockMsecs::fromDate(QDate date)
{
    return date.toJulianDay() - epochJulianDay();
}

} // namespace scheduler::recurrence
