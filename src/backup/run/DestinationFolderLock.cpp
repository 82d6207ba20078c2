#include "DestinationFolderLock.h"

#include "ForceFolders.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup::run {

namespace {

bool isFolder(const QByteArray &path)
{
    struct stat status;
    return stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Whether another process holds the lock of `fd`; false also where the file system refuses folder locks.
bool heldByAnother(int fd)
{
    int result;
    do
        result = flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result != 0 && errno == EWOULDBLOCK;
}

} // namespace

DestinationFolderLock::DestinationFolderLock(const QString &folder) : m_folder(folder)
{
    lock();
}

DestinationFolderLock::~DestinationFolderLock()
{
    if (m_fd < 0)
        return;
    // rmdir only takes an empty folder: nothing that anyone put there is lost.
    if (m_created)
        (void)rmdir(QFile::encodeName(m_folder).constData());
    close(m_fd);
}

void DestinationFolderLock::lock()
{
    const QByteArray native = QFile::encodeName(m_folder);
    if (!isFolder(native))
        m_created = engine::ForceFolders(m_folder);
    const int fd = open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) {
        if (fd >= 0)
            close(fd);
        return; // the run itself reports what keeps it from the folder
    }
    // The folder this object locks already (a link to it stayed while its content was deleted).
    if (m_fd >= 0 && status.st_dev == m_device && status.st_ino == m_inode) {
        close(fd);
        return;
    }
    m_busy = heldByAnother(fd);
    if (m_fd >= 0)
        close(m_fd);
    m_fd = fd;
    m_device = status.st_dev;
    m_inode = status.st_ino;
    if (m_busy) {
        close(m_fd);
        m_fd = -1;
    }
}

bool DestinationFolderLock::lockAgain()
{
    lock();
    return !m_busy;
}

} // namespace backup::run
