// Records what a backup run asks of the session (block reason, power-off, opening a document) and answers as told.
#pragma once

#include "RunSystem.h"

#include <QStringList>

// Header only: the backup tests that link the run layer include it.
class RecordingRunSystem final : public backup::run::RunSystem
{
public:
    bool logindReachable() override { return true; }
    void SetShutdownBlockReason(const QString &reason) override { calls << QStringLiteral("block ") + reason; }
    void ClearShutdownBlockReason() override { calls << QStringLiteral("unblock"); }
    bool powerOffOrRestart(QString *errorText) override
    {
        calls << QStringLiteral("poweroff");
        if (!powerOffRefusal.isEmpty() && errorText)
            *errorText = powerOffRefusal;
        return powerOffRefusal.isEmpty();
    }
    void OpenDocument(const QString &path) override { calls << QStringLiteral("open ") + path; }

    QStringList calls;
    QString powerOffRefusal; // empty: power-off succeeds
};
