// Copies that took their name on a file system whose renames restamp them, before they got their time again.
#pragma once

#include <QByteArray>

namespace backup::engine {

// Some FUSE drivers (fusefat) give a renamed file the time of the rename,
// so a copy there needs its time set once more after it took its name. A
// run killed in between would leave a complete copy that looks newer than
// its source and is never copied again. An empty marker
// ".<name>.sarvento-stamp-<run id>XXXXXX" is made before the rename and
// removed after the second time-stamp; heal() finds the markers killed runs
// left (RunRecords) and gives their copies the oldest time FAT can hold, so
// the next compare copies them again.
namespace UnfinishedStamps {

// Creates the marker for the copy `name` in `folderFd`; returns its name, empty with errno on failure.
QByteArray mark(int folderFd, const char *name);
void unmark(int folderFd, const QByteArray &marker);
// Gives every copy in `folderFd` that has a marker of a dead run the oldest time, then removes those markers.
void heal(int folderFd);

} // namespace UnfinishedStamps

} // namespace backup::engine
