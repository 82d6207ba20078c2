// Crash-safe copy of one file or symbolic link: temporary file beside the target, then rename over it.
#pragma once

#include <QByteArray>

#include <map>
#include <set>
#include <sys/stat.h>
#include <vector>

class CopyProgress;

// The data goes to ".<name>.sarvento-tmp-XXXXXX" in the target's folder
// (reflink first, then copy_file_range, then read/write); permission bits,
// user extended attributes and the modification time (ns) follow, and only
// then is the temporary renamed over the target. Killed at any moment, the
// target name holds the old copy or the complete new one; temporaries left by
// a killed run are removed the next time a run writes into that folder. No
// file is synced on its own; syncWrittenFileSystems() makes a whole run
// durable at once.
class FileCopier final
{
public:
    explicit FileCopier(CopyProgress *progress = nullptr);

    // Copies `source` (status `sourceStatus`, taken by lstat) to `target`.
    // Returns 0 or the errno of the step that failed.
    int copy(const QByteArray &source, const struct stat &sourceStatus, const QByteArray &target);

    // Steps in nanoseconds at which the file system holding `folder` (device
    // `device`) keeps modification times: 2 s on FAT, 10 ms on exFAT, 1 s on
    // some FUSE drivers, 1 ns on Linux file systems. Measured once per device.
    qint64 timeGranularity(const QByteArray &folder, dev_t device);

    // syncfs of every file system written to so far. False when one failed.
    bool syncWrittenFileSystems(int *errorNumber = nullptr);

    static bool isTemporaryName(const char *name);

private:
    int copyRegular(const QByteArray &source, const struct stat &sourceStatus, const QByteArray &target,
                    const QByteArray &folder);
    int copySymlink(const QByteArray &source, const struct stat &sourceStatus, const QByteArray &target,
                    const QByteArray &folder);
    int copyData(int in, int out, qint64 size);
    void prepareFolder(const QByteArray &folder);
    qint64 probeGranularity(const QByteArray &folder);

    CopyProgress *m_progress;
    std::set<QByteArray> m_cleanedFolders;
    std::map<dev_t, QByteArray> m_writtenDevices;  // one folder per device, for syncfs
    std::map<dev_t, qint64> m_granularity;
    std::vector<char> m_buffer;
};
