// Whether the executable opens its window, and opening it through the windows module.
#pragma once

namespace WindowLaunch {

// The exit code when the window cannot be opened because its module is
// missing or broken.
inline constexpr int ExitWindowsModuleMissing = 6;

// True when the arguments do not ask for an unattended run ("/S" with "/X")
// and a display is there to show a window on.
bool wanted(int argc, char **argv);

// Loads the windows module and runs the program window until it closes;
// returns the process exit code. Without a usable module a German message
// goes to stderr and the code is ExitWindowsModuleMissing.
int exec(int argc, char **argv);

} // namespace WindowLaunch
