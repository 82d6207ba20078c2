// Removes a folder inside an open folder with everything in it, never following a link.
#pragma once

namespace backup::engine {

// Best effort: what cannot be removed stays, and so does everything that
// another mount (also a bind mount) brings into the tree. Used for temporary
// folders of the copy only; the deletion of a destination before a run is
// DeleteFolderTree.
void RemoveTreeAt(int parentFd, const char *name);

} // namespace backup::engine
