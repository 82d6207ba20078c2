// System services around the end of a session: session-manager test, version limit, shutdown block reason, power-off.
#pragma once

#include "MessageService.h"
#include "SystemSession.h"

#include <QString>
#include <QVersionNumber>

#include <functional>

namespace platform {

// The block-reason calls are meant for callers that asked logindReachable()
// first, which on Linux means "logind is reachable".
class SystemHelpers final
{
public:
    struct Hooks
    {
        // The running system's version for the version limit; unset (or
        // empty) means no limit applies, which is the case on Linux.
        std::function<QVersionNumber()> systemVersion;
        // Opens the maker's home page; unset: xdg-open.
        std::function<void(const QString &address)> openAddress;
        // Asks the program to end; unset: QCoreApplication::exit(0) once the
        // event loop runs.
        std::function<void()> requestExit;
    };

    // Windows' session-end flags that powerOffOrRestart understands.
    static constexpr unsigned ExitShutdown = 0x1;
    static constexpr unsigned ExitReboot = 0x2;
    static constexpr unsigned ExitPowerOff = 0x8;
    // Longer reasons are cut to this many UTF-16 units.
    static constexpr int MaxReasonLength = 255;

    SystemHelpers(SystemSession &session, MessageService &messages, Hooks hooks = {});

    static QString makerHomepage();

    bool logindReachable();
    // True when the running system is not newer than AMajor.AMinor;
    // otherwise the optional message (Yes opens the home page) and exit request.
    bool IsOSVersionSupported(int AMajor, int AMinor, bool AShowMessage, bool ATerminate);

    // Holds shutdown, sleep and log-out inhibitors with the reason until
    // ClearShutdownBlockReason(); a second call replaces the reason.
    void SetShutdownBlockReason(const QString &AReason);
    void ClearShutdownBlockReason();
    // The reason held right now (empty when none), so that a window can
    // refuse the end of an X11 session while it is set.
    QString shutdownBlockReason() const { return m_reason; }

    // AFlags: ExitShutdown or ExitPowerOff power the machine off, ExitReboot
    // restarts it (logind, without asking for a password). Log-off alone is
    // not offered. False when the system refused; lastError() tells why.
    bool powerOffOrRestart(unsigned AFlags);
    QString lastError() const { return m_lastError; }

private:
    void showError(const QString &text);

    SystemSession &m_session;
    MessageService &m_messages;
    Hooks m_hooks;
    QString m_reason;
    bool m_blockUnavailable = false;
    QString m_lastError;
};

} // namespace platform
