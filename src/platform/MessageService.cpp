/*
 * Maps message kinds and buttons to their German window titles and button captions.
 */
#include "MessageService.h"

namespace platform {

QString messageKindTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QStringLiteral("Warnung");
    case MessageKind::Error: return QStringLiteral("Fehler");
    case MessageKind::Information: return QStringLiteral("Informationen");
    case MessageKind::Confirmation: return QStringLiteral("Bestätigen");
    }
    // Reached only for a value outside the enum, which gets an empty title.
    return {};
}

QString messageButtonText(MessageButton button)
{
    switch (button) {
    case MessageButton::Yes: return QStringLiteral("Ja");
    case MessageButton::No: return QStringLiteral("Nein");
    case MessageButton::Ok: return QStringLiteral("OK");
    case MessageButton::Cancel: return QStringLiteral("Abbrechen");
    // None, like any value outside the four buttons, gets an empty caption.
    case MessageButton::None: break;
    }
    return {};
}

} // namespace platform
