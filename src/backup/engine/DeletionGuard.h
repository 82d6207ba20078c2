// Whether a run may delete its destination folder before copying, and why not.
#pragma once

#include <QString>
#include <QStringList>

namespace backup::engine {

// What a deletion must never reach, in addition to the system's own folders.
struct ProtectedPaths
{
    QString home;          // the user's home folder
    QStringList sources;   // the folders of the profile's entries
    QString dataFolder;    // the program's data folder (settings, profiles)
    QString profileFile;   // the profile being run; empty for an unsaved one
};

// Empty when `destination` may be deleted; otherwise the German reason why
// not. The destination and every protected path are resolved first (".",
// ".." and links), so "/tmp/../", "/./" or a link to "/" are judged by the
// folder they lead to. Refused are: the root folder, the system's top-level
// folders and everything inside the operating system's own trees (/usr,
// /etc, /boot, …), the home folder and every folder above it, and every
// folder that holds one of the other protected paths. A relative or empty
// destination is refused too, since it would depend on the current folder.
QString DestinationDeletionRefusal(const QString &destination, const ProtectedPaths &protectedPaths);

} // namespace backup::engine
