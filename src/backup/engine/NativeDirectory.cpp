#include "NativeDirectory.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

NativeDirectory::NativeDirectory(const QByteArray &path, bool followFinalLink)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followFinalLink ? 0 : O_NOFOLLOW);
    m_fd = open(path.isEmpty() ? "." : path.constData(), flags);
    if (m_fd < 0)
        return;
    const int listFd = dup(m_fd);
    DIR *dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            close(listFd);
        return;
    }
    while (const dirent *item = readdir(dir)) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
            continue;
        m_entries.push_back({item->d_name, item->d_type});
    }
    closedir(dir);
    // Sorted so that two runs over the same tree do the same thing in the same order.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry &a, const Entry &b) { return a.name < b.name; });
}

NativeDirectory::~NativeDirectory()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool NativeDirectory::statEntry(const Entry &entry, struct stat &status) const
{
    return fstatat(m_fd, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

unsigned char NativeDirectory::typeOf(const Entry &entry) const
{
    if (entry.type != DT_UNKNOWN)
        return entry.type;
    struct stat status;
    if (!statEntry(entry, status))
        return DT_UNKNOWN;
    if (S_ISDIR(status.st_mode))
        return DT_DIR;
    if (S_ISREG(status.st_mode))
        return DT_REG;
    if (S_ISLNK(status.st_mode))
        return DT_LNK;
    return DT_UNKNOWN;
}
