// Crash-safe replacement of a whole file: temporary file in the same folder, checked writes, fsync, rename.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace shared {

namespace AtomicFile {

// Replaces `path` with `data`. On failure the old file is left as it was, the
// temporary file is removed, false is returned and `errorText` (if given)
// holds the system's reason. New files get mode 0644 filtered by the umask;
// an existing file keeps its permission bits. A file system that cannot hold
// permission bits (FAT, exFAT, many FUSE drivers) is no reason to fail.
bool write(const QString &path, const QByteArray &data, QString *errorText = nullptr);

// Removes the temporary files of earlier writes to targets in `folderPath`
// whose names match `targetWildcard` ("*" and "?") or `isTarget`, as far as
// they are stale: left by a writer that was killed, never the live file of a
// concurrent writer. write() does this for its own target.
void removeStaleTemporaries(const QString &folderPath, const QString &targetWildcard);
void removeStaleTemporaries(const QString &folderPath, const std::function<bool(const QString &)> &isTarget);

// fsync of a folder, so that renames into it survive a power loss.
bool syncFolder(const QString &folderPath);

} // namespace AtomicFile

} // namespace shared
