/*
 * One statx call reads the type, mode, device and mount id. sameMountAs compares mount ids when
 * both sides have one and device numbers otherwise.
 */
#include "MountStatus.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace backup::engine {

bool MountStatus::sameMountAs(const MountStatus &other) const
{
    if (knowsMountId && other.knowsMountId)
        return mountId == other.mountId;
    return device == other.device;
}

int ReadMountStatus(int dirFd, const char *name, MountStatus &status)
{
    struct statx info;
    // AT_STATX_SYNC_AS_STAT keeps stat's usual syncing. AT_EMPTY_PATH lets an empty `name` stand
    // for `dirFd` itself.
    const int flags = AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(dirFd, name, flags, STATX_TYPE | STATX_MODE | STATX_MNT_ID, &info) != 0)
        return errno;
    status.mode = info.stx_mode;
    status.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    // The kernel sets STATX_MNT_ID in stx_mask only when it supplied the id, so a zero id is never
    // compared as if it were real.
    status.knowsMountId = (info.stx_mask & STATX_MNT_ID) != 0;
    status.mountId = status.knowsMountId ? info.stx_mnt_id : 0;
    return 0;
}

} // namespace backup::engine
