// Runs the long part of a backup on a thread of its own while the calling thread keeps answering its events.
#pragma once

#include <functional>

namespace backup::run {

// Returns once `work` has ended on its thread; meanwhile the calling thread
// waits in an event loop of its own, as under a modal dialog, so that its
// windows are drawn, its timers fire and its buttons act. An exception that
// ends `work` is thrown again here. Without an application object there is
// no event loop to run: the call simply waits for the thread.
void RunOnOwnThread(const std::function<void()> &work);

} // namespace backup::run
