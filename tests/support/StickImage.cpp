/*
 * Builds a test filesystem: the constructor checks for root and the mkfs tool, formats a 16 MiB
 * file, and mountFormat picks the driver for the format. Each failure stops at the first missing
 * piece with m_mounted false and a reason in m_skipReason. unmount undoes the mount and any loop
 * device attached by losetup, and remount is unmount followed by mountFormat on the same image, so
 * files written to it stay.
 */
#include "StickImage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <unistd.h>

namespace {

// Gives the exit code, or -1 when the program did not finish within 60 seconds or crashed; with an
// empty environment the child gets the current one.
int run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// A POSIX zone `minutes` east of UTC ("OFS-01:00" is UTC+1).
QString zoneEastOfUtc(int minutes)
{
    // POSIX zones count west of UTC, so the sign is turned around: 90 gives "OFS-01:30"
    // (UTC+1:30), -150 gives "OFS+02:30".
    if (minutes == 0)
        return QStringLiteral("UTC");
    const int magnitude = std::abs(minutes);
    return QStringLiteral("OFS%1%2:%3")
        .arg(minutes > 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

StickImage::StickImage(const QString &folder, Format format, int utcOffsetMinutes)
    : m_format(format)
    , m_image(folder + QStringLiteral("/stick.img"))
    , m_mountPoint(folder + QStringLiteral("/stick"))
{
    // Mounting needs root, so without it the image is not even made.
    if (geteuid() != 0) {
        m_skipReason = QStringLiteral("mounting a stick image needs root");
        return;
    }
    QDir().mkpath(m_mountPoint);
    // FatByFusefat formats with the same mkfs.vfat as Fat; only the mount differs.
    const bool fat = format == Format::Fat || format == Format::FatByFusefat;
    const QString mkfs = fat                     ? QStringLiteral("mkfs.vfat")
                       : format == Format::Exfat ? QStringLiteral("mkfs.exfat")
                                                 : QStringLiteral("mkfs.ext4");
    if (QStandardPaths::findExecutable(mkfs).isEmpty()) {
        m_skipReason = mkfs + QStringLiteral(" is not installed");
        return;
    }
    if (!this->format(mkfs)) {
        m_skipReason = mkfs + QStringLiteral(" failed");
        return;
    }
    m_mounted = mountFormat(utcOffsetMinutes);
}

StickImage::~StickImage()
{
    unmount();
}

bool StickImage::format(const QString &mkfs)
{
    QFile image(m_image);
    // The file must exist at its full size, 16 * 1024 * 1024 bytes, before mkfs formats it.
    if (!image.open(QIODevice::ReadWrite) || !image.resize(16 * 1024 * 1024))
        return false;
    image.close();
    if (m_format == Format::Ext4SmallInodes)
        return run(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"), QStringLiteral("128"), m_image}) == 0;
    return run(mkfs, {m_image}) == 0;
}

bool StickImage::mountFormat(int utcOffsetMinutes)
{
    switch (m_format) {
    case Format::Fat:
        return mountFat(utcOffsetMinutes);
    case Format::FatByFusefat:
        return mountFusefat(utcOffsetMinutes);
    case Format::Exfat:
        return mountExfat();
    case Format::Ext4SmallInodes:
        return mountLoop();
    }
    // Reached only for a value outside the enum.
    return false;
}

bool StickImage::mountLoop()
{
    if (run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), m_image, m_mountPoint}) == 0)
        return true;
    m_skipReason = QStringLiteral("no loop mount possible here");
    return false;
}

bool StickImage::mountFat(int utcOffsetMinutes)
{
    // time_offset is in minutes, e.g. 60 when the stored local times are UTC+1.
    const QString options = QStringLiteral("loop,time_offset=%1").arg(utcOffsetMinutes);
    if (run(QStringLiteral("mount"), {QStringLiteral("-o"), options, m_image, m_mountPoint}) == 0)
        return true;
    // A failed kernel mount falls back to fusefat, whose reasons then name both attempts for
    // Format::Fat.
    return mountFusefat(utcOffsetMinutes);
}

bool StickImage::mountFusefat(int utcOffsetMinutes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("fusefat")).isEmpty()) {
        m_skipReason = m_format == Format::Fat
                           ? QStringLiteral("no loop mount of vfat possible here, and fusefat is not installed")
                           : QStringLiteral("fusefat is not installed");
        return false;
    }
    // fusefat converts the stored local times in the zone it runs in.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), zoneEastOfUtc(utcOffsetMinutes));
    if (run(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), m_image, m_mountPoint},
            environment)
        != 0) {
        m_skipReason = m_format == Format::Fat ? QStringLiteral("neither a loop mount of vfat nor fusefat works here")
                                               : QStringLiteral("fusefat could not mount the image");
        return false;
    }
    // Set only after a mount that worked, so isFusefat() is false whenever isMounted() is.
    m_fusefat = true;
    return true;
}

bool StickImage::mountExfat()
{
    if (QStandardPaths::findExecutable(QStringLiteral("mount.exfat-fuse")).isEmpty()) {
        m_skipReason = QStringLiteral("exfat-fuse is not installed");
        return false;
    }
    QProcess losetup;
    // -f attaches the first free loop device and --show prints its name, which exfat-fuse then
    // mounts.
    losetup.start(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), m_image});
    losetup.waitForFinished();
    m_loopDevice = QString::fromUtf8(losetup.readAllStandardOutput()).trimmed();
    if (losetup.exitCode() != 0 || m_loopDevice.isEmpty()) {
        // Cleared so unmount runs no losetup -d for a device that was not attached.
        m_loopDevice.clear();
        m_skipReason = QStringLiteral("no loop device available");
        return false;
    }
    // On failure m_loopDevice stays set, so unmount (also from the destructor) still detaches it.
    if (run(QStringLiteral("mount.exfat-fuse"), {m_loopDevice, m_mountPoint}) != 0) {
        m_skipReason = QStringLiteral("exfat-fuse could not mount the image");
        return false;
    }
    return true;
}

bool StickImage::remount(int utcOffsetMinutes)
{
    unmount();
    m_mounted = mountFormat(utcOffsetMinutes);
    return m_mounted;
}

void StickImage::unmount()
{
    // umount only for a live mount, while a loop device is detached either way.
    if (m_mounted)
        run(QStringLiteral("umount"), {m_mountPoint});
    m_mounted = false;
    m_fusefat = false;
    if (!m_loopDevice.isEmpty())
        run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loopDevice});
    m_loopDevice.clear();
}
