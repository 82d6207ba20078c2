#include "ProcessLauncher.h"

#include "SystemError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool isExecutableFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const QFileInfo info(path);
    return info.isFile() && ::access(native.constData(), X_OK) == 0;
}

// Only async-signal-safe calls between fork and exec: the caller may have threads.
[[noreturn]] void reportAndExit(int pipeFd, int errorNumber)
{
    ssize_t ignored = ::write(pipeFd, &errorNumber, sizeof errorNumber);
    (void)ignored;
    ::_exit(127);
}

[[noreturn]] void runChild(int pipeFd, const char *workDir, const char *path, char *const argv[])
{
    if (::setsid() < 0)
        reportAndExit(pipeFd, errno);
    const pid_t grandchild = ::fork();
    if (grandchild < 0)
        reportAndExit(pipeFd, errno);
    if (grandchild > 0)
        ::_exit(0);

    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    if (workDir && ::chdir(workDir) < 0)
        reportAndExit(pipeFd, errno);
    ::execv(path, argv);
    reportAndExit(pipeFd, errno);
}

int readChildError(int pipeFd)
{
    int errorNumber = 0;
    ssize_t got;
    do {
        got = ::read(pipeFd, &errorNumber, sizeof errorNumber);
    } while (got < 0 && errno == EINTR);
    return got == ssize_t(sizeof errorNumber) ? errorNumber : 0;
}

void reap(pid_t pid)
{
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

QString ProcessLauncher::Result::errorText() const
{
    return ok() ? QString() : SystemErrorText(errorNumber);
}

QString ProcessLauncher::findProgram(const QString &name, const QString &workingDirectory)
{
    if (name.contains(QLatin1Char('/'))) {
        const QString path = QDir::isAbsolutePath(name) || workingDirectory.isEmpty()
                                 ? name
                                 : QDir(workingDirectory).filePath(name);
        return QFileInfo(path).absoluteFilePath();
    }
    if (!workingDirectory.isEmpty()) {
        const QString local = QDir(workingDirectory).filePath(name);
        if (isExecutableFile(local))
            return QFileInfo(local).absoluteFilePath();
    }
    const QString searchPath = QString::fromLocal8Bit(qgetenv("PATH"));
    for (const QString &folder : searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString candidate = QDir(folder).filePath(name);
        if (isExecutableFile(candidate))
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

ProcessLauncher::Result ProcessLauncher::startDetached(const QString &program, const QStringList &arguments,
                                                       const QString &workingDirectory)
{
    const QString path = findProgram(program, workingDirectory);
    if (path.isEmpty())
        return {ENOENT};

    // Everything the child needs is built before the fork.
    const QByteArray nativePath = QFile::encodeName(path);
    const QByteArray nativeWorkDir = QFile::encodeName(workingDirectory);
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &bytes : storage)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) < 0)
        return {errno};
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return {error};
    }
    if (child == 0) {
        ::close(fds[0]);
        runChild(fds[1], workingDirectory.isEmpty() ? nullptr : nativeWorkDir.constData(),
                 nativePath.constData(), argv.data());
    }
    ::close(fds[1]);
    reap(child);
    const int error = readChildError(fds[0]);
    ::close(fds[0]);
    return {error};
}
