/*
 * Wraps the session interface and message boxes for the end-of-session services. The constructor
 * fills unset hooks with defaults, so later calls invoke them without a null check.
 * SetShutdownBlockReason and ClearShutdownBlockReason share m_reason and m_blockUnavailable: after
 * a set that showed an error box, the following clear shows one too and then resets the flag.
 * powerOffOrRestart leaves its failure text in m_lastError for lastError().
 */
#include "SystemHelpers.h"

#include "ShellOpen.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform {

namespace {

QString truncatedReason(const QString &reason)
{
    if (reason.size() <= SystemHelpers::MaxReasonLength)
        return reason;
    // Example: for a 300-unit reason whose unit at index 254 is a high surrogate, 254 units are
    // kept, so the whole pair is dropped rather than split.
    int length = SystemHelpers::MaxReasonLength;
    // Never leave half of a surrogate pair at the end.
    if (reason.at(length - 1).isHighSurrogate())
        --length;
    return reason.left(length);
}

QString versionLimitText(const QString &homepage)
{
    return QStringLiteral("Diese Programmversion ist nicht für den Betrieb unter dem von Ihnen eingesetzten "
                          "Betriebssystem geeignet.\r\rBitte wenden Sie sich an den Hersteller, um eine "
                          "aktualisierte Programmversion zu beziehen.\r\rMöchten Sie nun die Homepage des "
                          "Herstellers (")
        + homepage + QStringLiteral(") aufrufen, um nach einer neuen Version zu suchen?");
}

} // namespace

SystemHelpers::SystemHelpers(SystemSession &session, MessageService &messages, Hooks hooks)
    : m_session(session), m_messages(messages), m_hooks(std::move(hooks))
{
    if (!m_hooks.openAddress)
        m_hooks.openAddress = [](const QString &address) { ShellOpen::openWithDesktop(address, QString()); };
    if (!m_hooks.requestExit) {
        m_hooks.requestExit = [] {
            if (auto *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        };
    }
}

QString SystemHelpers::makerHomepage()
{
    return QStringLiteral("https://www.tembrix.de");
}

bool SystemHelpers::logindReachable()
{
    return m_session.isSessionManagerReachable();
}

bool SystemHelpers::IsOSVersionSupported(int AMajor, int AMinor, bool AShowMessage, bool ATerminate)
{
    // An unset hook gives a null version, which passes. Example with limit 10.0: running 9.5 or
    // 10.0 passes, while 10.1 or 11.0 fails and leads to the message and exit request.
    const QVersionNumber running = m_hooks.systemVersion ? m_hooks.systemVersion() : QVersionNumber();
    if (running.isNull() || running.majorVersion() < AMajor
        || (running.majorVersion() == AMajor && running.minorVersion() <= AMinor))
        return true;

    if (AShowMessage) {
        MessageRequest request;
        request.text = versionLimitText(makerHomepage());
        request.kind = MessageKind::Error;
        request.buttons = MessageButton::Yes | MessageButton::No;
        if (m_messages.show(request) == MessageButton::Yes)
            m_hooks.openAddress(makerHomepage());
    }
    if (ATerminate)
        m_hooks.requestExit();
    return false;
}

void SystemHelpers::SetShutdownBlockReason(const QString &AReason)
{
    m_reason = truncatedReason(AReason);
    // The error box is for a system whose session manager answers but where
    // no inhibitor at all could be had; without logind there is nothing to
    // complain about.
    m_blockUnavailable = !m_session.inhibitShutdown(m_reason) && m_session.isSessionManagerReachable();
    if (m_blockUnavailable)
        showError(QStringLiteral("Funktion ShutdownBlockReasonCreate oder user32.dll nicht gefunden!"));
}

void SystemHelpers::ClearShutdownBlockReason()
{
    m_session.releaseInhibitors();
    m_reason.clear();
    if (m_blockUnavailable)
        showError(QStringLiteral("Funktion ShutdownBlockReasonDestroy oder user32.dll nicht gefunden!"));
    m_blockUnavailable = false;
}

bool SystemHelpers::powerOffOrRestart(unsigned AFlags)
{
    // Cleared first so a text from an earlier failed call does not survive a later success.
    m_lastError.clear();
    SystemSession::PowerAction action;
    // Reboot is tested first, so ExitReboot | ExitShutdown (0x3) restarts; 0, or flags with none
    // of the three bits, fail with the log-off text.
    if (AFlags & ExitReboot)
        action = SystemSession::PowerAction::Reboot;
    else if (AFlags & (ExitShutdown | ExitPowerOff))
        action = SystemSession::PowerAction::PowerOff;
    else {
        m_lastError = QStringLiteral("log-off alone is not supported");
        return false;
    }
    return m_session.endSession(action, &m_lastError);
}

void SystemHelpers::showError(const QString &text)
{
    MessageRequest request;
    request.text = text;
    request.kind = MessageKind::Error;
    request.buttons = MessageButton::Ok;
    m_messages.show(request);
}

} // namespace platform
