// A progress sink that shows nothing: for runs without a window, the benchmark and tests.
#pragma once

#include "CopyProgress.h"

namespace backup::engine {

// Cancelling is possible through requestCancel(), e.g. from a signal handler
// or a test that wants to stop a run after N files.
class SilentCopyProgress final : public CopyProgress
{
public:
    void SetActionText(const QString &text) override { m_actionText = text; }
    void CopyPhaseStarted(int, const CopyCounters &) override {}
    void ShowFileProgress(int, const QString &, int, qint64, const CopyCounters &) override {}
    void LogError(const QString &) override {}
    bool CancelRequested() const override { return m_cancel; }

    void requestCancel() { m_cancel = true; }
    QString actionText() const { return m_actionText; }

private:
    bool m_cancel = false;
    QString m_actionText;
};

} // namespace backup::engine
