// The XDG autostart entry that starts the scheduler with "/a" when the user logs on.
#pragma once

#include <QString>

namespace scheduler::app {

// $XDG_CONFIG_HOME/autostart/tembrix-scheduler.desktop, Name "Tembrix
// Scheduler", Exec the program's path (quoted by the Desktop Entry rules)
// and " /a" (see DesktopEntryWriter). Written atomically; removing a missing entry succeeds.
namespace AutostartEntry {

QString filePath();
// Exists and names a program (a non-empty Exec line), as the check box shows it.
bool isSet();
bool write(const QString &programPath, QString *errorText = nullptr);
bool remove(QString *errorText = nullptr);

} // namespace AutostartEntry

} // namespace scheduler::app
