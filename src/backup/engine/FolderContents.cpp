#include "FolderContents.h"

#include "NativePath.h"

#include <cerrno>
#include <ftw.h>
#include <sys/stat.h>

namespace backup::engine {

namespace {

// nftw has no place for a context of its own: one count at a time per thread.
thread_local FolderContents *counting = nullptr;

int countItem(const char *, const struct stat *status, int type, struct FTW *position)
{
    if (position->level == 0)
        return 0;
    ++counting->entries;
    if (type == FTW_F)
        counting->bytes += status->st_size;
    if (type == FTW_DNR && counting->error == 0)
        counting->error = EACCES;
    return 0;
}

} // namespace

FolderContents FolderContents::count(const QString &folder)
{
    FolderContents contents;
    const QByteArray path = shared::NativePath::encode(folder);
    struct stat status;
    if (lstat(path.constData(), &status) != 0 && errno == ENOENT)
        return contents;
    counting = &contents;
    // A final "/" makes a link to a folder count its content, as the deletion does.
    if (nftw(path.constData(), countItem, 32, FTW_PHYS | FTW_MOUNT) != 0 && contents.error == 0)
        contents.error = errno;
    counting = nullptr;
    return contents;
}

} // namespace backup::engine
