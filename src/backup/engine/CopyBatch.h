// Copies whose data is written and which wait for a sync before they take their time and name.
#pragma once

#include "DataWorker.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace backup::engine {

class CopyReadBack;
class ReplacedCopies;

// A copy that took the source's time before its data reached the disk could
// survive a power loss empty or half written and pass as current on every
// later run. So copies are written in batches: the data of up to MaxCopies
// files (or MaxBytes) goes out first, each file still unnamed (O_TMPFILE),
// under a temporary name, or in a folder that itself still has a temporary
// name. Then one syncfs per file system makes all of that data durable, and
// only then does each copy take the source's time and its name. A kill at any
// moment still leaves a name with the old or the complete new copy.
//
// The batch holds a descriptor of every folder its copies went into (the
// folder chains keep only a few open) and the writing descriptor of each
// unnamed copy; it stays well below the process's limit of open files.
class CopyBatch final
{
public:
    enum class Kind {
        Unnamed,   // O_TMPFILE, kept open in `fd`
        Temporary, // written and closed under the temporary name `written`
        OwnName,   // written and closed under its own name in a folder with a temporary name
        Named,     // already complete under its name (a link): nothing left to do
    };

    struct Copy
    {
        Kind kind = Kind::Named;
        int fd = -1;
        size_t folder = 0;       // held folder of the copy (holdFolder)
        size_t sourceFolder = 0; // held folder of its source
        QByteArray written;
        QByteArray targetName;
        bool targetExists = false;
        bool restamped = false; // a rename stamps the file again (UnfinishedStamps)
        struct timespec times[2]{};
        qint64 size = 0;
        int error = 0;
        bool waiting = true; // data written, time and name not yet given
        std::int64_t dataTicket = -1; // the DataWorker job writing its data, -1: written already
        bool hashed = false;          // its data was hashed on the way: it is read back before its name
        std::uint64_t dataHash = 0;
    };

    static constexpr size_t MaxCopies = 2048;
    static constexpr qint64 MaxBytes = 256LL * 1024 * 1024;

    // `replaced` lets go of the old copies that renames put new ones over.
    explicit CopyBatch(ReplacedCopies &replaced);
    // Copies left waiting are dropped: unnamed files vanish, temporary names are removed.
    ~CopyBatch();
    CopyBatch(const CopyBatch &) = delete;
    CopyBatch &operator=(const CopyBatch &) = delete;

    // Keeps a descriptor of `folderFd` for the batch; its index, or -1 with errno.
    long holdFolder(int folderFd);
    int folderFd(size_t folder) const { return m_folders[folder].fd; }

    void add(Copy copy);
    bool isEmpty() const { return m_copies.empty(); }
    // No further copy may be added before the batch is named; `otherDescriptors`
    // are held for the batch elsewhere (staged folders).
    bool isFull(size_t otherDescriptors = 0) const;
    size_t size() const { return m_copies.size(); }
    const Copy &at(size_t position) const { return m_copies[position]; }

    // The outcome of the data jobs of its copies (DataWorker::finishAll):
    // a copy whose job failed is no longer waiting and fails with its errno;
    // the job has already closed or removed it. A copy whose source was
    // copied again (`recopied`) takes the time of the state copied then.
    void takeDataResults(const DataWorker::Outcome &outcome);
    // The file systems the waiting copies were written to.
    std::set<dev_t> devices() const;
    // Copies on a file system whose sync failed (a non-zero errno in
    // `syncResults`) fail with that errno and are dropped.
    void dropCopiesOn(const std::map<dev_t, int> &syncResults);
    // Descriptors the batch holds open.
    size_t openDescriptors() const { return m_openFiles + m_folders.size(); }
    // A copy that did not pass its read-back: its position and CopyReadBack's code.
    using ReadBackFailures = std::vector<std::pair<size_t, int>>;
    // Reads each hashed copy back from the disk and compares it with the
    // data copied; copies on a file system whose sync failed are left out.
    // Each reader takes its share of the copies on a thread of its own: a
    // read that bypasses the cache waits for the device, and devices answer
    // several at once far sooner than one after the other. Changes nothing,
    // so it may run on the sync's thread while the batch waits (the batch is
    // not changed meanwhile). Failures in the order of the copies.
    ReadBackFailures readBack(const std::vector<std::unique_ptr<CopyReadBack>> &readers,
                              const std::map<dev_t, int> &syncResults) const;
    // The copies that did not pass are dropped with their codes; their old copies stay.
    void dropFailedReadBacks(const ReadBackFailures &failures);
    // Each copy takes the source's time, then its name.
    void giveTimesAndNames();
    // The copy `name` in the folder (`device`, `inode`) did not arrive (its
    // folder could not take its name); an empty `name`: none of its copies did.
    void failCopy(dev_t device, ino_t inode, const QByteArray &name, int error);
    // Drops every copy (abandoning those not yet named) and folder.
    void clear();

private:
    struct HeldFolder
    {
        int fd;
        dev_t device;
        ino_t inode;
    };

    ReadBackFailures readBackShare(CopyReadBack &reader, size_t first, size_t step,
                                   const std::map<dev_t, int> &syncResults) const;
    int finishUnnamed(Copy &copy);
    int publishUnnamed(int folderFd, const QByteArray &self, const Copy &copy);
    int finishNamed(Copy &copy);
    void abandon(Copy &copy, int error);

    int replaceWith(int folderFd, const char *written, const char *targetName);

    ReplacedCopies &m_replaced;
    std::vector<Copy> m_copies;
    std::vector<HeldFolder> m_folders;
    qint64 m_bytes = 0;
    size_t m_openFiles = 0;
    size_t m_descriptorBudget;
};

} // namespace backup::engine
