// The run's destination folder: the destination text with an optional date or date-and-time suffix.
#pragma once

#include <QString>

namespace shared { class Clock; }

namespace backup::engine {

// With `withDate` the destination text + "yyyy-MM-dd" + "/", otherwise with
// `withDateTime` the text + "yyyy-MM-dd_HH-mm" + "/", otherwise the text
// unchanged. The suffix is appended exactly as typed, without a separator:
// "/backup/" gives "/backup/2024-05-17/", "/backup" gives "/backup2024-05-17/".
// The date comes from `clock` and is never localised.
QString BuildDestinationPath(const QString &destination, bool withDate, bool withDateTime, const shared::Clock &clock);

// The destination text with every run of "/" collapsed into one, so a final
// "//" keeps one "/" (and with it the meaning of a date suffix). Typed paths
// like "/media/anna/Ziel//" name the same folder as "/media/anna/Ziel/".
QString NormalizedDestination(const QString &destination);

// Whether the destination text is an absolute path. A relative one would be
// taken from whatever folder the program was started in.
bool IsAbsoluteDestination(const QString &destination);

} // namespace backup::engine
