// The attribute bits the backup knows (read-only, hidden, system, archive) in their Linux meaning.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace backup::engine {

// read-only: no write bit set; hidden: the name begins with "."; system: never
// set here; archive: set unless the extended attribute "user.sarvento.archived"
// records the file's current modification time and size (the stamp is written
// when the bit is cleared, so any later write sets the bit again). Where the
// file system keeps no user extended attributes the archive bit is always set.
namespace FileAttributes {

inline constexpr int faReadOnly = 1;
inline constexpr int faHidden = 2;
inline constexpr int faSysFile = 4;
inline constexpr int faArchive = 32;

inline constexpr char ArchiveXattrName[] = "user.sarvento.archived";

bool isHiddenName(const QString &name);
bool isHiddenName(const char *nativeName);

// "v1 <mtime seconds>.<nanoseconds> <size>" for the given status.
QByteArray archiveStamp(const struct stat &status);
// Archive bit of the file at `nativePath` (not following a final link), whose
// status is `status`.
bool hasArchiveBit(const QByteArray &nativePath, const struct stat &status);
// Clears the archive bit: records the stamp of `status`, the state of the file
// that was actually copied. Returns false when the stamp could not be written.
bool clearArchiveBit(const QByteArray &nativePath, const struct stat &status);

// The same for the file `name` inside the open folder `folderFd`.
bool hasArchiveBitAt(int folderFd, const char *name, const struct stat &status);
// Clears the archive bit of `name` inside `folderFd`. A read-only file of the
// process's user gets the owner's write bit for the moment (extended
// attributes need write access); the mode, not the stamped time or size,
// changes meanwhile. Returns 0 or the errno.
int clearArchiveBitAt(int folderFd, const char *name, const struct stat &status);

// The attribute bits of a file as read now; -1 when it does not exist.
int fileAttributes(const QString &path);

} // namespace FileAttributes

// Reads the file's attributes and, only when `attribute` is set among them,
// writes them back without it: faReadOnly gives the owner the write bit,
// faArchive records the archive stamp. Returns false when the file is missing
// or the change failed.
bool ClearFileAttribute(const QString &path, int attribute);

} // namespace backup::engine
