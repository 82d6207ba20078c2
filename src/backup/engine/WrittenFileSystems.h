// The file systems a run wrote to, made durable together at its end.
#pragma once

#include <map>
#include <sys/types.h>

// No copy is synced on its own: one syncfs per file system for a whole
// batch of copies (CopyBatch) and one at the end of the run cost far less
// than an fsync per file.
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
    // syncfs of every file system noted. False when one failed.
    bool syncAll(int *errorNumber = nullptr);
    // syncfs of the file system `device` (noted before): 0 or the errno.
    int sync(dev_t device);

private:
    std::map<dev_t, int> m_folders; // an open folder per device; -1 when it could not be opened
};
