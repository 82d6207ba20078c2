// The main window in GNOME's end-of-session conversation: it may refuse during a run, and takes its save question back when the log-out is cancelled.
#pragma once

namespace platform { class GnomeSessionClient; }

namespace backup::ui {

class TFrmMain;

namespace SessionEndWatch {

// Binds a registered client to the window: QueryEndSession is answered with
// the window's queryEndSession() (refused while a backup runs, with the run's
// block reason), EndSession is agreed to at once, CancelEndSession gives the
// window its save question back, Stop ends the program. X11 session
// management has no word for a cancelled log-out, so this is how a window
// that agreed through commitData learns that the session goes on.
void bind(platform::GnomeSessionClient &client, TFrmMain &window);

} // namespace SessionEndWatch

} // namespace backup::ui
