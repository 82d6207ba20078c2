/*
 * The constructor reads the effective user, group and umask once. setTargetFolder and
 * lookAtTargetFolder must be called for each destination folder before copy(), so that group and
 * ACL decisions fit that folder. Files created with createdMode() and folders created with
 * createdFolderMode() then pass through copy() or adoptFolder(). These call chown or chmod only
 * where the creation did not already give the wanted result.
 */
#include "MetadataCopier.h"

#include "ProcFdPath.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace backup::engine {

namespace {

// The process's umask without changing it (umask() would, for a moment, for every thread).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:"))
                return mode_t(std::strtoul(line.mid(6).trimmed().constData(), nullptr, 8));
        }
    }
    // 07777 makes the umask tests in copy() and adoptFolder() always choose an explicit chmod.
    return 07777; // unknown: every copy gets an explicit chmod
}

void copyUserXattrs(int in, int out)
{
    char stackNames[1024];
    std::vector<char> heapNames;
    char *names = stackNames;
    ssize_t length = flistxattr(in, stackNames, sizeof stackNames);
    // The 1024-byte stack buffer serves most files; ERANGE means the name list is longer, so its
    // size is asked for and a heap buffer is used.
    if (length < 0 && errno == ERANGE) {
        const ssize_t needed = flistxattr(in, nullptr, 0);
        if (needed <= 0)
            return;
        heapNames.resize(size_t(needed));
        names = heapNames.data();
        length = flistxattr(in, names, heapNames.size());
    }
    if (length <= 0)
        return; // the usual case: one call and nothing to do
    std::vector<char> value;
    for (const char *name = names; name < names + length; name += std::strlen(name) + 1) {
        // Only the "user." namespace is copied; all other attributes are skipped.
        if (std::strncmp(name, "user.", 5) != 0)
            continue;
        const ssize_t size = fgetxattr(in, name, nullptr, 0);
        if (size < 0)
            continue;
        // The buffer is one byte larger than the reported size. Only the length the second call
        // actually returns is written to `out`.
        value.resize(size_t(size) + 1);
        const ssize_t got = fgetxattr(in, name, value.data(), value.size());
        if (got >= 0)
            fsetxattr(out, name, value.data(), size_t(got), 0);
    }
}

} // namespace

MetadataCopier::MetadataCopier()
    : m_effectiveUser(geteuid())
    , m_effectiveGroup(getegid())
    , m_umask(currentUmask())
    , m_targetGroup(m_effectiveGroup)
{
}

void MetadataCopier::setTargetFolder(const struct stat &folder)
{
    // New files take the group of a set-group-ID folder, else the process's.
    m_targetGroup = (folder.st_mode & S_ISGID) ? folder.st_gid : m_effectiveGroup;
}

void MetadataCopier::lookAtTargetFolder(int folderFd)
{
    // When /proc/self/fd paths cannot be used, a default ACL is assumed, which forces the chmod in
    // copy().
    m_targetHasDefaultAcl = !ProcFdUsable()
        || getxattr(ProcFdPath(folderFd).constData(), "system.posix_acl_default", nullptr, 0) >= 0;
}

int MetadataCopier::createdMode(const struct stat &source)
{
    // Example: a source with 0444 gives 0644, so the copy can still be written and given
    // attributes.
    return int(source.st_mode & 07777) | S_IWUSR;
}

void MetadataCopier::copy(int in, int out, const struct stat &source, int createdMode) const
{
    // Only root changes owners, and only when the owner or group would differ from what creation
    // gave. The expected group follows a set-group-ID folder through m_targetGroup.
    if (m_effectiveUser == 0 && (source.st_uid != m_effectiveUser || source.st_gid != m_targetGroup))
        (void)fchown(out, source.st_uid, source.st_gid);
    copyUserXattrs(in, out);
    const mode_t finalMode = source.st_mode & 07777;
    // fchown clears set-ID bits, and a default ACL of the folder overrides the umask.
    if ((finalMode & 07000) != 0 || (mode_t(createdMode) & ~m_umask) != finalMode || m_umask == 07777
        || m_targetHasDefaultAcl)
        (void)fchmod(out, finalMode);
}

mode_t MetadataCopier::createdFolderMode(const struct stat &source)
{
    // Example: a source folder with 01555 gives 0755. Set-ID and sticky bits are left out of the
    // created bits.
    return (source.st_mode & 0777) | S_IRWXU;
}

void MetadataCopier::adoptFolder(int folderFd, const struct stat &source, mode_t created) const
{
    // Unlike copy(), this compares with the process's own group, not a set-group-ID folder's.
    if (m_effectiveUser == 0 && (source.st_uid != m_effectiveUser || source.st_gid != m_effectiveGroup))
        (void)fchownat(folderFd, "", source.st_uid, source.st_gid, AT_EMPTY_PATH);
    // Example: created 0755 under umask 027 came out 0750, so chmod restores 0755. The /proc path
    // also works for a descriptor opened O_PATH, where fchmod would not.
    if ((created & ~m_umask) != created || m_umask == 07777)
        (void)chmod(ProcFdPath(folderFd).constData(), created);
}

} // namespace backup::engine
