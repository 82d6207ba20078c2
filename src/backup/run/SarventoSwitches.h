// Sarvento's switches in the "--" form, answered before any window or run is prepared: help, version, systemd timer.
#pragma once

#include <optional>

namespace backup::run {

namespace SarventoSwitches {

// The exit code when the command line is one of these switches (the program
// then ends with it), nothing otherwise. Needs no display and no
// application object.
std::optional<int> handle(int argc, char *argv[]);

} // namespace SarventoSwitches

} // namespace backup::run
