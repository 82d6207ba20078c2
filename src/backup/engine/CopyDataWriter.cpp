#include "CopyDataWriter.h"

#include "MetadataCopier.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace backup::engine {

namespace {

// Smaller copies are written by the worker.
constexpr off_t WorkerSizeLimit = 1024 * 1024;
// A copy at least this large starts for the disk as soon as it is written.
constexpr off_t WritebackStart = 1024 * 1024;

// A hint: errors do not matter, the batch's sync makes the data durable.
void startWriteback(int fd)
{
    (void)sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

} // namespace

void CopyDataWriter::setHashing(bool on)
{
    m_data.setHashing(on);
    m_worker.setHashing(on);
    m_hashing = on;
}

int CopyDataWriter::write(int in, int out, struct stat &source, int createdMode, const Target &target,
                          CopyBatch::Copy &waiting)
{
    // Where each copy is synced on its own, that stays in order with the run.
    if (source.st_size >= WorkerSizeLimit || target.syncsByFile)
        return writeHere(in, out, source, createdMode, target, waiting);
    const bool named = waiting.kind != CopyBatch::Kind::Unnamed;
    waiting.dataTicket = std::int64_t(m_worker.give(
        {in, out, source, createdMode, target.device, target.metadata, named, target.folderFd, waiting.written}));
    if (!named)
        waiting.fd = out;
    return 0;
}

int CopyDataWriter::writeHere(int in, int out, struct stat &source, int createdMode, const Target &target,
                              CopyBatch::Copy &waiting)
{
    int error = m_data.copyUnchanged(in, out, source, target.device);
    if (error == 0) {
        target.metadata.copy(in, out, source, createdMode);
        waiting.hashed = m_hashing;
        waiting.dataHash = m_data.hash();
    }
    if (error == 0 && source.st_size >= WritebackStart && target.local)
        startWriteback(out);
    close(in);
    if (waiting.kind == CopyBatch::Kind::Unnamed) {
        if (error != 0)
            close(out); // the unnamed file vanishes
        else
            waiting.fd = out;
        return error;
    }
    if (error == 0 && target.syncsByFile && fdatasync(out) != 0)
        error = errno;
    if (close(out) != 0 && error == 0)
        error = errno;
    if (error != 0)
        unlinkat(target.folderFd, waiting.written.constData(), 0);
    return error;
}

} // namespace backup::engine
