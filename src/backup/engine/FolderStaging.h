// New destination folders: created with their owner's rights added to their source folder's bits, a new leaf filled under a temporary name.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace backup::engine {

class FileSystemProbe;
class FolderChain;
class FolderFinisher;
class LeftoverTemporaries;
class MetadataCopier;

// A missing folder is created relative to its parent with the permission
// bits of the corresponding source folder and all rights of its owner, so
// that the run can fill it (and, for root, with the source's owner). The
// last missing folder of a path (the one the next copies go into) is made
// under a temporary name ".<name>.sarvento-tmp-XXXXXX" beside where it
// belongs and renamed into place by finish() once all of its files are in,
// so a killed run never leaves a folder with half of its files under the
// real name; its files need no temporary names of their own. Its files must
// have their data on the disk and their final times before the folder takes
// its name, so a finished folder is handed over and placed together with the
// batch of copies (CopyBatch) that went into it. That is done
// on Linux's own file systems only: some FUSE drivers lose a renamed
// folder's content, so elsewhere the folder is created under its own name.
// Every created folder is handed to the FolderFinisher, which gives it its
// source folder's exact bits and times after the last file and folder went in.
// Folders are named by their nodes in the tree of the run's destination
// folders (FolderTree), as the finisher and the leftover cleaning know them.
class FolderStaging final
{
public:
    FolderStaging(FolderChain &sourceChain, FolderChain &targetChain, FileSystemProbe &probe,
                  LeftoverTemporaries &leftovers, const MetadataCopier &metadata, FolderFinisher &finisher);
    ~FolderStaging();
    FolderStaging(const FolderStaging &) = delete;
    FolderStaging &operator=(const FolderStaging &) = delete;

    // Whether a missing folder may be started under a temporary name (not
    // for empty folders, which nothing will fill).
    void allowPending(bool allowed) { m_pendingAllowed = allowed; }

    // A missing folder: the `depth`-th of the `count` names the target chain
    // is entering, `name` in `parentFd`; `node` and `parentNode` are the two
    // folders' nodes.
    struct NewFolder
    {
        int parentFd;
        const QByteArray &name;
        size_t depth;
        size_t count;
        std::uint32_t node;
        std::uint32_t parentNode;
    };

    // Creates the missing folder; the source chain stands in the
    // corresponding source folder when `sourceOpen`. Returns the folder
    // opened O_PATH, or -1 with errno (for a FolderChain::Creator).
    int create(const NewFolder &folder, bool sourceOpen);

    // An entry of a staged folder that did not arrive under the folder's name.
    struct Failure
    {
        dev_t device; // the staged folder
        ino_t inode;
        QByteArray name; // empty: every entry (the folder vanished before it was placed)
        int error;
    };

    // True while a folder is being filled under its temporary name.
    bool isPending() const { return m_current.parentFd >= 0; }
    // The folder being filled is complete. It takes its name in placeHandedOver().
    void handOver();
    size_t handedOverCount() const { return m_handedOver.size(); }
    // Gives the first `count` handed-over folders their names, in order, or
    // removes one when the sync of its file system failed (a non-zero errno
    // in `syncResults`). Returns the entries that could not be moved there
    // (normally none).
    std::vector<Failure> placeHandedOver(const std::map<dev_t, int> &syncResults, size_t count);
    // Removes the folders being filled or handed over (a run that ends before they were placed).
    void abandon();

private:
    // A folder created by this run, with the status of its source folder
    // (st_mode 0 when that was not known).
    struct CreatedFolder
    {
        std::uint32_t node;
        struct stat source;
    };

    // A folder created under a temporary name inside `parentFd`, to become `finalName`.
    struct Staged
    {
        int parentFd = -1;
        QByteArray pendingName;
        QByteArray finalName;
        CreatedFolder record{};
        dev_t device = 0;
        ino_t inode = 0;
    };

    int createPending(const NewFolder &folder, const CreatedFolder &record);
    bool sourceFolderStatus(size_t depth, size_t count, struct stat &status);
    bool canFillPending(int parentFd);
    static bool isStillThere(const Staged &staged);
    bool place(Staged &staged, int syncError, std::vector<Failure> &failures);
    int moveEntriesInto(const Staged &staged, int finalFd, std::vector<Failure> &failures);
    void failEntries(const Staged &staged, int error, std::vector<Failure> &failures);

    FolderChain &m_sourceChain;
    FolderChain &m_targetChain;
    FileSystemProbe &m_probe;
    LeftoverTemporaries &m_leftovers;
    const MetadataCopier &m_metadata;
    FolderFinisher &m_finisher;

    bool m_pendingAllowed = true;
    Staged m_current;                 // the folder being filled
    std::vector<Staged> m_handedOver; // complete, waiting for their names
};

} // namespace backup::engine
