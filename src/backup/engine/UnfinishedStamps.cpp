#include "UnfinishedStamps.h"

#include "NativeDirectory.h"
#include "TemporaryName.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup::engine {

namespace {

constexpr char Tag[] = ".sarvento-stamp-";
constexpr size_t TagLength = sizeof Tag - 1;
constexpr int CreateAttempts = 100;
// 2 January 1980, 00:00 UTC: within FAT's range in every time zone.
constexpr struct timespec OldestTime = {315619200, 0};

// The name a marker of a dead run stands for, and whether it was cut to fit
// the name limit. Markers of live runs and files of the user named like a
// marker are no markers here.
bool deadRunMarker(const std::string &entry, QByteArray &name, bool &cut)
{
    const QByteArrayView run = TemporaryName::runOf(entry.c_str(), Tag);
    if (run.isEmpty() || !RunRecords::isDead(run))
        return false;
    name = QByteArray(entry.data() + 1, qsizetype(entry.size() - 1 - TagLength - TemporaryName::SuffixLength));
    cut = entry.size() + 3 >= TemporaryName::MaxNameBytes; // a cut stops at a character border
    return true;
}

void giveOldestTime(int folderFd, const char *name)
{
    const struct timespec times[2] = {OldestTime, OldestTime};
    (void)utimensat(folderFd, name, times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

QByteArray UnfinishedStamps::mark(int folderFd, const char *name)
{
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        const QByteArray marker = TemporaryName::make(name, Tag);
        const int fd = openat(folderFd, marker.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return marker;
        }
        if (errno != EEXIST)
            break;
    }
    return QByteArray();
}

void UnfinishedStamps::unmark(int folderFd, const QByteArray &marker)
{
    unlinkat(folderFd, marker.constData(), 0);
}

void UnfinishedStamps::heal(int folderFd)
{
    const NativeDirectory dir(folderFd, ".", true);
    for (const NativeDirectory::Entry &entry : dir.entries()) {
        QByteArray name;
        bool cut = false;
        if (!deadRunMarker(entry.name, name, cut))
            continue;
        if (!cut) {
            giveOldestTime(dir.fd(), name.constData());
        } else {
            // The marker holds only the start of a long name: every copy it may stand for is taken again.
            for (const NativeDirectory::Entry &other : dir.entries()) {
                if (other.name.compare(0, size_t(name.size()), name.constData()) == 0 && other.name != entry.name
                    && !TemporaryName::isTemporary(other.name.c_str()))
                    giveOldestTime(dir.fd(), other.name.c_str());
            }
        }
        unlinkat(dir.fd(), entry.name.c_str(), 0);
    }
}

} // namespace backup::engine
