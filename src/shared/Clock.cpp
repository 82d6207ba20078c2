/*
 * The system clock forwards to Qt's current local time and epoch milliseconds; instance() returns
 * one function-local static.
 */
#include "Clock.h"

namespace shared {

DateTime SystemClock::now() const
{
    return DateTime::fromQDateTime(QDateTime::currentDateTime());
}

qint64 SystemClock::currentMSecsSinceEpoch() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

const Clock &SystemClock::instance()
{
    static const SystemClock clock;
    return clock;
}

} // namespace shared
