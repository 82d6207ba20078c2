/*
 * Builds desktop entry text in two layers. quoteExecArgument applies the Exec quoting to each
 * argument, then escapeValue applies the string-value escapes to the finished line, so a backslash
 * added by quoting is doubled again. Added keys accumulate in m_lines, and text() puts the group
 * header in front of them.
 */
#include "DesktopEntryWriter.h"

namespace shared {

namespace {

// Characters that make the Exec rules require a quoted argument.
const QString ReservedCharacters = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

bool needsQuotes(const QString &argument)
{
    // An empty argument is quoted so that it still stands as its own empty argument.
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (ReservedCharacters.contains(c))
            return true;
    }
    return false;
}

// Inside double quotes these four keep their meaning only behind a backslash.
bool escapedInQuotes(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\');
}

} // namespace

QString DesktopEntryWriter::quoteExecArgument(const QString &argument)
{
    QString text;
    const bool quote = needsQuotes(argument);
    for (const QChar c : argument) {
        // Percent is doubled in quoted and unquoted arguments alike; the other characters are
        // escaped only inside quotes.
        if (c == QLatin1Char('%'))
            text += QStringLiteral("%%");
        else if (quote && escapedInQuotes(c))
            text += QLatin1Char('\\') + c;
        else
            text += c;
    }
    return quote ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

QString DesktopEntryWriter::escapeValue(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\'))
            text += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            text += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            text += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            text += QStringLiteral("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            text += QStringLiteral("\\s");
        else
            text += c;
    }
    return text;
}

QString DesktopEntryWriter::execValue(const QString &program, const QStringList &arguments)
{
    QString line = quoteExecArgument(program);
    for (const QString &argument : arguments)
        line += QLatin1Char(' ') + quoteExecArgument(argument);
    // Example: for the argument a"b, quoting gives "a\"b", and escapeValue then turns that one
    // backslash into two, giving "a\\"b".
    return escapeValue(line);
}

void DesktopEntryWriter::addValue(const QString &key, const QString &value)
{
    m_lines += key + QLatin1Char('=') + escapeValue(value) + QLatin1Char('\n');
}

void DesktopEntryWriter::addExec(const QString &program, const QStringList &arguments)
{
    m_lines += QStringLiteral("Exec=") + execValue(program, arguments) + QLatin1Char('\n');
}

QString DesktopEntryWriter::text() const
{
    return QStringLiteral("[Desktop Entry]\n") + m_lines;
}

} // namespace shared
