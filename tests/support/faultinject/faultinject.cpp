// Fault injection for tests, loaded with LD_PRELOAD into a child process.
//
// FAULTINJECT_CLOSE_EIO=<folder>: close() of a descriptor open for writing
// on a file below <folder> really closes it, then fails with EIO, as a
// network or USB file system does when buffered data cannot be written.
//
// FAULTINJECT_DATA_EIO=<file>: copy_file_range() out of <file> fails with
// EIO, as reading a failing disk does.
//
// FAULTINJECT_REWRITE_DURING_COPY=<file>: right after a copy_file_range()
// out of <file> copied something, another writer fills <file> with as many
// bytes 'N' as it holds and sets its times back, as a program does that
// rewrites a file and keeps its time. FAULTINJECT_REWRITE_COUNT=<n> does
// that for the first n such calls (1 when not set).
//
// FAULTINJECT_READ_EIO=<file>, FAULTINJECT_READ_EIO_AT=<offset>: read() of
// <file> delivers the bytes before <offset> (0 when not set), then fails
// with EIO, as a disk with a bad block in the middle of the file does.
//
// FAULTINJECT_READBACK_FLIP=<folder>: read() of a descriptor open only for
// reading on a file below <folder> (a copy read back) delivers its data with
// the first byte inverted, as a garbling cable or driver does.
// FAULTINJECT_READBACK_EIO=<folder>: such a read() fails with EIO instead.
//
// FAULTINJECT_KILL_AFTER_RENAME=<folder>: a renameat() that gave a file its
// own name (not a ".sarvento-" scratch name) below <folder> kills the
// process right after it succeeded, before anything else happens.
//
// FAULTINJECT_UTIMENSAT_EIO=<file>: utimensat() on exactly <file> changes
// nothing and fails with EIO, as a driver does that cannot write a time.
#include <algorithm>
#include <atomic>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isBelow(const char *path, const char *folder)
{
    const size_t prefix = std::strlen(folder);
    return std::strncmp(path, folder, prefix) == 0 && (path[prefix] == '/' || path[prefix] == '\0');
}

// The path the descriptor `fd` was opened with.
bool openedPath(int fd, char *target, size_t size)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, size - 1);
    if (length < 0)
        return false;
    target[length] = '\0';
    return true;
}

bool isWritableBelow(int fd, const char *folder)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || (flags & O_PATH) != 0)
        return false;
    char target[4096];
    return openedPath(fd, target, sizeof target) && isBelow(target, folder);
}

// The folder `dirFd` stands for, as a path.
bool folderPath(int dirFd, char *target, size_t size)
{
    if (dirFd == AT_FDCWD)
        return getcwd(target, size) != nullptr;
    return openedPath(dirFd, target, size);
}

void killAfterRenameInto(int newDirFd, const char *newName)
{
    const char *folder = std::getenv("FAULTINJECT_KILL_AFTER_RENAME");
    if (folder == nullptr || *folder == '\0' || std::strstr(newName, ".sarvento-") != nullptr)
        return;
    char path[4096];
    if (newName[0] == '/')
        std::snprintf(path, sizeof path, "%s", newName);
    else if (!folderPath(newDirFd, path, sizeof path))
        return;
    if (isBelow(path, folder))
        raise(SIGKILL);
}

// `fd` is open on exactly the file `path`.
bool isOpenOn(int fd, const char *path)
{
    char target[4096];
    return openedPath(fd, target, sizeof target) && std::strcmp(target, path) == 0;
}

// Overwrites `file` (open as `in`) with 'N' bytes, its size and times kept.
void rewriteKeepingTimes(int in, const char *file)
{
    struct stat before;
    const int fd = open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0 || fstat(in, &before) != 0) {
        if (fd >= 0)
            close(fd);
        return;
    }
    char block[65536];
    std::memset(block, 'N', sizeof block);
    for (off_t done = 0; done < before.st_size;) {
        const size_t length = size_t(before.st_size - done) < sizeof block ? size_t(before.st_size - done) : sizeof block;
        const ssize_t put = pwrite(fd, block, length, done);
        if (put <= 0)
            break;
        done += put;
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    futimens(fd, times);
    close(fd);
}

// Whether the copy out of `in` is one whose source is to be rewritten now.
bool rewritesNow(int in, const char *file)
{
    static std::atomic<int> rewrites{0};
    const char *count = std::getenv("FAULTINJECT_REWRITE_COUNT");
    const int limit = count != nullptr && *count != '\0' ? std::atoi(count) : 1;
    return isOpenOn(in, file) && rewrites.fetch_add(1) < limit;
}

