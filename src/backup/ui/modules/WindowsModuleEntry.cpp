// Entry of libsarvento-windows.so: the program window, loaded by the executable only when a window is wanted.
#include "ModuleEntries.h"
#include "UnattendedDisplay.h"
#include "WindowStart.h"

#include <QtGlobal>

#include <type_traits>

using namespace backup::run;
using namespace backup::ui;

extern "C" Q_DECL_EXPORT int sarvento_windows_exec(int argc, char **argv)
{
    return WindowStart::exec(argc, argv);
}

extern "C" Q_DECL_EXPORT RunDisplay *sarvento_run_display_create(int &argc, char **argv)
{
    return new UnattendedDisplay(argc, argv);
}

static_assert(std::is_same_v<decltype(&sarvento_windows_exec), ModuleEntries::WindowsExecFunction>);
static_assert(std::is_same_v<decltype(&sarvento_run_display_create), ModuleEntries::RunDisplayCreateFunction>);
