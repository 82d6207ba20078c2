// What a display adds to an unattended run: its messages as boxes and its progress window.
#pragma once

namespace platform { class MessageService; }

namespace backup::run {

class BackupRun;

// Made by the windows module (which owns the application object and the
// windows) for "/P:… /S /X" on a desktop; the run itself stays in the
// executable, so it behaves as without a display.
class RunDisplay
{
public:
    virtual ~RunDisplay() = default;
    // Message boxes on the display; each returns the button pressed.
    virtual platform::MessageService &messages() = 0;
    // Shows the progress window of each of the run's progress displays that is visible.
    virtual void attach(BackupRun &run) = 0;
};

} // namespace backup::run
