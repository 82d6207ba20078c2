// logind's shutdown announcement, and a "delay" inhibitor that gives the log-off tasks time to start.
#pragma once

#include "LogindInhibitLock.h"
#include "LogindManager.h"

#include <QObject>

namespace scheduler::app {

// logind waits for delay inhibitors (up to its InhibitDelayMaxSec) after
// PrepareForShutdown(true); the scheduler holds one only while active
// log-off tasks are pending and releases it once they have started.
class ShutdownDelayWatch final : public QObject
{
    Q_OBJECT

public:
    explicit ShutdownDelayWatch(QDBusConnection bus = QDBusConnection::systemBus(), QObject *parent = nullptr);

    // Starts listening; false when logind cannot be reached.
    bool start();
    // Takes or releases the delay inhibitor.
    void setHeld(bool held);
    bool isHeld() const { return m_lock.isHeld(); }

signals:
    void shutdownStarting();

private:
    platform::LogindManager m_logind;
    platform::LogindInhibitLock m_lock;
};

} // namespace scheduler::app
