// A formatted USB stick or old disk image (FAT, exFAT, ext4 with 128-byte inodes) mounted for a test, unmounted again at the end.
#pragma once

#include <QString>

// Needs root, the mkfs tool of the format and a driver: FAT is mounted by
// the kernel's vfat over a loop device where that works, else by fusefat;
// exFAT by exfat-fuse on a loop device; ext4 with 128-byte inodes, as old
// disks have (whole-second times), by the kernel on a loop device. When something is missing,
// isMounted() is false and skipReason() says why (the test then skips).
class StickImage final
{
public:
    // FatByFusefat: FAT served by fusefat even where the kernel could mount it.
    enum class Format { Fat, Exfat, Ext4SmallInodes, FatByFusefat };

    // Formats a 16 MiB image in `folder` and mounts it at `folder`/stick.
    // `utcOffsetMinutes`: the offset of the local times FAT stores (the
    // kernel's time_offset, or the zone fusefat runs in).
    StickImage(const QString &folder, Format format, int utcOffsetMinutes = 0);
    ~StickImage();
    StickImage(const StickImage &) = delete;
    StickImage &operator=(const StickImage &) = delete;

    bool isMounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    QString mountPoint() const { return m_mountPoint; }
    // Whether fusefat serves the image (it stamps renamed files anew).
    bool isFusefat() const { return m_fusefat; }

    // Mounts the same image again with another offset of its local times (FAT).
    bool remount(int utcOffsetMinutes);

private:
    bool format(const QString &mkfs);
    bool mountFat(int utcOffsetMinutes);
    bool mountFusefat(int utcOffsetMinutes);
    bool mountExfat();
    bool mountLoop();
    bool mountFormat(int utcOffsetMinutes);
    void unmount();

    Format m_format;
    QString m_image;
    QString m_mountPoint;
    QString m_loopDevice;
    QString m_skipReason;
    bool m_mounted = false;
    bool m_fusefat = false;
};
