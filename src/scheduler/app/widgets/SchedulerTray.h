// The notification-area icon of the scheduler and its menu MnuTray.
#pragma once

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace scheduler::app::widgets {

// The menu exists whether or not the desktop has a notification area, so
// that its commands stay testable; the icon is shown only where a tray host runs.
class SchedulerTray final : public QObject
{
    Q_OBJECT
public:
    struct Actions
    {
        QAction *executeAll;
        QAction *pause;
        QAction *cancelPause;
        QMenu *tools;       // its actions are repeated in the submenu "&Servicefunktionen"
        QAction *info;
        QAction *help;
        QAction *showPdf;
    };

    SchedulerTray(const Actions &actions, QWidget *owner);

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }
    // Shows the icon when the desktop has a notification area.
    void show();

    // The menu's pictures from the image list of `size` (16 or 24).
    void setImageSize(int size);

signals:
    void MnuTrayOptionsClick();
    void MnuTrayHomepageClick();
    void MnuTrayExitClick();

private:
    QSystemTrayIcon *m_icon;
    QMenu *m_menu;
    QMenu *m_service;
    QAction *m_options;
    QAction *m_homepage;
    QAction *m_exit;
};

} // namespace scheduler::app::widgets
