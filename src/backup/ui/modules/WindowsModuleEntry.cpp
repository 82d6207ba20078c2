// Entry of libsarvento-windows.so: the program window, loaded by the executable only when a window is wanted.
#include "ModuleEntries.h"
#include "WindowStart.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT int sarvento_windows_exec(int argc, char **argv)
{
    return WindowStart::exec(argc, argv);
}

static_assert(std::is_same_v<decltype(&sarvento_windows_exec), ModuleEntries::WindowsExecFunction>);
