// Task-dialog style message boxes behind an interface, so every question can be answered in tests.
#pragma once

#include <QFlags>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

enum class MessageKind {
    Warning,      // title "Warnung"
    Error,        // title "Fehler"
    Information,  // title "Informationen"
    Confirmation  // title "Bestätigen"
};

enum class MessageButton {
    None = 0x0,
    Yes = 0x1,     // "Ja"
    No = 0x2,      // "Nein"
    Ok = 0x4,      // "OK"
    Cancel = 0x8   // "Abbrechen"
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

struct MessageRequest
{
    QString heading;   // large first line
    QString text;
    MessageKind kind = MessageKind::Information;
    MessageButtons buttons = MessageButton::Ok;
    MessageButton defaultButton = MessageButton::None; // None: the first button
    int helpContext = 0;
};

// German window title of a message kind.
QString messageKindTitle(MessageKind kind);
// German caption of a button.
QString messageButtonText(MessageButton button);

class MessageService
{
public:
    virtual ~MessageService() = default;
    // Shows the box and returns the button pressed (Cancel when closed).
    virtual MessageButton show(const MessageRequest &request) = 0;
    // Shows the box without waiting for it; `answered` receives the button
    // pressed once it is closed. Destroying the returned handle closes a box
    // still open without calling `answered`. This default asks with show(),
    // answers at once and returns no handle.
    virtual std::unique_ptr<QObject> ask(const MessageRequest &request, std::function<void(MessageButton)> answered)
    {
        answered(show(request));
        return nullptr;
    }
};

} // namespace platform
