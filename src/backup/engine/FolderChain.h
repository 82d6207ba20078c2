// A folder below a root folder, reached name by name without following links, with the folders on the way held open.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <sys/types.h>
#include <vector>

namespace backup::engine {

// The root is opened by its path and may be a link (the user chose it);
// every name below it is opened relative to its parent with O_NOFOLLOW, so a
// link standing for a folder is never entered and no path handed to the
// system grows with the depth of the tree. Moving to the next folder reuses
// the folders the two have in common. At most MaxHeld folders stay open: the
// deepest ones, since a walk works near the bottom of its chain. A folder
// closed to keep that bound remembers its identity; when the walk climbs back
// to it, it is reached by ".." from the open folder below it and accepted only
// if it is the same folder (else it is opened again by its names). So a walk
// costs a bounded number of opens per folder, however deep the tree. The
// names held are also kept joined, so finding what a new path has in common
// with them is one comparison of bytes, not one per level.
class FolderChain final
{
public:
    // Creates the folder `name` in `parentFd` (the `depth`-th name of the
    // path being entered, `count` names in all) and returns it opened, or -1
    // with errno set.
    using Creator = std::function<int(int parentFd, const QByteArray &name, size_t depth, size_t count)>;
    // Told when a name in `folderFd` (the folder `levels` names below the
    // root) could not be opened or created for want of rights: true when it
    // gave the folder rights to try once more.
    using Unlocker = std::function<bool(int folderFd, size_t levels)>;

    static constexpr size_t MaxHeld = 32;

    // `accessFlags`: O_PATH, or O_RDONLY for folders that are listed.
    explicit FolderChain(int accessFlags);
    ~FolderChain();
    FolderChain(const FolderChain &) = delete;
    FolderChain &operator=(const FolderChain &) = delete;

    // Opens the root folder by its path (kept when it is the same path as
    // before); a missing root is created when `create` is set. 0 or the errno.
    int setRoot(const QByteArray &path, bool create = false);
    int rootFd() const { return m_rootFd; }
    const QByteArray &rootPath() const { return m_rootPath; }
    void setUnlocker(Unlocker unlocker) { m_unlocker = std::move(unlocker); }

    // Makes the folder `relative` (names separated by "/", empty for the root
    // itself) the current one and returns its descriptor, or -1 with `error`.
    // A missing folder is made by `create` when one is given.
    int enter(QByteArrayView relative, int &error, const Creator &create = {});
    // Number of names below the root of the current folder.
    size_t depth() const { return m_levels.size(); }
    // The descriptor of the folder `level` names below the root (0: the first
    // name), opened again if it was closed; -1 with errno on failure.
    int fdAt(size_t level);
    // The root path followed by the first `levels` names, joined with "/".
    QByteArray path(size_t levels) const;
    // The first `levels` names, joined with "/" (empty for the root).
    QByteArray relativePath(size_t levels) const;
    // Forgets the folders from `level` on (after they were moved or removed).
    void truncate(size_t level) { truncate(level, false); }
    void reset();

private:
    struct Level
    {
        QByteArray name;
        int fd;
        qsizetype end = 0; // length of m_joined up to this level's name
        dev_t device = 0;  // identity, kept once the folder was closed
        ino_t inode = 0;
    };
    size_t commonLevels(QByteArrayView relative) const;
    void push(const QByteArray &name, int fd);
    int openName(int parentFd, const QByteArray &name) const;
    int openChild(int parentFd, size_t index, const QByteArray &name, size_t count, const Creator &create);
    void truncate(size_t level, bool keepLastOpen);
    bool climbTo(size_t level);
    void closeLevel(Level &level);
    void keepBound(size_t keep);

    int m_flags;
    int m_rootFd = -1;
    QByteArray m_rootPath;
    std::vector<Level> m_levels;
    QByteArray m_joined; // the names of m_levels joined with "/"
    size_t m_held = 0;          // levels with an open descriptor
    size_t m_firstMaybeHeld = 0; // no level before this one is open
    Unlocker m_unlocker;
};

} // namespace backup::engine
