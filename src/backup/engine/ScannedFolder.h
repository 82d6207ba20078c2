// A folder the selection looked at, with the index of the entry it belongs to.
#pragma once

#include <cstdint>
#include <ctime>
#include <sys/types.h>

namespace backup::engine {

// Its place is its index: the node of the same number in the selection's
// tree of source folders (SelectedFiles::sources).
struct ScannedFolder
{
    int entryIndex;       // 0-based position of the entry in the profile
    std::uint32_t target; // its destination folder: a node of SelectedFiles::targets
    // The folder's own status as the walk opened it (mode 0: it could not be opened).
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    struct timespec accessed {};
    struct timespec modified {};
};

} // namespace backup::engine
