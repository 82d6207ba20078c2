// RunSystem of the program: shutdown block and power-off through the system helpers, "open" through xdg-open.
#pragma once

#include "RunSystem.h"

namespace platform { class SystemHelpers; }

namespace backup::run {

class SessionRunSystem final : public RunSystem
{
public:
    explicit SessionRunSystem(platform::SystemHelpers &helpers);

    bool logindReachable() override;
    void SetShutdownBlockReason(const QString &reason) override;
    void ClearShutdownBlockReason() override;
    bool powerOffOrRestart(QString *errorText = nullptr) override;
    void OpenDocument(const QString &path) override;

private:
    platform::SystemHelpers &m_helpers;
};

} // namespace backup::run
