// Number and duration texts of a backup run, shared by the report page, the report file and the progress display.
#pragma once

#include <QChar>
#include <QString>

namespace backup::run {

// Digits of `value` with `separator` before every group of three counted from
// the right: 1234567 -> "1.234.567", 999 -> "999".
QString FormatThousands(qint64 value, QChar separator);
// The same with the user's locale thousands separator.
QString FormatThousands(qint64 value);

// A span given in days as "[h:]mm:ss": 75 s -> "01:15", 3 h 4 min 5 s ->
// "3:04:05". Hours are the whole hours of the span, so 25 hours read
// "25:00:00" instead of silently dropping the day. Negative spans read as 0.
QString FormatDuration(double days);
// The same for a span in milliseconds.
QString FormatDurationMs(qint64 milliseconds);

} // namespace backup::run
