// Messages shown by one service and written by another as well: boxes on the display and the same lines on stderr.
#pragma once

#include "MessageService.h"

namespace platform {

// The first service shows every message and gives the answer; the second
// gets every message but the questions (Confirmation), which are meant for
// the person at the display only.
class MirroredMessageService final : public MessageService
{
public:
    MirroredMessageService(MessageService &shown, MessageService &mirror) : m_shown(shown), m_mirror(mirror) {}

    MessageButton show(const MessageRequest &request) override
    {
        if (request.kind != MessageKind::Confirmation)
            m_mirror.show(request);
        return m_shown.show(request);
    }

private:
    MessageService &m_shown;
    MessageService &m_mirror;
};

} // namespace platform
