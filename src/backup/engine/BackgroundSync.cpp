/*
 * Runs syncfs requests on one worker thread, all coordinated through one mutex and condition
 * variable: start() waits out a pending request, stores the new one and creates the thread on
 * first use; serve() takes it, syncs and runs the callback without the lock, then publishes
 * results as Done; wait() resets to Idle and hands the results over.
 */
#include "BackgroundSync.h"

#include "StopThread.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace backup::engine {

BackgroundSync::~BackgroundSync()
{
    stopThread(m_mutex, m_changed, m_stopping, m_thread);
}

void BackgroundSync::start(std::vector<FileSystem> fileSystems, AfterSync afterSync)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_state != State::Requested; });
    m_request = std::move(fileSystems);
    m_afterSync = std::move(afterSync);
    m_results.clear();
    m_state = State::Requested;
    if (!m_thread.joinable())
        m_thread = std::thread(&BackgroundSync::serve, this);
    lock.unlock();
    m_changed.notify_all();
}

BackgroundSync::Results BackgroundSync::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_state != State::Requested; });
    m_state = State::Idle;
    return std::move(m_results);
}

void BackgroundSync::serve()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stopping || m_state == State::Requested; });
        // Stopping ends the thread only when nothing is requested; a pending request is served
        // first.
        if (m_state != State::Requested)
            return; // stopping with nothing asked
        const std::vector<FileSystem> request = std::move(m_request);
        const AfterSync afterSync = std::exchange(m_afterSync, {});
        // Unlocked so start() and wait() callers are not held during the sync.
        lock.unlock();
        Results results = syncAll(request);
        if (afterSync)
            afterSync(results);
        lock.lock();
        m_results = std::move(results);
        m_state = State::Done;
        m_changed.notify_all();
    }
}

BackgroundSync::Results BackgroundSync::syncAll(const std::vector<FileSystem> &fileSystems)
{
    Results results;
    for (const FileSystem &fileSystem : fileSystems) {
        int error = 0;
        if (fileSystem.folderFd < 0)
            ::sync(); // no folder of it could be opened for reading: sync everything
        else if (syncfs(fileSystem.folderFd) != 0)
            error = errno;
        results[fileSystem.device] = error;
    }
    return results;
}

} // namespace backup::engine
