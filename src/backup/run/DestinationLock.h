// Keeps two runs from writing into the same destination folder at once.
#pragma once

#include <QString>

namespace backup::run {

// An exclusive flock on a lock file named after the resolved destination
// folder, in the user's runtime folder ($XDG_RUNTIME_DIR/Sarvento, else
// /run/user/<uid>/Sarvento, else a private folder in the temporary folder).
// Nothing is written into or beside the destination, so the lock can never
// be backed up, deleted with the destination or keep a folder non-empty. The
// system drops the lock when its holder ends, also when it is killed.
// Two users share no runtime folder: the lock covers the runs of one user
// by one path; DestinationFolderLock covers other users and paths.
class DestinationLock final
{
public:
    // Tries once, without waiting.
    explicit DestinationLock(const QString &destination);
    ~DestinationLock();
    DestinationLock(const DestinationLock &) = delete;
    DestinationLock &operator=(const DestinationLock &) = delete;

    // Another run holds the lock.
    bool busy() const { return m_busy; }
    bool acquired() const { return m_fd >= 0; }
    // The system's reason when the lock could not be taken for another
    // cause (no runtime folder); the run then goes on without it rather
    // than not at all.
    const QString &errorText() const { return m_errorText; }

    // The lock file of a destination folder (resolved, with or without a final "/").
    static QString lockFilePath(const QString &destination);

private:
    int m_fd = -1;
    bool m_busy = false;
    QString m_errorText;
};

} // namespace backup::run
