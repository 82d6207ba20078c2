/*
 * Passes logind's shutdown announcement on as a signal, and takes or releases one delay inhibitor
 * on request.
 */
#include "ShutdownDelayWatch.h"

#include "LogoffTasks.h"

namespace scheduler::app {

ShutdownDelayWatch::ShutdownDelayWatch(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_logind(std::move(bus))
{
    connect(&m_logind, &platform::LogindManager::prepareForShutdown, this, [this](bool starting) {
        if (starting)
            emit shutdownStarting();
    });
}

bool ShutdownDelayWatch::start()
{
    return m_logind.isReachable() && m_logind.watchShutdown();
}

void ShutdownDelayWatch::setHeld(bool held)
{
    // Asking for the state already in place does nothing, so a second inhibitor is never taken.
    if (held == m_lock.isHeld())
        return;
    if (!held) {
        m_lock.release();
        return;
    }
    m_lock = m_logind.inhibit(QStringLiteral("shutdown"), QStringLiteral("TbxScheduler"), LogoffTasks::BlockReason,
                              QStringLiteral("delay"));
}

} // namespace scheduler::app
