#include "UnattendedDisplay.h"

#include "TFrmProgress.h"

#include "BackupRun.h"
#include "ProgressModel.h"
#include "ProgramSettingsFile.h"
#include "QtMessageService.h"

#include <QApplication>

namespace backup::ui {

UnattendedDisplay::UnattendedDisplay(int &argc, char **argv)
    : m_application(std::make_unique<QApplication>(argc, argv)), m_messages(std::make_unique<platform::widgets::QtMessageService>()),
      m_settingsFileName(profile::ProgramSettingsFile::locate())
{
    // The run ends the program, not the last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
}

UnattendedDisplay::~UnattendedDisplay()
{
    m_progress.reset();
    m_messages.reset();
}

platform::MessageService &UnattendedDisplay::messages()
{
    return *m_messages;
}

void UnattendedDisplay::attach(run::BackupRun &run)
{
    QObject::connect(&run, &run::BackupRun::progressStarted, &run, [this](run::ProgressModel *model, bool visible) {
        m_model = model;
        // Posted: the window is built and drawn while the run already works
        // on its own thread, so opening it costs the run no time.
        QMetaObject::invokeMethod(
            m_application.get(), [this, model, visible] { showProgress(model, visible); }, Qt::QueuedConnection);
    });
    QObject::connect(&run, &run::BackupRun::progressFinished, &run, [this] {
        m_model = nullptr;
        m_progress.reset();
    });
}

void UnattendedDisplay::showProgress(run::ProgressModel *model, bool visible)
{
    if (model != m_model)
        return; // that run is over already
    m_progress = std::make_unique<TFrmProgress>(*model, m_settingsFileName);
    if (!visible)
        return;
    m_progress->show();
    m_progress->raise();
    m_progress->activateWindow();
}

} // namespace backup::ui
