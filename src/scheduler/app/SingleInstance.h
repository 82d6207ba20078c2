// One scheduler per user: the first start holds a lock and listens on a local socket; later starts hand their request to it.
#pragma once

#include "InstanceMessage.h"

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace scheduler::app {

// The folder ($XDG_RUNTIME_DIR/TbxScheduler, without that variable
// <temporary folder>/TbxScheduler-<uid>; mode 0700, owned by this user,
// checked at every claim) holds the lock
// "instance.lock" and the socket "instance.socket". The lock decides which
// process is the first; a lock or socket left by a crashed process is taken
// over. The socket accepts only this user's processes (file mode and
// SO_PEERCRED), and a sender checks the listener's user id the same way.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QString folder = defaultFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();
    const QString &folder() const { return m_folder; }
    QString socketPath() const;

    // True when this process is the first instance; it then listens for
    // requests. False when another holds the lock, or with `errorText` set
    // when the election could not take place.
    bool claim(QString *errorText = nullptr);

    // Hands `message` to the running instance, retrying the connection for
    // up to `connectMsecs` (it may hold the lock before it listens). With
    // `waitForAnswer` ("send") it returns once the request was handled.
    static bool send(const QString &folder, const InstanceMessage &message, bool waitForAnswer,
                     int connectMsecs = 5000, QString *errorText = nullptr);

signals:
    // Emitted while the sender waits; the request counts as handled when
    // the connected slots return.
    void messageReceived(const InstanceMessage &message);

private:
    void acceptConnections();
    void readFrom(QLocalSocket *socket);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace scheduler::app
