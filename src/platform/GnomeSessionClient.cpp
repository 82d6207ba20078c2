/*
 * Talks to GNOME's session manager over D-Bus. registerClient calls RegisterClient, keeps the
 * returned client object path and connects four of that object's signals to this class's own
 * signals. respond sends EndSessionResponse on that path, and unregisterClient undoes the
 * connections and calls UnregisterClient. A non-empty m_clientPath is the only registered state,
 * so each method checks it first and the destructor can call unregisterClient unconditionally.
 */
#include "GnomeSessionClient.h"

#include <QDBusMessage>
#include <QDBusObjectPath>

#include <array>

namespace platform {

namespace {

const QString Service = QStringLiteral("org.gnome.SessionManager");
const QString Path = QStringLiteral("/org/gnome/SessionManager");
const QString Interface = QStringLiteral("org.gnome.SessionManager");
const QString ClientInterface = QStringLiteral("org.gnome.SessionManager.ClientPrivate");
const char StartupIdVariable[] = "DESKTOP_AUTOSTART_ID";
constexpr int CallTimeoutMs = 5000;
constexpr int UnregisterTimeoutMs = 1000;

// The client object's signals and the signals of this class they feed.
struct ClientSignal
{
    const char *member;
    const char *signal;
};
// One table serves both listen and unregisterClient, so connect and disconnect name the same four
// signals.
std::array<ClientSignal, 4> clientSignals()
{
    return {{
        {"QueryEndSession", SIGNAL(queryEndSession(uint))},
        {"EndSession", SIGNAL(endSession(uint))},
        {"CancelEndSession", SIGNAL(cancelEndSession())},
        {"Stop", SIGNAL(stop())},
    }};
}

// A failed call whose reply names no error is reported as NoReply, so errorText never ends up
// empty.
QString replyError(const QDBusMessage &reply)
{
    return reply.errorName().isEmpty() ? QStringLiteral("org.freedesktop.DBus.Error.NoReply") : reply.errorName();
}

} // namespace

GnomeSessionClient::GnomeSessionClient(QString appId, QDBusConnection bus, QObject *parent)
    : QObject(parent), m_appId(std::move(appId)), m_bus(std::move(bus))
{
}

GnomeSessionClient::~GnomeSessionClient()
{
    unregisterClient();
}

bool GnomeSessionClient::registerClient(QString *errorText)
{
    if (isRegistered())
        return true;
    if (!m_bus.isConnected()) {
        if (errorText)
            *errorText = QStringLiteral("org.freedesktop.DBus.Error.Disconnected");
        return false;
    }
    const QString startupId = qEnvironmentVariable(StartupIdVariable);
    // Removed before the call, so the id is gone from the environment even when registration
    // fails.
    qunsetenv(StartupIdVariable);
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("RegisterClient"));
    call.setArguments({m_appId, startupId});
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        if (errorText)
            *errorText = replyError(reply);
        return false;
    }
    // A reply whose first argument is not an object path yields an empty path, which the next
    // check rejects.
    m_clientPath = qvariant_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
    // An empty path or a failed signal connection counts as a malformed reply, and clearing the
    // path keeps isRegistered false.
    if (m_clientPath.isEmpty() || !listen()) {
        if (errorText)
            *errorText = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
        m_clientPath.clear();
        return false;
    }
    return true;
}

bool GnomeSessionClient::listen()
{
    for (const ClientSignal &entry : clientSignals()) {
        if (!m_bus.connect(Service, m_clientPath, ClientInterface, QString::fromLatin1(entry.member), this,
                           entry.signal))
            return false;
    }
    return true;
}

void GnomeSessionClient::unregisterClient()
{
    if (!isRegistered())
        return;
    for (const ClientSignal &entry : clientSignals())
        m_bus.disconnect(Service, m_clientPath, ClientInterface, QString::fromLatin1(entry.member), this, entry.signal);
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("UnregisterClient"));
    call.setArguments({QVariant::fromValue(QDBusObjectPath(m_clientPath))});
    // Awaited briefly, so that the call leaves before the program ends; a
    // session manager that is gone already answers at once with an error.
    m_bus.call(call, QDBus::Block, UnregisterTimeoutMs);
    // Cleared last, since the disconnects and the call above still need the path.
    m_clientPath.clear();
}

void GnomeSessionClient::respond(bool mayEnd, const QString &reason)
{
    if (!isRegistered())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, m_clientPath, ClientInterface,
                                                       QStringLiteral("EndSessionResponse"));
    // The reason is sent only with a refusal; an agreeing answer carries an empty text.
    call.setArguments({mayEnd, mayEnd ? QString() : reason});
    // Sent without waiting: the session manager may be busy ending the session.
    m_bus.send(call);
}

} // namespace platform
