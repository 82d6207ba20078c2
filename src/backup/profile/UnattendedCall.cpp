/*
 * Builds the command line that starts the backup program for one profile without its window: the
 * argument list, and the parameter text for the scheduler. The profile argument is quoted so that
 * a path with blanks or quotes splits back unchanged.
 */
#include "UnattendedCall.h"

namespace backup::profile {

namespace UnattendedCall {

QStringList arguments(const QString &profilePath, const Switches &switches)
{
    // The prefix and path form one element, so the whole "/P:…" is quoted together later.
    QStringList list{QStringLiteral("/P:") + profilePath};
    if (switches.start)
        list << QStringLiteral("/S");
    if (switches.close)
        list << QStringLiteral("/X");
    if (switches.hideProgress)
        list << QStringLiteral("/F");
    return list;
}

QString quoteArgument(const QString &argument)
{
    QString quoted(QLatin1Char('"'));
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // 2n+1 backslashes and the quote: n backslashes and a literal quote.
            quoted += QString(backslashes * 2 + 1, QLatin1Char('\\')) + c;
        } else {
            // Backslashes not followed by a quote are literal and stay as counted; "C:\dir\x"
            // keeps its single backslashes.
            quoted += QString(backslashes, QLatin1Char('\\')) + c;
        }
        backslashes = 0;
    }
    // Backslashes before the closing quote are doubled, so it still closes.
    quoted += QString(backslashes * 2, QLatin1Char('\\')) + QLatin1Char('"');
    return quoted;
}

QString schedulerParameters(const QString &programPath, const QString &profilePath, const Switches &switches)
{
    const QStringList list = arguments(profilePath, switches);
    // Only the program and the profile argument are quoted; the switches are fixed texts without
    // blanks.
    QString text = quoteArgument(programPath) + QLatin1Char(' ') + quoteArgument(list.first());
    for (qsizetype i = 1; i < list.size(); ++i)
        text += QLatin1Char(' ') + list.at(i);
    return text;
}

QString schedulerProgram(const QString &programFolder)
{
    // programFolder must already end in "/", since nothing is added between.
    return programFolder + QStringLiteral("TbxScheduler");
}

} // namespace UnattendedCall

} // namespace backup::profile
