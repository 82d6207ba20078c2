// The run statistics of a profile file: a locked read-modify-write of "Info", so that concurrent runs all count.
#pragma once

#include "AppError.h"

#include <QString>

namespace backup::profile {

// The statistics could not be written; the profile file was left as it was.
class StatisticsError final : public shared::AppError
{
public:
    using shared::AppError::AppError;
};

namespace ProfileStatistics {

// `count` read as an integer, plus one. A count at the largest integer stays
// there, so that it remains readable by every later run. Throws AppError
// "'<count>' ist kein gültiger Integerwert" when the text is no integer.
QString nextRunCount(const QString &count);

// Counts one run in the file `path`: under an exclusive lock on the file,
// reads it whole, sets LblLastDate to `lastDate` and LblCount to the file's
// count plus one (`currentCount` plus one when the file has none), and
// replaces it atomically; every other byte stays. Returns the count written.
//
// Never creates or shrinks a profile: a file that is missing (renamed or
// moved during the run), unreadable or empty is left alone and
// StatisticsError names the reason; so does a refused write.
QString countRun(const QString &path, const QString &lastDate, const QString &currentCount);

} // namespace ProfileStatistics

} // namespace backup::profile
