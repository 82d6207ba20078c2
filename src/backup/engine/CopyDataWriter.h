// Fills an opened copy with its source's data, owner, attributes and bits: small copies on the data worker, large ones here.
#pragma once

#include "CopyBatch.h"
#include "DataCopier.h"
#include "DataWorker.h"

#include <cstdint>
#include <map>
#include <sys/stat.h>

namespace backup::engine {

class CopyProgress;
class MetadataCopier;

// A copy written under a name is closed and checked here (FUSE drivers may
// write buffered data only at close; where a syncfs does not reach the
// driver, FUSE, it is synced on its own); an unnamed one stays open in its
// batch entry. A copy that failed is closed and removed. Small copies go to
// the DataWorker, so the run opens the next files meanwhile; their outcome
// is collected with finishAll() before their batch is synced. Large copies
// are written here, where their progress is shown, and start their
// writeback at once, so the batch's sync finds most of their data written.
class CopyDataWriter final
{
public:
    // Where a copy goes.
    struct Target
    {
        int folderFd;     // its folder, held open as long as the copy waits
        dev_t device;
        bool local;       // one of Linux's own file systems
        bool syncsByFile; // FUSE: each copy is synced on its own
        const MetadataCopier &metadata;
    };

    explicit CopyDataWriter(CopyProgress *progress) : m_data(progress) {}

    // Hashes the data of every copy on the way (DataCopier::setHashing):
    // the copy's batch entry, or the worker's outcome, receives the hash.
    // Before the first copy.
    void setHashing(bool on);

    // Fills `out` from `in` and closes `in`; `waiting` says how the copy was
    // created and receives the open unnamed copy or the worker's ticket.
    // A source written during its copy is copied again (DataCopier::copyUnchanged);
    // `source` receives the status of the state copied here (the worker's
    // come with finishAll()). 0 (done, or given to the worker),
    // DataCopier::SourceChanged or the errno.
    int write(int in, int out, struct stat &source, int createdMode, const Target &target,
              CopyBatch::Copy &waiting);

    // Copies given to the worker and not yet done (each holds two descriptors).
    size_t waiting() const { return m_worker.waiting(); }
    // Waits for the worker: what became of the copies given to it.
    DataWorker::Outcome finishAll() { return m_worker.finishAll(); }

private:
    int writeHere(int in, int out, struct stat &source, int createdMode, const Target &target,
                  CopyBatch::Copy &waiting);

    DataCopier m_data;
    DataWorker m_worker;
    bool m_hashing = false;
};

} // namespace backup::engine
