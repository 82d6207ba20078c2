/*
 * Walks the text once, character by character, building the current argument while tracking two
 * things: whether an argument has started and whether the position is inside quotes.
 */
#include "CommandLineSplitter.h"

namespace platform {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

namespace CommandLineSplitter {

QStringList split(const QString &parameters)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool inQuotes = false;
    const qsizetype length = parameters.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = parameters[i];
        if (isBlank(c) && !inQuotes) {
            if (inArgument) {
                arguments << current;
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        // Any non-blank character, a quote included, starts an argument, so a lone pair of quotes
        // yields one empty argument.
        inArgument = true;
        if (c == QLatin1Char('\\')) {
            qsizetype backslashes = 0;
            while (i < length && parameters[i] == QLatin1Char('\\')) {
                ++backslashes;
                ++i;
            }
            if (i < length && parameters[i] == QLatin1Char('"')) {
                // For example, three backslashes then a quote give one backslash and a literal
                // quote; four give two backslashes and leave the quote to toggle quoting.
                current += QString(backslashes / 2, QLatin1Char('\\'));
                if (backslashes % 2 == 1) {
                    current += QLatin1Char('"');
                    ++i;
                }
                // An even run leaves the quote for the next round, where it toggles.
            } else {
                // Backslashes not followed by a quote are copied unchanged, so C:\dir stays
                // C:\dir.
                current += QString(backslashes, QLatin1Char('\\'));
            }
            continue;
        }
        if (c == QLatin1Char('"'))
            inQuotes = !inQuotes;
        else
            current += c;
        ++i;
    }
    // A quote left open at the end is not an error: the text read so far still becomes the last
    // argument.
    if (inArgument)
        arguments << current;
    return arguments;
}

} // namespace CommandLineSplitter

} // namespace platform
