// Removes the temporary files and folders killed runs left in a destination folder, once per folder and run.
#pragma once

#include <QByteArray>

#include <set>

// Folders are known by a key that names them for the whole run (root path,
// NUL, path below the root). A folder this run created, or one whose
// leftovers were removed, is clean; only the first write into a folder that
// is not clean lists it.
class LeftoverTemporaries final
{
public:
    bool isClean(const QByteArray &folderKey) const { return m_clean.count(folderKey) != 0; }
    void markClean(const QByteArray &folderKey) { m_clean.insert(folderKey); }
    // Removes every temporary name of a dead run (TemporaryName::isLeftover)
    // in the open folder `folderFd` unless the folder is clean already; it is
    // clean afterwards. Names of live runs and the user's files stay.
    void removeOnce(int folderFd, const QByteArray &folderKey);

private:
    std::set<QByteArray> m_clean;
};
