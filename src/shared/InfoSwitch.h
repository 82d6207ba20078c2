// The switches "--help" and "--version" that every program answers before anything else, without a display.
#pragma once

#include <QString>

namespace shared {

enum class InfoSwitch { None, Help, Version };

// "--help" or "--version" as the only argument; anything else (also these
// words after other arguments) keeps its meaning for the program.
InfoSwitch InfoSwitchOf(int argc, const char *const *argv);

// "<program> <version of the build>", one line.
QString VersionLine(const QString &programName);

// Writes the text to stdout as UTF-8 and flushes; false when that failed
// (a closed pipe), so the caller can end with a failure code.
bool WriteToStdout(const QString &text);

} // namespace shared
