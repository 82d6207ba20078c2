// The rule that decides whether a copy is current: the run and the preview both ask it.
#pragma once

#include "FileSystemTraits.h"

#include <sys/stat.h>

namespace backup::engine {

// A mirror by time stamp: a copy is current unless it is older than the
// source. Times are compared to the millisecond, or at the destination file
// system's coarser step (FAT keeps 2 s). Where the destination keeps local
// times (FAT), a copy of the same size exactly one hour older is current:
// it was written before a daylight-saving change.
namespace CopyRule {

enum class Verdict {
    Current,
    // Current only because of the one-hour offset of a local-time destination.
    CurrentAnHourOff,
    Outdated,
};

Verdict judge(const FileSystemTraits &traits, const struct stat &target, const struct timespec &sourceTime,
              qint64 sourceSize);

inline bool isOutdated(const FileSystemTraits &traits, const struct stat &target, const struct timespec &sourceTime,
                       qint64 sourceSize)
{
    return judge(traits, target, sourceTime, sourceSize) == Verdict::Outdated;
}

} // namespace CopyRule

} // namespace backup::engine
