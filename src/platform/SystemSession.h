// The session and power services that the system helpers use, behind an interface for callers' tests.
#pragma once

#include <QString>

namespace platform {

class SystemSession
{
public:
    enum class PowerAction { PowerOff, Reboot };

    virtual ~SystemSession() = default;

    // The system's session manager (logind) answers.
    virtual bool isSessionManagerReachable() = 0;
    // Replaces any held inhibitors by new ones for shutdown, sleep and
    // log-out with `reason`; true when at least one was granted.
    virtual bool inhibitShutdown(const QString &reason) = 0;
    virtual void releaseInhibitors() = 0;
    virtual bool hasInhibitors() const = 0;
    // Ends the session as asked; false with the reason in `errorText` when
    // the system refused or could not be asked.
    virtual bool endSession(PowerAction action, QString *errorText) = 0;
};

} // namespace platform
