/*
 * Builds the dated destination folder from the clock's reading and tidies typed destination text.
 * The clock's value is a day count from 1899-12-30 with the time of day as its fraction. It is
 * rounded once to milliseconds and split into a date, hour and minute, which are formatted as
 * zero-padded text. The normalizing and absolute-path checks work on the text alone and never
 * touch the file system.
 */
#include "DestinationPath.h"

#include "Clock.h"

#include <QDate>

#include <cmath>

namespace backup::engine {

namespace {

constexpr qint64 MSecsPerDay = 86400000;

struct WallClockReading
{
    QDate date;
    int hour = 0;
    int minute = 0;
};

// Splits the day count after rounding to whole milliseconds, so that a
// reading a hair before midnight cannot give the old date with a time of
// 24:00 (date and time must come from one rounded value).
WallClockReading splitReading(double days)
{
    // Example: 1.5 gives 129600000 ms, day 1 and 43200000 ms, so 1899-12-31 12:00.
    const qint64 msecs = std::llround(days * double(MSecsPerDay));
    qint64 dayNumber = msecs / MSecsPerDay;
    qint64 msecOfDay = msecs % MSecsPerDay;
    // Division truncates toward zero, so -0.25 days (-21600000 ms) first gives day 0 and -21600000
    // ms; this moves it to day -1 and 64800000 ms, that is 1899-12-29 18:00.
    if (msecOfDay < 0) {
        msecOfDay += MSecsPerDay;
        --dayNumber;
    }
    WallClockReading reading;
    reading.date = QDate(1899, 12, 30).addDays(dayNumber);
    reading.hour = int(msecOfDay / 3600000);
    reading.minute = int(msecOfDay / 60000 % 60);
    return reading;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString dateText(const WallClockReading &reading)
{
    return QStringLiteral("%1-%2-%3")
        .arg(reading.date.year(), 4, 10, QLatin1Char('0'))
        .arg(twoDigits(reading.date.month()), twoDigits(reading.date.day()));
}

} // namespace

QString BuildDestinationPath(const QString &destination, bool withDate, bool withDateTime, const shared::Clock &clock)
{
    if (!withDate && !withDateTime)
        return destination;
    const WallClockReading reading = splitReading(clock.now().value());
    // When both flags are set, the date alone wins and the time is dropped.
    if (withDate)
        return destination + dateText(reading) + QLatin1Char('/');
    return destination + dateText(reading) + QLatin1Char('_') + twoDigits(reading.hour) + QLatin1Char('-')
        + twoDigits(reading.minute) + QLatin1Char('/');
}

QString NormalizedDestination(const QString &destination)
{
    QString normalized;
    normalized.reserve(destination.size());
    for (const QChar c : destination) {
        // Only a "/" that directly follows a kept "/" is skipped, so "a//b///" becomes "a/b/".
        if (c == QLatin1Char('/') && normalized.endsWith(QLatin1Char('/')))
            continue;
        normalized.append(c);
    }
    return normalized;
}

bool IsAbsoluteDestination(const QString &destination)
{
    return destination.startsWith(QLatin1Char('/'));
}

} // namespace backup::engine
