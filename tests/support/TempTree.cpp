#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

TempTree::TempTree() = default;

QString TempTree::filePath(const QString &relativePath) const
{
    return m_dir.filePath(relativePath);
}

QString TempTree::writeFile(const QString &relativePath, const QByteArray &contents, const QDateTime &modified)
{
    const QString absolute = filePath(relativePath);
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    QFile file(absolute);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(contents);
        if (modified.isValid())
            file.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return absolute;
}

QString TempTree::makeFolder(const QString &relativePath)
{
    const QString absolute = filePath(relativePath);
    QDir().mkpath(absolute);
    return absolute;
}

QByteArray TempTree::readFile(const QString &relativePath) const
{
    QFile file(filePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TempTree::exists(const QString &relativePath) const
{
    return QFileInfo::exists(filePath(relativePath));
}

namespace {

bool runChattr(const QString &flag, const QString &path)
{
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), {flag, path});
    return chattr.waitForFinished(10000) && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
}

} // namespace

ImmutableFlag::ImmutableFlag(const QString &path) : m_path(path), m_set(runChattr(QStringLiteral("+i"), path)) {}

ImmutableFlag::~ImmutableFlag()
{
    // Without clearing it the temporary folder could never be removed.
    if (m_set)
        runChattr(QStringLiteral("-i"), m_path);
}
