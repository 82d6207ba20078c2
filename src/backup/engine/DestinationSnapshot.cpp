#include "DestinationSnapshot.h"

#include "FolderChain.h"
#include "FolderTree.h"
#include "NativeDirectory.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>

namespace backup::engine {

struct stat DestinationSnapshot::File::status() const
{
    struct stat status;
    std::memset(&status, 0, sizeof status);
    status.st_mtim = modified;
    status.st_size = size;
    status.st_mode = mode;
    return status;
}

const DestinationSnapshot::File *DestinationSnapshot::Folder::find(const char *name) const
{
    const auto it = std::lower_bound(m_files.begin(), m_files.end(), name, [this](const File &file, const char *wanted) {
        return std::strcmp(this->name(file), wanted) < 0;
    });
    return it != m_files.end() && std::strcmp(this->name(*it), name) == 0 ? &*it : nullptr;
}

const DestinationSnapshot::Folder *DestinationSnapshot::folder(const struct stat &identity) const
{
    const auto it = m_folders.find({identity.st_dev, identity.st_ino});
    return it == m_folders.end() ? nullptr : &it->second;
}

// Depth first with a bounded number of open folders (FolderChain), so any
// depth of tree is listed without running out of descriptors. The folders
// still to list are nodes (FolderTree), not paths: a deep tree waits with
// one name per folder, and its paths are put together by a cursor that
// moves from one folder to the next.
void DestinationSnapshot::take(const QByteArray &root, const std::vector<Request> &requests, std::stop_token stop)
{
    FolderChain chain(O_RDONLY);
    if (chain.setRoot(root) != 0)
        return;
    FolderTree folders;
    const std::uint32_t top = folders.addRoot();
    FolderTree::Cursor path(folders);
    std::vector<std::uint32_t> pending;
    for (const Request &request : requests) {
        pending.assign(1, folders.children(top, request.relative));
        while (!pending.empty() && !stop.stop_requested()) {
            const std::uint32_t node = pending.back();
            pending.pop_back();
            int error = 0;
            const int fd = chain.enter(path.moveTo(node), error);
            struct stat identity;
            if (fd < 0 || fstat(fd, &identity) != 0)
                continue;
            Folder &folder = m_folders[{identity.st_dev, identity.st_ino}];
            // Listed for an earlier request: at most its subfolders are still to take.
            const bool listFiles = !folder.m_listed;
            const bool descend = request.subfolders && !folder.m_descended;
            if (!listFiles && !descend)
                continue;
            folder.m_listed = true;
            folder.m_descended = folder.m_descended || descend;
            const NativeDirectory dir = NativeDirectory::borrowing(fd);
            std::vector<std::uint32_t> subfolders;
            for (const NativeDirectory::Entry &item : dir.entries()) {
                if (stop.stop_requested())
                    return;
                if (dir.typeOf(item) == DT_DIR) {
                    if (descend)
                        subfolders.push_back(folders.add(node, QByteArray::fromStdString(item.name)));
                    continue;
                }
                struct stat status;
                if (listFiles && dir.statEntry(item, status)) {
                    // A whole tree's listing is held at once: its names share one buffer per folder.
                    folder.m_files.push_back({status.st_mtim, status.st_size, std::uint32_t(folder.m_names.size()),
                                              status.st_mode});
                    folder.m_names.append(item.name.c_str(), item.name.size() + 1);
                }
            }
            folder.m_files.shrink_to_fit();
            folder.m_names.shrink_to_fit();
            // Last pushed is taken first: subfolders in name order, as the sources are walked.
            pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
        }
    }
}

} // namespace backup::engine
