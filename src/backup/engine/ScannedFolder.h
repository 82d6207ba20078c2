// A folder the selection looked at, with the index of the entry it belongs to.
#pragma once

#include <QString>

#include <ctime>
#include <sys/types.h>

struct ScannedFolder
{
    QString path;    // the folder text as formed by the walk, without final "/" for subfolders
    int entryIndex;  // 0-based position of the entry in the profile
    qsizetype root;  // length of the entry's folder with its final "/": path.mid(root) is walked name by name
    // The folder's own status as the walk opened it (mode 0: it could not be opened).
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    struct timespec accessed {};
    struct timespec modified {};
};
