// Writes the data of small copies on a second thread while the run goes on with the next files.
#pragma once

#include "DataCopier.h"
#include "MetadataCopier.h"

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace backup::engine {

// A small file costs a few system calls of opening and looking, done by the
// run's own thread, and a few of writing (data, attributes, the checked
// close), done here: the two halves run side by side on two cores. The
// caller opens both files; a job owns their descriptors from then on. Jobs
// are done in the order they were given. A copy that failed here is removed
// (a named one) or closed (an unnamed one), and its errno is reported by
// finishAll(); the caller lists it as an error in its place. A source
// written during its copy is copied again (DataCopier::copyUnchanged), and
// the state copied then is reported too: the copy takes its time.
class DataWorker final
{
public:
    struct Job
    {
        int in = -1;
        int out = -1;
        struct stat source{};
        int createdMode = 0;
        dev_t targetDevice = 0;
        MetadataCopier metadata; // as it stood for the copy's folder
        bool named = false;      // written under a name in `folderFd`: closed (checked) here
        int folderFd = -1;
        QByteArray written;
    };

    // What became of the jobs done since the last finishAll(), by ticket.
    struct Outcome
    {
        std::map<std::uint64_t, int> failures;          // their errno (or DataCopier::SourceChanged)
        std::map<std::uint64_t, struct stat> recopied; // the state copied, where the source changed under its first copy
        std::map<std::uint64_t, std::uint64_t> hashes; // the hash of the data copied, with hashing on
    };

    // Jobs given but not yet done at most; each holds two descriptors.
    static constexpr size_t MaxWaiting = 32;

    DataWorker() = default;
    // Does the jobs still waiting, then ends the thread.
    ~DataWorker();
    DataWorker(const DataWorker &) = delete;
    DataWorker &operator=(const DataWorker &) = delete;

    // Hashes the data of every job (DataCopier::setHashing); before the first job.
    void setHashing(bool on)
    {
        m_hashing = on;
        m_data.setHashing(on);
    }
    // Queues `job` (waiting while MaxWaiting jobs are queued) and returns its ticket.
    std::uint64_t give(Job job);
    // Jobs not yet done.
    size_t waiting() const;
    // Waits until every job given is done.
    Outcome finishAll();

private:
    void serve();
    int copy(Job &job);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<std::uint64_t, Job>> m_jobs;
    bool m_busy = false; // a job taken from m_jobs is being done
    bool m_stopping = false;
    std::uint64_t m_nextTicket = 0;
    Outcome m_outcome;
    DataCopier m_data{nullptr}; // used by the thread only
    bool m_hashing = false;
    std::thread m_thread;
};

} // namespace backup::engine
