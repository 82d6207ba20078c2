// The application-wide hourglass cursor around work that blocks the window.
#pragma once

namespace shared::widgets {

// Shows the wait cursor over every window of the program; calling it again
// while busy changes nothing.
void SetBusyCursor();
// Back to the normal cursor, however often SetBusyCursor was called.
void SetDefaultCursor();

} // namespace shared::widgets
