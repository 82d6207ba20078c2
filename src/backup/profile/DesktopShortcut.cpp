/*
 * Builds freedesktop launcher files. CreateShortcut gets the folder from locationFolder, the file
 * name from fileName and the text from fileText. It then writes the file atomically, sets mode
 * 0755 and asks gio to mark it trusted. No state is kept between calls.
 */
#include "DesktopShortcut.h"

#include "AtomicFile.h"
#include "DesktopEntryWriter.h"
#include "tbxGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace backup::profile {

namespace DesktopShortcut {

namespace {

constexpr int GioTimeoutMs = 5000;

// gio marks a launcher as trusted in the desktop's metadata store; where that
// store is missing (no gvfs) the launcher still works from a file manager.
void markTrusted(const QString &path)
{
    // Without gio on the PATH, the launcher stays unmarked and no error is reported.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(gio, {QStringLiteral("set"), QStringLiteral("-t"), QStringLiteral("string"), path,
                        QStringLiteral("metadata::trusted"), QStringLiteral("true")});
    // A gio that hangs is killed after five seconds. The second wait lets the killed process end
    // before the QProcess object goes out of scope.
    if (!process.waitForFinished(GioTimeoutMs))
        process.kill();
    process.waitForFinished(GioTimeoutMs);
}

} // namespace

QString fileText(const QString &name, const QString &description, const QString &program,
                 const QStringList &arguments, const QString &workingFolder)
{
    shared::DesktopEntryWriter entry;
    entry.addValue(QStringLiteral("Type"), QStringLiteral("Application"));
    entry.addValue(QStringLiteral("Name"), name);
    // An empty description or working folder leaves its key out, rather than writing an empty
    // value.
    if (!description.isEmpty())
        entry.addValue(QStringLiteral("Comment"), description);
    entry.addExec(program, arguments);
    if (!workingFolder.isEmpty())
        entry.addValue(QStringLiteral("Path"), workingFolder);
    entry.addValue(QStringLiteral("Terminal"), QStringLiteral("false"));
    return entry.text();
}

QString fileName(const QString &nameSource, const QString &target)
{
    const QFileInfo source(nameSource.isEmpty() ? target : nameSource);
    const QString name = source.fileName();
    // point > 0 keeps a leading dot as part of the name. So ".profile" gives ".profile.desktop",
    // "Backup.tbx" gives "Backup.desktop", and "a.b.c" gives "a.b.desktop".
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    return (point > 0 ? name.left(point) : name) + QStringLiteral(".desktop");
}

QString locationFolder(TShortcutLocation location, const QString &folder)
{
    switch (location) {
    case slDesktop:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case slStartMenu:
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case slFolder:
        return folder;
    // These two kinds fall through to the empty result, which makes CreateShortcut write nothing.
    case slQuickLaunch:
    case slSendTo:
        break;
    }
    return {};
}

QString CreateShortcut(const QString &target, TShortcutLocation location, const QString &subfolder,
                       const QString &nameSource, const QString &description, const QStringList &arguments,
                       const QString &workingFolder, QString *errorText)
{
    QString folder = locationFolder(location, subfolder);
    if (folder.isEmpty())
        return {};
    // For example, slDesktop with subfolder "Tools" writes into "<desktop>/Tools". For slFolder
    // the subfolder already is the folder, so nothing is appended.
    if (location != slFolder && !subfolder.isEmpty())
        folder = shared::withTrailingSlash(folder) + subfolder;
    const QString path = shared::withTrailingSlash(folder) + fileName(nameSource, target);
    // For target "/opt/app/run", the working folder defaults to "/opt/app/".
    const QString working = workingFolder.isEmpty() ? shared::withTrailingSlash(QFileInfo(target).absolutePath()) : workingFolder;
    // The Name key is the file name without ".desktop", so it follows nameSource or target, not
    // the description.
    const QString name = QFileInfo(path).completeBaseName();

    // mkpath's result is not checked. A folder that cannot be made shows up as a failed write.
    QDir().mkpath(folder);
    if (!shared::AtomicFile::write(path, fileText(name, description, target, arguments, working).toUtf8(), errorText))
        return {};
    // Owner may read, write and execute; group and others may read and execute: mode 0755.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    markTrusted(path);
    return path;
}

} // namespace DesktopShortcut

} // namespace backup::profile
