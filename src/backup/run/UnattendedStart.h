// The program's start with a command line: settings, switches, profile, the run, and the exit code.
#pragma once

#include <QString>
#include <QStringList>

class BackupRun;
class Clock;
class MessageService;

// Until the main window exists, only unattended starts ("/S" with "/X") run;
// every other start prints the usage text. Nothing is written to the
// program settings file: an unattended run ends the program without the
// window's closing steps.
class UnattendedStart final
{
public:
    UnattendedStart(BackupRun &run, const Clock &clock, MessageService &messages, QString settingsFileName,
                    QString programFolder);

    // Whether the arguments ask for an unattended run.
    static bool isUnattended(const QStringList &arguments);

    // Runs the profile and returns the exit code (FReturnCode): 0 success,
    // 1 profile not found or unreadable, 3 destination drive missing, 4 errors
    // in the run or an error that reached the error handler.
    int exec(const QStringList &arguments);

    static QString usageText();

private:
    // The global error handler: the "Fehler" box with the error's message.
    void showError(const QString &message);

    BackupRun &m_run;
    const Clock &m_clock;
    MessageService &m_messages;
    QString m_settingsFileName;
    QString m_programFolder;
};
