// The report of the last run as the report page holds it, and the report text built from it.
#pragma once

#include "DateTime.h"
#include "SpooledLines.h"

#include <QString>
#include <QStringList>

namespace shared { class LocaleFormat; }

namespace backup::run {

// The page's values stay until the next run; before any run they are empty and
// the times are the zero date. The captions are the page's caption labels, so
// the report text follows them.
class BackupReport final
{
public:
    QString CaptionFileNew = QStringLiteral("Hinzugefügt:");
    QString CaptionFileUpdated = QStringLiteral("Aktualisiert:");
    QString CaptionFileAll = QStringLiteral("Summe:");
    QString CaptionFileFail = QStringLiteral("Fehler:");
    QString CaptionDauer = QStringLiteral("Dauer:");
    QString CaptionSpeed = QStringLiteral("Geschwindigkeit:");
    QString HeadingErrors = QStringLiteral("Fehler:");
    QString HeadingCopied = QStringLiteral("Gesichert:");

    QString ProfName;          // empty for a profile never saved
    shared::DateTime CopyStartTime;
    shared::DateTime CopyEndTime;

    QString LblFileNew;
    QString LblSizeNew;
    QString LblFileUpdated;
    QString LblSizeUpdated;
    QString LblFileAll;
    QString LblSizeAll;
    QString LblFileFail;
    QString LblDauer;
    QString LblSpeed;

    // The two boxes, one text line per element. The copied files can be
    // many: their lines wait in a temporary file.
    QStringList EdtFilesError;
    shared::SpooledLines EdtFilesOK;

    bool hasErrors() const { return !EdtFilesError.isEmpty(); }

    // Every line ends with CR LF, the last one too.
    QString BuildReportText(const shared::LocaleFormat &format) const;
    QString BuildReportText() const;

    // Short date and long time; the date alone at exactly midnight
    // ("30.12.1899" for the zero date).
    static QString dateTimeText(shared::DateTime value, const shared::LocaleFormat &format);
};

} // namespace backup::run
