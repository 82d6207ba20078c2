// Reads a written copy back from the disk, not from the page cache, and compares it with the data copied.
#pragma once

#include "CopyHash.h"

#include <cstdint>
#include <memory>

namespace backup::engine {

// A copy that the disk or its driver garbled on the way (a bad cable, a
// failing stick, a buggy network or FUSE driver) passes every write and
// every sync; only reading it back shows it. The read bypasses the page
// cache with O_DIRECT; where a file system refuses that (tmpfs, many FUSE
// drivers), the cached pages of the synced file are dropped first
// (POSIX_FADV_DONTNEED), so the read still comes from the device where
// there is one.
class CopyReadBack final
{
public:
    // check(): the data read back differs from the data copied.
    static constexpr int Mismatch = -3;

    CopyReadBack();
    ~CopyReadBack();
    CopyReadBack(const CopyReadBack &) = delete;
    CopyReadBack &operator=(const CopyReadBack &) = delete;

    // Reads the file `name` in the folder `folderFd` to its end and
    // compares its hash with `expected`. 0, Mismatch, or readBackError() of
    // the errno of the open or a read.
    int check(int folderFd, const char *name, std::uint64_t expected);
    // The same for the file open for writing as `writtenFd` (an unnamed copy).
    int checkOpen(int writtenFd, std::uint64_t expected);

    // A failed read-back as one code among the errnos of a copy.
    static int readBackError(int errorNumber) { return ReadBackFailed - errorNumber; }
    static bool isReadBackError(int code) { return code <= ReadBackFailed; }
    // The errno of a read-back error.
    static int systemError(int code) { return ReadBackFailed - code; }

private:
    static constexpr int ReadBackFailed = -1000;

    int compare(int fd, std::uint64_t expected);
    int hashToEnd(int fd);

    struct FreeAligned
    {
        void operator()(char *buffer) const;
    };
    std::unique_ptr<char, FreeAligned> m_buffer;
    CopyHash m_hash;
};

} // namespace backup::engine
