// Crash-safe copies of files and symbolic links, folder by folder, with as few system calls per file as possible.
#pragma once

#include "CopyBatch.h"
#include "CopyDataWriter.h"
#include "CopyReadBack.h"
#include "ReplacedCopies.h"
#include "FileSystemProbe.h"
#include "FileSystemTraits.h"
#include "FolderChain.h"
#include "FolderFinisher.h"
#include "FolderStaging.h"
#include "FolderTree.h"
#include "LeftoverTemporaries.h"
#include "MetadataCopier.h"
#include "WrittenFileSystems.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace backup::engine {

class CopyProgress;

// The caller names a source folder and a target folder, then works with bare
// names inside them; both folders are held open, so a file costs one fstatat
// per side and no path lookups. Each folder is given as a root folder, opened
// by its path (it may be a link the user chose), and a path below it that is
// walked name by name without ever following a link (FolderChain): a link
// inside the destination never lets a copy land elsewhere, and trees of any
// depth are copied. Target folders are nodes of the tree of the run's
// destination folders (FolderTree), which is how the run remembers them
// (cleaned of leftovers, to be finished) without keeping a path per folder.
// Missing target folders are made by FolderStaging.
//
// Whatever moment a run is killed at, a target name holds the old copy or the
// complete new one: the data goes to an unnamed file (O_TMPFILE) that gets
// its name only when complete, closed and checked: linkat for a new file, or
// a temporary name renamed over the old copy for an update. On other than
// Linux's own file systems (FAT, FUSE drivers, network shares) a temporary
// name (TemporaryName) takes its place. Into a folder being staged under a
// temporary name the copies are written under their own names. Temporaries
// left by a killed run (RunRecords) are removed the first time a later run
// of the same user writes into their folder.
//
// A copy takes the source's time and its name only once its data is on the
// disk: copy() writes the data and leaves the copy waiting in a batch
// (CopyBatch). A full batch is passed on: its file systems are synced in the
// background while the next batch is written, and once that sync is done its
// copies take their times and names. syncWrittenFileSystems() at the end of
// a run makes the times and names durable too.
//
// Destinations that cannot hold everything (FileSystemTraits): where links
// cannot be made, a link to a file is copied as the file it points to and a
// link to a folder is passed over (SkippedLinkToFolder); where Windows names
// are the rule, a folder or file name such a file system refuses is EINVAL.
class FileCopier final
{
public:
    // copy(): the source is a link to a folder and the target holds no links.
    static constexpr int SkippedLinkToFolder = -1;

    explicit FileCopier(CopyProgress *progress = nullptr);
    ~FileCopier();
    FileCopier(const FileCopier &) = delete;
    FileCopier &operator=(const FileCopier &) = delete;

    // Every copy is read back from the disk after its sync and compared
    // with the data copied (hashed on the way, CopyReadBack) before it takes
    // its name; one that differs or cannot be read fails with CopyReadBack's
    // code, and the old copy stays. Before the first copy.
    void setReadingBack(bool on);

    // The folder `relative` below `root` (names separated by "/", empty for the root itself).
    void setSourceFolder(const QByteArray &root, QByteArrayView relative);
    // The target folders are the nodes of `tree` (which outlives their use),
    // node 0 being the folder `root`. A new tree first finishes the folders
    // of the one before.
    void setTargetTree(const QByteArray &root, const FolderTree &tree);
    // Opens the target folder `node`; a missing one is started under a temporary
    // name when `pending` is allowed, else created directly (its parents are
    // created directly). Call finishTargetFolder() first.
    void setTargetFolder(std::uint32_t node, bool pending = true);
    // Creates the target folder `targetNode` unless it exists (for empty
    // folders); the source folder gives its permission bits. 0 or the errno.
    int makeFolder(const QByteArray &sourceRoot, QByteArrayView sourceRelative, std::uint32_t targetNode);
    // The target folder `node` is to take the bits, owner and times of its
    // source folder, `source` (FolderFinisher).
    void matchFolder(std::uint32_t node, const struct stat &source) { m_finisher.want(node, source); }
    // Gives every folder this object created, unlocked or was told of the
    // status of its source folder; call once all files and folders are in.
    void finishFolders();

    // lstat of `name` in the source folder: 0 or the errno.
    int statSource(const char *name, struct stat &status) const;
    // stat of `name` in the source folder, following a link: 0 or the errno.
    int statSourceFollowing(const char *name, struct stat &status) const;
    // lstat of `name` in the target folder; false when nothing is there.
    bool statTarget(const char *name, struct stat &status) const;
    // The status of the target folder as setTargetFolder() opened it; nullptr
    // when it could not be opened or is being filled under a temporary name.
    const struct stat *targetFolderStatus() const
    {
        return m_targetFd >= 0 && m_targetStatusKnown && !m_staging.isPending() ? &m_targetStatus : nullptr;
    }

    // Copies the file or symbolic link `sourceName` to `targetName`;
    // `targetExists`: statTarget found a file there. `copied` receives the
    // status of the source as it was copied. Returns 0 when the copy waits
    // for its name (nameWaitingCopies), SkippedLinkToFolder,
    // DataCopier::SourceChanged (the source was written during every attempt
    // to copy it) or the errno of the step that failed (EINVAL for FIFOs,
    // sockets, devices and names the target's file system refuses).
    int copy(const char *sourceName, const char *targetName, bool targetExists, struct stat &copied);
    // Whether the last copy() failed at the target (its folder, or creating
    // the copy there) rather than at the source.
    bool failedAtTarget() const { return m_failedAtTarget; }

