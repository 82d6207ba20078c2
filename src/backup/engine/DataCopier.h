// Copies the bytes of one open file into another: clone, then in-kernel range copy, then read and write; holes stay holes.
#pragma once

#include "CopyHash.h"

#include <QtGlobal>

#include <cstdint>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace backup::engine {

class CopyProgress;

// What a pair of file systems (source device, target device) cannot do is
// learnt from the first refusal and not tried again for that pair.
class DataCopier final
{
public:
    // copyUnchanged(): the source changed under every attempt to copy it.
    static constexpr int SourceChanged = -2;

    explicit DataCopier(CopyProgress *progress) : m_progress(progress) {}

    // With hashing on, every copy goes through the buffer (no clone, no
    // in-kernel copy, which never show the data) and its data is hashed on
    // the way, for reading the copy back (CopyReadBack). Holes stay holes.
    void setHashing(bool on);
    // The hash of the data of the last successful copy.
    std::uint64_t hash() const { return m_hash ? m_hash->value() : 0; }

    // Copies the file `in`, whose status was read when it was opened, to
    // the empty file `out`; the devices name the pair. A source that shrank
    // meanwhile is read to its end. A sparse source (fewer blocks than its
    // size needs) is copied region by region (SEEK_DATA, SEEK_HOLE) where no
    // clone is possible, so its holes stay holes at the destination. 0 or
    // the errno; ECANCELED when the progress asked to cancel between two
    // chunks of a large file.
    int copy(int in, int out, const struct stat &source, dev_t targetDevice);
    // copy(), then `in` is looked at again: a source written meanwhile (its
    // size, modification or change time moved; the change time moves with
    // every write, also when the modification time is set back) is copied
    // anew, at most CopyAttempts times in all, so that a copy never holds a
    // mix of old and new data under the source's time. `source` receives
    // the status of the state copied. 0, SourceChanged or the errno.
    int copyUnchanged(int in, int out, struct stat &source, dev_t targetDevice);

    static constexpr int CopyAttempts = 3;

private:
    struct PairSupport
    {
        bool clone = true;
        bool copyRange = true;
    };

    PairSupport &supportFor(const struct stat &source, dev_t targetDevice);
    int copyDense(int in, int out, qint64 size, PairSupport &support);
    int copySparse(int in, int out, qint64 size, PairSupport &support);
    int copyRange(int in, int out, qint64 offset, qint64 end, qint64 size, PairSupport &support);
    int copyBuffered(int in, int out, loff_t *offset, qint64 end, qint64 size, qint64 done);
    int reportBytes(qint64 done, qint64 size);

    CopyProgress *m_progress;
    std::map<std::pair<dev_t, dev_t>, PairSupport> m_pairSupport;
    std::vector<char> m_buffer;
    std::unique_ptr<CopyHash> m_hash;
    PairSupport m_throughBuffer{false, false};
};

} // namespace backup::engine
