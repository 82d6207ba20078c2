#include "BindMount.h"

#include <QFile>

#include <sys/mount.h>

BindMount::BindMount(const QString &source, const QString &target) : m_target(target)
{
    m_mounted = ::mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(), nullptr,
                        MS_BIND, nullptr)
        == 0;
}

BindMount::~BindMount()
{
    // Detached: a child that still has a file open must not keep the folder busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_target).constData(), MNT_DETACH);
}
