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
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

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

enum class Fork { Twice, Once };

[[noreturn]] void runChild(int pipeFd, const char *workDir, const char *path, char *const argv[], Fork forks)
{
    if (::setsid() < 0)
        reportAndExit(pipeFd, errno);
    if (forks == Fork::Twice) {
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            reportAndExit(pipeFd, errno);
        if (grandchild > 0)
            ::_exit(0);
    }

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

int openProcessDescriptor(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Process descriptors came with Linux 5.3; without them a watched start
// would leave a zombie, so it starts detached instead.
bool processDescriptorsWork()
{
    static const bool work = [] {
        const int fd = openProcessDescriptor(::getpid());
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }();
    return work;
}

// The program's path and argv, built before the fork.
struct ChildCommand
{
    QByteArray path;
    QByteArray workDir;
    std::vector<QByteArray> storage;
    std::vector<char *> argv;

    ChildCommand(const QString &found, const QString &program, const QStringList &arguments,
                 const QString &workingDirectory)
        : path(QFile::encodeName(found))
        , workDir(QFile::encodeName(workingDirectory))
    {
        storage.push_back(QFile::encodeName(program));
        for (const QString &argument : arguments)
            storage.push_back(argument.toLocal8Bit());
        for (QByteArray &bytes : storage)
            argv.push_back(bytes.data());
        argv.push_back(nullptr);
    }
    const char *workDirOrNull() const { return workDir.isEmpty() ? nullptr : workDir.constData(); }
};

// Forks and execs; `child` is the forked process (for Fork::Twice already
// reaped). The result carries the errno of a failed step.
ProcessLauncher::Result forkAndExec(const ChildCommand &command, Fork forks, pid_t &child)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) < 0)
        return {errno};
    child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return {error};
    }
    if (child == 0) {
        ::close(fds[0]);
        runChild(fds[1], command.workDirOrNull(), command.path.constData(), command.argv.data(), forks);
    }
    ::close(fds[1]);
    if (forks == Fork::Twice)
        reap(child);
    const int error = readChildError(fds[0]);
    ::close(fds[0]);
    return {error};
}

} // namespace

QString ProcessLauncher::Result::errorText() const
{
    return ok() ? QString() : shared::SystemErrorText(errorNumber);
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
    pid_t child = -1;
    return forkAndExec(ChildCommand(path, program, arguments, workingDirectory), Fork::Twice, child);
}

ProcessLauncher::Started ProcessLauncher::startWatchable(const QString &program, const QStringList &arguments,
                                                         const QString &workingDirectory)
{
    if (!processDescriptorsWork())
        return {startDetached(program, arguments, workingDirectory)};
    const QString path = findProgram(program, workingDirectory);
    if (path.isEmpty())
        return {{ENOENT}};
    pid_t child = -1;
    const Result result = forkAndExec(ChildCommand(path, program, arguments, workingDirectory), Fork::Once, child);
    if (child < 0)
        return {result};
    if (!result.ok()) {
        reap(child); // it ended after reporting why it could not run
        return {result};
    }
    // The child cannot be reaped by anyone else meanwhile, so the descriptor
    // refers to it even when it has already ended.
    const int pidfd = openProcessDescriptor(child);
    if (pidfd < 0) {
        // Out of descriptors: the program runs all the same, unwatched; a
        // thread of its own waits for it so that it leaves no zombie.
        std::thread([child] { reap(child); }).detach();
        return {result};
    }
    return {result, child, pidfd};
}

} // namespace platform
