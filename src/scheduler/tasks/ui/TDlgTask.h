// The task editor "Geplante Aufgabe": what to start, the schedule of each of the seven kinds, confirmation, remark, statistics.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
namespace platform { class FileDialogService; }
namespace scheduler::tasks { class TTask; }
namespace shared { class Clock; }

namespace scheduler::tasks::ui {

namespace Ui {
class TDlgTask;
}

// Edits one task in place: the task is written only when OK is pressed,
// and then its next run is planned afresh (Reset). OK is always accepted.
class TDlgTask final : public QDialog
{
    Q_OBJECT
public:
    struct Services
    {
        const shared::Clock &clock;
        platform::FileDialogService &dialogs;
        std::function<void(int helpContext)> showHelp; // unset: the help button is disabled
    };

    static constexpr int DialogHelpContext = 1;

    explicit TDlgTask(const Services &services, QWidget *parent = nullptr);
    ~TDlgTask() override;

    // Fills the controls from the task; a task without a name is named "Neue Aufgabe".
    void SetTask(TTask *task);
    TTask *Task() const { return m_task; }
    // The user changed a value since the controls were filled.
    bool Modified() const { return m_modified; }
    void SetModified(bool value = true) { m_modified = value; }

    void BtnCmdClick();
    void BtnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CbxExecChange(int index);
    void RadMonthlyClick();
    void connectModified();
    void LoadFromTask();
    void SaveToTask();
    void showKindPanel(int kind);
    void ShowMinutelyPanel();
    void ShowDailyPanel();
    void ShowWeeklyPanel();
    void ShowMonthlyPanel();
    void ShowOncePanel();
    void ShowLoginPanel();
    void ShowLogoffPanel();
    std::array<QCheckBox *, 7> weekdayBoxes() const;
    QList<QWidget *> scheduleGroups() const;
    void showGroup(QWidget *group, bool withStartTime, bool withDelayed);
    void SelectMonthlyDay();
    void SelectMonthlyWeekday();
    void SelectMonthlyLastDay();

    Services m_services;
    std::unique_ptr<Ui::TDlgTask> ui;
    TTask *m_task = nullptr;
    QString m_taskName;
    bool m_taskSetting = false;
    bool m_modified = false;
};

} // namespace scheduler::tasks::ui
