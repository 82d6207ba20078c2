// What "Starten" would do now: files to copy with the reason, folders to create, the deletion, foreseeable errors.
#pragma once

#include "FolderContents.h"
#include "RunReturnCode.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace backup::run {

// Why a file is listed. A copy that is current only because a FAT stick
// reads its time an hour off is listed too, but not copied and not counted.
enum class PreviewReason { New, SourceNewer, HourOffset };

struct PreviewFile
{
    QString path; // the source file, as the report names it
    qint64 size = 0;
    PreviewReason reason = PreviewReason::New;
};

struct BackupPreview
{
    // The exit code a run would end with as far as can be foreseen: 0, 1
    // (profile cannot run), 3 (destination drive missing), 4 (errors).
    RunReturnCode returnCode = RunReturnCode::Ok;
    QString destination; // the run's destination folder, dated where the profile says so
    std::vector<PreviewFile> files;
    QStringList newFolders; // destination folders the run would create, parents first
    bool deletesDestination = false;
    engine::FolderContents deleted; // what "Zielverzeichnis vor Sicherung löschen" would remove
    QStringList errors;

    qint64 countNew = 0;
    qint64 sizeNew = 0;
    qint64 countUpdated = 0;
    qint64 sizeUpdated = 0;
    qint64 countHourOffset = 0;

    // "neu", "Quelle neuer", "Zeitversatz 1 Stunde"
    static QString reasonText(PreviewReason reason);
    // One "<reason>\t<size>\t<path>" line per file, then the totals and the errors.
    QString text() const;
};

} // namespace backup::run
