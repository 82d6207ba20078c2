#include "DeletionGuard.h"

#include "ResolvedPath.h"

#include <QSet>

namespace backup::engine {

namespace {

// Top-level folders of a Linux system that hold the system or the place of
// other data; none of them is ever a backup's own folder.
const QSet<QString> &systemTopLevelFolders()
{
    static const QSet<QString> names{
        u"bin"_qs,  u"boot"_qs, u"dev"_qs,   u"etc"_qs,   u"home"_qs, u"lib"_qs,  u"lib32"_qs, u"lib64"_qs,
        u"libx32"_qs, u"lost+found"_qs, u"media"_qs, u"mnt"_qs, u"opt"_qs, u"proc"_qs, u"root"_qs,
        u"run"_qs,  u"sbin"_qs, u"snap"_qs,  u"srv"_qs,   u"sys"_qs,  u"tmp"_qs,  u"usr"_qs,   u"var"_qs};
    return names;
}

// Trees that belong to the operating system as a whole: nothing inside them
// is a backup destination.
const QSet<QString> &systemTrees()
{
    static const QSet<QString> names{u"bin"_qs, u"boot"_qs,   u"dev"_qs,  u"etc"_qs,  u"lib"_qs,  u"lib32"_qs,
                                     u"lib64"_qs, u"libx32"_qs, u"proc"_qs, u"sbin"_qs, u"sys"_qs, u"usr"_qs};
    return names;
}

bool isSystemFolder(const QString &resolved)
{
    const QStringList parts = resolved.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return true;
    if (systemTrees().contains(parts.first()))
        return true;
    if (parts.size() == 1)
        return systemTopLevelFolders().contains(parts.first());
    // /var/lib, /var/log, /run/user, /run/media and the like hold system
    // data or the mounts and runtime folders of every user.
    const bool varOrRun = parts.first() == u"var" || parts.first() == u"run";
    if (varOrRun && parts.size() == 2)
        return true;
    return parts.first() == u"run" && parts.size() == 3 && (parts.at(1) == u"user" || parts.at(1) == u"media");
}

QString resolvedOrEmpty(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) ? ResolvedPath(path) : QString();
}

bool holds(const QString &destination, const QString &path)
{
    const QString resolved = resolvedOrEmpty(path);
    return !resolved.isEmpty() && FolderHolds(destination, resolved);
}

} // namespace

QString DestinationDeletionRefusal(const QString &destination, const ProtectedPaths &protectedPaths)
{
    if (!destination.startsWith(QLatin1Char('/')))
        return QStringLiteral("Das Zielverzeichnis ist kein vollständiger Pfad.");
    const QString resolved = ResolvedPath(destination);
    if (resolved == u"/")
        return QStringLiteral("Es ist das Wurzelverzeichnis des Systems.");
    if (isSystemFolder(resolved))
        return QStringLiteral("Es ist ein Systemverzeichnis (%1).").arg(resolved);
    for (const QString &source : protectedPaths.sources) {
        if (holds(resolved, source))
            return QStringLiteral("Es enthält das Quellverzeichnis \"%1\".").arg(source);
    }
    if (holds(resolved, protectedPaths.home))
        return QStringLiteral("Es ist Ihr persönlicher Ordner oder enthält ihn.");
    if (holds(resolved, protectedPaths.dataFolder))
        return QStringLiteral("Es enthält das Datenverzeichnis des Programms \"%1\".").arg(protectedPaths.dataFolder);
    if (holds(resolved, protectedPaths.profileFile))
        return QStringLiteral("Es enthält die Profildatei \"%1\".").arg(protectedPaths.profileFile);
    return {};
}

} // namespace backup::engine
