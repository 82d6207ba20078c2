// The start of the program with its window, the body of the windows module the executable loads when a window is wanted.
#pragma once

namespace backup::ui {

namespace WindowStart {

// Creates the application and the main window and runs until it closes.
// Returns the process exit code.
int exec(int argc, char **argv);

} // namespace WindowStart

} // namespace backup::ui
