// The "Fehler" box both programs show for an error that ends a command or a start.
#pragma once

#include "MessageService.h"

namespace platform {

// Heading "Fehler", the error's text, the error kind and one OK button.
MessageRequest errorMessage(const QString &text);

} // namespace platform
