// Starts a program directly (no shell) in its own session, and reports whether it could be executed.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace platform {

// startDetached uses a double fork: the intermediate child is reaped at
// once and the program itself belongs to no one here, so it outlives the
// caller and leaves no zombie. A close-on-exec pipe carries the errno of a
// failed chdir or exec back; end of file on it means the exec succeeded, so
// the caller learns the outcome without waiting for the program.
class ProcessLauncher final
{
public:
    struct Result
    {
        int errorNumber = 0; // errno of the failed step; 0 = the program was executed
        bool ok() const { return errorNumber == 0; }
        // The system's text for errorNumber in the user's message language
        // ("Datei oder Verzeichnis nicht gefunden" for ENOENT on a German system).
        QString errorText() const;
    };

    // A program that stays this process's child, so that its end can be
    // learnt (ChildWatch takes `pidfd` over). pidfd is -1 when nothing runs,
    // and when the kernel has no process descriptors: the program is then
    // started detached, as by startDetached.
    struct Started
    {
        Result result;
        pid_t pid = -1;
        int pidfd = -1;
    };

    // `program` is a path (with "/"), or a bare name searched first in the
    // working folder, then along PATH. An empty working folder keeps the
    // caller's current folder. The arguments reach the program exactly.
    static Result startDetached(const QString &program, const QStringList &arguments,
                                const QString &workingDirectory);

    // Like startDetached, but with a single fork: the program is this
    // process's child in a session of its own. The caller must watch it
    // (ChildWatch) so that it is reaped when it ends; a program still
    // running when this process ends goes on, adopted by the system.
    static Started startWatchable(const QString &program, const QStringList &arguments,
                                  const QString &workingDirectory);

    // The absolute path a bare program name resolves to, or empty.
    static QString findProgram(const QString &name, const QString &workingDirectory);
};

} // namespace platform
