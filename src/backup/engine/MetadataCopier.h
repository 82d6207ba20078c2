// Gives a new copy or folder the owner, permission bits and user extended attributes of its source.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace backup::engine {

// Permission bits are set only where creating the file with the source's
// bits did not already give them (the umask, set-ID bits, a default ACL of
// the folder); owners are kept only when the run has root's rights. What a
// file system cannot hold (modes on FAT, user attributes on tmpfs) is no error.
class MetadataCopier final
{
public:
    MetadataCopier();

    // The folder new copies go into: a set-group-ID folder decides their group.
    void setTargetFolder(const struct stat &folder);
    // Before the first copy into the current target folder: whether it has a
    // default ACL, which decides new bits in place of the umask.
    void lookAtTargetFolder(int folderFd);

    // The bits a copy of `source` is created with: the source's, with the
    // owner's write bit added so that the copy can be given attributes.
    static int createdMode(const struct stat &source);
    // Owner, user extended attributes and final bits of `out` from `in`.
    void copy(int in, int out, const struct stat &source, int createdMode) const;

    // The bits a new folder is created with: its source folder's, with the
    // owner's rights added so that the run can fill it.
    static mode_t createdFolderMode(const struct stat &source);
    // A folder just created with `created` bits takes the owner (for root)
    // and the created bits exactly, whatever the umask took away.
    void adoptFolder(int folderFd, const struct stat &source, mode_t created) const;

private:
    uid_t m_effectiveUser;
    gid_t m_effectiveGroup;
    mode_t m_umask;
    gid_t m_targetGroup;
    bool m_targetHasDefaultAcl = false;
};

} // namespace backup::engine
