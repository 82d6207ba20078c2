#include "SingleInstance.h"

#include "PeerUid.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace scheduler::app {

namespace {

const char BufferProperty[] = "frameBuffer";

bool isOwnUser(const QLocalSocket &socket)
{
    const std::optional<uid_t> uid = peerUid(int(socket.socketDescriptor()));
    return uid && *uid == getuid();
}

std::optional<struct stat> folderInfo(const QString &folder)
{
    struct stat info{};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return info;
}

// A real folder (no link) of this user.
bool isOwnFolder(const QString &folder)
{
    const std::optional<struct stat> info = folderInfo(folder);
    return info && info->st_uid == ::getuid();
}

// ... that nobody else may enter.
bool isPrivateFolder(const QString &folder)
{
    const std::optional<struct stat> info = folderInfo(folder);
    return info && info->st_uid == ::getuid() && (info->st_mode & 0777) == 0700;
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent), m_folder(std::move(folder))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return runtime + QStringLiteral("/TbxScheduler");
    // Without a runtime folder: a folder of this user's own in the temporary
    // folder, its name fixed by the user id so that every start finds it.
    return QDir::tempPath() + QStringLiteral("/TbxScheduler-") + QString::number(::getuid());
}

QString SingleInstance::socketPath() const
{
    return m_folder + QStringLiteral("/instance.socket");
}

bool SingleInstance::claim(QString *errorText)
{
    if (!QDir().mkpath(m_folder)) {
        if (errorText)
            *errorText = QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(m_folder);
        return false;
    }
    if (!isOwnFolder(m_folder) || !QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || !isPrivateFolder(m_folder)) {
        // Another user made it first (or swapped in a link): its lock and
        // socket cannot be trusted, whatever its mode says.
        if (errorText) {
            *errorText = QStringLiteral("Der Ordner %1 gehört nicht diesem Benutzer oder ist auch anderen "
                                        "zugänglich. Setzen Sie die Umgebungsvariable XDG_RUNTIME_DIR auf einen "
                                        "eigenen Ordner (Rechte 0700), etwa /run/user/%2.")
                             .arg(m_folder, QString::number(::getuid()));
        }
        return false;
    }
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/instance.lock"));
    // Only a dead owner makes a lock stale; a running scheduler's lock never
    // ages out.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError && errorText)
            *errorText = QStringLiteral("Die Sperrdatei in %1 kann nicht angelegt werden.").arg(m_folder);
        m_lock.reset();
        return false;
    }
    // Holding the lock, any socket file left here belongs to a crashed process.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        if (errorText)
            *errorText = m_server->errorString();
        return true; // still the first instance, only unreachable for later starts
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!isOwnUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    QByteArray buffer = socket->property(BufferProperty).toByteArray() + socket->readAll();
    for (;;) {
        bool malformed = false;
        const std::optional<InstanceMessage> message = InstanceMessage::takeFrame(buffer, &malformed);
        if (malformed) {
            socket->abort();
            return;
        }
        if (!message)
            break;
        emit messageReceived(*message);
        if (socket->state() == QLocalSocket::ConnectedState) {
            socket->write(QByteArray(1, InstanceMessage::Ack));
            socket->flush();
        }
    }
    socket->setProperty(BufferProperty, buffer);
}

bool SingleInstance::send(const QString &folder, const InstanceMessage &message, bool waitForAnswer,
                          int connectMsecs, QString *errorText)
{
    const QString path = folder + QStringLiteral("/instance.socket");
    QLocalSocket socket;
    const QDeadlineTimer deadline(connectMsecs);
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(500))
            break;
        if (deadline.hasExpired()) {
            if (errorText)
                *errorText = socket.errorString();
            return false;
        }
        QThread::msleep(100);
    }
    if (!isOwnUser(socket)) {
        if (errorText)
            *errorText = QStringLiteral("Der laufende Scheduler gehört einem anderen Benutzer.");
        return false;
    }
    socket.write(message.encode());
    if (!socket.waitForBytesWritten(5000)) {
        if (errorText)
            *errorText = socket.errorString();
        return false;
    }
    if (waitForAnswer) {
        // The handler may be slow (a save on a busy disk); a dialog of the
        // running instance does not block it.
        const QDeadlineTimer answerDeadline(30000);
        while (socket.bytesAvailable() < 1 && !answerDeadline.hasExpired()) {
            if (!socket.waitForReadyRead(int(qMax<qint64>(1, answerDeadline.remainingTime()))))
                break;
        }
        if (socket.read(1) != QByteArray(1, InstanceMessage::Ack)) {
            if (errorText)
                *errorText = QStringLiteral("Der laufende Scheduler hat nicht geantwortet.");
            return false;
        }
    }
    socket.disconnectFromServer();
    return true;
}

} // namespace scheduler::app
