#include "CopyRule.h"

#include <algorithm>

namespace backup::engine {

namespace {

constexpr qint64 Millisecond = 1000 * 1000;
constexpr qint64 Hour = 3600LL * 1000 * Millisecond;

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1000 * Millisecond + time.tv_nsec;
}

// Floor division, so times before 1970 fall into the right step too.
qint64 step(qint64 value, qint64 granularity)
{
    qint64 quotient = value / granularity;
    if (value % granularity < 0)
        --quotient;
    return quotient;
}

} // namespace

namespace CopyRule {

Verdict judge(const FileSystemTraits &traits, const struct stat &target, const struct timespec &sourceTime,
              qint64 sourceSize)
{
    const qint64 granularity = std::max(Millisecond, traits.timeGranularity);
    const qint64 targetTime = nanoseconds(target.st_mtim);
    const qint64 sourceStep = step(nanoseconds(sourceTime), granularity);
    if (step(targetTime, granularity) >= sourceStep)
        return Verdict::Current;
    // The same copy read in another UTC offset (the size tells a real change apart).
    const bool hourOff = traits.storesLocalTime && qint64(target.st_size) == sourceSize
        && step(targetTime + Hour, granularity) == sourceStep;
    return hourOff ? Verdict::CurrentAnHourOff : Verdict::Outdated;
}

} // namespace CopyRule

} // namespace backup::engine
