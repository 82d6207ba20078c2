// The system session on Linux: logind on the system bus plus the desktop's log-out inhibitor.
#pragma once

#include "DesktopLogoutInhibitor.h"
#include "LogindInhibitLock.h"
#include "LogindManager.h"
#include "SystemSession.h"

namespace platform {

// A shutdown block is two inhibitors: logind's for shutdown and sleep (mode
// "block"; polkit refuses that outside an active session, and then "delay"
// at least gives us logind's grace period), and the desktop's for log-out
// and suspend. Either may be missing; both are released together.
class LogindSystemSession final : public SystemSession
{
public:
    // `who` names the program in the inhibitor lists ("Sarvento").
    explicit LogindSystemSession(const QString &who);

    bool isSessionManagerReachable() override;
    bool inhibitShutdown(const QString &reason) override;
    void releaseInhibitors() override;
    bool hasInhibitors() const override;
    bool endSession(PowerAction action, QString *errorText) override;

    // What is held right now, for diagnostics and tests.
    const LogindInhibitLock &logindLock() const { return m_logindLock; }
    QString logindMode() const { return m_logindMode; }
    DesktopLogoutInhibitor::Via desktopInhibitor() const { return m_desktop.via(); }

private:
    QString m_who;
    LogindManager m_logind;
    DesktopLogoutInhibitor m_desktop;
    LogindInhibitLock m_logindLock;
    QString m_logindMode;
};

} // namespace platform
