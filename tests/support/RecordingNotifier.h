// A DesktopNotifier for tests: records every notification and answers as told.
#pragma once

#include "DesktopNotifier.h"

#include <QList>
#include <QPair>

class RecordingNotifier final : public platform::DesktopNotifier
{
public:
    bool notify(const QString &summary, const QString &body) override
    {
        notifications.append({summary, body});
        return reachable;
    }

    QList<QPair<QString, QString>> notifications; // summary, body
    bool reachable = true;
};
