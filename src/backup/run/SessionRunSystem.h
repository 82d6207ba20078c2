// RunSystem of the program: shutdown block and power-off through the system helpers, "open" through xdg-open.
#pragma once

#include "RunSystem.h"

class SystemHelpers;

class SessionRunSystem final : public RunSystem
{
public:
    explicit SessionRunSystem(SystemHelpers &helpers);

    bool logindReachable() override;
    void SetShutdownBlockReason(const QString &reason) override;
    void ClearShutdownBlockReason() override;
    bool powerOffOrRestart(QString *errorText = nullptr) override;
    void OpenDocument(const QString &path) override;

private:
    SystemHelpers &m_helpers;
};
