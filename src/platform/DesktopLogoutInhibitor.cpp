/*
 * Holds at most one desktop inhibitor at a time. m_via records which service granted it, alongside
 * the handle needed to drop it again: the portal's request path or the session manager's cookie.
 * inhibit() always releases first, then tries the portal and falls back to the session manager.
 * release() ends whichever is held and resets all three fields, and the destructor calls it so
 * that an inhibitor still held is released. Every D-Bus call blocks for up to CallTimeoutMs.
 */
#include "DesktopLogoutInhibitor.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace platform {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString PortalRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString GnomeService = QStringLiteral("org.gnome.SessionManager");
const QString GnomePath = QStringLiteral("/org/gnome/SessionManager");
const QString GnomeInterface = QStringLiteral("org.gnome.SessionManager");

// Both services use the same bits: 1 log-out, 4 suspend.
constexpr uint InhibitLogout = 1;
constexpr uint InhibitSuspend = 4;
constexpr int CallTimeoutMs = 5000;

} // namespace

DesktopLogoutInhibitor::DesktopLogoutInhibitor(QString appId, QDBusConnection bus)
    : m_appId(std::move(appId)), m_bus(std::move(bus))
{
}

DesktopLogoutInhibitor::~DesktopLogoutInhibitor()
{
    release();
}

bool DesktopLogoutInhibitor::inhibit(const QString &reason)
{
    release();
    // With no bus neither service can be asked, and the object stays not held after the release
    // above.
    if (!m_bus.isConnected())
        return false;
    return inhibitWithPortal(reason) || inhibitWithGnome(reason);
}

bool DesktopLogoutInhibitor::inhibitWithPortal(const QString &reason)
{
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, PortalInterface,
                                                       QStringLiteral("Inhibit"));
    const QVariantMap options{{QStringLiteral("reason"), reason}};
    // The empty first argument is the portal's parent-window identifier; the flags 1 | 4 = 5 ask
    // to hold off both log-out and suspend.
    call.setArguments({QString(), InhibitLogout | InhibitSuspend, options});
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    // The portal answers with a request object path, and the inhibitor lasts until that request is
    // closed, which is what release() does.
    m_portalRequest = qvariant_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
    if (m_portalRequest.isEmpty())
        return false;
    m_via = Via::Portal;
    return true;
}

bool DesktopLogoutInhibitor::inhibitWithGnome(const QString &reason)
{
    QDBusMessage call = QDBusMessage::createMethodCall(GnomeService, GnomePath, GnomeInterface,
                                                       QStringLiteral("Inhibit"));
    // uint(0) is the top-level window id, meaning none; the flags are the same value 5 as for the
    // portal.
    call.setArguments({m_appId, uint(0), reason, InhibitLogout | InhibitSuspend});
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    // The returned cookie identifies this inhibitor to Uninhibit in release().
    m_gnomeCookie = reply.arguments().value(0).toUInt();
    m_via = Via::GnomeSessionManager;
    return true;
}

void DesktopLogoutInhibitor::release()
{
    // The outcome is not examined: a service that went away has dropped the
    // inhibitor together with our connection's state.
    if (m_via == Via::Portal) {
        m_bus.call(QDBusMessage::createMethodCall(PortalService, m_portalRequest, PortalRequestInterface,
                                                  QStringLiteral("Close")),
                   QDBus::Block, CallTimeoutMs);
    } else if (m_via == Via::GnomeSessionManager) {
        QDBusMessage call = QDBusMessage::createMethodCall(GnomeService, GnomePath, GnomeInterface,
                                                           QStringLiteral("Uninhibit"));
        call.setArguments({m_gnomeCookie});
        m_bus.call(call, QDBus::Block, CallTimeoutMs);
    }
    // The fields are reset even when the call failed, so isHeld() reports false and a second
    // release() sends nothing.
    m_via = Via::None;
    m_portalRequest.clear();
    m_gnomeCookie = 0;
}

} // namespace platform
