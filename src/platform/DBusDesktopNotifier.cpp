/*
 * Sends one desktop notification per notify() call as a blocking D-Bus call. The session bus comes
 * from the environment or, failing that, from the user's runtime folder.
 * fallbackSessionBusAddress() hands out only a socket this user owns. An empty address yields an
 * unconnected bus, so notify() then returns false without calling anything.
 */
#include "DBusDesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QVariantMap>

#include <unistd.h>

namespace platform {

namespace {

constexpr int CallTimeoutMs = 5000;

QDBusConnection sessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return QDBusConnection::sessionBus();
    const QString address = DBusDesktopNotifier::fallbackSessionBusAddress();
    if (address.isEmpty())
        return QDBusConnection(QString());
    // Qt returns an existing connection with the same name, so repeated notifications share one
    // connection.
    return QDBusConnection::connectToBus(address, QStringLiteral("sarvento-notifications"));
}

} // namespace

DBusDesktopNotifier::DBusDesktopNotifier(QString appName, QString desktopEntry)
    : m_appName(std::move(appName))
    , m_desktopEntry(std::move(desktopEntry))
{
}

QString DBusDesktopNotifier::fallbackSessionBusAddress()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // getuid gives the real user, so uid 1000 gives /run/user/1000.
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/%1").arg(getuid());
    const QString socket = runtime + QStringLiteral("/bus");
    // Only a socket owned by this user: never talk to another user's session.
    const QFileInfo info(socket);
    if (!info.exists() || info.ownerId() != getuid())
        return {};
    return QStringLiteral("unix:path=") + socket;
}

bool DBusDesktopNotifier::notify(const QString &summary, const QString &body)
{
    QDBusConnection bus = sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), m_desktopEntry);
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2))); // critical: stays until read
    // The arguments follow the Notify order: app name, replaces-id 0 for a new notification, icon,
    // summary, body, no actions, hints, and an expire timeout of -1 that leaves the timing to the
    // server.
    call << m_appName << uint(0) << m_desktopEntry << summary << body << QStringList() << hints << int(-1);
    const QDBusMessage reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    // Only a proper reply counts; an error reply or a timeout after CallTimeoutMs gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace platform
