// Deletes a folder with everything in it, as far as possible, without following links or entering other mounts.
#pragma once

#include <QList>
#include <QString>

namespace backup::engine {

class CopyProgress;

// An item of the tree that could not be removed, with why.
struct LeftItem
{
    QString path; // NativePath form
    int error = 0; // errno of its removal; 0: another file system or a bind mount is mounted there

    // "<path> - <reason>" for the run's error list.
    QString errorLine() const;
};

struct TreeDeletion
{
    bool folderGone = false; // no folder is left under the name (also when there was none)
    // What stayed for a reason of its own, in the order met. Folders that
    // only stay because they still hold such items are not listed; a folder
    // none of whose several items could go for the same reason (an immutable
    // folder, a read-only file system) is listed instead of its items.
    QList<LeftItem> left;
    bool cancelled = false; // the progress asked to stop: what was not reached yet is still there

    bool contentGone() const { return left.isEmpty(); }
};

// Deletes `folder` and its content. Read-only files and hidden items go too;
// a symbolic link is removed as a link and never followed; another mount
// inside the tree (another file system, or a bind mount of a folder of the
// same one) is never entered and stays as it is. Items that cannot be
// removed stay, with the folders that hold them, and the rest is deleted
// anyway. An empty text and the root folder are refused (EPERM), also when
// reached through dots or links ("/tmp/.."). One final "/" is ignored; when
// `folder` itself is a symbolic link to a folder, or a mount point, its
// content is deleted and the folder stays (`folderGone` false, nothing
// left). A missing folder is nothing to delete. Which folders a run may
// hand in at all is decided by DestinationDeletionRefusal. A `progress`
// hears of every entry removed and is asked before each entry whether to
// stop; a stop leaves the rest as it is, without listing it as left.
TreeDeletion DeleteFolderTree(const QString &folder, CopyProgress *progress = nullptr);

} // namespace backup::engine
