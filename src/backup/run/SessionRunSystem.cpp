/*
 * Forwards each RunSystem call to the SystemHelpers it was given, which must outlive it; only
 * power-off adds logic of its own.
 */
#include "SessionRunSystem.h"

#include "ShellOpen.h"
#include "SystemHelpers.h"

#include <QFileInfo>

namespace backup::run {

SessionRunSystem::SessionRunSystem(platform::SystemHelpers &helpers) : m_helpers(helpers)
{
}

bool SessionRunSystem::logindReachable()
{
    return m_helpers.logindReachable();
}

void SessionRunSystem::SetShutdownBlockReason(const QString &reason)
{
    m_helpers.SetShutdownBlockReason(reason);
}

void SessionRunSystem::ClearShutdownBlockReason()
{
    m_helpers.ClearShutdownBlockReason();
}

bool SessionRunSystem::powerOffOrRestart(QString *errorText)
{
    // Always asks for a shutdown. The helpers' last error is fetched only on failure, and only
    // when the caller passed somewhere to put it.
    const bool ok = m_helpers.powerOffOrRestart(platform::SystemHelpers::ExitShutdown);
    if (!ok && errorText)
        *errorText = m_helpers.lastError();
    return ok;
}

void SessionRunSystem::OpenDocument(const QString &path)
{
    // Opening is a courtesy: a desktop without a text viewer is no error.
    platform::ShellOpen::openWithDesktop(path, QFileInfo(path).absolutePath());
}

} // namespace backup::run
