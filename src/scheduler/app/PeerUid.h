// The user id of the process at the other end of a local socket (SO_PEERCRED).
#pragma once

#include <optional>

#include <sys/types.h>

namespace scheduler::app {

// The kernel's record of the peer at connect time; it cannot be forged by
// the peer. Empty when the descriptor is no connected Unix socket.
std::optional<uid_t> peerUid(int socketDescriptor);

} // namespace scheduler::app
