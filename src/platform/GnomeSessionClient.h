// A client of GNOME's session manager on the session bus: registration and the end-of-session conversation.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace platform {

// After RegisterClient the session manager talks to the program through its
// private client object: QueryEndSession asks whether the session may end
// (answered with respond()), EndSession announces the end (answered with
// respond(true) once the program is ready), Stop asks the program to quit.
// Without a GNOME session manager registration fails and nothing is heard.
class GnomeSessionClient final : public QObject
{
    Q_OBJECT

public:
    // `appId` names the program to the session manager ("TbxScheduler").
    explicit GnomeSessionClient(QString appId, QDBusConnection bus = QDBusConnection::sessionBus(),
                                QObject *parent = nullptr);
    ~GnomeSessionClient() override;
    GnomeSessionClient(const GnomeSessionClient &) = delete;
    GnomeSessionClient &operator=(const GnomeSessionClient &) = delete;

    // Registers with the start-up id the session manager gave through
    // DESKTOP_AUTOSTART_ID (then removed from the environment, so that the
    // programs this one starts do not claim it) and listens on the client
    // object. False when no session manager answered.
    bool registerClient(QString *errorText = nullptr);
    // Leaves the session manager's list; also done on destruction.
    void unregisterClient();
    bool isRegistered() const { return !m_clientPath.isEmpty(); }
    // The object path of this client, empty before registration.
    const QString &clientPath() const { return m_clientPath; }

    // EndSessionResponse: whether the session may end, and if not, why (the
    // text the desktop shows in its list of programs holding the log-out).
    void respond(bool mayEnd, const QString &reason = QString());

signals:
    void queryEndSession(uint flags);
    void endSession(uint flags);
    void cancelEndSession();
    void stop();

private:
    bool listen();

    QString m_appId;
    QDBusConnection m_bus;
    QString m_clientPath;
};

} // namespace platform
