#include "DeleteFolderTree.h"

#include "CopyEngine.h"
#include "CopyProgress.h"
#include "MountStatus.h"
#include "NativeDirectory.h"

#include "NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace backup::engine {

QString LeftItem::errorLine() const
{
    if (error != 0)
        return CopyEngine::ErrorLine(path, error);
    return QStringLiteral("%1 - Ein eingehängtes Dateisystem wird nicht gelöscht").arg(shared::NativePath::display(path));
}

namespace {

// Works on descriptors relative to their parent, so that a folder swapped
// for a link while we work is never followed, and compares the mount of
// every item with the tree's before touching it.
class TreeDeleter final
{
public:
    TreeDeleter(const MountStatus &mount, QList<LeftItem> &left, CopyProgress *progress)
        : m_mount(mount), m_left(left), m_progress(progress)
    {
    }

    // Removes everything inside the open folder `dirFd`; true when every item went.
    bool deleteContent(int dirFd, const QByteArray &path);
    bool cancelled() const { return m_cancelled; }

private:
    bool deleteItem(int parentFd, const QByteArray &path, const char *name);
    bool deleteFolder(int parentFd, const QByteArray &path, const char *name, mode_t mode);
    bool removed(int result, const QByteArray &path);
    void leave(const QByteArray &path, int error) { m_left.append({shared::NativePath::decode(path), error}); }
    void summarise(const QByteArray &path, qsizetype firstLeft, size_t itemCount);

    bool stopRequested();

    const MountStatus &m_mount;
    QList<LeftItem> &m_left;
    CopyProgress *m_progress;
    qint64 m_removedCount = 0;
    bool m_cancelled = false;
};

bool TreeDeleter::stopRequested()
{
    if (!m_cancelled && m_progress != nullptr)
        m_cancelled = m_progress->CancelRequested();
    return m_cancelled;
}

bool TreeDeleter::removed(int result, const QByteArray &path)
{
    if (result == 0 || errno == ENOENT) {
        if (m_progress != nullptr)
            m_progress->EntriesDeleted(++m_removedCount);
        return true;
    }
    leave(path, errno);
    return false;
}

bool TreeDeleter::deleteItem(int parentFd, const QByteArray &path, const char *name)
{
    MountStatus item;
    if (const int error = ReadMountStatus(parentFd, name, item); error != 0) {
        if (error == ENOENT)
            return true;
        leave(path, error);
        return false;
    }
    // A mount point (also of a single file) is left alone: its content belongs elsewhere.
    if (!item.sameMountAs(m_mount)) {
        leave(path, 0);
        return false;
    }
    if (!S_ISDIR(item.mode))
        return removed(::unlinkat(parentFd, name, 0), path);
    return deleteFolder(parentFd, path, name, item.mode);
}

bool TreeDeleter::deleteFolder(int parentFd, const QByteArray &path, const char *name, mode_t mode)
{
    // A folder that is write-protected for its owner cannot lose its items;
    // give the owner write and search rights (fails silently for folders of
    // other users).
    if ((mode & S_IRWXU) != S_IRWXU)
        ::fchmodat(parentFd, name, (mode & 07777) | S_IRWXU, 0);
    const int childFd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (childFd < 0) {
        const int openError = errno;
        // An empty folder that cannot be listed may still be removed.
        if (::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT)
            return true;
        leave(path, openError);
        return false;
    }
    // The open folder is checked again: a mount made since the look is not entered.
    MountStatus opened;
    if (ReadMountStatus(childFd, "", opened) != 0 || !opened.sameMountAs(m_mount)) {
        ::close(childFd);
        leave(path, 0);
        return false;
    }
    const bool emptied = deleteContent(childFd, path);
    ::close(childFd);
    return emptied && removed(::unlinkat(parentFd, name, AT_REMOVEDIR), path);
}

bool TreeDeleter::deleteContent(int dirFd, const QByteArray &path)
{
    const qsizetype firstLeft = m_left.size();
    const NativeDirectory dir = NativeDirectory::borrowing(dirFd);
    if (dir.error() != 0) {
        leave(path, dir.error());
        return false;
    }
    for (const NativeDirectory::Entry &entry : dir.entries()) {
        if (stopRequested())
            return false;
        deleteItem(dirFd, path + '/' + QByteArray::fromStdString(entry.name), entry.name.c_str());
    }
    summarise(path, firstLeft, dir.entries().size());
    return m_left.size() == firstLeft;
}

// An immutable folder or one of another user keeps every item for the same
// reason: one line for the folder says it instead of one per item.
void TreeDeleter::summarise(const QByteArray &path, qsizetype firstLeft, size_t itemCount)
{
    const qsizetype leftCount = m_left.size() - firstLeft;
    if (itemCount < 2 || size_t(leftCount) != itemCount)
        return;
    const int error = m_left.at(firstLeft).error;
    for (qsizetype i = firstLeft; i < m_left.size(); ++i) {
        if (m_left.at(i).error != error || error == 0)
            return;
    }
    m_left.resize(firstLeft);
    leave(path, error);
}

bool isRootFolder(int dirFd)
{
    struct stat info;
    struct stat root;
    // "/tmp/../", "/./" or a link to "/" reach the root folder too: the
    // opened folder itself is compared, not its name.
    return ::fstat(dirFd, &info) != 0 || ::stat("/", &root) != 0
        || (info.st_dev == root.st_dev && info.st_ino == root.st_ino);
}

bool isReadOnlyFileSystem(int dirFd)
{
    struct statvfs info;
    return ::fstatvfs(dirFd, &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

} // namespace

TreeDeletion DeleteFolderTree(const QString &folder, CopyProgress *progress)
{
    TreeDeletion result;
    QString path = folder;
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty() || path == QLatin1String("/")) {
        result.left.append({folder, EPERM});
        return result;
    }

    const QByteArray native = shared::NativePath::encode(path);
    const int dirFd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        if (errno == ENOENT)
            result.folderGone = true;
        else
            result.left.append({path, errno});
        return result;
    }
    MountStatus mount;
    int error = isRootFolder(dirFd) ? EPERM : ReadMountStatus(dirFd, "", mount);
    // Nothing can go from a read-only file system: one line, no walk.
    if (error == 0 && isReadOnlyFileSystem(dirFd))
        error = EROFS;
    if (error != 0) {
        ::close(dirFd);
        result.left.append({path, error});
        return result;
    }
    if ((mount.mode & S_IRWXU) != S_IRWXU)
        ::fchmod(dirFd, (mount.mode & 07777) | S_IRWXU);
    TreeDeleter deleter(mount, result.left, progress);
    const bool emptied = deleter.deleteContent(dirFd, native);
    ::close(dirFd);
    result.cancelled = deleter.cancelled();
    result.folderGone = emptied && ::rmdir(native.constData()) == 0;
    return result;
}

} // namespace backup::engine
