#include "DestinationDrive.h"

#include "ResolvedPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace backup::engine {

namespace {

// Mount tables escape blanks, tabs, newlines and backslashes as \ooo.
QString decodeMountField(const QByteArray &field)
{
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray octal = field.mid(i + 1, 3);
            bool ok = false;
            const int value = octal.toInt(&ok, 8);
            if (ok && octal.size() == 3 && value < 256) {
                decoded.append(char(value));
                i += 3;
                continue;
            }
        }
        decoded.append(c);
    }
    return QString::fromUtf8(decoded);
}

QList<QByteArray> fieldsOf(const QByteArray &line)
{
    return line.simplified().split(' ');
}

QStringList pathComponents(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// /media/USER/NAME, /run/media/USER/NAME or /mnt/NAME that holds `path`.
// A disk mounted directly as /media/NAME (as some automounters do) counts
// when that folder is a mount point now.
QString removableMediaFolder(const QString &path, const QStringList &mounted)
{
    const QStringList parts = pathComponents(path);
    const auto join = [&parts](int count) { return QLatin1Char('/') + parts.mid(0, count).join(QLatin1Char('/')); };
    const auto below = [&](int baseDepth) -> QString {
        if (parts.size() > baseDepth && mounted.contains(join(baseDepth + 1)))
            return join(baseDepth + 1);
        if (parts.size() > baseDepth + 1)
            return join(baseDepth + 2);
        return {};
    };
    if (parts.value(0) == QLatin1String("media"))
        return below(1);
    if (parts.value(0) == QLatin1String("run") && parts.value(1) == QLatin1String("media"))
        return below(2);
    if (parts.value(0) == QLatin1String("mnt") && parts.size() >= 2)
        return join(2);
    return {};
}

// File systems whose mount point is a drive of its own: FUSE drivers
// (sshfs, gvfs, rclone, ...) and network shares.
bool isShareType(const QByteArray &type)
{
    static const QList<QByteArray> network = {"cifs", "smb3", "smbfs", "nfs", "nfs4", "9p", "afs", "ncpfs"};
    return type == "fuse" || type.startsWith("fuse.") || type == "fuseblk" || network.contains(type);
}

bool canEnter(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat info;
    return ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(native.constData(), X_OK) == 0;
}

} // namespace

QString DriveTestResult::text() const
{
    return QStringLiteral("Das Ziellaufwerk %1 ist nicht vorhanden.").arg(drive);
}

platform::MessageRequest DriveTestResult::message() const
{
    platform::MessageRequest request;
    request.heading = QStringLiteral("Ziellaufwerk nicht vorhanden");
    request.text = text();
    request.kind = platform::MessageKind::Error;
    request.buttons = platform::MessageButton::Ok;
    return request;
}

DestinationDrive::DestinationDrive(QString mountInfoPath, QString fstabPath, QString runtimeFolder)
    : m_mountInfoPath(std::move(mountInfoPath))
    , m_fstabPath(std::move(fstabPath))
    , m_runtimeFolder(std::move(runtimeFolder))
{
    if (m_runtimeFolder.isEmpty())
        m_runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
}

QString DestinationDrive::gvfsFolder() const
{
    if (m_runtimeFolder.isEmpty())
        return {};
    return QDir::cleanPath(m_runtimeFolder + QStringLiteral("/gvfs"));
}

// "<runtime>/gvfs/<share>" for a path below a gvfs share, else empty.
QString DestinationDrive::gvfsShareOf(const QString &path) const
{
    const QString gvfs = gvfsFolder();
    if (gvfs.isEmpty() || !path.startsWith(gvfs + QLatin1Char('/')))
        return {};
    const QString share = path.mid(gvfs.size() + 1).section(QLatin1Char('/'), 0, 0);
    return share.isEmpty() ? QString() : gvfs + QLatin1Char('/') + share;
}

namespace {

// Mount points of a mountinfo table whose file system type passes `accept`.
// "36 35 98:0 /root /mnt/point options [optional fields] - type source options"
template<typename Accept>
QStringList mountPoints(const QString &path, Accept accept)
{
    QStringList points;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return points;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = fieldsOf(line);
        if (fields.size() < 5)
            continue;
        const qsizetype separator = fields.indexOf("-");
        const QByteArray type = separator >= 5 ? fields.value(separator + 1) : QByteArray();
        if (accept(type))
            points.append(decodeMountField(fields.at(4)));
    }
    return points;
}

} // namespace

QStringList DestinationDrive::readShareMounts(const QString &path)
{
    return mountPoints(path, isShareType);
}

QStringList DestinationDrive::readMountInfo(const QString &path)
{
    return mountPoints(path, [](const QByteArray &) { return true; });
}

QStringList DestinationDrive::readFstab(const QString &path)
{
    // "device mountpoint type options dump pass"; swap and "none" are no folders.
    QStringList points;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return points;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const QList<QByteArray> fields = fieldsOf(trimmed);
        if (fields.size() < 2 || !fields.at(1).startsWith('/'))
            continue;
        if (fields.size() >= 3 && fields.at(2) == "swap")
            continue;
        points.append(QDir::cleanPath(decodeMountField(fields.at(1))));
    }
    return points;
}

QString DestinationDrive::driveOf(const QString &destination) const
{
    if (!destination.startsWith(QLatin1Char('/')))
        return {};
    // A link onto an unplugged disk is judged by where the data would go, not
    // by the folder that holds the link.
    const QString path = ResolvedPath(destination);
    const QString share = gvfsShareOf(path);
    if (!share.isEmpty())
        return share;
    QString drive = removableMediaFolder(path, readMountInfo(m_mountInfoPath));
    if (drive.isEmpty())
        drive = QStringLiteral("/");
    const auto takeDeeper = [&](const QStringList &points) {
        for (const QString &point : points) {
            if (FolderHolds(point, path) && pathComponents(point).size() > pathComponents(drive).size())
                drive = point;
        }
    };
    takeDeeper(readFstab(m_fstabPath));
    takeDeeper(readShareMounts(m_mountInfoPath));
    return drive;
}

DriveTestResult DestinationDrive::test(const QString &destination) const
{
    DriveTestResult result;
    result.drive = driveOf(destination);
    // A gvfs share is a folder of the gvfs mount that exists while the share is mounted.
    const bool gvfsShare = !result.drive.isEmpty() && result.drive == gvfsShareOf(result.drive);
    const QString mountPoint = gvfsShare ? gvfsFolder() : result.drive;
    result.ok = !result.drive.isEmpty() && readMountInfo(m_mountInfoPath).contains(mountPoint)
        && canEnter(result.drive);
    return result;
}

} // namespace backup::engine
