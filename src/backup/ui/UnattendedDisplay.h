// The display of an unattended run on a desktop: the application object, message boxes and the progress window "Sicherung wird durchgeführt".
#pragma once

#include "RunDisplay.h"

#include <QString>

#include <memory>

class QApplication;
namespace backup::run { class ProgressModel; }
namespace platform::widgets { class QtMessageService; }

namespace backup::ui {

class TFrmProgress;

// Never the main window: only the progress window (not with "/F") and the
// boxes of the run's messages. Escape in the progress window asks
// "Sicherung abbrechen?" as in the program window.
class UnattendedDisplay final : public run::RunDisplay
{
public:
    // Creates the application object on the display; `argc` must live as long as this object.
    UnattendedDisplay(int &argc, char **argv);
    ~UnattendedDisplay() override;

    platform::MessageService &messages() override;
    void attach(run::BackupRun &run) override;

private:
    void showProgress(run::ProgressModel *model, bool visible);

    std::unique_ptr<QApplication> m_application;
    std::unique_ptr<platform::widgets::QtMessageService> m_messages;
    std::unique_ptr<TFrmProgress> m_progress;
    run::ProgressModel *m_model = nullptr; // of the run under way
    QString m_settingsFileName;
};

} // namespace backup::ui
