// Creation of a folder together with every missing parent folder.
#pragma once

#include <QString>

namespace backup::engine {

// One final "/" is ignored. A folder that exists, or a text that still ends
// with "/" (the root), counts as done. Returns true when the folder was
// created or already existed as a folder; otherwise errno says why (ENOTDIR
// for a file in the way).
bool ForceFolders(const QString &folder);

} // namespace backup::engine
