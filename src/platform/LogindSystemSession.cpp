/*
 * Combines logind and the desktop inhibitor. inhibitShutdown drops any earlier locks, asks logind
 * for a blocking and then a delaying inhibitor, then asks the desktop, and succeeds if either is
 * held. endSession checks the Can* answer before the power call and never lets polkit ask
 * interactively.
 */
#include "LogindSystemSession.h"

namespace platform {

namespace {

const QString InhibitWhat = QStringLiteral("shutdown:sleep");

bool mayTry(const QString &answer)
{
    // "challenge" means polkit would ask; without interaction it may still
    // allow it (an admin rule), so we try and report the refusal.
    return answer == QLatin1String("yes") || answer == QLatin1String("challenge");
}

} // namespace

LogindSystemSession::LogindSystemSession(const QString &who)
    : m_who(who), m_desktop(who)
{
}

bool LogindSystemSession::isSessionManagerReachable()
{
    return m_logind.isReachable();
}

bool LogindSystemSession::inhibitShutdown(const QString &reason)
{
    releaseInhibitors();
    // Tried in this order, so "delay" is taken only when "block" was refused. For example, block
    // refused and delay granted leaves m_logindMode at "delay". If both fail, the lock and the
    // mode both stay empty.
    for (const QString &mode : {QStringLiteral("block"), QStringLiteral("delay")}) {
        m_logindLock = m_logind.inhibit(InhibitWhat, m_who, reason, mode);
        if (m_logindLock.isHeld()) {
            m_logindMode = mode;
            break;
        }
    }
    const bool desktopHeld = m_desktop.inhibit(reason);
    return m_logindLock.isHeld() || desktopHeld;
}

void LogindSystemSession::releaseInhibitors()
{
    m_logindLock.release();
    m_logindMode.clear();
    m_desktop.release();
}

bool LogindSystemSession::hasInhibitors() const
{
    return m_logindLock.isHeld() || m_desktop.isHeld();
}

bool LogindSystemSession::endSession(PowerAction action, QString *errorText)
{
    const bool reboot = action == PowerAction::Reboot;
    const QString answer = reboot ? m_logind.canReboot(errorText) : m_logind.canPowerOff(errorText);
    // An empty answer means a D-Bus error, whose text askCan has already put into errorText.
    if (answer.isEmpty())
        return false;
    if (!mayTry(answer)) {
        if (errorText)
            *errorText = QStringLiteral("logind: %1 = %2").arg(reboot ? QStringLiteral("CanReboot")
                                                                      : QStringLiteral("CanPowerOff"),
                                                               answer);
        return false;
    }
    return reboot ? m_logind.reboot(false, errorText) : m_logind.powerOff(false, errorText);
}

} // namespace platform
