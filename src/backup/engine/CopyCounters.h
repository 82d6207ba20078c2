// Counters of one backup run: files and bytes copied new or over an older copy.
#pragma once

#include <QtGlobal>

namespace backup::engine {

struct CopyCounters
{
    qint32 FFileCountNew = 0;      // copied, no copy existed before
    qint32 FFileCountUpdated = 0;  // copied over an older copy
    qint64 FFileSizeNew = 0;       // listed sizes of the files in FFileCountNew
    qint64 FFileSizeUpdated = 0;   // listed sizes of the files in FFileCountUpdated
    qint64 FFileSizeAll = 0;       // listed sizes of all files handled so far, copied or not
    qint64 FFileSizeMax = 0;       // total listed size of the run
};

} // namespace backup::engine
