// What the file system of a destination folder keeps and can do, learnt once per device.
#pragma once

#include "FileSystemTraits.h"

#include <map>
#include <set>
#include <sys/types.h>

namespace backup::engine {

// Linux's own disk and memory file systems are known by their type, except
// for the step of their times, which one unnamed scratch file shows (ext4
// with 128-byte inodes keeps whole seconds); FAT is known from the kernel's
// driver. Everything else (exFAT, FUSE drivers,
// network shares) is measured with scratch files (temporary names) in the
// folder the first time a run looks at the device; what cannot be measured
// (the folder refuses new files) counts as a Linux file system with coarse
// times, so nothing is refused that might work.
class FileSystemProbe final
{
public:
    const FileSystemTraits &traits(int folderFd, dev_t device);

    // What can be told without a scratch file (for the preview, which writes
    // nothing): Linux's own file systems and FAT by their type; anything
    // else counts as keeping times at 2 s steps, like a file system that
    // could not be measured. A Linux file system is taken to keep exact times.
    static FileSystemTraits traitsWithoutWriting(int folderFd, dev_t device);

    // Unnamed files (O_TMPFILE) are tried until a device refuses them once.
    bool mayHaveUnnamedFiles(dev_t device) const { return m_noUnnamedFiles.count(device) == 0; }
    void noteNoUnnamedFiles(dev_t device) { m_noUnnamedFiles.insert(device); }

private:
    std::map<dev_t, FileSystemTraits> m_traits;
    std::set<dev_t> m_noUnnamedFiles;
};

} // namespace backup::engine
