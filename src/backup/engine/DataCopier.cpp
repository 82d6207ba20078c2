#include "DataCopier.h"

#include "CopyProgress.h"

#include <algorithm>
#include <cerrno>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace backup::engine {

namespace {

constexpr qint64 ChunkSize = 8 * 1024 * 1024;
constexpr size_t ReadWriteBufferSize = 1024 * 1024;
constexpr qint64 BlockUnit = 512; // st_blocks counts these

// Refusals that hold for every file of the same pair of file systems.
bool isUnsupported(int error)
{
    return error == EOPNOTSUPP || error == ENOTTY || error == EXDEV || error == ENOSYS;
}

// Fewer blocks than the size needs: the file has holes (or its data is
// inline or compressed, which the region walk handles as well).
bool looksSparse(const struct stat &status)
{
    return qint64(status.st_blocks) * BlockUnit < qint64(status.st_size);
}

bool sameState(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

int DataCopier::copyUnchanged(int in, int out, struct stat &source, dev_t targetDevice)
{
    for (int attempt = 1;; ++attempt) {
        const int error = copy(in, out, source, targetDevice);
        if (error != 0)
            return error;
        struct stat now;
        if (fstat(in, &now) != 0)
            return errno;
        if (sameState(now, source))
            return 0;
        source = now;
        if (attempt == CopyAttempts)
            return SourceChanged;
        if (ftruncate(out, 0) != 0 || lseek(out, 0, SEEK_SET) != 0 || lseek(in, 0, SEEK_SET) != 0)
            return errno;
    }
}

void DataCopier::setHashing(bool on)
{
    if (!on)
        m_hash.reset();
    else if (!m_hash)
        m_hash = std::make_unique<CopyHash>();
}

// What may be tried for this pair; nothing but the buffer while hashing.
DataCopier::PairSupport &DataCopier::supportFor(const struct stat &source, dev_t targetDevice)
{
    if (m_hash)
        return m_throughBuffer = {false, false};
    return m_pairSupport[{source.st_dev, targetDevice}];
}

int DataCopier::copy(int in, int out, const struct stat &source, dev_t targetDevice)
{
    if (m_hash)
        m_hash->reset();
    PairSupport &support = supportFor(source, targetDevice);
    if (support.clone) {
        if (ioctl(out, FICLONE, in) == 0)
            return 0;
        if (isUnsupported(errno))
            support.clone = false;
    }
    const qint64 size = qint64(source.st_size);
    if (looksSparse(source)) {
        const int error = copySparse(in, out, size, support);
        if (error != EINVAL && error != EOPNOTSUPP)
            return error;
        // No SEEK_DATA here: nothing was written yet; the copy starts over densely.
        if (lseek(in, 0, SEEK_SET) != 0)
            return errno;
        if (m_hash)
            m_hash->reset();
    }
    return copyDense(in, out, size, support);
}

int DataCopier::copyDense(int in, int out, qint64 size, PairSupport &support)
{
    qint64 done = 0;
    // The size from fstat ends the loop without a last call that returns 0:
    // should the file grow meanwhile, its time grows too and the next run copies it again.
    while (support.copyRange && done < size) {
        const ssize_t copied = copy_file_range(in, nullptr, out, nullptr, size_t(ChunkSize), 0);
        // Zero before the known size: the file shrank, or a file system that
        // cannot copy ranges says so with 0. Reading on tells the two apart,
        // so a short copy is never stamped with the source's time.
        if (copied == 0)
            break;
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            if (!isUnsupported(errno) && errno != EINVAL && errno != EPERM)
                return errno;
            support.copyRange = false; // both offsets stand where the kernel stopped
            break;
        }
        done += copied;
        if (const int stopped = reportBytes(done, size); stopped != 0)
            return stopped;
    }
    if (done >= size)
        return 0;
    return copyBuffered(in, out, nullptr, 0, size, done);
}

// Copies the data regions below `size` at their own offsets and gives the
// copy its length with ftruncate, which leaves the gaps unallocated.
// EINVAL or EOPNOTSUPP before anything was written: the file system cannot
// find regions; the caller copies densely then.
int DataCopier::copySparse(int in, int out, qint64 size, PairSupport &support)
{
    qint64 position = 0;
    bool written = false;
    while (position < size) {
        const off_t data = lseek(in, off_t(position), SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // only a hole follows (or the file shrank)
            return written && (errno == EINVAL || errno == EOPNOTSUPP) ? EIO : errno;
        }
        if (qint64(data) >= size)
            break;
        off_t hole = lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return written && (errno == EINVAL || errno == EOPNOTSUPP) ? EIO : errno;
        hole = off_t(std::min<qint64>(hole, size));
        const int error = copyRange(in, out, qint64(data), qint64(hole), size, support);
        if (error != 0)
            return error == EINVAL || error == EOPNOTSUPP ? EIO : error;
        written = true;
        position = qint64(hole);
    }
    // A source that shrank meanwhile is copied at its new length; its time
    // changed with it, so the next run takes it again anyway.
    struct stat now;
    const qint64 length = fstat(in, &now) == 0 ? std::min<qint64>(size, now.st_size) : size;
    if (m_hash)
        m_hash->addZerosUpTo(length);
    if (ftruncate(out, off_t(length)) != 0)
        return errno == EINVAL ? EIO : errno;
    return 0;
}

// The bytes [offset, end) of `in` to the same place in `out`.
int DataCopier::copyRange(int in, int out, qint64 offset, qint64 end, qint64 size, PairSupport &support)
{
    loff_t inOffset = offset;
    loff_t outOffset = offset;
    while (support.copyRange && inOffset < end) {
        const ssize_t copied = copy_file_range(in, &inOffset, out, &outOffset, size_t(std::min(ChunkSize, end - inOffset)), 0);
        if (copied == 0)
            return 0; // the file shrank
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            if (!isUnsupported(errno) && errno != EINVAL && errno != EPERM)
                return errno;
            support.copyRange = false;
            break;
        }
        if (const int stopped = reportBytes(inOffset, size); stopped != 0)
            return stopped;
    }
    return copyBuffered(in, out, &inOffset, end, size, inOffset);
}

