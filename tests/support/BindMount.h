// A folder or file bind-mounted onto another for as long as the object lives (needs root).
#pragma once

#include <QString>

// Usage:
//   BindMount bound(tree.filePath("Anderswo"), tree.filePath("Ziel/Eingehängt"));
//   if (!bound.isMounted()) QSKIP("bind mounts need root");
// A bind mount of a folder of the same file system has the same st_dev as
// the folder it lies in: a test of "never into another mount" needs it.
// Declare it after the temporary tree that holds it, so that it is
// unmounted before the tree is removed.
class BindMount final
{
public:
    BindMount(const QString &source, const QString &target);
    ~BindMount();
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;

    bool isMounted() const { return m_mounted; }

private:
    QString m_target;
    bool m_mounted = false;
};
