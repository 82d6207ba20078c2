// The session and desktop services a backup run touches: shutdown block, power-off, opening the report.
#pragma once

#include <QString>

namespace backup::run {

// Behind an interface so that runs can be tested without logind, a session
// manager or a desktop; the program uses SessionRunSystem.
class RunSystem
{
public:
    virtual ~RunSystem() = default;
    // Whether the session services are reachable (logind); the block reason
    // is only set and cleared then.
    virtual bool logindReachable() = 0;
    virtual void SetShutdownBlockReason(const QString &reason) = 0;
    virtual void ClearShutdownBlockReason() = 0;
    // Powers the machine off; false when that was refused or impossible,
    // with the system's reason in `errorText` (if given).
    virtual bool powerOffOrRestart(QString *errorText = nullptr) = 0;
    // The desktop's "open" of a file; failures are silent.
    virtual void OpenDocument(const QString &path) = 0;
};

} // namespace backup::run
