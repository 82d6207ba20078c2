/*
 * Converts between Qt dates and times and a day count whose epoch is 30 December 1899, through a
 * whole-day part plus a millisecond fraction of the day. Every constructor path ends in
 * fromDateAndTime. date() and time() both split the value the same way, so their rounding always
 * agrees.
 */
#include "DateTime.h"

#include <cmath>

namespace shared {

namespace {

constexpr qint64 MSecsPerDay = 86400000;

qint64 epochJulianDay()
{
    return QDate(1899, 12, 30).toJulianDay();
}

} // namespace

DateTime DateTime::fromDate(QDate date)
{
    // An invalid date gives the null value 0, which is also the value of the epoch day itself.
    if (!date.isValid())
        return DateTime();
    return DateTime(double(date.toJulianDay() - epochJulianDay()));
}

DateTime DateTime::fromDateAndTime(QDate date, QTime time)
{
    const double days = fromDate(date).value();
    // An invalid time adds nothing; for example 12:00 gives 43200000 / 86400000 = 0.5.
    const double fraction = time.isValid() ? double(time.msecsSinceStartOfDay()) / MSecsPerDay : 0.0;
    // Before the epoch the fraction still counts forward within the day, so
    // it is subtracted from a negative day number.
    return DateTime(days >= 0 ? days + fraction : days - fraction);
}

DateTime DateTime::encode(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return fromDateAndTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

DateTime DateTime::fromQDateTime(const QDateTime &dateTime)
{
    const QDateTime local = dateTime.toLocalTime();
    return fromDateAndTime(local.date(), local.time());
}

DateTime DateTime::fromSecsSinceEpoch(qint64 secs, int nsec)
{
    // Nanoseconds below one millisecond are dropped by the integer division.
    return fromQDateTime(QDateTime::fromMSecsSinceEpoch(secs * 1000 + nsec / 1000000));
}

namespace {

// Whole days and milliseconds of the day, with rounding carried into the day.
void split(double value, qint64 &days, qint64 &msecs)
{
    // Example: -1.25 truncates to day -1 with 0.25 * 86400000 = 21600000 ms; 0.9999999999 rounds
    // to 86400000 ms, so it carries into day 1 at 00:00.
    days = qint64(std::trunc(value));
    msecs = qint64(std::llround(std::fabs(value - double(days)) * MSecsPerDay));
    if (msecs >= MSecsPerDay) {
        msecs -= MSecsPerDay;
        days += value >= 0 ? 1 : -1;
    }
}

} // namespace

QDate DateTime::date() const
{
    qint64 days = 0, msecs = 0;
    split(m_days, days, msecs);
    return QDate::fromJulianDay(epochJulianDay() + days);
}

QTime DateTime::time() const
{
    qint64 days = 0, msecs = 0;
    split(m_days, days, msecs);
    return QTime::fromMSecsSinceStartOfDay(int(msecs));
}

DateTime DateTime::dateOnly() const
{
    return fromDate(date());
}

QDateTime DateTime::toLocalQDateTime() const
{
    return QDateTime(date(), time(), Qt::LocalTime);
}

DateTime DateTime::addMinutes(double minutes) const
{
    return DateTime(m_days + minutes * OneMinute);
}

DateTime DateTime::addSeconds(double seconds) const
{
    return DateTime(m_days + seconds * OneSecond);
}

} // namespace shared
