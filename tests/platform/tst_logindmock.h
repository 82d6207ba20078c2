// Test helper: drives a python3-dbusmock object (started by scripts/with-test-dbus or by the test) over D-Bus.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

// One mocked object: its methods can be replaced at run time (Python code
// run by the mock) and its call log read back.
class DBusMockObject final
{
public:
    DBusMockObject(QDBusConnection bus, QString service, QString path)
        : m_bus(std::move(bus)), m_service(std::move(service)), m_path(std::move(path)) {}

    QDBusMessage mockCall(const QString &method, const QVariantList &arguments = {}) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path,
                                                           QStringLiteral("org.freedesktop.DBus.Mock"), method);
        call.setArguments(arguments);
        return m_bus.call(call);
    }

    // Back to the state the template gave it, with an empty call log.
    bool reset() const
    {
        return mockCall(QStringLiteral("Reset")).type() == QDBusMessage::ReplyMessage
            && mockCall(QStringLiteral("ClearCalls")).type() == QDBusMessage::ReplyMessage;
    }

    bool addMethod(const QString &interface, const QString &name, const QString &inSig, const QString &outSig,
                   const QString &code) const
    {
        return mockCall(QStringLiteral("AddMethod"), {interface, name, inSig, outSig, code}).type()
            == QDBusMessage::ReplyMessage;
    }

    // The argument lists of every logged call of `method`.
    QList<QVariantList> callsOf(const QString &method) const
    {
        QList<QVariantList> calls;
        const QDBusMessage reply = mockCall(QStringLiteral("GetMethodCalls"), {method});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return calls;
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            qulonglong timestamp = 0;
            QVariantList arguments;
            list.beginStructure();
            list >> timestamp >> arguments;
            list.endStructure();
            for (QVariant &argument : arguments) {
                if (argument.userType() == qMetaTypeId<QDBusVariant>())
                    argument = argument.value<QDBusVariant>().variant();
            }
            calls.append(arguments);
        }
        list.endArray();
        return calls;
    }

private:
    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
};

// A generic dbusmock process on the session bus, for services that have
// no template (the inhibit portal, GNOME's session manager).
class SessionBusMock final
{
public:
    SessionBusMock(const QString &service, const QString &path, const QString &interface)
        : object(QDBusConnection::sessionBus(), service, path), m_service(service)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"), service, path,
                         interface});
    }
    ~SessionBusMock()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool waitUntilRegistered() const
    {
        auto *bus = QDBusConnection::sessionBus().interface();
        return bus && QTest::qWaitFor([&] { return bus->isServiceRegistered(m_service).value(); }, 10000);
    }

    DBusMockObject object;

private:
    QString m_service;
    QProcess m_process;
};

// The logind mock of scripts/with-test-dbus.
inline DBusMockObject logindMock()
{
    return DBusMockObject(QDBusConnection::systemBus(), QStringLiteral("org.freedesktop.login1"),
                          QStringLiteral("/org/freedesktop/login1"));
}

struct MockInhibitor
{
    QString what, who, why, mode;
};

// logind's ListInhibitors: what the mock holds right now.
inline QList<MockInhibitor> logindInhibitors()
{
    QList<MockInhibitor> inhibitors;
    const QDBusMessage reply = QDBusConnection::systemBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return inhibitors;
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        MockInhibitor inhibitor;
        uint uid = 0, pid = 0;
        list.beginStructure();
        list >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> uid >> pid;
        list.endStructure();
        inhibitors.append(inhibitor);
    }
    list.endArray();
    return inhibitors;
}

// Mock code for logind's Inhibit: refuses the modes listed in `refused`
// (a Python list literal) and otherwise hands out the write end of a pipe,
// keeping the read end so that the test can see the lock.
inline QString refusingInhibitCode(const QString &refused)
{
    return QStringLiteral(
               "if args[3] in %1:\n"
               "    raise dbus.exceptions.DBusException('Permission denied', "
               "name='org.freedesktop.DBus.Error.AccessDenied')\n"
               "r, w = os.pipe()\n"
               "ret = dbus.types.UnixFd(w)\n"
               "os.close(w)\n")
        .arg(refused);
}
