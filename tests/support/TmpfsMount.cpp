#include "TmpfsMount.h"

#include <QFile>

#include <sys/mount.h>

TmpfsMount::TmpfsMount(const QString &size)
{
    const QByteArray options = "size=" + size.toLatin1() + ",mode=0755";
    m_mounted = m_dir.isValid()
        && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

bool TmpfsMount::makeReadOnly()
{
    return m_mounted
        && ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

TmpfsMount::~TmpfsMount()
{
    // Detached: a child that still has a file open must not keep the folder busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}
