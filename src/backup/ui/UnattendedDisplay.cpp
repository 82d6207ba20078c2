#include "UnattendedDisplay.h"

#include "TFrmProgress.h"

#include "BackupRun.h"
#include "ProgressModel.h"
#include "ProgramSettingsFile.h"
#include "QtMessageService.h"

#include <QApplication>

UnattendedDisplay::UnattendedDisplay(int &argc, char **argv)
    : m_application(std::make_unique<QApplication>(argc, argv)), m_messages(std::make_unique<QtMessageService>()),
      m_settingsFileName(ProgramSettingsFile::locate())
{
    // The run ends the program, not the last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
}

UnattendedDisplay::~UnattendedDisplay()
{
    m_progress.reset();
    m_messages.reset();
}

MessageService &UnattendedDisplay::messages()
{
    return *m_messages;
}

void UnattendedDisplay::attach(BackupRun &run)
{
    QObject::connect(&run, &BackupRun::progressStarted, &run, [this](ProgressModel *model, bool visible) {
        m_model = model;
        // Posted: the window is built and drawn while the run already works
        // on its own thread, so opening it costs the run no time.
        QMetaObject::invokeMethod(
            m_application.get(), [this, model, visible] { showProgress(model, visible); }, Qt::QueuedConnection);
    });
    QObject::connect(&run, &BackupRun::progressFinished, &run, [this] {
        m_model = nullptr;
        m_progress.reset();
    });
}

void UnattendedDisplay::showProgress(ProgressModel *model, bool visible)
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
