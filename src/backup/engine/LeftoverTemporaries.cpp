#include "LeftoverTemporaries.h"

#include "NativeDirectory.h"
#include "RemoveTreeAt.h"
#include "TemporaryName.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

void LeftoverTemporaries::removeOnce(int folderFd, const QByteArray &folderKey)
{
    if (!m_clean.insert(folderKey).second)
        return;
    const NativeDirectory dir(folderFd, ".", true);
    for (const NativeDirectory::Entry &entry : dir.entries()) {
        if (!TemporaryName::isLeftover(entry.name.c_str()))
            continue;
        if (dir.typeOf(entry) == DT_DIR)
            RemoveTreeAt(dir.fd(), entry.name.c_str());
        else
            unlinkat(dir.fd(), entry.name.c_str(), 0);
    }
}
