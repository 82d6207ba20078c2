// A fast 64-bit hash (XXH3) of a copy's data, fed as the data passes through the copy's buffer.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

struct XXH3_state_s;

namespace backup::engine {

// The data is fed at rising offsets; a gap between two pieces (a hole of a
// sparse file) counts as zero bytes, as reading the copy back gives them.
class CopyHash final
{
public:
    CopyHash();
    ~CopyHash();
    CopyHash(const CopyHash &) = delete;
    CopyHash &operator=(const CopyHash &) = delete;

    void reset();
    // `size` bytes that follow on from what was fed so far.
    void add(const char *data, size_t size);
    // Zero bytes up to `offset`, where the next data or the end lies.
    void addZerosUpTo(qint64 offset);
    qint64 length() const { return m_length; }
    std::uint64_t value() const;

private:
    XXH3_state_s *m_state;
    qint64 m_length = 0;
};

} // namespace backup::engine
