// The program's start with a command line: settings, switches, profile, the run, and the exit code.
#pragma once

#include <QString>
#include <QStringList>

namespace backup::profile { struct BackupProfile; }
namespace platform { class MessageService; }
namespace shared { class Clock; }

namespace backup::run {

class BackupRun;

// Until the main window exists, only unattended starts ("/S" with "/X") run;
// every other start prints the usage text. Nothing is written to the
// program settings file: an unattended run ends the program without the
// window's closing steps.
class UnattendedStart final
{
public:
    UnattendedStart(BackupRun &run, const shared::Clock &clock, platform::MessageService &messages,
                    QString settingsFileName,
                    QString programFolder);

    // Whether the arguments ask for an unattended run.
    static bool isUnattended(const QStringList &arguments);
    // Whether they ask for the preview of a profile ("/V"); it wins over "/S".
    static bool isPreview(const QStringList &arguments);

    // Runs the profile (with "/V": prints its preview, PreviewScan, on
    // stdout and runs nothing) and returns the exit code (FReturnCode): 0 success,
    // 1 no profile, or one that is missing, unreadable, without entries or
    // with a destination that is no absolute path,
    // 3 destination drive missing, 4 errors in the run or an error that
    // reached the error handler, 5 another run writes into the destination.
    // Every code but 0 comes with a message; the error lines of a run with
    // errors are shown too. `undecodableProfile`: the "/P:" argument was not
    // valid UTF-8 (CommandLine::hasUndecodableProfile).
    int exec(const QStringList &arguments, bool undecodableProfile = false);

    static QString usageText();

    // The profile file the last exec() ran or tried to run; empty before.
    const QString &profileName() const { return m_profileName; }

private:
    // Shows why nothing runs and returns exit code 1.
    int refuse(const QString &heading, const QString &text);
    // The run's error lines and invalid sources, for whoever reads stderr.
    void reportErrors();
    // Prints the preview of the profile; its exit code is the one the run would have.
    int preview(const profile::BackupProfile &profile, const QString &profName, const QString &dataFolder);

    BackupRun &m_run;
    const shared::Clock &m_clock;
    platform::MessageService &m_messages;
    QString m_settingsFileName;
    QString m_programFolder;
    QString m_profileName;
};

} // namespace backup::run
