// The entries of the modules the Sarvento executable loads on demand: file names, symbol names, signatures.
#pragma once

namespace backup::run { class RunDisplay; }
namespace platform { class SoundPlayer; }

namespace backup::ui {

namespace ModuleEntries {

// Opens the program window and runs until it closes; returns the exit code.
inline constexpr char WindowsFile[] = "libsarvento-windows.so";
inline constexpr char WindowsExec[] = "sarvento_windows_exec";
using WindowsExecFunction = int (*)(int argc, char **argv);
// The display of an unattended run (owned by the caller, deleted through
// RunDisplay): creates the application object; `argc` must outlive it.
inline constexpr char RunDisplayCreate[] = "sarvento_run_display_create";
using RunDisplayCreateFunction = run::RunDisplay *(*)(int &argc, char **argv);

// A player of end sounds (owned by the caller, deleted through SoundPlayer)
// and the number of its sounds still playing.
inline constexpr char SoundFile[] = "libsarvento-sound.so";
inline constexpr char SoundCreate[] = "sarvento_sound_create";
inline constexpr char SoundActiveCount[] = "sarvento_sound_active_count";
using SoundCreateFunction = platform::SoundPlayer *(*)();
using SoundActiveCountFunction = int (*)(const platform::SoundPlayer *player);

} // namespace ModuleEntries

} // namespace backup::ui
