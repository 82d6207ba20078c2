// A desktop notification (a message that pops up in the session and stays in its list): interface of the service.
#pragma once

#include <QString>

namespace platform {

class DesktopNotifier
{
public:
    virtual ~DesktopNotifier() = default;
    // Shows a notification with a heading and a text; false when no desktop
    // session could take it (no session bus, no notification service). Never
    // waits long and never fails loudly: a notification is an extra.
    virtual bool notify(const QString &summary, const QString &body) = 0;
};

} // namespace platform
