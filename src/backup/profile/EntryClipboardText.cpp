/*
 * Converts entries to and from tab-separated clipboard text. format writes the header and one line
 * per entry; parse reads such text back, skipping the first line and any line that does not fit.
 */
#include "EntryClipboardText.h"

#include "tbxGlobals.h"

#include <QRegularExpression>
#include <QStringList>

namespace backup::profile {

namespace EntryClipboardText {

namespace {

constexpr QChar Tab = u'\t';
const QString LineEnd = QStringLiteral("\r\n");
constexpr int FieldCount = 5;

} // namespace

QString header()
{
    return QStringList{QStringLiteral("Pfad"), QStringLiteral("Auswahl"), QStringLiteral("Ausnahme"),
                       QStringLiteral("Untervz."), QStringLiteral("Bemerkung")}
        .join(Tab);
}

QString format(const QList<BackupEntry> &entries)
{
    QString text = header() + LineEnd;
    for (const BackupEntry &entry : entries) {
        text += QStringList{entry.Pfad, entry.Auswahl, entry.Ausnahme, entry.Untervz, entry.Bemerkung}.join(Tab)
                + LineEnd;
    }
    return text;
}

int CountChar(const QString &text, QChar character)
{
    return int(text.count(character));
}

QList<BackupEntry> parse(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A final line break does not add an empty line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<BackupEntry> entries;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // Values are written without escaping, so a value that holds a tab gives more than four
        // tabs, and that line is dropped instead of being read as shifted fields.
        if (CountChar(line, Tab) != FieldCount - 1)
            continue;
        BackupEntry entry{shared::GetDelimitedField(line, Tab, 1), shared::GetDelimitedField(line, Tab, 2),
                          shared::GetDelimitedField(line, Tab, 3), shared::GetDelimitedField(line, Tab, 4),
                          shared::GetDelimitedField(line, Tab, 5)};
        if (!entry.containsFieldSeparator())
            entries.append(entry);
    }
    return entries;
}

} // namespace EntryClipboardText

} // namespace backup::profile