    // The batch being filled (and the staged folders waiting with it) must
    // be passed on before the next copy().
    bool batchIsFull() const
    {
        return m_batch->isFull(m_staging.handedOverCount() + m_sealed->openDescriptors()
                               + 2 * m_writer.waiting());
    }
    // Told for each waiting copy, in the order copy() returned 0 for them:
    // `error` is 0 once the copy took its time and name, and
    // `sourceFolderFd` is its source folder (O_PATH, open for the call only).
    using NamedCopy = std::function<void(int error, int sourceFolderFd)>;
    // Names the batch passed on before (once its sync is done), then passes
    // on the batch being filled: its sync starts in the background while
    // the next batch is written.
    void passOnFullBatch(const NamedCopy &each);
    // Makes the data of all waiting copies durable, then gives them their
    // times and names (also to the folders staged for them), and tells each.
    void nameWaitingCopies(const NamedCopy &each);

    // Returns once the old copies that renames replaced are let go of, so
    // their blocks are free (wanted where the disk ran full).
    void releaseReplacedCopies() { m_replaced.waitUntilReleased(); }

    // True while the target folder is being filled under its temporary name.
    bool targetIsPending() const { return m_staging.isPending(); }
    // Ends the filling of a pending target folder: it takes its name with the
    // next nameWaitingCopies(). False when the target folder was not pending.
    bool finishTargetFolder();

    // What the file system of the target folder keeps (Linux's defaults while no target folder is open).
    const FileSystemTraits &targetTraits() const { return m_targetTraits ? *m_targetTraits : m_defaultTraits; }

    // syncfs of every file system written to so far. False when one failed.
    bool syncWrittenFileSystems(int *errorNumber = nullptr) { return m_written.syncAll(errorNumber); }

private:
    int copyRegular(const char *sourceName, const char *targetName, bool targetExists, struct stat &status,
                    bool followLink = false);
    bool refusesFolderNames(QByteArrayView relative);
    int copySymlink(const char *sourceName, const struct stat &sourceStatus, const char *targetName);
    int createUnnamed(int mode);
    int createNamed(const char *targetName, int mode, QByteArray &temporary);
    int holdFoldersForBatch();
    void wait(CopyBatch::Copy copy, const char *targetName, bool targetExists, const struct stat &status);
    void enterTargetAgain();
    int enterTarget(std::uint32_t node, int &error, const FolderChain::Creator &create = {});
    int createFolder(int parentFd, const QByteArray &name, size_t depth, size_t count);
    std::uint32_t ownFolder(std::uint32_t node) const;
    std::uint32_t folderAbove(std::uint32_t node) const;
    size_t chainCount(std::uint32_t node) const;
    std::uint32_t chainNode(size_t levels) const;
    bool unlockFolder(int folderFd, std::uint32_t node);
    void closeTarget();
    void noteWritten();
    void takeDataResults();
    void sealBatch();
    void nameSealedBatch(const NamedCopy &each);

    FolderChain m_sourceChain;
    FolderChain m_targetChain;
    FileSystemProbe m_probe;
    LeftoverTemporaries m_leftovers;
    MetadataCopier m_metadata;
    FolderFinisher m_finisher;
    FolderStaging m_staging;
    CopyDataWriter m_writer; // its worker is done with a batch's copies before the batch is passed on
    WrittenFileSystems m_written;
    ReplacedCopies m_replaced; // outlives the batches
    std::unique_ptr<CopyBatch> m_batch;  // being filled
    std::unique_ptr<CopyBatch> m_sealed; // passed on: its data being synced
    std::vector<std::unique_ptr<CopyReadBack>> m_readers; // while copies are read back; used by the sync's thread
    CopyBatch::ReadBackFailures m_readBackFailures; // of m_sealed: written by the sync's thread, taken after its wait
    size_t m_sealedFolders = 0;          // the first handed-over staged folders, placed with m_sealed
    long m_batchSourceFolder = -1; // the source folder held by the batch, -1 while not held
    long m_batchTargetFolder = -1;

    int m_sourceFd = -1; // held by m_sourceChain
    int m_sourceError = 0;

    const FolderTree *m_targetTree = nullptr;
    QByteArray m_targetRoot;
    std::optional<FolderTree::Cursor> m_targetPath;
    std::uint32_t m_targetNode = FolderTree::NoNode; // names the target folder for the whole run
    std::uint32_t m_chainNode = FolderTree::NoNode;  // the folder the target chain is entering
    std::vector<std::uint32_t> m_created; // nodes of the chain levels from m_createdFrom, for createFolder()
    size_t m_createdFrom = 0;
    int m_targetFd = -1; // held by m_targetChain
    int m_targetError = 0;
    bool m_targetUnreachable = false; // m_targetError came from the file system, not from a refused name
    mode_t m_targetMode = 0;
    struct stat m_targetStatus {};
    bool m_targetStatusKnown = false;
    bool m_failedAtTarget = false;
    dev_t m_targetDevice = 0;
    bool m_targetCleaned = false; // leftovers of killed runs removed, or none can be there
    bool m_targetWritten = false;
    bool m_targetSyncsByFile = false; // FUSE: a syncfs does not reach the driver, an fsync does
    const FileSystemTraits *m_targetTraits = nullptr; // held by m_probe
    FileSystemTraits m_defaultTraits;
};

} // namespace backup::engine
