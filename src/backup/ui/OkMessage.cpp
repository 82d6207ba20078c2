/*
 * Fills a request with the given kind, heading and text and only an OK button, then shows it
 * through the given service.
 */
#include "OkMessage.h"

namespace backup::ui {

void showOkMessage(platform::MessageService &messages, platform::MessageKind kind, const QString &heading,
                   const QString &text)
{
    platform::MessageRequest request;
    request.heading = heading;
    request.text = text;
    request.kind = kind;
    request.buttons = platform::MessageButton::Ok;
    messages.show(request);
}

} // namespace backup::ui
