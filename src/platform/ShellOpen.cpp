/*
 * Decides how a command is opened. openAs tries, in order, a web address with a scheme, a runnable
 * program, any existing path and finally a host name that implies a web address. Only a program
 * receives the split parameters; it starts detached through open or as a watchable child through
 * openWatchable. Everything else goes to openWithDesktop, and a command matching none of these
 * yields ENOENT.
 */
#include "ShellOpen.h"

#include "CommandLineSplitter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace platform {

namespace {

// An executable bit alone is no proof: files on vfat or exfat media carry it for every document.
bool looksRunnable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first four bytes are read: "#!" marks a script and 0x7f followed by "ELF" an ELF
    // binary; shorter or unreadable files count as not runnable.
    const QByteArray head = file.read(4);
    return head.startsWith("#!") || head == QByteArray("\x7f" "ELF", 4);
}

QString existingPath(const QString &command, const QString &workingDirectory)
{
    // A relative command is resolved against the working folder when one is given, otherwise
    // against the process's current folder; the result is absolute, or empty when nothing exists
    // there.
    const QString path = QDir::isAbsolutePath(command) || workingDirectory.isEmpty()
                             ? command
                             : QDir(workingDirectory).filePath(command);
    const QFileInfo info(path);
    return info.exists() ? info.absoluteFilePath() : QString();
}

} // namespace

namespace ShellOpen {

QString impliedWebAddress(const QString &command)
{
    // Host names the desktop's "open" completes with a scheme; anything else
    // without a scheme stays a file name.
    static const QRegularExpression host(QStringLiteral("^(www|ftp)\\.[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*(:[0-9]+)?([/?#].*)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = host.match(command);
    if (!match.hasMatch())
        return QString();
    const bool ftp = match.captured(1).compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0;
    return (ftp ? QStringLiteral("ftp://") : QStringLiteral("http://")) + command;
}

bool isWebAddress(const QString &command)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+://|^mailto:"),
                                           QRegularExpression::CaseInsensitiveOption);
    return scheme.match(command).hasMatch();
}

ProcessLauncher::Result openWithDesktop(const QString &target, const QString &workingDirectory)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('-')))
        return {EINVAL};
    return ProcessLauncher::startDetached(QStringLiteral("xdg-open"), {target}, workingDirectory);
}

namespace {

enum class Programs { Detached, Watchable };

ProcessLauncher::Started openAs(const QString &command, const QString &parameters, const QString &workingDirectory,
                                Programs programs)
{
    if (command.isEmpty())
        return {{ENOENT}};
    if (isWebAddress(command))
        return {openWithDesktop(command, workingDirectory)};

    const QString program = ProcessLauncher::findProgram(command, workingDirectory);
    // isFile keeps folders out, even when they carry the executable bit, so a folder reaches
    // xdg-open through existingPath instead.
    if (!program.isEmpty() && QFileInfo(program).isFile() && looksRunnable(program)
        && QFileInfo(program).isExecutable()) {
        const QStringList arguments = CommandLineSplitter::split(parameters);
        if (programs == Programs::Watchable)
            return ProcessLauncher::startWatchable(command, arguments, workingDirectory);
        return {ProcessLauncher::startDetached(command, arguments, workingDirectory)};
    }
    const QString path = existingPath(command, workingDirectory);
    if (!path.isEmpty())
        return {openWithDesktop(path, workingDirectory)};
    const QString address = impliedWebAddress(command);
    if (!address.isEmpty())
        return {openWithDesktop(address, workingDirectory)};
    return {{ENOENT}};
}

} // namespace

ProcessLauncher::Result open(const QString &command, const QString &parameters, const QString &workingDirectory)
{
    return openAs(command, parameters, workingDirectory, Programs::Detached).result;
}

ProcessLauncher::Started openWatchable(const QString &command, const QString &parameters,
                                       const QString &workingDirectory)
{
    return openAs(command, parameters, workingDirectory, Programs::Watchable);
}

} // namespace ShellOpen

} // namespace platform
