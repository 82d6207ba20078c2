// What the engine reports while it runs, and where it learns that the user cancelled; knows no widgets.
#pragma once

#include "CopyCounters.h"

#include <QString>

// The progress window implements this; unattended runs, tests and the
// benchmark use SilentCopyProgress. All calls come from the thread that runs
// the engine, so an implementation may let pending UI events run inside
// ShowFileProgress and FileBytesCopied (that is where a cancel button acts).
class CopyProgress
{
public:
    virtual ~CopyProgress() = default;

    // The action line: "Ermittlung der zu sichernden Dateien",
    // "Zielverzeichnis löschen" or "Kopieren".
    virtual void SetActionText(const QString &text) = 0;

    // The copy phase begins: the moment to remember as the copy start time
    // and to start the elapsed-time display. `fileCount` is the maximum of the
    // progress bar, `counters.FFileSizeMax` the total listed size.
    virtual void CopyPhaseStarted(int fileCount, const CopyCounters &counters) = 0;

    // Called once for every line of the file list (index 0-based) before the
    // file is copied or skipped as up to date. The engine has already added
    // `size` to counters.FFileSizeAll; the other counters do not yet include
    // this file. Copies are counted once they took their names, which they
    // do in batches after their data was synced, so those counters may lag
    // behind the files handled by up to two batches (one being written, one
    // being synced).
    virtual void ShowFileProgress(int index, const QString &source, int errorCount,
                                  qint64 size, const CopyCounters &counters) = 0;

    // During the copy of a large file: bytes of it written so far. Called
    // about every 8 MiB; the default does nothing.
    virtual void FileBytesCopied(qint64 bytesDone, qint64 size)
    {
        Q_UNUSED(bytesDone);
        Q_UNUSED(size);
    }

    // One line for the error box: "<source> - <system message>".
    virtual void LogError(const QString &text) = 0;

    // True once the user confirmed the cancel question. The engine asks it
    // before every folder and every file; a file being copied is finished.
    virtual bool CancelRequested() const = 0;
};
