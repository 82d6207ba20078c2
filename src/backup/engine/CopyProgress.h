// What the engine reports while it runs, and where it learns that the user cancelled; knows no widgets.
#pragma once

#include "CopyCounters.h"

#include <QString>

namespace backup::engine {

// The progress window's model implements this; unattended runs without a
// display, tests and the benchmark use SilentCopyProgress. All calls come
// from the thread that runs the engine, which is not the window's thread:
// an implementation keeps what it is told for the window to fetch and
// answers CancelRequested from a flag the window sets.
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

    // While the destination is deleted before the run: the entries removed
    // so far. Called for every entry; the default does nothing.
    virtual void EntriesDeleted(qint64 count) { Q_UNUSED(count); }

    // While the files are selected: the folders walked so far. Called for
    // every folder; the default does nothing.
    virtual void FoldersSearched(qint64 count) { Q_UNUSED(count); }

    // One line for the error box: "<source> - <system message>".
    virtual void LogError(const QString &text) = 0;

    // True once the user confirmed the cancel question. The engine asks it
    // for every entry it deletes, before every folder and every file, and
    // between the chunks of a large file, whose copy then stops (its
    // temporary goes, an old copy stays as it was).
    virtual bool CancelRequested() const = 0;
};

} // namespace backup::engine
