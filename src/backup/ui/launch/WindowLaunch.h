// Whether the executable opens its window, and opening it through the windows module.
#pragma once

#include <memory>

namespace backup::run { class RunDisplay; }

namespace backup::ui {

namespace WindowLaunch {

// The exit code when the window cannot be opened because its module is
// missing or broken.
inline constexpr int ExitWindowsModuleMissing = 6;

// True when the arguments ask neither for an unattended run ("/S" with "/X")
// nor for a preview ("/V")
// and a display is there to show a window on.
bool wanted(int argc, char **argv);

// Loads the windows module and runs the program window until it closes;
// returns the process exit code. Without a usable module a German message
// goes to stderr and the code is ExitWindowsModuleMissing.
int exec(int argc, char **argv);

// True for an unattended run ("/S" with "/X") without "/F" while an X11 or
// Wayland display answers: the run shows its progress window and boxes.
bool runDisplayWanted(int argc, char **argv);

// The display of such a run from the windows module; null when the module
// is missing or broken (said on stderr), and the run goes on without it.
std::unique_ptr<run::RunDisplay> createRunDisplay(int &argc, char **argv);

} // namespace WindowLaunch

} // namespace backup::ui
