// Gives destination folders their source folders' bits, owner and times once their content is in, deepest first.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <map>
#include <sys/stat.h>

class FileSystemProbe;
class FolderChain;

// Every destination folder a run walks (existing ones too, not only those it
// creates) is told the status of its source folder; at the end of the run,
// after its last file and subfolder went in, each takes that folder's bits,
// owner (for root) and times where they differ. So a folder that a killed
// run left, or whose time a copy into it changed, is repaired by the next
// run. Only what differs is written: one look at each folder otherwise.
// Times count as equal at the destination's time granularity; what a file
// system cannot hold (modes on FAT) is no error.
//
// A folder whose owner rights the run had to add to write into it (a
// read-only or unreadable source folder of an earlier run) takes its final
// bits at the same moment: its source folder's, or else its old ones.
class FolderFinisher final
{
public:
    explicit FolderFinisher(FileSystemProbe &probe);

    // The folder `relative` below `root` (not the root itself) is to look like `source`.
    void want(const QByteArray &root, QByteArrayView relative, const struct stat &source);
    // The run added owner rights to the folder, which had `oldMode`.
    void widened(const QByteArray &root, QByteArrayView relative, mode_t oldMode);
    // Gives the folders their final status, below before above, using `chain`
    // (O_PATH) to reach them; then forgets them.
    void finish(FolderChain &chain);

private:
    struct Wanted
    {
        bool known = false; // the source's status is known
        struct stat source{};
        mode_t oldMode = 0; // the bits before the run widened them, 0: not widened
    };

    void finishOne(int parentFd, const char *name, const Wanted &wanted);
    bool timeDiffers(int parentFd, const struct stat &folder, const struct stat &source);

    FileSystemProbe &m_probe;
    bool m_root;
    std::map<QByteArray, Wanted> m_folders; // root, NUL, path below it: descendants sort after their folder
};
