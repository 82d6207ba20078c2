// The scheduler's dialog "Info/Einstellungen": display mode, spacing of made-up runs, execution log, program information.
#pragma once

#include "SchedulerSettings.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace platform { class FileDialogService; class MessageService; }

namespace scheduler::tasks::ui {

namespace Ui {
class TFrmInfo;
}

// Created once by the main window and kept: it shows the settings that the
// window hands it and gives back what the user left in its controls. It has
// no cancel button; closing it in any way keeps the values.
class TFrmInfo final : public QDialog
{
    Q_OBJECT
public:
    struct Services
    {
        platform::MessageService &messages;
        platform::FileDialogService &dialogs;
        // Opens a file, folder or address with the desktop; returns an error text, empty on success.
        std::function<QString(const QString &target)> openExternal;
        std::function<void(int helpContext)> showHelp; // unset: the help button is disabled
        QString programFolder;
    };

    static constexpr int DialogHelpContext = 6;
    static const QString MakerEMail;

    explicit TFrmInfo(const Services &services, QWidget *parent = nullptr);
    ~TFrmInfo() override;

    SchedulerSettings settings() const;
    void setSettings(const SchedulerSettings &settings);

    // The "mailto:" address of the e-mail link.
    QString mailAddress() const;

    void ActSelectLogfileExecute();
    void ActShowLogfileExecute();

private:
    void showError(const QString &heading, const QString &text);
    void open(const QString &target);

    Services m_services;
    std::unique_ptr<Ui::TFrmInfo> ui;
};

} // namespace scheduler::tasks::ui
