// Short paths through /proc/self/fd that name an open file, or a name inside an open folder.
#pragma once

#include <QByteArray>

namespace backup::engine {

// For the calls that have no variant relative to a folder descriptor
// (extended attributes, linkat of an unnamed file): the path stays short
// however deep the folder lies, and the folder is the one held open.
QByteArray ProcFdPath(int fd);
QByteArray ProcFdPath(int folderFd, const char *name);
// Whether /proc/self/fd can be used (it may be missing in a container).
bool ProcFdUsable();

} // namespace backup::engine
