/*
 * Keeps one open folder descriptor per device written to, and hands them to BackgroundSync.
 * startSync syncs the chosen devices, waitForSync collects their results, and syncAll does both
 * for every device noted.
 */
#include "WrittenFileSystems.h"

#include <fcntl.h>
#include <unistd.h>

namespace backup::engine {

WrittenFileSystems::~WrittenFileSystems()
{
    // The running sync may still use the descriptors, so it is waited for before they are closed.
    m_sync.wait();
    for (const auto &[device, fd] : m_folders) {
        if (fd >= 0)
            close(fd);
    }
}

void WrittenFileSystems::note(dev_t device, int folderFd)
{
    // Only the first folder seen on a device is kept. A failed openat stores -1 and is never
    // retried.
    if (m_folders.count(device) == 0)
        m_folders.emplace(device, openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

void WrittenFileSystems::startSync(const std::set<dev_t> &devices, BackgroundSync::AfterSync afterSync)
{
    std::vector<BackgroundSync::FileSystem> fileSystems;
    for (const dev_t device : devices) {
        const auto found = m_folders.find(device);
        fileSystems.push_back({device, found == m_folders.end() ? -1 : found->second});
    }
    m_sync.start(std::move(fileSystems), std::move(afterSync));
}

bool WrittenFileSystems::syncAll(int *errorNumber)
{
    std::set<dev_t> devices;
    for (const auto &entry : m_folders)
        devices.insert(entry.first);
    startSync(devices);
    bool ok = true;
    for (const auto &[device, error] : waitForSync()) {
        if (error != 0) {
            ok = false;
            // When several devices fail, errorNumber ends with the errno of the last one in device
            // order.
            if (errorNumber)
                *errorNumber = error;
        }
    }
    return ok;
}

} // namespace backup::engine
