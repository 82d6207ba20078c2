// A small tmpfs mounted on a fresh folder for as long as the object lives (needs root).
#pragma once

#include <QString>
#include <QTemporaryDir>

// Usage:
//   TmpfsMount disk("4m");
//   if (!disk.isMounted()) QSKIP("mounting a tmpfs needs root");
// A tmpfs gives a test a file system of its own: a disk that really fills
// up, and a syncfs that does not wait for the rest of the machine.
class TmpfsMount final
{
public:
    explicit TmpfsMount(const QString &size);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool isMounted() const { return m_mounted; }
    // Mounts the file system again read-only (what is in it stays); false when refused.
    bool makeReadOnly();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
