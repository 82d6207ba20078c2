// The scheduler's main window: tool bar, task list, autostart box, pause marker, tray icon; closing only hides it.
#pragma once

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QScreen;
class QToolButton;
namespace platform { class FileDialogService; class MessageService; }
namespace scheduler::app { class SchedulerApp; class StoreCommands; }
namespace scheduler::tasks { class TTask; }
namespace scheduler::tasks::ui { class TFrmInfo; }
namespace shared { class Clock; }

namespace scheduler::app::widgets {

class SchedulerTray;
class TaskListView;

namespace Ui {
class TFrmTbxSchedulerMain;
}

// A thin layer over SchedulerApp: the commands run in the core, the window
// shows the state, hands the core its placement, column widths and sort
// state before every save, and applies them when the store was read.
class TFrmTbxSchedulerMain final : public QMainWindow
{
    Q_OBJECT
public:
    struct Services
    {
        SchedulerApp &app;
        platform::MessageService &messages;
        platform::FileDialogService &dialogs;
        const shared::Clock &clock;
        // Opens a file, folder or address with the desktop; returns an error text, empty on success.
        std::function<QString(const QString &target)> openExternal;
        QString programPath; // the executable: autostart entry, manual, help, program folder
    };

    static constexpr int HelpContextMain = 1;
    static constexpr int HelpContextHelpCommand = 3;

    explicit TFrmTbxSchedulerMain(const Services &services, QWidget *parent = nullptr);
    ~TFrmTbxSchedulerMain() override;

    TaskListView &list() const { return *m_list; }
    SchedulerTray &tray() const { return *m_tray; }
    tasks::ui::TFrmInfo &settingsDialog() const { return *m_info; }

    // Task commands of the list.
    void AddTask(const QString &text);
    bool EditSelectedTask();
    void ActDuplicateExecute();
    // `fromButton`: the tool-bar button, which deletes even while a caption is being edited.
    void ActDeleteExecute(bool fromButton);
    void ActExecuteExecute();
    void ActExecuteAllExecute();

    void ActInfoExecute();
    void MnuTrayOptionsClick();
    // The tool bar and the tray menu show the 24-pixel pictures from 144 dpi on.
    void SetActionImages(int ADpi);
    // The display mode of the settings: 1 widens the spacing of list and tool bar.
    void ApplyTouchMode(int mode);
    // The autostart box as the entry says, without writing anything.
    void readAutostart();

    // The path of a help page for a topic; empty when the help is not installed.
    QString helpAddress(int topic) const;
    void showHelp(int topic);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupActions();
    void setupToolBar();
    void setupTray();
    void connectApp();
    void UpdatePauseControls(bool paused);
    // "Aufgabenliste neu laden" and "Aufgabenliste wiederherstellen" are off while a question is open.
    void UpdateStoreCommands();
    void LvTasksSelectItem(bool selected);
    void LvTasksColumnClick(int column);
    void ChkAutoStartClick(bool checked);
    void ActToolsExecute();
    void ActShowPDFExecute();
    void FormAfterMonitorDpiChanged();
    void watchScreen(QScreen *screen);
    void applyLayout();
    void collectLayout();
    void refreshList();
    QString pdfPath() const;
    int currentDpi() const;

    Services m_services;
    std::unique_ptr<Ui::TFrmTbxSchedulerMain> ui;
    TaskListView *m_list = nullptr;
    QToolButton *m_btnTools = nullptr;
    QMenu *m_mnuTools = nullptr;
    SchedulerTray *m_tray = nullptr;
    tasks::ui::TFrmInfo *m_info = nullptr;
    std::unique_ptr<StoreCommands> m_storeCommands;
    bool m_start = false;
    bool m_deleteFromButton = false;
    bool m_everShown = false;
    int m_imageSize = 16;
    bool m_screenWatched = false;
    std::array<QMetaObject::Connection, 2> m_screenConnections;
};

} // namespace scheduler::app::widgets
