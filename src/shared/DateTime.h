// Local wall-clock date-time as a day count since 30 December 1899; the fraction is the time of day.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace shared {

// The value is a count of local wall-clock days, not an instant: 02:30 on the
// spring daylight-saving day is a perfectly valid value here even though no
// such local time exists. Conversions to QDateTime are only for display and
// file times; schedules compute on the day count itself.
class DateTime final
{
public:
    constexpr DateTime() = default;
    constexpr explicit DateTime(double days) : m_days(days) {}

    static DateTime fromDate(QDate date);
    static DateTime fromDateAndTime(QDate date, QTime time);
    static DateTime encode(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
    // The local wall-clock reading of an instant.
    static DateTime fromQDateTime(const QDateTime &dateTime);
    static DateTime fromSecsSinceEpoch(qint64 secs, int nsec = 0);

    constexpr double value() const { return m_days; }
    constexpr bool isNull() const { return m_days == 0.0; }

    // Whole-day part (the date) and the time of day, rounded to milliseconds.
    QDate date() const;
    QTime time() const;
    // The day count of the date alone (time stripped).
    DateTime dateOnly() const;
    // The same local wall-clock reading as a QDateTime in local time. In the
    // spring gap Qt 6.4 yields an invalid QDateTime: never compute with it.
    QDateTime toLocalQDateTime() const;

    DateTime addDays(double days) const { return DateTime(m_days + days); }
    DateTime addMinutes(double minutes) const;
    DateTime addSeconds(double seconds) const;

    friend constexpr bool operator==(DateTime a, DateTime b) { return a.m_days == b.m_days; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.m_days <=> b.m_days; }

    // Tolerance of one millisecond, the precision of the stored times.
    static constexpr double OneMillisecond = 1.0 / 86400000.0;
    static constexpr double OneSecond = 1.0 / 86400.0;
    static constexpr double OneMinute = 1.0 / 1440.0;

private:
    double m_days = 0.0;
};

} // namespace shared
