// Names that FAT, exFAT and SMB shares refuse, or store so that other systems cannot open them.
#pragma once

#include <QByteArrayView>

namespace backup::engine {

namespace WindowsName {

// A name with one of : ? * " < > | \ or a control character, or one that
// ends in a dot or a blank. Such a name is refused before the file system
// sees it: the kernel's FAT driver would silently drop a final dot and
// merge "a." with "a", and FUSE drivers store names Windows cannot open.
bool isRefused(QByteArrayView name);
// Whether any "/"-separated name of `path` is refused.
bool hasRefusedName(QByteArrayView path);

} // namespace WindowsName

} // namespace backup::engine
