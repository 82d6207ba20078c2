/*
 * Runs one background thread that does copy jobs in the order given, with a queue bounded by
 * MaxWaiting. give() queues under the mutex and starts the thread with the first job. serve()
 * takes each job, copies with the mutex released, then files its failure, recopied state or hash
 * under the job's ticket. finishAll() waits for an empty queue and an idle thread, then hands over
 * the outcomes and clears them.
 */
#include "DataWorker.h"

#include "StopThread.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace backup::engine {

DataWorker::~DataWorker()
{
    stopThread(m_mutex, m_changed, m_stopping, m_thread);
}

std::uint64_t DataWorker::give(Job job)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.size() < MaxWaiting; });
    const std::uint64_t ticket = m_nextTicket++;
    m_jobs.emplace_back(ticket, std::move(job));
    // The thread is started only once, by the first job given.
    if (!m_thread.joinable())
        m_thread = std::thread(&DataWorker::serve, this);
    lock.unlock();
    m_changed.notify_all();
    return ticket;
}

size_t DataWorker::waiting() const
{
    const std::lock_guard lock(m_mutex);
    return m_jobs.size() + (m_busy ? 1 : 0);
}

DataWorker::Outcome DataWorker::finishAll()
{
    std::unique_lock lock(m_mutex);
    // The job being copied has already left m_jobs, so m_busy keeps this wait going until its
    // outcome is filed.
    m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    return std::exchange(m_outcome, {});
}

void DataWorker::serve()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // stopping, and every job is done
        auto [ticket, job] = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        // Unlocked during the copy, so give() can keep queueing.
        lock.unlock();
        m_changed.notify_all(); // room for the next job
        // copyUnchanged() overwrites job.source with the state it copied, so a new change time
        // means the source was copied again.
        const struct timespec changed = job.source.st_ctim;
        const bool hashing = m_hashing;
        const int error = copy(job);
        lock.lock();
        if (error != 0)
            m_outcome.failures.emplace(ticket, error);
        else if (job.source.st_ctim.tv_sec != changed.tv_sec || job.source.st_ctim.tv_nsec != changed.tv_nsec)
            m_outcome.recopied.emplace(ticket, job.source);
        if (error == 0 && hashing)
            m_outcome.hashes.emplace(ticket, m_data.hash());
        m_busy = false;
        m_changed.notify_all();
    }
}

// Data, then owner, attributes and bits; a copy under a name is closed and
// checked (a write error may only show there) and removed when it failed.
int DataWorker::copy(Job &job)
{
    int error = m_data.copyUnchanged(job.in, job.out, job.source, job.targetDevice);
    if (error == 0)
        job.metadata.copy(job.in, job.out, job.source, job.createdMode);
    close(job.in);
    if (error != 0 || job.named) {
        // An unnamed copy that succeeded keeps `out` open here.
        if (close(job.out) != 0 && error == 0)
            error = errno;
        if (error != 0 && job.named)
            unlinkat(job.folderFd, job.written.constData(), 0);
    }
    return error;
}

} // namespace backup::engine
