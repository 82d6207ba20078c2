/*
 * Sends blocking method calls to logind's manager object through managerCall and turns each reply
 * into a result through failed, which fills errorText for any reply that is not a method return.
 * inhibit turns the returned descriptor into a LogindInhibitLock, and askCan returns the first
 * reply argument as text. callAction passes only the interactive flag. watchShutdown forwards the
 * PrepareForShutdown bus signal to this class's own signal.
 */
#include "LogindManager.h"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

namespace platform {

namespace {

const QString Service = QStringLiteral("org.freedesktop.login1");
const QString Path = QStringLiteral("/org/freedesktop/login1");
const QString Interface = QStringLiteral("org.freedesktop.login1.Manager");
// logind answers at once; a bus that hangs must not freeze the program long.
constexpr int CallTimeoutMs = 5000;

QDBusMessage managerCall(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, Interface, method);
    message.setArguments(arguments);
    return message;
}

// The error text is "name: message", or the name alone when there is no message. For example,
// AccessDenied with "Permission denied" gives "org.freedesktop.DBus.Error.AccessDenied: Permission
// denied". A reply with no name at all gets the Disconnected name, so errorText is never left
// empty.
bool failed(const QDBusMessage &reply, QString *errorText)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return false;
    if (errorText) {
        *errorText = reply.errorMessage().isEmpty() ? reply.errorName()
                                                    : reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        if (errorText->isEmpty())
            *errorText = QStringLiteral("org.freedesktop.DBus.Error.Disconnected");
    }
    return true;
}

} // namespace

LogindManager::LogindManager(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

bool LogindManager::isReachable() const
{
    if (!m_bus.isConnected())
        return false;
    // Ping goes to the standard Peer interface on logind's path, so any reply shows the service
    // answers without touching its manager interface.
    const QDBusMessage ping = QDBusMessage::createMethodCall(Service, Path, QStringLiteral("org.freedesktop.DBus.Peer"),
                                                             QStringLiteral("Ping"));
    return m_bus.call(ping, QDBus::Block, CallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

LogindInhibitLock LogindManager::inhibit(const QString &what, const QString &who, const QString &why,
                                         const QString &mode, QString *errorText) const
{
    const QDBusMessage reply = m_bus.call(managerCall(QStringLiteral("Inhibit"), {what, who, why, mode}),
                                          QDBus::Block, CallTimeoutMs);
    if (failed(reply, errorText))
        return {};
    // A missing first argument, or one of another type, gives an invalid descriptor.
    const QDBusUnixFileDescriptor fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().value(0));
    if (!fd.isValid()) {
        if (errorText)
            *errorText = QStringLiteral("logind returned no inhibitor descriptor");
        return {};
    }
    // The message and `fd` close their own copies when they go out of scope.
    return LogindInhibitLock::fromDescriptor(fd.fileDescriptor());
}

QString LogindManager::askCan(const QString &method, QString *errorText) const
{
    const QDBusMessage reply = m_bus.call(managerCall(method), QDBus::Block, CallTimeoutMs);
    if (failed(reply, errorText))
        return {};
    // The answer is the reply's first argument. A reply with none gives an empty string, the same
    // as a D-Bus error.
    return reply.arguments().value(0).toString();
}

bool LogindManager::callAction(const QString &method, bool interactive, QString *errorText) const
{
    const QDBusMessage reply = m_bus.call(managerCall(method, {interactive}), QDBus::Block, CallTimeoutMs);
    return !failed(reply, errorText);
}

QString LogindManager::canPowerOff(QString *errorText) const
{
    return askCan(QStringLiteral("CanPowerOff"), errorText);
}

QString LogindManager::canReboot(QString *errorText) const
{
    return askCan(QStringLiteral("CanReboot"), errorText);
}

bool LogindManager::powerOff(bool interactive, QString *errorText) const
{
    return callAction(QStringLiteral("PowerOff"), interactive, errorText);
}

bool LogindManager::reboot(bool interactive, QString *errorText) const
{
    return callAction(QStringLiteral("Reboot"), interactive, errorText);
}

bool LogindManager::watchShutdown()
{
    return m_bus.connect(Service, Path, Interface, QStringLiteral("PrepareForShutdown"), this,
                         SIGNAL(prepareForShutdown(bool)));
}

} // namespace platform
