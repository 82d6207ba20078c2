// The values of the scheduler's settings dialog that the store keeps (section "FrmInfo").
#pragma once

#include <QString>

namespace scheduler::tasks {

struct SchedulerSettings
{
    int EdtDelay = 0;          // seconds between made-up runs at start-up, 0..3600
    int RadTouchMode = 0;      // 0 desktop, 1 touch
    bool ChkUseLogfile = false;
    bool ChkDebugLog = false;
    QString EdtLogfilePath;

    friend bool operator==(const SchedulerSettings &, const SchedulerSettings &) = default;
};

} // namespace scheduler::tasks
