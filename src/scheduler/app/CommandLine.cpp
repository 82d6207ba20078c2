#include "CommandLine.h"

namespace scheduler::app {

namespace {

bool isSwitch(const QString &argument, QLatin1StringView name)
{
    if (argument.size() < 2 || (argument[0] != QLatin1Char('/') && argument[0] != QLatin1Char('-')))
        return false;
    return argument.mid(1).compare(name, Qt::CaseInsensitive) == 0;
}

bool hasSwitch(const QStringList &arguments, QLatin1StringView name)
{
    for (const QString &argument : arguments) {
        if (isSwitch(argument, name))
            return true;
    }
    return false;
}

bool isOwnSwitch(const QString &argument)
{
    return isSwitch(argument, QLatin1StringView("a")) || isSwitch(argument, QLatin1StringView("close"));
}

const QLatin1StringView NameSwitch("Name:");

bool isNameSwitch(const QString &argument)
{
    return argument.size() > NameSwitch.size()
        && (argument[0] == QLatin1Char('/') || argument[0] == QLatin1Char('-'))
        && argument.mid(1, NameSwitch.size()).compare(NameSwitch, Qt::CaseInsensitive) == 0;
}

} // namespace

// A parameter with a blank is enclosed in double quotes. Inside them, quotes
// and the backslashes before a quote or before the closing quote are escaped
// by the Windows command-line rules, so that the task's parameter text splits
// back into exactly this argument (a profile path with a quote or a final
// backslash would otherwise start the program with another path). A
// parameter without blank, tab or quote stays as it is.
QString QuoteParam(const QString &s)
{
    const bool needsQuotes = s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char('\t'));
    if (!needsQuotes && !s.contains(QLatin1Char('"')))
        return s;
    QString quoted;
    if (needsQuotes)
        quoted += QLatin1Char('"');
    qsizetype backslashes = 0;
    for (const QChar c : s) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled; the quote itself gets one more.
        quoted += QString(c == QLatin1Char('"') ? 2 * backslashes + 1 : backslashes, QLatin1Char('\\'));
        quoted += c;
        backslashes = 0;
    }
    // Backslashes before the closing quote are doubled, so it still closes.
    quoted += QString(needsQuotes ? 2 * backslashes : backslashes, QLatin1Char('\\'));
    if (needsQuotes)
        quoted += QLatin1Char('"');
    return quoted;
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return line;
    if (isOwnSwitch(arguments.first())) {
        line.autostart = hasSwitch(arguments, QLatin1StringView("a"));
        line.close = hasSwitch(arguments, QLatin1StringView("close"));
        return line;
    }
    // "/Name:<name>" before the program names the handed-over task.
    qsizetype first = 0;
    if (isNameSwitch(arguments.first())) {
        line.newTaskName = arguments.first().mid(NameSwitch.size() + 1);
        first = 1;
    }
    if (arguments.value(first).isEmpty())
        return line;
    // The program itself is taken whole; only the parameters are quoted.
    line.newTask = arguments.at(first) + QLatin1Char('|') + QuoteParam(arguments.value(first + 1));
    for (qsizetype i = first + 2; i < arguments.size(); ++i)
        line.newTask += QLatin1Char(' ') + QuoteParam(arguments.at(i));
    return line;
}

} // namespace scheduler::app
