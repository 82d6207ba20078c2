// Which mount an item belongs to, told apart by the kernel's mount id (statx STATX_MNT_ID).
#pragma once

#include <cstdint>
#include <sys/types.h>

namespace backup::engine {

// A bind mount of a folder of the same file system has the same st_dev as
// the folder it lies in; only the mount id tells it apart. Kernels before
// 5.8 give no mount id: the device alone then decides.
struct MountStatus
{
    mode_t mode = 0;
    dev_t device = 0;
    std::uint64_t mountId = 0;
    bool knowsMountId = false;

    bool sameMountAs(const MountStatus &other) const;
};

// The status of `name` inside the folder `dirFd`, never following a final
// link; an empty `name` reads `dirFd` itself. 0 or the errno.
int ReadMountStatus(int dirFd, const char *name, MountStatus &status);

} // namespace backup::engine
