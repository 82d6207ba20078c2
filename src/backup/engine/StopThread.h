// Ends a worker thread that waits on a condition for work or for the stop flag.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace backup::engine {

// Sets `stopping` under `mutex`, wakes the thread and waits for it to end;
// nothing when the thread was never started. The thread finishes the work
// it was given before it looks at the flag.
inline void stopThread(std::mutex &mutex, std::condition_variable &changed, bool &stopping, std::thread &thread)
{
    if (!thread.joinable())
        return;
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

} // namespace backup::engine
