#include "NamePool.h"

#include <algorithm>
#include <cstring>

namespace backup::engine {

QByteArray NamePool::keep(const char *name, size_t length)
{
    const size_t needed = length + 1;
    if (m_used + needed > BlockSize) {
        // A name longer than a block gets a block of its own size.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(std::max(needed, BlockSize)));
        m_used = 0;
    }
    char *kept = m_blocks.back().get() + m_used;
    std::memcpy(kept, name, length);
    kept[length] = '\0';
    m_used = needed > BlockSize ? BlockSize : m_used + needed;
    return QByteArray::fromRawData(kept, qsizetype(length));
}

} // namespace backup::engine
