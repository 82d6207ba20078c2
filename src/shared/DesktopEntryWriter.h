// The text of a freedesktop Desktop Entry file (.desktop): value escapes and the Exec key's quoting.
#pragma once

#include <QString>
#include <QStringList>

namespace shared {

// Writes the keys of the [Desktop Entry] group in the order they are added.
// Every value is escaped as a value of type string: backslash, line break,
// tab and carriage return as \\ \n \t \r, and a leading blank as \s. The
// Exec key quotes each argument by the Exec rules first.
class DesktopEntryWriter final
{
public:
    // One argument of an Exec line: an argument that is empty or holds a
    // reserved character goes in double quotes with " ` $ \ escaped by a
    // backslash; "%" becomes "%%" (no field code is ever meant). The result
    // is still to be escaped as a whole value (see escapeValue).
    static QString quoteExecArgument(const QString &argument);
    // A value of type string, escaped.
    static QString escapeValue(const QString &value);
    // The value of the Exec key: program and arguments, quoted and escaped.
    static QString execValue(const QString &program, const QStringList &arguments);

    void addValue(const QString &key, const QString &value);
    void addExec(const QString &program, const QStringList &arguments);

    // "[Desktop Entry]" and one "key=value" line per added key.
    QString text() const;

private:
    QString m_lines;
};

} // namespace shared
