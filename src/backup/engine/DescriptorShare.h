// A share of the descriptors the process may open, for parts of a run that hold many open at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <sys/resource.h>

namespace backup::engine {

// The limit divided by `divisor`, kept within [low, high]; `unlimited`
// when there is no limit or it cannot be read.
inline size_t descriptorShare(size_t divisor, size_t low, size_t high, size_t unlimited)
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return unlimited;
    return std::clamp<size_t>(size_t(limit.rlim_cur) / divisor, low, high);
}

} // namespace backup::engine
