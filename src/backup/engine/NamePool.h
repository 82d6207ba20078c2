// The native names of the selected files, stored back to back in large blocks instead of one allocation each.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <memory>
#include <vector>

namespace backup::engine {

// A walk of 200,000 files would otherwise make 200,000 small allocations,
// each with its own header and rounding. A kept name is a QByteArray over
// the pool's bytes (no allocation, no copy), followed by a NUL, so its
// constData() serves the system calls as it is. Blocks are never moved or
// freed while the pool lives: whoever keeps names keeps the pool too.
class NamePool final
{
public:
    // A view of `name` copied into the pool; valid as long as the pool.
    QByteArray keep(const char *name, size_t length);

private:
    static constexpr size_t BlockSize = 64 * 1024;

    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = BlockSize; // bytes taken in the last block
};

} // namespace backup::engine
