// What the destination folders of a run hold, listed once, beside the walk of the sources.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <stop_token>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace backup::engine {

// An unchanged re-run spends its time looking at every file twice: at the
// source and at its copy. The copies can be looked at in a second thread
// while the sources are walked, folder by folder with one listing each.
//
// Folders are opened as the copier opens them: the destination root by its
// path, every name below it relative to its parent without following links.
// A folder is known by its identity (device and inode), so the copier finds
// the listing of exactly the folder it has open, whatever path led there.
// Folders and names that were not listed are simply not known: the caller
// looks at the destination itself then.
class DestinationSnapshot final
{
public:
    struct File
    {
        struct timespec modified;
        off_t size;
        std::uint32_t nameAt; // where its name begins in its folder's names
        mode_t mode;
        // The status as lstat gives it, as far as it was kept.
        struct stat status() const;
    };

    class Folder
    {
    public:
        // The file `name` (not a folder), or nullptr when the listing did not hold it.
        const File *find(const char *name) const;

    private:
        friend class DestinationSnapshot;
        const char *name(const File &file) const { return m_names.data() + file.nameAt; }

        std::vector<File> m_files; // sorted by name
        std::string m_names;       // the names one after the other, each ended by a NUL
        bool m_listed = false;
        bool m_descended = false; // its subfolders were taken too
    };

    // A folder to list: its names below the root ("a/b", empty for the root
    // itself), and whether everything below it is listed too.
    struct Request
    {
        QByteArray relative;
        bool subfolders;
    };

    // Lists the requested folders below `root` until done or `stop` is asked.
    void take(const QByteArray &root, const std::vector<Request> &requests, std::stop_token stop = {});

    // The listing of the open folder with this status, or nullptr.
    const Folder *folder(const struct stat &identity) const;
    size_t folderCount() const { return m_folders.size(); }

private:
    struct IdentityHash
    {
        size_t operator()(const std::pair<dev_t, ino_t> &key) const noexcept
        {
            return std::hash<ino_t>()(key.second) ^ (std::hash<dev_t>()(key.first) << 1);
        }
    };

    std::unordered_map<std::pair<dev_t, ino_t>, Folder, IdentityHash> m_folders;
};

} // namespace backup::engine
