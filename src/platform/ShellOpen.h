// The desktop's "open" action: a program is executed, a document, folder or web address goes to xdg-open.
#pragma once

#include "ProcessLauncher.h"

#include <QString>

namespace platform {

// A command is a program when it names an executable file (a script with "#!"
// or an ELF binary, found as a path, in the working folder or along PATH); the
// parameter text is then split by the Windows command-line rules. A web
// address ("scheme://…", "mailto:…"), a folder or any other existing file is
// handed to `xdg-open` as its only argument; parameters do not apply there.
// A command that names nothing existing fails with ENOENT without starting
// anything, unless it is a host name such as "www.example.de", which goes to
// xdg-open as a web address, as the desktop's "open" would take it. Nothing
// here goes through a shell.
namespace ShellOpen {

ProcessLauncher::Result open(const QString &command, const QString &parameters, const QString &workingDirectory);

// Like open, but a program stays this process's child so that its end can be
// watched (ProcessLauncher::startWatchable). Documents, folders and web
// addresses go to xdg-open detached as with open: their pidfd is -1.
ProcessLauncher::Started openWatchable(const QString &command, const QString &parameters,
                                       const QString &workingDirectory);

// Starts `xdg-open target` detached; a target beginning with "-" is refused
// (EINVAL), since xdg-open would take it for an option.
ProcessLauncher::Result openWithDesktop(const QString &target, const QString &workingDirectory);

bool isWebAddress(const QString &command);
// "www.example.de" → "http://www.example.de", "ftp.example.de" → "ftp://…";
// empty for anything else. Used only when no file of that name exists.
QString impliedWebAddress(const QString &command);

} // namespace ShellOpen

} // namespace platform
