// Lets go of copies that new copies took the place of, on threads of their own.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace backup::engine {

// When a rename puts a new copy over an old one, the old file is freed as
// its last reference goes, and freeing its blocks may wait for the disk
// (file systems mounted with online discard wait for each discard). Held
// open through the rename, the old file is freed where its descriptor is
// closed: here, by a few threads side by side, so the run goes on naming
// copies meanwhile. At most a small share of the process's descriptor limit
// waits; beyond that a descriptor is closed at once, so the run never runs
// short of descriptors.
class ReplacedCopies final
{
public:
    static constexpr size_t Threads = 4;

    ReplacedCopies();
    // Waits until every old copy is let go.
    ~ReplacedCopies();
    ReplacedCopies(const ReplacedCopies &) = delete;
    ReplacedCopies &operator=(const ReplacedCopies &) = delete;

    // Closes `fd` (a descriptor of a replaced copy) on one of the threads.
    void release(int fd);
    // Returns once every copy released so far is let go: their blocks are
    // free (wanted where the disk ran full).
    void waitUntilReleased();

private:
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const size_t m_maxHeld;
    std::deque<int> m_held;
    size_t m_closing = 0; // taken from m_held, being closed
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace backup::engine
