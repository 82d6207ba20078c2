// What a destination file system keeps of a copy: times, links, letter case, names.
#pragma once

#include <QtGlobal>

namespace backup::engine {

// The values of Linux's own file systems are the defaults; FAT, exFAT,
// FUSE drivers and network shares differ (FileSystemProbe measures them).
struct FileSystemTraits
{
    // ext4, XFS, Btrfs, tmpfs, F2FS: folder renames carry the content along,
    // unnamed files (O_TMPFILE) exist and a time set on an open file stays.
    bool local = true;
    // Steps in nanoseconds at which modification times are kept: 2 s on FAT,
    // 10 ms on exFAT, 1 s on some FUSE drivers and on ext4 with 128-byte
    // inodes, 1 ns on Linux file systems otherwise.
    qint64 timeGranularity = 1;
    // FAT keeps local wall-clock times without a zone: after a change of
    // daylight-saving time (or of the zone) every time reads an hour off.
    bool storesLocalTime = false;
    // Some FUSE drivers (fusefat) stamp a renamed file with the time of the rename.
    bool renameKeepsTime = true;
    bool holdsLinks = true;
    // "A.txt" and "a.txt" are one file (FAT, exFAT, most network shares).
    bool ignoresCase = false;
    // Names with : ? * " < > | \ or a final dot or blank are refused, or
    // stored in a way other systems cannot open (FAT, exFAT, SMB shares).
    bool refusesWindowsNames = false;
};

} // namespace backup::engine
