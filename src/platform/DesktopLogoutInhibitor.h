// The desktop's own log-out inhibitor on the session bus: the inhibit portal, else GNOME's session manager.
#pragma once

#include <QDBusConnection>
#include <QString>

namespace platform {

// A logind inhibitor does not stop the desktop from ending the session;
// this one makes the desktop ask (or refuse) before logging out or
// suspending while a reason is held.
class DesktopLogoutInhibitor final
{
public:
    enum class Via { None, Portal, GnomeSessionManager };

    // `appId` names the program to the desktop ("Sarvento").
    explicit DesktopLogoutInhibitor(QString appId, QDBusConnection bus = QDBusConnection::sessionBus());
    ~DesktopLogoutInhibitor();
    DesktopLogoutInhibitor(const DesktopLogoutInhibitor &) = delete;
    DesktopLogoutInhibitor &operator=(const DesktopLogoutInhibitor &) = delete;

    // Releases a held inhibitor first; true when one of the two services
    // accepted the new one.
    bool inhibit(const QString &reason);
    void release();

    bool isHeld() const { return m_via != Via::None; }
    Via via() const { return m_via; }

private:
    bool inhibitWithPortal(const QString &reason);
    bool inhibitWithGnome(const QString &reason);

    QString m_appId;
    QDBusConnection m_bus;
    Via m_via = Via::None;
    QString m_portalRequest; // object path of the portal's request
    quint32 m_gnomeCookie = 0;
};

} // namespace platform
