/*
 * Asks the kernel through getsockopt with SO_PEERCRED for the connected peer's credentials and
 * returns their uid. The result is empty for a negative descriptor, a failed call or a short
 * answer.
 */
#include "PeerUid.h"

#include <sys/socket.h>

namespace scheduler::app {

std::optional<uid_t> peerUid(int socketDescriptor)
{
    struct ucred credentials{};
    socklen_t size = sizeof credentials;
    if (socketDescriptor < 0
        || getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

} // namespace scheduler::app
