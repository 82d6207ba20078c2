/*
 * Recurses from the given folder up to the first parent that exists, then creates each missing
 * folder on the way back down with mkdir mode 0777, which the umask narrows.
 */
#include "ForceFolders.h"

#include "NativePath.h"

#include <cerrno>
#include <sys/stat.h>

namespace backup::engine {

namespace {

bool isFolder(const QByteArray &path)
{
    struct stat status;
    return stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

bool ForceFolders(const QString &folder)
{
    QString path = folder;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty())
        return true; // the root folder
    const QByteArray native = shared::NativePath::encode(path);
    // A text that still ends in "/" after one chop, such as "//", is taken as the root.
    if (path.endsWith(QLatin1Char('/')) || isFolder(native))
        return true;
    const QString parent = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (!parent.isEmpty() && !ForceFolders(parent))
        return false;
    if (mkdir(native.constData(), 0777) == 0)
        return true;
    // EEXIST means something appeared in between. A folder there counts as success; anything else
    // gives ENOTDIR.
    if (errno != EEXIST)
        return false;
    if (isFolder(native))
        return true;
    errno = ENOTDIR;
    return false;
}

} // namespace backup::engine
