/*
 * A bit vector indexed by tree node records which destination folders need no scan, so removeOnce
 * lists each node's folder at most once per tree.
 */
#include "LeftoverTemporaries.h"

#include "NativeDirectory.h"
#include "RemoveTreeAt.h"
#include "TemporaryName.h"

#include "FolderTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace backup::engine {

void LeftoverTemporaries::markClean(std::uint32_t folder)
{
    if (folder == FolderTree::NoNode)
        return;
    if (folder >= m_clean.size())
        m_clean.resize(folder + 1, false);
    m_clean[folder] = true;
}

void LeftoverTemporaries::removeOnce(int folderFd, std::uint32_t folder)
{
    if (isClean(folder))
        return;
    // The folder is marked before it is listed, so a failed listing or removal is not retried in
    // this tree. Removal errors are ignored.
    markClean(folder);
    // Opening "." relative to `folderFd`, without following a link, gives a descriptor of its own
    // for the listing.
    const NativeDirectory dir(folderFd, ".", true);
    for (const NativeDirectory::Entry &entry : dir.entries()) {
        if (!TemporaryName::isLeftover(entry.name.c_str()))
            continue;
        if (dir.typeOf(entry) == DT_DIR)
            RemoveTreeAt(dir.fd(), entry.name.c_str());
        else
            unlinkat(dir.fd(), entry.name.c_str(), 0);
    }
}

} // namespace backup::engine
