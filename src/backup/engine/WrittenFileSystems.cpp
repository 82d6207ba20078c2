#include "WrittenFileSystems.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

WrittenFileSystems::~WrittenFileSystems()
{
    for (const auto &[device, fd] : m_folders) {
        if (fd >= 0)
            close(fd);
    }
}

void WrittenFileSystems::note(dev_t device, int folderFd)
{
    if (m_folders.count(device) == 0)
        m_folders.emplace(device, openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int WrittenFileSystems::sync(dev_t device)
{
    const auto found = m_folders.find(device);
    if (found == m_folders.end() || found->second < 0) {
        ::sync(); // no folder of it could be opened for reading: sync everything
        return 0;
    }
    return syncfs(found->second) == 0 ? 0 : errno;
}

bool WrittenFileSystems::syncAll(int *errorNumber)
{
    bool ok = true;
    for (const auto &entry : m_folders) {
        const int error = sync(entry.first);
        if (error != 0) {
            ok = false;
            if (errorNumber)
                *errorNumber = error;
        }
    }
    return ok;
}
