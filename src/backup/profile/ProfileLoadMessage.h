// The error box for a profile file that could not be loaded.
#pragma once

#include "MessageService.h"
#include "ProfileLoadResult.h"

namespace backup::profile {

// "Profildatei nicht vorhanden" or "Profildatei nicht lesbar" with the path
// (and the system's reason); `error` must not be of kind None.
platform::MessageRequest profileLoadMessage(const ProfileLoadError &error);

// Shows the box for a failed load; nothing when the load succeeded.
void showProfileLoadError(platform::MessageService &messages, const ProfileLoadResult &result);

} // namespace backup::profile
