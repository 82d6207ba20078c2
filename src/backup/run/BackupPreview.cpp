/*
 * Turns a preview into tab-separated text: one line per listed file and new folder, then the
 * destination, the deletion, the totals and the errors. Sizes in totals are shown in whole
 * kilobytes with thousands grouping.
 */
#include "BackupPreview.h"

#include "RunFormat.h"

namespace backup::run {

namespace {

QString kiloBytes(qint64 bytes)
{
    // Integer division truncates: 1023 bytes give "0 KB", 2047 give "1 KB".
    return FormatThousands(bytes / 1024) + QStringLiteral(" KB");
}

QString totalLine(const QString &label, qint64 count, qint64 bytes)
{
    return QStringLiteral("%1\t%2 Dateien\t%3\n").arg(label, FormatThousands(count), kiloBytes(bytes));
}

} // namespace

QString BackupPreview::reasonText(PreviewReason reason)
{
    switch (reason) {
    case PreviewReason::New:
        return QStringLiteral("neu");
    case PreviewReason::SourceNewer:
        return QStringLiteral("Quelle neuer");
    case PreviewReason::HourOffset:
        return QStringLiteral("Zeitversatz 1 Stunde");
    }
    // Reached only for a value outside the three enumerators, which gives an empty reason.
    return QString();
}

QString BackupPreview::text() const
{
    QString text;
    for (const PreviewFile &file : files)
        text += QStringLiteral("%1\t%2\t%3\n").arg(reasonText(file.reason), QString::number(file.size), file.path);
    for (const QString &folder : newFolders)
        text += QStringLiteral("Ordner neu\t\t%1\n").arg(folder);
    if (!destination.isEmpty())
        text += QStringLiteral("Zielverzeichnis:\t%1\n").arg(destination);
    if (deletesDestination)
        text += QStringLiteral("Vor der Sicherung gelöscht:\t%1 Einträge\t%2\n")
                    .arg(FormatThousands(deleted.entries), kiloBytes(deleted.bytes));
    text += totalLine(QStringLiteral("Neue Dateien:"), countNew, sizeNew);
    text += totalLine(QStringLiteral("Aktualisierte Dateien:"), countUpdated, sizeUpdated);
    // Hour-offset files are not part of countNew or countUpdated, so the total leaves them out;
    // they get their own line below.
    text += totalLine(QStringLiteral("Gesamt:"), countNew + countUpdated, sizeNew + sizeUpdated);
    if (countHourOffset > 0)
        text += QStringLiteral("Wegen Zeitversatz nicht kopiert:\t%1 Dateien\n").arg(FormatThousands(countHourOffset));
    text += QStringLiteral("Neue Ordner:\t%1\n").arg(FormatThousands(newFolders.size()));
    // The count line comes before the error lines, and reads "0" when there are none.
    text += QStringLiteral("Fehler:\t%1\n").arg(FormatThousands(errors.size()));
    for (const QString &line : errors)
        text += QStringLiteral("Fehler\t\t%1\n").arg(line);
    return text;
}

} // namespace backup::run