// How many bytes a read of `count` at the offset of `fd` may deliver
// before the injected bad block; -1 when the read is to fail now.
ssize_t readableBeforeBadBlock(int fd, size_t count)
{
    const char *file = std::getenv("FAULTINJECT_READ_EIO");
    if (file == nullptr || *file == '\0' || !isOpenOn(fd, file))
        return ssize_t(count);
    const char *at = std::getenv("FAULTINJECT_READ_EIO_AT");
    const off_t badBlock = at != nullptr ? off_t(std::strtoll(at, nullptr, 10)) : 0;
    const off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0 || position >= badBlock)
        return -1;
    return ssize_t(std::min<off_t>(off_t(count), badBlock - position));
}

// `fd` is open only for reading, on a file below the folder that `variable` names.
bool isReadOnlyBelow(int fd, const char *variable)
{
    const char *folder = std::getenv(variable);
    if (folder == nullptr || *folder == '\0')
        return false;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) != O_RDONLY || (flags & O_PATH) != 0)
        return false;
    char target[4096];
    return openedPath(fd, target, sizeof target) && isBelow(target, folder);
}

} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t count)
{
    using Read = ssize_t (*)(int, void *, size_t);
    static const auto realRead = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    const ssize_t allowed = readableBeforeBadBlock(fd, count);
    if (allowed < 0 || isReadOnlyBelow(fd, "FAULTINJECT_READBACK_EIO")) {
        errno = EIO;
        return -1;
    }
    const ssize_t got = realRead(fd, buffer, size_t(allowed));
    if (got > 0 && isReadOnlyBelow(fd, "FAULTINJECT_READBACK_FLIP"))
        static_cast<unsigned char *>(buffer)[0] ^= 0xFF;
    return got;
}

// A fortified build reads through this entry point.
extern "C" ssize_t __read_chk(int fd, void *buffer, size_t count, size_t bufferSize)
{
    if (count > bufferSize)
        std::abort();
    return read(fd, buffer, count);
}

extern "C" ssize_t copy_file_range(int in, off_t *inOffset, int out, off_t *outOffset, size_t length, unsigned flags)
{
    using CopyRange = ssize_t (*)(int, off_t *, int, off_t *, size_t, unsigned);
    static const auto realCopyRange = reinterpret_cast<CopyRange>(dlsym(RTLD_NEXT, "copy_file_range"));
    const char *file = std::getenv("FAULTINJECT_DATA_EIO");
    if (file != nullptr && *file != '\0' && isOpenOn(in, file)) {
        errno = EIO;
        return -1;
    }
    const ssize_t copied = realCopyRange(in, inOffset, out, outOffset, length, flags);
    const char *rewritten = std::getenv("FAULTINJECT_REWRITE_DURING_COPY");
    if (copied > 0 && rewritten != nullptr && *rewritten != '\0' && rewritesNow(in, rewritten)) {
        const int saved = errno;
        rewriteKeepingTimes(in, rewritten);
        errno = saved;
    }
    return copied;
}

extern "C" int renameat(int oldDirFd, const char *oldName, int newDirFd, const char *newName)
{
    using Rename = int (*)(int, const char *, int, const char *);
    static const auto realRename = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat"));
    const int result = realRename(oldDirFd, oldName, newDirFd, newName);
    if (result == 0)
        killAfterRenameInto(newDirFd, newName);
    return result;
}

extern "C" int utimensat(int dirFd, const char *name, const struct timespec times[2], int flags)
{
    using Utimensat = int (*)(int, const char *, const struct timespec[2], int);
    static const auto realUtimensat = reinterpret_cast<Utimensat>(dlsym(RTLD_NEXT, "utimensat"));
    const char *file = std::getenv("FAULTINJECT_UTIMENSAT_EIO");
    if (file != nullptr && *file != '\0' && name != nullptr) {
        char path[4096];
        if (name[0] == '/')
            std::snprintf(path, sizeof path, "%s", name);
        else if (folderPath(dirFd, path, sizeof path))
            std::snprintf(path + std::strlen(path), sizeof path - std::strlen(path), "/%s", name);
        else
            path[0] = '\0';
        if (std::strcmp(path, file) == 0) {
            errno = EIO;
            return -1;
        }
    }
    return realUtimensat(dirFd, name, times, flags);
}

extern "C" int close(int fd)
{
    using Close = int (*)(int);
    static const auto realClose = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
    const char *folder = std::getenv("FAULTINJECT_CLOSE_EIO");
    const bool fail = folder != nullptr && *folder != '\0' && isWritableBelow(fd, folder);
    const int result = realClose(fd);
    if (fail && result == 0) {
        errno = EIO;
        return -1;
    }
    return result;
}
