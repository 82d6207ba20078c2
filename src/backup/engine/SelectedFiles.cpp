#include "SelectedFiles.h"

#include "NativePath.h"
#include "tbxGlobals.h"

// The root's text, then the names below it.
QString SelectedFiles::prefix(const QString &root, const QByteArray &path)
{
    QString text;
    // Room for a file name too: the text is mostly followed by one.
    text.reserve(root.size() + path.size() + 2 + 64);
    text += root;
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    if (!path.isEmpty()) {
        text += NativePath::decode(path);
        text += QLatin1Char('/');
    }
    return text;
}

QString SelectedFiles::folderPath(std::uint32_t folder) const
{
    const QString &root = entryPaths.at(folders.at(folder).entryIndex);
    if (sources.depth(folder) == 0)
        return root;
    QString text = prefix(root, sources.path(folder));
    text.chop(1);
    return text;
}

QString SelectedFiles::sourcePath(const CopyCandidate &file) const
{
    return prefix(entryPaths.at(folders.at(file.folder).entryIndex), sources.path(file.folder))
        + NativePath::decode(file.name);
}

QString SelectedFiles::targetFolderPath(std::uint32_t target) const
{
    return destinationRoot + NativePath::decode(targets.path(target));
}

QString SelectedFiles::destinationPath(const CopyCandidate &file) const
{
    return prefix(destinationRoot, targets.path(folders.at(file.folder).target)) + NativePath::decode(file.name);
}

QByteArray SelectedFiles::sourceRoot(std::uint32_t folder) const
{
    return NativePath::encode(withTrailingSlash(entryPaths.at(folders.at(folder).entryIndex)));
}

QByteArray SelectedFiles::targetRoot() const
{
    return NativePath::encode(destinationRoot);
}
