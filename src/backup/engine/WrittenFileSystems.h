// The file systems a run wrote to, made durable batch by batch and together at its end.
#pragma once

#include "BackgroundSync.h"

#include <map>
#include <set>
#include <sys/types.h>

namespace backup::engine {

// No copy is synced on its own: one syncfs per file system for a whole
// batch of copies (CopyBatch) and one at the end of the run cost far less
// than an fsync per file. The syncs run on a thread of their own
// (BackgroundSync), so a batch can be synced while the next one is written.
class WrittenFileSystems final
{
public:
    WrittenFileSystems() = default;
    ~WrittenFileSystems();
    WrittenFileSystems(const WrittenFileSystems &) = delete;
    WrittenFileSystems &operator=(const WrittenFileSystems &) = delete;

    // Remembers the device of `folderFd` (a folder about to be written into)
    // with a descriptor of its own for the sync.
    void note(dev_t device, int folderFd);
    // Starts the syncfs of the file systems `devices` (noted before), then
    // `afterSync` on the sync's thread, and returns at once; a sync still
    // running is waited for first.
    void startSync(const std::set<dev_t> &devices, BackgroundSync::AfterSync afterSync = {});
    // Waits for the sync started last: 0 or the errno of its syncfs, per device.
    BackgroundSync::Results waitForSync() { return m_sync.wait(); }
    // syncfs of every file system noted, waited for. False when one failed.
    bool syncAll(int *errorNumber = nullptr);

private:
    std::map<dev_t, int> m_folders; // an open folder per device; -1 when it could not be opened
    BackgroundSync m_sync; // declared after m_folders: ends before their descriptors are closed
};

} // namespace backup::engine
