// One backup of a profile from start to end: destination, copy, statistics, report, sound, return code, shutdown.
#pragma once

#include "BackupReport.h"
#include "CopyCounters.h"
#include "RunReturnCode.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace backup::engine { class DestinationDrive; }
namespace backup::profile { struct BackupProfile; }
namespace platform { class FileDialogService; class MessageService; class SoundPlayer; }
namespace shared { class Clock; }

namespace backup::run {

class DestinationFolderLock;
class ProgressModel;
class RunSystem;

// Widget-free: the main window (or the unattended start) owns one object for
// the whole program, calls runBackup for each run and binds its windows
// to the signals. runBackup returns when the run has ended. Questions,
// boxes, statistics, report, sound and shutdown happen on the calling
// thread; the long part (deleting the destination, selecting, copying,
// syncing) runs on a thread of its own, while the calling thread waits in an
// event loop of its own (as under a modal dialog) with the main window
// disabled: the progress window is drawn and its cancel acts in every phase.
//
// An error that escapes the engine or the closing steps (an invalid exclusion
// mask, a run count that is no integer, a report file that cannot be
// written) still clears the block reason and ends the progress display, sets
// the return code to 4 so that an unattended run does not report success,
// and is rethrown for the global error handler.
class BackupRun final : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        const shared::Clock &clock;
        platform::MessageService &messages;
        platform::FileDialogService *dialogs; // null: no folder dialog (unattended)
        RunSystem &system;
        platform::SoundPlayer *sound;   // null: no end sound
        const engine::DestinationDrive &drive;
    };

    static const QString ShutdownBlockReason;        // "Es wird eine Sicherung durchgeführt."
    static const QString InvalidSourcesHeading;      // "Ungültige Quellverzeichnisse:"
    static const QString CopiedFilesNotLogged;       // the line shown when copied files are not logged
    static const QString CancelledLine;              // "Die Sicherung wurde abgebrochen."

    explicit BackupRun(const Services &services, QObject *parent = nullptr);

    // The run. `profile` changes only in its two statistics (and in its
    // destination when it was empty and a folder was chosen); `profName` is
    // the profile's file, empty for a profile never saved. A run cancelled
    // in its progress display ends with the error line CancelledLine (return
    // code 4), leaves the statistics alone and never powers off.
    void runBackup(profile::BackupProfile &profile, const QString &profName);

    // FReturnCode: 0 at program start, never reset between runs.
    // The process's exit code.
    int returnCode() const { return int(m_returnCode); }
    void setReturnCode(RunReturnCode code) { m_returnCode = code; }

    void setHideProgressDialog(bool hide) { m_hideProgressDialog = hide; }
    bool hideProgressDialog() const { return m_hideProgressDialog; }
    void setAutoClose(bool autoClose) { m_autoClose = autoClose; }
    // The program's data folder, which deleting a destination must never reach.
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }
    // The settings' end sound (EdtSoundFinish); empty: silent.
    void setSoundFile(const QString &fileName) { m_soundFile = fileName; }

    bool backupInProgress() const { return m_backupInProgress; }
    // The drive test of the runs, for a preview that foresees them.
    const engine::DestinationDrive &drive() const { return m_services.drive; }
    // The report page as the last run left it.
    const BackupReport &report() const { return m_report; }
    BackupReport &report() { return m_report; }
    // The last run's destination folder and report file (empty when none was written).
    const QString &destination() const { return m_destination; }
    const QString &reportFileName() const { return m_reportFileName; }

    // For every entry whose folder does not exist, its path; joined with CR LF.
    static QString ListInvalidSources(const profile::BackupProfile &profile);

signals:
    // The progress display of a run exists from progressStarted to
    // progressFinished; `visible` is false for a run started with "/F".
    void progressStarted(ProgressModel *model, bool visible);
    void progressFinished();
    // The main window is disabled while a run shows its progress.
    void mainWindowEnabled(bool enabled);
    // The destination was empty and a folder was chosen for it.
    void destinationChosen(const QString &folder);
    // The run asks for the report page (CbxShowProt).
    void reportPageRequested();

private:
    bool ensureDestination(profile::BackupProfile &profile);
    // Refuses (message, return code 1) a destination that is no absolute path.
    bool destinationIsAbsolute(const profile::BackupProfile &profile);
    // Refuses (message, return code 4) a destination whose deletion would
    // reach the system, the home folder, a source or the program's data.
    bool destinationMayBeDeleted(const QString &destination, const profile::BackupProfile &profile,
                                 const QString &profName);
    // Powers off; a refusal is reported, the return code stays.
    void shutDown();
    void showError(const QString &heading, const QString &text);
    void copyPhase(profile::BackupProfile &profile, const QString &profName, DestinationFolderLock &folderLock,
                   ProgressModel &progress, QStringList &errorList, shared::SpooledLines &copiedList,
                   qint64 &durationMs);
    void copyOnRunThread(const profile::BackupProfile &profile, DestinationFolderLock &folderLock,
                         ProgressModel &progress,
                         QStringList &errorList, shared::SpooledLines &copiedList, engine::CopyCounters &counters);
    static void logError(ProgressModel &progress, const QString &line, QStringList &errorList);
    void deleteDestination(ProgressModel &progress, QStringList &errorList);
    bool makeDestinationFolder(ProgressModel &progress, QStringList &errorList);
    void writeStatistics(profile::BackupProfile &profile, const QString &profName);
    void fillReport(const profile::BackupProfile &profile, const QString &profName, QStringList errorList,
                    shared::SpooledLines copiedList, qint64 durationMs);
    void writeReportFile(const profile::BackupProfile &profile);
    void playEndSound();

    Services m_services;
    RunReturnCode m_returnCode = RunReturnCode::Ok;
    bool m_hideProgressDialog = false;
    bool m_autoClose = false;
    bool m_backupInProgress = false;
    QString m_soundFile;
    QString m_dataFolder;
    // Why the last run's statistics could not be written; empty when they were.
    QString m_statisticsError;
    QString m_destination;
    QString m_reportFileName;
    BackupReport m_report;
    // The counters of the last copy phase, for the report page.
    qint64 m_fileCountNew = 0;
    qint64 m_fileCountUpdated = 0;
    qint64 m_fileSizeNew = 0;
    qint64 m_fileSizeUpdated = 0;
};

} // namespace backup::run
