// How many entries and bytes a folder holds, counted the way deleting it would meet them.
#pragma once

#include <QString>

namespace backup::engine {

struct FolderContents
{
    qint64 entries = 0; // files, links and folders below the folder, the folder itself not counted
    qint64 bytes = 0;   // the sizes of the files among them
    int error = 0;      // errno of the first folder that could not be listed; 0: all counted

    // Links are counted as links and never followed; another mount inside
    // the tree is not entered (DeleteFolderTree leaves it as it is). A
    // missing folder holds nothing.
    static FolderContents count(const QString &folder);
};

} // namespace backup::engine
