#include "StderrMessageService.h"

#include <array>
#include <cstdio>

namespace platform {

namespace {

// The answer a box would give if the user pressed Enter at once.
MessageButton automaticAnswer(const MessageRequest &request)
{
    if (request.defaultButton != MessageButton::None && request.buttons.testFlag(request.defaultButton))
        return request.defaultButton;
    static constexpr std::array order = {MessageButton::Ok, MessageButton::Yes, MessageButton::No,
                                         MessageButton::Cancel};
    for (MessageButton button : order) {
        if (request.buttons.testFlag(button))
            return button;
    }
    // A request without buttons gets an OK button on screen too.
    return MessageButton::Ok;
}

// Message texts use "\r" for line breaks; a terminal wants "\n".
QString terminalText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

MessageButton StderrMessageService::show(const MessageRequest &request)
{
    QString message = messageKindTitle(request.kind) + QStringLiteral(": ") + terminalText(request.heading)
                      + QLatin1Char('\n');
    if (!request.text.isEmpty())
        message += terminalText(request.text) + QLatin1Char('\n');
    const QByteArray bytes = message.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    return automaticAnswer(request);
}

} // namespace platform
