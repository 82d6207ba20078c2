// The commands that run a saved profile without the window: the desktop shortcut and the hand-off to the scheduler.
#pragma once

#include <QString>

class QWidget;
namespace platform { class MessageService; }

namespace backup::ui {

namespace UnattendedCallCommands {

struct Context
{
    platform::MessageService &messages;
    QString profileName;   // FProfName; empty while the profile was never saved
    QString programPath;   // the backup program's own executable
    QString programFolder; // its folder, with trailing "/"
    QWidget *parent;
};

// Asks for the switches and writes a launcher for the profile to the desktop.
void ActCreateDesktopLinkExecute(const Context &context);

// Asks for the switches and starts the scheduler with the profile's call, so
// that it proposes a new task named after the profile file. A scheduler that
// cannot be started is reported in the "Fehler" box with the system's reason.
void BtnSchedulerClick(const Context &context);

// The scheduler to start: the one beside the program (installed), else the
// first on PATH, else the one the build tree puts beside its own folder
// (the same path relative to the program in every build tree). When none
// is found, the path beside the program.
QString schedulerProgram(const QString &programFolder);

} // namespace UnattendedCallCommands

} // namespace backup::ui
