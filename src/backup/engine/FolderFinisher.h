// Gives destination folders their source folders' bits, owner and times once their content is in, deepest first.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace backup::engine {

class FileSystemProbe;
class FolderTree;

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
//
// Folders are known by their nodes in the tree of the run's destination
// folders (FolderTree, node 0 the destination folder itself), so a tree of
// any depth costs one small record per folder and no path.
class FolderFinisher final
{
public:
    explicit FolderFinisher(FileSystemProbe &probe);

    // Opens the folder of a node (O_PATH, held by the caller): its descriptor, or -1.
    using Enter = std::function<int(std::uint32_t node)>;

    // The folder `node` (not the destination folder itself) is to look like `source`.
    void want(std::uint32_t node, const struct stat &source);
    // The run added owner rights to the folder `node`, which had `oldMode`.
    void widened(std::uint32_t node, mode_t oldMode);
    // Gives the folders of `tree` their final status, below before above,
    // reaching each one's parent by `enter`; then forgets them.
    void finish(const FolderTree &tree, const Enter &enter);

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
    // A folder's node is added to the tree after its parent's: descendants sort after their folder.
    std::map<std::uint32_t, Wanted> m_folders;
};

} // namespace backup::engine
