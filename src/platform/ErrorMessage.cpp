/*
 * Builds the request for an error box; the caller passes it to a MessageService to be shown.
 */
#include "ErrorMessage.h"

namespace platform {

MessageRequest errorMessage(const QString &text)
{
    MessageRequest request;
    request.heading = QStringLiteral("Fehler");
    request.text = text;
    request.kind = MessageKind::Error;
    request.buttons = MessageButton::Ok;
    return request;
}

} // namespace platform
