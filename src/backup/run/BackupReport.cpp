/*
 * Builds the plain-text report of the last run from the page's values: header, summary with times
 * and counts, then the error box and the copied-files box. Each line ends in CR LF, and an empty
 * box is written as the single line "Keine". Dates follow a LocaleFormat, by default the user's.
 */
#include "BackupReport.h"

#include "LocaleFormat.h"

namespace backup::run {

namespace {

const QString CrLf = QStringLiteral("\r\n");

void appendLines(QString &text, const QStringList &lines)
{
    if (lines.isEmpty()) {
        text += QStringLiteral("Keine") + CrLf;
        return;
    }
    for (const QString &line : lines)
        text += line + CrLf;
}

void appendLines(QString &text, const shared::SpooledLines &lines)
{
    if (lines.isEmpty()) {
        text += QStringLiteral("Keine") + CrLf;
        return;
    }
    // The copied files come from SpooledLines, read line by line through forEach rather than as
    // one list.
    lines.forEach([&text](const QString &line) { text += line + CrLf; });
}

QString captionValue(const QString &caption, const QString &value)
{
    return QStringLiteral("%1 %2").arg(caption, value);
}

QString filesAndSize(const QString &caption, const QString &files, const QString &size)
{
    return QStringLiteral("%1 %2 Datei(en), %3").arg(caption, files, size);
}

} // namespace

QString BackupReport::BuildReportText(const shared::LocaleFormat &format) const
{
    QString text;
    text += QStringLiteral("Sicherungsprofil: ") + ProfName + CrLf;
    text += CrLf;
    text += QStringLiteral("Zusammenfassung:") + CrLf;
    text += captionValue(QStringLiteral("Start:"), dateTimeText(CopyStartTime, format)) + CrLf;
    text += captionValue(QStringLiteral("Ende:"), dateTimeText(CopyEndTime, format)) + CrLf;
    text += captionValue(CaptionDauer, LblDauer) + CrLf;
    text += captionValue(CaptionSpeed, LblSpeed) + CrLf;
    text += filesAndSize(CaptionFileNew, LblFileNew, LblSizeNew) + CrLf;
    text += filesAndSize(CaptionFileUpdated, LblFileUpdated, LblSizeUpdated) + CrLf;
    text += filesAndSize(CaptionFileAll, LblFileAll, LblSizeAll) + CrLf;
    // Failures are counted in files only; there is no size for them.
    text += QStringLiteral("%1 %2 Datei(en)").arg(CaptionFileFail, LblFileFail) + CrLf;
    text += CrLf;
    text += HeadingErrors + CrLf;
    appendLines(text, EdtFilesError);
    text += CrLf;
    text += HeadingCopied + CrLf;
    appendLines(text, EdtFilesOK);
    return text;
}

QString BackupReport::BuildReportText() const
{
    // Uses the user's locale, so dates in the report look like those on the page.
    return BuildReportText(shared::LocaleFormat::user());
}

QString BackupReport::dateTimeText(shared::DateTime value, const shared::LocaleFormat &format)
{
    // A time of exactly 00:00 prints the date alone; the zero date before any run has that time
    // too.
    if (value.time() == QTime(0, 0))
        return format.formatDate(value);
    return format.formatDateTime(value);
}

} // namespace backup::run
