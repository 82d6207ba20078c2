#include "RunRecords.h"

#include "ForceFolders.h"
#include "NativeDirectory.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup::engine {

namespace {

constexpr int CreateAttempts = 100;
constexpr time_t DeadRecordLifetime = 90 * 24 * 3600;

bool lockNow(int fd, int operation)
{
    int result;
    do
        result = flock(fd, operation | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

QByteArray randomId()
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray id;
    for (int i = 0; i < RunRecords::IdLength; ++i)
        id += Alphabet[QRandomGenerator::system()->bounded(int(sizeof Alphabet - 1))];
    return id;
}

// Removes the record `name` in `folderFd` when nobody holds it.
void dropWhenDead(int folderFd, const char *name)
{
    const int fd = openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    if (lockNow(fd, LOCK_EX))
        unlinkat(folderFd, name, 0);
    close(fd);
}

// A run's record: made with the id, locked until the run that kept it is
// followed by another one, or else until the process ends.
// Without a state folder the id still marks the run's names; a killed run
// then leaves them behind, which loses nothing.
class OwnRecord final
{
public:
    OwnRecord()
    {
        const QByteArray folder = RunRecords::folder();
        const bool haveFolder = ForceFolders(QFile::decodeName(folder));
        for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
            m_id = randomId();
            if (!haveFolder)
                return;
            m_path = folder + '/' + m_id;
            m_fd = open(m_path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_fd >= 0 || errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            return;
        lockNow(m_fd, LOCK_EX);
        dropOldDeadRecords(folder);
    }
    ~OwnRecord()
    {
        if (m_fd < 0)
            return;
        if (!m_keep)
            unlink(m_path.constData());
        close(m_fd);
    }
    OwnRecord(const OwnRecord &) = delete;
    OwnRecord &operator=(const OwnRecord &) = delete;

    const QByteArray &id() const { return m_id; }
    void keep() { m_keep = true; }
    bool kept() const { return m_keep; }

private:
    // Only records older than the bound are opened, so a run pays one listing.
    void dropOldDeadRecords(const QByteArray &folder) const
    {
        const NativeDirectory records(folder, false);
        const time_t oldest = time(nullptr) - DeadRecordLifetime;
        for (const NativeDirectory::Entry &entry : records.entries()) {
            struct stat status;
            if (records.statEntry(entry, status) && S_ISREG(status.st_mode) && status.st_mtim.tv_sec < oldest)
                dropWhenDead(records.fd(), entry.name.c_str());
        }
    }

    QByteArray m_id;
    QByteArray m_path;
    int m_fd = -1;
    std::atomic<bool> m_keep = false;
};

std::mutex g_recordMutex;
std::unique_ptr<OwnRecord> g_record; // the current run's; ended with the process

// Called with g_recordMutex held.
OwnRecord &ownRecord()
{
    if (!g_record)
        g_record = std::make_unique<OwnRecord>();
    return *g_record;
}

} // namespace

QByteArray RunRecords::folder()
{
    QByteArray state = qgetenv("XDG_STATE_HOME");
    if (!state.startsWith('/'))
        state = QFile::encodeName(QDir::homePath()) + "/.local/state";
    return state + "/Sarvento/runs";
}

QByteArray RunRecords::ownId()
{
    const std::lock_guard<std::mutex> guard(g_recordMutex);
    return ownRecord().id();
}

void RunRecords::keepOwnRecord()
{
    const std::lock_guard<std::mutex> guard(g_recordMutex);
    ownRecord().keep();
}

void RunRecords::beginRun()
{
    const std::lock_guard<std::mutex> guard(g_recordMutex);
    if (g_record && g_record->kept())
        g_record.reset();
}

// A run found dead stays dead; a live or unknown one is asked again next time.
bool RunRecords::isDead(QByteArrayView id)
{
    static std::mutex mutex;
    static std::set<QByteArray> dead;
    if (id.size() != IdLength || id == ownId())
        return false;
    const QByteArray key = id.toByteArray();
    const std::lock_guard<std::mutex> guard(mutex);
    if (dead.count(key) != 0)
        return true;
    const int fd = open((folder() + '/' + key).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool unlocked = lockNow(fd, LOCK_EX);
    close(fd);
    if (unlocked)
        dead.insert(key);
    return unlocked;
}

} // namespace backup::engine
