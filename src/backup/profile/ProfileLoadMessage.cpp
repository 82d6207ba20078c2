#include "ProfileLoadMessage.h"

#include "SystemError.h"

MessageRequest profileLoadMessage(const ProfileLoadError &error)
{
    MessageRequest request;
    if (error.kind == ProfileLoadError::Kind::Unreadable) {
        request.heading = QStringLiteral("Profildatei nicht lesbar");
        request.text = QStringLiteral("Die Profildatei \"%1\" konnte nicht gelesen werden: %2")
                           .arg(error.path, SystemErrorText(error.systemError));
    } else {
        request.heading = QStringLiteral("Profildatei nicht vorhanden");
        request.text = QStringLiteral("Die Profildatei \"%1\" konnte nicht gefunden werden.").arg(error.path);
    }
    request.kind = MessageKind::Error;
    request.buttons = MessageButton::Ok;
    return request;
}

void showProfileLoadError(MessageService &messages, const ProfileLoadResult &result)
{
    if (result.error.kind != ProfileLoadError::Kind::None)
        messages.show(profileLoadMessage(result.error));
}
