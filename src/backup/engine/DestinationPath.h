// The run's destination folder: the destination text with an optional date or date-and-time suffix.
#pragma once

#include <QString>

class Clock;

// With `withDate` the destination text + "yyyy-MM-dd" + "/", otherwise with
// `withDateTime` the text + "yyyy-MM-dd_HH-mm" + "/", otherwise the text
// unchanged. The suffix is appended exactly as typed, without a separator:
// "/backup/" gives "/backup/2024-05-17/", "/backup" gives "/backup2024-05-17/".
// The date comes from `clock` and is never localised.
QString BuildDestinationPath(const QString &destination, bool withDate, bool withDateTime, const Clock &clock);
