// Client of systemd-logind's manager object on the system bus: inhibitors, power-off, shutdown signal.
#pragma once

#include "LogindInhibitLock.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace platform {

// Every call blocks for at most a few seconds and reports D-Bus errors as
// text, never as an exception. The bus is the one DBUS_SYSTEM_BUS_ADDRESS
// names, so tests point it at a mocked logind.
class LogindManager final : public QObject
{
    Q_OBJECT

public:
    explicit LogindManager(QDBusConnection bus = QDBusConnection::systemBus(), QObject *parent = nullptr);

    // logind answers on the bus.
    bool isReachable() const;

    // Inhibit(what, who, why, mode): what is a colon list such as
    // "shutdown:sleep", mode "block" or "delay". An empty lock on failure.
    LogindInhibitLock inhibit(const QString &what, const QString &who, const QString &why, const QString &mode,
                              QString *errorText = nullptr) const;

    // "yes", "no", "challenge" or "na"; empty on a D-Bus error.
    QString canPowerOff(QString *errorText = nullptr) const;
    QString canReboot(QString *errorText = nullptr) const;
    bool powerOff(bool interactive, QString *errorText = nullptr) const;
    bool reboot(bool interactive, QString *errorText = nullptr) const;

    // Listens for PrepareForShutdown; true when the connection was made.
    bool watchShutdown();

signals:
    // true: the system is about to shut down (delay inhibitors are honoured
    // until they are released); false: a shutdown was cancelled.
    void prepareForShutdown(bool starting);

private:
    QString askCan(const QString &method, QString *errorText) const;
    bool callAction(const QString &method, bool interactive, QString *errorText) const;

    QDBusConnection m_bus;
};

} // namespace platform
