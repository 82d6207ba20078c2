/*
 * Decides whether the process shows a window, and reaches the windows module through one
 * ProgramModule shared by exec() and createRunDisplay() for the whole process. wanted() looks only
 * at environment variables and arguments. runDisplayWanted() also probes the Wayland or X11
 * socket, so a stale DISPLAY inherited by a timer does not count. Each entry lookup that fails
 * prints a German message on stderr, and the caller goes on without the window or display.
 */
#include "WindowLaunch.h"

#include "CommandLine.h"
#include "ModuleEntries.h"
#include "ProgramModule.h"
#include "RunDisplay.h"
#include "UnattendedStart.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace backup::ui {

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    // Starts at 1 so that argv[0], the program path, is not taken as an argument.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

bool hasDisplay()
{
    // Only whether a variable is set is checked; nothing is connected to, unlike displayAnswers().
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

// Whether a server listens on the local socket `path`.
bool socketAnswers(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // The address is zeroed and sun_path needs room for the final zero byte, so a name exactly as
    // long as sun_path is refused too.
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::copy(name.cbegin(), name.cend(), address.sun_path);
    // SOCK_CLOEXEC keeps the descriptor out of any child started while it is open.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Connecting and closing at once tells a listening server from a leftover socket file; nothing
    // is sent.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

// A display that a window would really reach: a cron job or timer that
// inherited a stale DISPLAY must not fail where it would run without one.
bool displayAnswers()
{
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty()) {
        // A relative name such as wayland-0 is resolved under XDG_RUNTIME_DIR, for example
        // /run/user/1000/wayland-0.
        const QString path = wayland.startsWith(QLatin1Char('/'))
                                 ? wayland
                                 : qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + wayland;
        if (socketAnswers(path))
            return true;
    }
    const QString x11 = qEnvironmentVariable("DISPLAY");
    // Only a local DISPLAY starting with ':' can be probed; when Wayland did not answer and
    // DISPLAY is empty, the result is false.
    if (!x11.startsWith(QLatin1Char(':')))
        return !x11.isEmpty(); // a display over the network is taken as given
    // For ":1.0" the number is "1", so the socket /tmp/.X11-unix/X1 is tried.
    const QString number = x11.mid(1).section(QLatin1Char('.'), 0, 0);
    return socketAnswers(QStringLiteral("/tmp/.X11-unix/X") + number);
}

// Loaded for the rest of the process: the window's objects live until exit.
ProgramModule &windowsModule()
{
    static ProgramModule module(ModuleEntries::WindowsFile);
    return module;
}

} // namespace

namespace WindowLaunch {

bool wanted(int argc, char **argv)
{
    const QStringList arguments = argumentsOf(argc, argv);
    // An unattended or preview start runs without the window even when a display is present.
    return hasDisplay() && !run::UnattendedStart::isUnattended(arguments) && !run::UnattendedStart::isPreview(arguments);
}

int exec(int argc, char **argv)
{
    ProgramModule &module = windowsModule();
    const auto windowsExec = reinterpret_cast<ModuleEntries::WindowsExecFunction>(
        module.entry(ModuleEntries::WindowsExec));
    if (windowsExec == nullptr) {
        QTextStream(stderr) << QStringLiteral("Sarvento: Das Programmfenster kann nicht geöffnet werden. ")
                            << module.errorText() << Qt::endl;
        return ExitWindowsModuleMissing;
    }
    return windowsExec(argc, argv);
}

bool runDisplayWanted(int argc, char **argv)
{
    const run::CommandLineOptions options = run::CommandLine(QString(), QString()).parse(argumentsOf(argc, argv));
    // The display probe comes last, so sockets are opened only when all the options already ask
    // for a visible unattended run.
    return options.autoStart && options.autoClose && !options.hideProgressDialog && !options.preview && displayAnswers();
}

std::unique_ptr<run::RunDisplay> createRunDisplay(int &argc, char **argv)
{
    ProgramModule &module = windowsModule();
    const auto create = reinterpret_cast<ModuleEntries::RunDisplayCreateFunction>(
        module.entry(ModuleEntries::RunDisplayCreate));
    if (create == nullptr) {
        QTextStream(stderr) << QStringLiteral("Sarvento: Der Fortschritt kann nicht angezeigt werden. ")
                            << module.errorText() << Qt::endl;
        return nullptr;
    }
    // The module allocates the display and the caller takes ownership; argc goes by reference
    // because the display keeps it.
    return std::unique_ptr<run::RunDisplay>(create(argc, argv));
}

} // namespace WindowLaunch

} // namespace backup::ui
