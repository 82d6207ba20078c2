// Message boxes for runs without a display: the message goes to stderr and nobody is waited for.
#pragma once

#include "MessageService.h"

namespace platform {

class StderrMessageService final : public MessageService
{
public:
    // Prints "<Titel>: <heading>\n<text>" and answers with the default button
    // (or the first of Ok, Yes, No, Cancel that the box offers).
    MessageButton show(const MessageRequest &request) override;
};

} // namespace platform
