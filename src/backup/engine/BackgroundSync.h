// syncfs of file systems on a thread of its own, so that a run goes on writing while the disk catches up.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace backup::engine {

// One request at a time: start() hands the thread a list of file systems,
// wait() blocks until all of them are synced and returns each one's result.
// The thread starts with the first request and ends with the object.
class BackgroundSync final
{
public:
    struct FileSystem
    {
        dev_t device;
        int folderFd; // a folder of it open for reading; -1: sync every file system
    };
    using Results = std::map<dev_t, int>; // 0 or the errno of the sync, per device
    // Work for the thread once the data is durable (reading copies back).
    using AfterSync = std::function<void(const Results &)>;

    BackgroundSync() = default;
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync &) = delete;
    BackgroundSync &operator=(const BackgroundSync &) = delete;

    // Starts syncing `fileSystems`, then `afterSync` (when given) on the
    // same thread; a request still running is waited for first.
    void start(std::vector<FileSystem> fileSystems, AfterSync afterSync = {});
    // Results of the last request (empty when none was made since the last wait()).
    Results wait();

private:
    enum class State { Idle, Requested, Done };

    void serve();
    static Results syncAll(const std::vector<FileSystem> &fileSystems);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Idle;
    bool m_stopping = false;
    std::vector<FileSystem> m_request;
    AfterSync m_afterSync;
    Results m_results;
    std::thread m_thread;
};

} // namespace backup::engine
