/*
 * Formats counts and elapsed times as plain texts. The separator-taking FormatThousands does the
 * grouping, and FormatDuration turns a day fraction into milliseconds for FormatDurationMs.
 */
#include "RunFormat.h"

#include "LocaleFormat.h"

#include <cmath>

namespace backup::run {

QString FormatThousands(qint64 value, QChar separator)
{
    const bool negative = value < 0;
    // Digits of the magnitude; unsigned so that the smallest qint64 works too.
    quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude);
    QString result;
    result.reserve(digits.size() + digits.size() / 3 + 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit whose count of remaining digits is a multiple of
        // three: for "1234567" (size 7) that is at i = 1 and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += separator;
        result += digits.at(i);
    }
    return negative ? QLatin1Char('-') + result : result;
}

QString FormatThousands(qint64 value)
{
    return FormatThousands(value, shared::LocaleFormat::user().thousandSeparator());
}

QString FormatDuration(double days)
{
    // Written as !(days > 0) so that NaN also reads as zero.
    if (!(days > 0.0))
        return FormatDurationMs(0);
    return FormatDurationMs(std::llround(days * 86400000.0));
}

QString FormatDurationMs(qint64 milliseconds)
{
    // Truncates to whole seconds: 1999 ms reads "00:01".
    const qint64 seconds = milliseconds > 0 ? milliseconds / 1000 : 0;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds / 60) % 60;
    const qint64 secs = seconds % 60;
    QString text = QStringLiteral("%1:%2")
                       .arg(minutes, 2, 10, QLatin1Char('0'))
                       .arg(secs, 2, 10, QLatin1Char('0'));
    if (hours != 0)
        text = QString::number(hours) + QLatin1Char(':') + text;
    return text;
}

} // namespace backup::run
