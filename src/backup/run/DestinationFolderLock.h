// Keeps two runs from writing into the same destination folder at once, whoever starts them and by whatever path.
#pragma once

#include <QString>

#include <sys/types.h>

namespace backup::run {

// An exclusive flock on the destination folder itself (opened read-only):
// every user and every path to the folder (a bind mount, a link) meets the
// same lock, where the per-user lock file (DestinationLock) sees only runs
// of one user by one path. Nothing is written into the folder for it. A
// missing folder is created first (with its parents), as the run would
// create it anyway, and removed again at the end when the run left it
// empty. Where the file system refuses locks on folders the run goes on
// without it. The system drops the lock when its holder ends.
class DestinationFolderLock final
{
public:
    // Tries once, without waiting.
    explicit DestinationFolderLock(const QString &folder);
    ~DestinationFolderLock();
    DestinationFolderLock(const DestinationFolderLock &) = delete;
    DestinationFolderLock &operator=(const DestinationFolderLock &) = delete;

    // Another run holds the lock.
    bool busy() const { return m_busy; }
    // Locks the folder again once it was deleted and made anew (deleting the
    // destination before the run); the lock on the old folder is kept until
    // then. False when another run took the new folder first.
    bool lockAgain();

private:
    void lock();

    QString m_folder;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_busy = false;
    bool m_created = false;
};

} // namespace backup::run
