/*
 * Turns a profile load error into an error box with only an Ok button, and shows it only for a
 * failed load.
 */
#include "ProfileLoadMessage.h"

#include "SystemError.h"

namespace backup::profile {

platform::MessageRequest profileLoadMessage(const ProfileLoadError &error)
{
    platform::MessageRequest request;
    // Unreadable adds the system's text for the stored error number; any other kind, None
    // included, gets the not-found wording.
    if (error.kind == ProfileLoadError::Kind::Unreadable) {
        request.heading = QStringLiteral("Profildatei nicht lesbar");
        request.text = QStringLiteral("Die Profildatei \"%1\" konnte nicht gelesen werden: %2")
                           .arg(error.path, shared::SystemErrorText(error.systemError));
    } else {
        request.heading = QStringLiteral("Profildatei nicht vorhanden");
        request.text = QStringLiteral("Die Profildatei \"%1\" konnte nicht gefunden werden.").arg(error.path);
    }
    request.kind = platform::MessageKind::Error;
    request.buttons = platform::MessageButton::Ok;
    return request;
}

void showProfileLoadError(platform::MessageService &messages, const ProfileLoadResult &result)
{
    // A kind of None means the load succeeded, so nothing is shown.
    if (result.error.kind != ProfileLoadError::Kind::None)
        messages.show(profileLoadMessage(result.error));
}

} // namespace backup::profile
