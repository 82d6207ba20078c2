#include "WindowLaunch.h"

#include "ModuleEntries.h"
#include "ProgramModule.h"
#include "UnattendedStart.h"

#include <QTextStream>

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

bool hasDisplay()
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

} // namespace

namespace WindowLaunch {

bool wanted(int argc, char **argv)
{
    return hasDisplay() && !UnattendedStart::isUnattended(argumentsOf(argc, argv));
}

int exec(int argc, char **argv)
{
    // Loaded for the rest of the process: the window's objects live until exit.
    static ProgramModule module(ModuleEntries::WindowsFile);
    const auto windowsExec = reinterpret_cast<ModuleEntries::WindowsExecFunction>(
        module.entry(ModuleEntries::WindowsExec));
    if (windowsExec == nullptr) {
        QTextStream(stderr) << QStringLiteral("Sarvento: Das Programmfenster kann nicht geöffnet werden. ")
                            << module.errorText() << Qt::endl;
        return ExitWindowsModuleMissing;
    }
    return windowsExec(argc, argv);
}

} // namespace WindowLaunch
