// Copies the selected files that are missing or older at the destination, counts them and records failures.
#pragma once

#include "CopyCounters.h"
#include "DestinationSnapshot.h"
#include "FileCopier.h"
#include "SelectedFiles.h"

#include "BackupProfile.h"
#include "SpooledLines.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <deque>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace backup::engine {

class CopyProgress;

// A mirror by time stamp: a file is copied when its copy is missing or older
// than the source (CopyRule); a newer copy is left alone and nothing is
// deleted. Times are compared at the destination file system's step, so
// that an unchanged file is never copied again just because the destination
// cannot hold its exact time.
//
// On a nearly full disk the new copies of a batch and the old copies they
// are to replace stand side by side. A copy that fails for want of space
// (ENOSPC, EDQUOT) is therefore tried once more on its own, after everything
// waiting took its name and the replaced copies were let go of: written,
// synced and named alone, with its own old copy freed before the next one.
// So an update that fits the disk completes in one run.
//
// Destinations that ignore letter case never get two source files whose
// destination paths differ only in case: the second is an error line, on
// every run. A link to a folder is passed over without a line where the
// destination holds no links (see FileCopier).
//
// Files are handled by their folder nodes and names (SelectedFiles): a
// folder's path is put together when the copy moves to it, from the part
// it shares with the folder before, and a file's path only as text for the
// progress, the report and error lines.
class CopyEngine final
{
public:
    CopyEngine(const profile::BackupProfile &profile, CopyProgress &progress, CopyCounters &counters);

    // Clears `errorList`, then handles every file of `selection` in order until
    // the user cancels. Source paths of copied files go to `copiedList` when
    // the profile logs copied files. With `listedTimes` (the modification
    // times read when the files were listed, one per line) a file whose copy
    // is current by that time is passed over without looking at the source
    // again; otherwise the source's time is read now. A listed time with
    // tv_nsec -1 (a link) says nothing: the source is looked at again.
    void CopyFiles(const SelectedFiles &selection, QStringList &errorList, shared::SpooledLines &copiedList,
                   const ListedTimes *listedTimes = nullptr);

    // A listing of the destination taken earlier in the run (nullptr: none).
    // A copy it shows current by the listed time of its source is passed
    // over without looking at the destination again; whatever else it shows
    // is looked at anew. Copies only become newer during a run (except where
    // renames restamp copies: there the snapshot is not used), so a copy
    // that was current when listed is current still.
    void setKnownDestination(const DestinationSnapshot *snapshot) { m_snapshot = snapshot; }

    // Creates the destination folder of the walked folder `folder` unless it
    // exists (empty folders), with the bits of that source folder. 0 or the errno.
    int MakeFolder(const SelectedFiles &selection, std::uint32_t folder);
    // The destination folder of the walked folder `folder` is to take the
    // bits, owner and times `source` of that folder.
    void MatchFolder(const SelectedFiles &selection, std::uint32_t folder, const struct stat &source);
    // Gives the folders the run created or was told of by MatchFolder() the
    // bits and times of their source folders where they differ; after the
    // last file and folder went in.
    void FinishFolders() { m_copier.finishFolders(); }

    // Makes the data of the run durable: one syncfs per destination file system.
    bool SyncDestination(int *errorNumber = nullptr) { return m_copier.syncWrittenFileSystems(errorNumber); }

    // "<source> - <system text>" with the text's final blanks, line breaks and
    // periods removed; names that are not valid UTF-8 shown with U+FFFD.
    // DataCopier::SourceChanged: "<source> wurde während des Kopierens geändert".
    // CopyReadBack's codes: the copy read back differs, or cannot be read (with the system's text).
    static QString ErrorLine(const QString &source, int errorNumber);

private:
    // A copy whose data is written and which waits for its time and name (FileCopier::NamedCopy).
    struct WaitingCopy
    {
        size_t index;
        bool existed;
        QByteArray sourceName;
        struct stat copiedStatus;
    };

    // A copy that failed for want of space, to be tried again on its own.
    struct OutOfSpace
    {
        size_t index;
        int error;
    };

    bool isOutdated(const struct stat &target, const struct timespec &sourceTime, qint64 sourceSize) const;
    bool isKnownCurrent(const char *targetName, const struct timespec &sourceTime, qint64 sourceSize) const;
    int refusal(const SelectedFiles &selection, size_t index);
    bool takesThePlaceOfAnother(const SelectedFiles &selection, size_t index);
    std::uint32_t foldedTarget(const FolderTree &targets, std::uint32_t node);
    // Makes the folders of `file` and of its copy the copier's current ones; the name is the same in both.
    void enterFoldersOf(const SelectedFiles &selection, const CopyCandidate &file);
    void useSelection(const SelectedFiles &selection);
    QString sourceText(const CopyCandidate &file) const;
    FileCopier::NamedCopy namedCopyHandler(const SelectedFiles &selection, QStringList &errorList,
                                           shared::SpooledLines &copiedList);
    void countCopied(const CopyCandidate &file, bool existed);
    int resetArchiveBit(int sourceFolderFd, const WaitingCopy &copy);
    void reportError(const QString &source, int errorNumber, QStringList &errorList);
    bool defersForSpace(size_t index, int errorNumber);
    void retryOutOfSpace(const SelectedFiles &selection, QStringList &errorList, const FileCopier::NamedCopy &named);
    void copyAlone(const SelectedFiles &selection, size_t index, QStringList &errorList,
                   const FileCopier::NamedCopy &named);

    const profile::BackupProfile &m_profile;
    CopyProgress &m_progress;
    CopyCounters &m_counters;
    FileCopier m_copier;
    // The folders the copier has open: the source folder's text (with its
    // final "/"), the destination node, and a cursor over the source tree.
    const SelectedFiles *m_selection = nullptr;
    std::optional<FolderTree::Cursor> m_sources;
    std::optional<FolderTree::Cursor> m_named; // the source folders of copies as they take their names
    QString m_sourceFolder;
    std::uint32_t m_targetFolder = FolderTree::NoNode;
    bool m_foldersSet = false;
    std::deque<WaitingCopy> m_waiting;
    using TargetName = std::pair<std::uint32_t, QByteArray>; // destination folder node, name
    QSet<TargetName> m_waitingDestinations;
    std::vector<OutOfSpace> m_outOfSpace;
    bool m_copyingAlone = false; // retries for space: their failures are final
    const DestinationSnapshot *m_snapshot = nullptr;
    const DestinationSnapshot::Folder *m_knownTarget = nullptr; // the snapshot's listing of the target folder
    // Destinations that ignore case: each destination folder stands for the
    // class of its case-folded path (an id), and each folded destination
    // path (folder id, folded name) for the first file that took it.
    std::vector<std::uint32_t> m_foldedTargets; // id per destination node, NoNode: not yet known
    QHash<std::pair<std::uint32_t, QString>, std::uint32_t> m_foldedIds;
    QHash<std::pair<std::uint32_t, QString>, size_t> m_foldedDestinations;
};

} // namespace backup::engine
