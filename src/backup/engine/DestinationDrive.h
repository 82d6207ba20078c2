// The drive test: is the file system that should hold the destination mounted and enterable?
#pragma once

#include "MessageService.h"

#include <QString>
#include <QStringList>

namespace backup::engine {

// The outcome of the drive test. On failure the run does not start: the
// driver shows `message()` and ends with `ReturnCode`.
struct DriveTestResult
{
    bool ok = false;
    QString drive; // the mount point tested; empty for a relative path

    static constexpr int ReturnCode = 3;
    QString text() const;               // "Das Ziellaufwerk <drive> ist nicht vorhanden."
    platform::MessageRequest message() const; // error box with heading and OK button
};

// The "drive" of a destination is the mount point that holds it or would hold
// it when its disk is plugged in: a removable-media folder (/media/USER/NAME,
// /run/media/USER/NAME, /mnt/NAME) or an /etc/fstab mount point that prefixes
// the path, the deepest one winning, otherwise "/". The test fails when that
// folder is not a mount point right now or cannot be entered, so a backup to
// an unplugged disk never fills the empty mount-point folder on the system
// disk.
//
// Shares count as drives too: a folder below the desktop's gvfs mount
// ($XDG_RUNTIME_DIR/gvfs/<share>/...) has the share's folder as its drive,
// which exists only while the share is mounted; a mounted FUSE or network
// file system (sshfs, cifs, nfs, ...) that holds the path is its drive;
// network mounts from /etc/fstab are fstab mount points like any other.
class DestinationDrive final
{
public:
    // The mount tables and the runtime folder are parameters so that tests
    // can hand in their own; an empty runtime folder means $XDG_RUNTIME_DIR.
    explicit DestinationDrive(QString mountInfoPath = QStringLiteral("/proc/self/mountinfo"),
                              QString fstabPath = QStringLiteral("/etc/fstab"), QString runtimeFolder = QString());

    // The drive of `destination` (without any date suffix); empty when the
    // path is relative.
    QString driveOf(const QString &destination) const;
    DriveTestResult test(const QString &destination) const;

    // Mount points listed in a mountinfo table or an fstab file, with the
    // octal escapes (\040 for a blank) decoded. Unreadable files give none.
    static QStringList readMountInfo(const QString &path);
    static QStringList readFstab(const QString &path);
    // Mount points of FUSE and network file systems in a mountinfo table.
    static QStringList readShareMounts(const QString &path);

private:
    QString gvfsFolder() const;
    QString gvfsShareOf(const QString &path) const;

    QString m_mountInfoPath;
    QString m_fstabPath;
    QString m_runtimeFolder;
};

} // namespace backup::engine
