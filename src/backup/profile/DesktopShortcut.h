// Shortcuts as freedesktop launchers (.desktop files): the file text and CreateShortcut.
#pragma once

#include <QString>
#include <QStringList>

namespace backup::profile {

// Where a shortcut goes. Linux has no quick-launch bar and no send-to menu:
// those two kinds have no folder, so CreateShortcut writes nothing for them.
enum TShortcutLocation { slDesktop = 0, slQuickLaunch = 1, slSendTo = 2, slStartMenu = 3, slFolder = 4 };

namespace DesktopShortcut {

// The whole launcher: [Desktop Entry], Type=Application, Name, Comment (when
// given), Exec, Path (the working folder), Terminal=false.
QString fileText(const QString &name, const QString &description, const QString &program,
                 const QStringList &arguments, const QString &workingFolder);

// The launcher's file name: the name source (or the target when it is
// empty) without folder, its extension replaced by ".desktop".
QString fileName(const QString &nameSource, const QString &target);

// The folder of a location kind, without trailing "/"; empty when there is
// none. slDesktop is the XDG desktop folder, slStartMenu the user's
// applications folder, slFolder `folder`.
QString locationFolder(TShortcutLocation location, const QString &folder = QString());

// Writes the launcher (atomically, mode 0755) and marks it trusted where gio
// is available, so the desktop runs it on a double-click. The working folder
// defaults to the target's folder. `location` slFolder uses `subfolder` as the
// folder itself; for the other kinds a non-empty subfolder goes below the
// location folder. Returns the launcher's full path; empty when the location
// has no folder, or when the file could not be written: then `errorText`
// (if given) holds the system's reason.
QString CreateShortcut(const QString &target, TShortcutLocation location, const QString &subfolder,
                       const QString &nameSource, const QString &description, const QStringList &arguments,
                       const QString &workingFolder, QString *errorText = nullptr);

} // namespace DesktopShortcut

} // namespace backup::profile
