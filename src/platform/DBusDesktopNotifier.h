// Desktop notifications through org.freedesktop.Notifications on the user's session bus.
#pragma once

#include "DesktopNotifier.h"

#include <QString>

namespace platform {

// The session bus is the one named by DBUS_SESSION_BUS_ADDRESS; without it
// (cron, systemd timers, ssh) the user's bus at $XDG_RUNTIME_DIR/bus or
// /run/user/<uid>/bus, when that socket exists: an unattended run then still
// reaches the desktop the user is logged in to.
class DBusDesktopNotifier final : public DesktopNotifier
{
public:
    // `appName`: shown by the notification service; `desktopEntry`: the
    // launcher's id without ".desktop", for the program's icon.
    DBusDesktopNotifier(QString appName, QString desktopEntry);

    bool notify(const QString &summary, const QString &body) override;

    // The address tried when DBUS_SESSION_BUS_ADDRESS is not set; empty
    // when there is no such socket.
    static QString fallbackSessionBusAddress();

private:
    QString m_appName;
    QString m_desktopEntry;
};

} // namespace platform