// Through the buffer: at the files' own offsets up to the end of `in` when
// `offset` is null, else the bytes [*offset, end) at their own place.
// `done` counts the bytes in place so far, for the progress.
int DataCopier::copyBuffered(int in, int out, loff_t *offset, qint64 end, qint64 size, qint64 done)
{
    m_buffer.resize(ReadWriteBufferSize);
    while (!offset || *offset < end) {
        const size_t wanted = offset ? size_t(std::min<qint64>(qint64(m_buffer.size()), end - *offset)) : m_buffer.size();
        const ssize_t got = offset ? pread(in, m_buffer.data(), wanted, *offset) : read(in, m_buffer.data(), wanted);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t written = 0; written < got;) {
            const size_t rest = size_t(got - written);
            const ssize_t put = offset ? pwrite(out, m_buffer.data() + written, rest, *offset + written)
                                       : write(out, m_buffer.data() + written, rest);
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += put;
        }
        if (m_hash) {
            if (offset)
                m_hash->addZerosUpTo(*offset); // the hole before this region
            m_hash->add(m_buffer.data(), size_t(got));
        }
        if (offset)
            *offset += got;
        done += got;
        if (done / ChunkSize != (done - got) / ChunkSize) {
            if (const int stopped = reportBytes(done, size); stopped != 0)
                return stopped;
        }
    }
    return 0;
}

// A cancel stops a large copy between two chunks: ECANCELED, so that the
// caller removes the unfinished copy as after any other failure.
int DataCopier::reportBytes(qint64 done, qint64 size)
{
    if (!m_progress || size <= ChunkSize)
        return 0;
    m_progress->FileBytesCopied(done, size);
    return m_progress->CancelRequested() ? ECANCELED : 0;
}

} // namespace backup::engine
