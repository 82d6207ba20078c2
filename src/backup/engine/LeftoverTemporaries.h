// Removes the temporary files and folders killed runs left in a destination folder, once per folder and run.
#pragma once

#include <cstdint>
#include <vector>

namespace backup::engine {

// Folders are known by their nodes in the tree of the run's destination
// folders (FolderTree), which name them for the whole run, whatever name a
// staged folder has at the moment. A folder this run created, or one whose
// leftovers were removed, is clean; only the first write into a folder that
// is not clean lists it.
class LeftoverTemporaries final
{
public:
    bool isClean(std::uint32_t folder) const { return folder < m_clean.size() && m_clean[folder]; }
    void markClean(std::uint32_t folder);
    // Removes every temporary name of a dead run (TemporaryName::isLeftover)
    // in the open folder `folderFd` unless the folder is clean already; it is
    // clean afterwards. Names of live runs and the user's files stay.
    void removeOnce(int folderFd, std::uint32_t folder);
    // A new tree of folders: nothing is known to be clean in it.
    void clear() { m_clean.clear(); }

private:
    std::vector<bool> m_clean; // by node
};

} // namespace backup::engine
