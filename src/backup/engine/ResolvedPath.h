// An absolute path with ".", ".." and every symbolic link in it resolved, also where parts of it do not exist.
#pragma once

#include <QString>

namespace backup::engine {

// Resolves component by component as the kernel would: ".." goes up from
// where a link led, not from the text before it. Links that dangle are still
// followed (a link onto an unplugged disk counts as that disk); parts that do
// not exist are kept as written. Gives up following after 40 links, like the
// kernel. `absolutePath` must begin with "/"; the result has no final "/"
// (except the root itself).
QString ResolvedPath(const QString &absolutePath);

// Whether `folder` is `path` itself or one of the folders above it; both
// resolved, without a final "/".
bool FolderHolds(const QString &folder, const QString &path);

} // namespace backup::engine
