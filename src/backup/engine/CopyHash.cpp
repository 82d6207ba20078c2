/*
 * Hashes a copy's data with an XXH3 64-bit state and counts the bytes fed, so that holes can be
 * filled with zeros up to an offset; reset() starts over.
 */
#include "CopyHash.h"

#include <xxhash.h>

#include <algorithm>
#include <new>

namespace backup::engine {

namespace {

constexpr size_t ZeroBlock = 64 * 1024;

} // namespace

CopyHash::CopyHash() : m_state(XXH3_createState())
{
    if (m_state == nullptr)
        throw std::bad_alloc();
    reset();
}

CopyHash::~CopyHash()
{
    XXH3_freeState(m_state);
}

void CopyHash::reset()
{
    XXH3_64bits_reset(m_state);
    m_length = 0;
}

void CopyHash::add(const char *data, size_t size)
{
    XXH3_64bits_update(m_state, data, size);
    m_length += qint64(size);
}

void CopyHash::addZerosUpTo(qint64 offset)
{
    static const char zeros[ZeroBlock] = {};
    // Zeros go in 64 KiB pieces from one static block. From length 0 to offset 100000: 65536, then
    // 34464. An offset at or below the length adds nothing.
    while (m_length < offset)
        add(zeros, size_t(std::min<qint64>(qint64(ZeroBlock), offset - m_length)));
}

std::uint64_t CopyHash::value() const
{
    return XXH3_64bits_digest(m_state);
}

} // namespace backup::engine
