#include "BackupRun.h"

#include "ProgressModel.h"
#include "ReportFile.h"
#include "RunFormat.h"
#include "RunOnOwnThread.h"
#include "RunSystem.h"

#include "AppError.h"
#include "BackupEngine.h"
#include "BackupProfile.h"
#include "Clock.h"
#include "CopyEngine.h"
#include "DeleteFolderTree.h"
#include "DeletionGuard.h"
#include "DestinationDrive.h"
#include "DestinationFolderLock.h"
#include "DestinationLock.h"
#include "DestinationPath.h"
#include "FileDialogService.h"
#include "FileSelector.h"
#include "ForceFolders.h"
#include "LocaleFormat.h"
#include "MessageService.h"
#include "NativePath.h"
#include "ProfileFile.h"
#include "ProfileStatistics.h"
#include "SoundPlayer.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include <functional>

namespace backup::run {

const QString BackupRun::ShutdownBlockReason = QStringLiteral("Es wird eine Sicherung durchgeführt.");
const QString BackupRun::InvalidSourcesHeading = QStringLiteral("Ungültige Quellverzeichnisse:");
const QString BackupRun::CancelledLine = QStringLiteral("Die Sicherung wurde abgebrochen.");
const QString BackupRun::CopiedFilesNotLogged =
    QStringLiteral("Die Einstellung \"Auch Dateien ohne Fehler protokollieren\" ist abgeschaltet.");

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString kiloBytes(qint64 bytes)
{
    return FormatThousands(bytes / 1024) + QStringLiteral(" KB");
}

// A name with a line break or another control character stays on its own
// line of the report, the report page and stderr: the character shows as "?".
// In place: a line that is one line already is kept, so a list of 200,000
// copied files is not held twice while the report is made.
QStringList oneLineEach(QStringList lines)
{
    for (QString &line : lines) {
        QString shown = shared::NativePath::display(line);
        if (shown != line)
            line = std::move(shown);
    }
    return lines;
}

QString anotherRunWrites(const QString &destination)
{
    return QStringLiteral("In das Zielverzeichnis \"%1\" schreibt gerade eine andere Sicherung.").arg(destination);
}

bool dueByChoice(profile::ReportChoice choice, bool hasErrors)
{
    return choice == profile::ReportChoice::Always || (choice == profile::ReportChoice::OnErrors && hasErrors);
}

// Runs the closing steps that must happen however the run ends.
class ScopeExit final
{
public:
    explicit ScopeExit(std::function<void()> action) : m_action(std::move(action)) {}
    ~ScopeExit() { m_action(); }
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;

private:
    std::function<void()> m_action;
};

} // namespace

BackupRun::BackupRun(const Services &services, QObject *parent) : QObject(parent), m_services(services)
{
}

QString BackupRun::ListInvalidSources(const profile::BackupProfile &profile)
{
    QStringList invalid;
    for (const profile::BackupEntry &entry : profile.entries) {
        if (!QFileInfo(entry.Pfad).isDir())
            invalid.append(entry.Pfad);
    }
    return invalid.join(CrLf);
}

bool BackupRun::ensureDestination(profile::BackupProfile &profile)
{
    if (!profile.destination.isEmpty())
        return true;
    if (m_services.dialogs == nullptr) {
        // Nobody can choose a folder in an unattended run: that is a failed
        // run, not an empty success, or cron and the scheduler would read it as done.
        m_services.messages.show({QStringLiteral("Kein Zielverzeichnis"),
                                  QStringLiteral("Im Profil ist kein Zielverzeichnis angegeben."),
                                  platform::MessageKind::Error, platform::MessageButton::Ok});
        m_returnCode = RunReturnCode::DriveMissing;
        return false;
    }
    const QString folder = m_services.dialogs->getExistingFolder(QStringLiteral("Verzeichnis wählen"),
                                                                 profile.destination);
    if (folder.isEmpty())
        return false;
    profile.destination = folder;
    emit destinationChosen(folder);
    return true;
}

bool BackupRun::destinationIsAbsolute(const profile::BackupProfile &profile)
{
    if (engine::IsAbsoluteDestination(profile.destination))
        return true;
    // The profile cannot run as it is written, like a profile without
    // entries; there is no drive to wait for.
    showError(QStringLiteral("Zielverzeichnis ungültig"),
              QStringLiteral("Das Zielverzeichnis \"%1\" ist kein absoluter Pfad. Die Sicherung wurde nicht "
                             "gestartet. Geben Sie das Zielverzeichnis mit dem vollständigen Pfad an, der mit "
                             "\"/\" beginnt.")
                  .arg(profile.destination));
    m_returnCode = RunReturnCode::ProfileNotFound;
    return false;
}

void BackupRun::runBackup(profile::BackupProfile &profile, const QString &profName)
{
    if (profile.entries.isEmpty())
        return;
    if (!ensureDestination(profile) || !destinationIsAbsolute(profile))
        return;
    // The drive test looks at the folder the run writes to: a date appended
    // to a destination without a final "/" names a sibling of that folder,
    // which may lie on another drive (/media/anna/Stick2024-05-17/ is on the
    // system disk while /media/anna/Stick is the stick). Everything after
    // this point sees the destination with single slashes only.
    const QString destination = engine::BuildDestinationPath(engine::NormalizedDestination(profile.destination),
                                                             profile.appendDate,
                                                             profile.appendDateTime, m_services.clock);
    const engine::DriveTestResult drive = m_services.drive.test(destination);
    if (!drive.ok) {
        m_services.messages.show(drive.message());
        m_returnCode = RunReturnCode::DriveMissing;
        return;
    }
    if (profile.deleteInDestination && !destinationMayBeDeleted(destination, profile, profName))
        return;
    // The user's own lock file sees the user's runs by this path; the lock
    // on the folder itself also those of other users and by other paths.
    const DestinationLock lock(destination);
    DestinationFolderLock folderLock(destination);
    if (lock.busy() || folderLock.busy()) {
        showError(QStringLiteral("Sicherung läuft bereits"), anotherRunWrites(destination)
                      + QStringLiteral(" Diese Sicherung wurde nicht gestartet."));
        m_returnCode = RunReturnCode::DestinationBusy;
        return;
    }

    m_destination = destination;
    m_reportFileName.clear();
    m_statisticsError.clear();
    QStringList errorList;
    shared::SpooledLines copiedList;
    qint64 durationMs = 0;
    bool cancelled = false;
    try {
        ProgressModel progress(m_services.clock, m_services.messages);
        {
            m_backupInProgress = true;
            const bool blocking = m_services.system.logindReachable();
            if (blocking)
                m_services.system.SetShutdownBlockReason(ShutdownBlockReason);
            ScopeExit restore([&] {
                if (blocking)
                    m_services.system.ClearShutdownBlockReason();
                m_backupInProgress = false;
                emit mainWindowEnabled(true);
                emit progressFinished();
            });
            copyPhase(profile, profName, folderLock, progress, errorList, copiedList, durationMs);
            // A cancelled run is no backup: it neither counts nor dates the profile.
            cancelled = progress.CancelRequested();
            if (!cancelled)
                writeStatistics(profile, profName);
        }
        fillReport(profile, profName, errorList, std::move(copiedList), durationMs);
        writeReportFile(profile);
    } catch (...) {
        // A run that ended through an error must not read as a success.
        m_returnCode = RunReturnCode::Errors;
        throw;
    }
    playEndSound();
    if (m_report.hasErrors())
        m_returnCode = RunReturnCode::Errors;
    if (!m_autoClose && dueByChoice(profile.showReport, m_report.hasErrors()))
        emit reportPageRequested();
    // Whoever cancelled is at the machine and wants it running.
    if (profile.shutdownAfterRun && !cancelled)
        shutDown();
}

bool BackupRun::destinationMayBeDeleted(const QString &destination, const profile::BackupProfile &profile,
                                        const QString &profName)
{
    engine::ProtectedPaths kept;
    kept.home = QDir::homePath();
    for (const profile::BackupEntry &entry : profile.entries)
        kept.sources.append(entry.Pfad);
    kept.dataFolder = m_dataFolder;
    kept.profileFile = profName;
    const QString reason = engine::DestinationDeletionRefusal(destination, kept);
    if (reason.isEmpty())
        return true;
    // Nothing has happened yet: a wrong destination must never cost data.
    showError(QStringLiteral("Zielverzeichnis wird nicht gelöscht"),
              QStringLiteral("Das Zielverzeichnis \"%1\" darf nicht vor der Sicherung gelöscht werden. %2\r"
                             "Die Sicherung wurde nicht gestartet. Wählen Sie ein eigenes Verzeichnis für die "
                             "Sicherung oder schalten Sie \"Zielverzeichnis vor Sicherung löschen\" aus.")
                  .arg(destination, reason));
    m_returnCode = RunReturnCode::Errors;
    return false;
}

void BackupRun::shutDown()
{
    QString reason;
    if (m_services.system.powerOffOrRestart(&reason))
        return;
    QString text = QStringLiteral("Der Rechner konnte nach der Sicherung nicht heruntergefahren werden.");
    if (!reason.isEmpty())
        text += QStringLiteral(" Grund: ") + reason;
    showError(QStringLiteral("Herunterfahren nicht möglich"), text);
}

void BackupRun::showError(const QString &heading, const QString &text)
{
    m_services.messages.show({heading, text, platform::MessageKind::Error, platform::MessageButton::Ok});
}

void BackupRun::copyPhase(profile::BackupProfile &profile, const QString &profName, DestinationFolderLock &folderLock,
                          ProgressModel &progress, QStringList &errorList, shared::SpooledLines &copiedList,
                          qint64 &durationMs)
{
    progress.setProfileName(profName);
    progress.setDestination(m_destination);
    emit progressStarted(&progress, !m_hideProgressDialog);
    emit mainWindowEnabled(false);

    // The run's thread works on its own copy: the profile stays the window's.
    const profile::BackupProfile workProfile = profile;
    engine::CopyCounters counters;
    RunOnOwnThread([&] { copyOnRunThread(workProfile, folderLock, progress, errorList, copiedList, counters); });
    if (progress.CancelRequested())
        errorList.append(CancelledLine);

    durationMs = progress.elapsedMs();
    // Start and end belong together on the report page, also when a later
    // closing step fails and leaves the other values of the last run there.
    m_report.CopyStartTime = progress.copyStartTime();
    m_report.CopyEndTime = m_services.clock.now();
    progress.stopTimer();
    m_fileCountNew = counters.FFileCountNew;
    m_fileCountUpdated = counters.FFileCountUpdated;
    m_fileSizeNew = counters.FFileSizeNew;
    m_fileSizeUpdated = counters.FFileSizeUpdated;
}

// The long part of the run: deleting the destination, selecting, copying
// and syncing. It asks no questions and touches no window; the progress
// takes what it reports to the window's thread. A cancel while the
// destination is deleted ends the run there.
void BackupRun::copyOnRunThread(const profile::BackupProfile &profile, DestinationFolderLock &folderLock,
                                ProgressModel &progress, QStringList &errorList, shared::SpooledLines &copiedList,
                                engine::CopyCounters &counters)
{
    const QString globalExclusion = engine::FileSelector::GlobalExclusionText(profile.ignoredFileMasks);
    QStringList destinationErrors;
    if (profile.deleteInDestination) {
        progress.SetActionText(ProgressModel::ActionDelete);
        deleteDestination(progress, destinationErrors);
        if (!progress.CancelRequested())
            progress.SetActionText(ProgressModel::ActionSelect);
    }
    engine::BackupEngine engine(profile, m_services.clock, progress);
    if (!progress.CancelRequested() && makeDestinationFolder(progress, destinationErrors)) {
        if (!profile.deleteInDestination || folderLock.lockAgain())
            engine.RunEntries(globalExclusion, errorList, copiedList, m_destination);
        else // another run took the folder made anew after the deletion: it is not written into
            logError(progress, anotherRunWrites(m_destination), errorList);
        // A backup that the system has not put on the disk is no backup yet.
        int syncError = 0;
        if (!engine.SyncDestination(&syncError))
            logError(progress, engine::CopyEngine::ErrorLine(m_destination, syncError), errorList);
    }
    errorList = destinationErrors + errorList;
    counters = engine.counters();
}

void BackupRun::logError(ProgressModel &progress, const QString &line, QStringList &errorList)
{
    errorList.append(line);
    progress.LogError(line);
}

// What stays of the old destination (an immutable file, a mount inside it)
// is an error line each; the run goes on and copies over the rest.
void BackupRun::deleteDestination(ProgressModel &progress, QStringList &errorList)
{
    const engine::TreeDeletion deletion = engine::DeleteFolderTree(m_destination, &progress);
    for (const engine::LeftItem &item : deletion.left)
        logError(progress, item.errorLine(), errorList);
}

// The run's folder is made once, here: when it cannot be made (a read-only
// file system, no rights), one line says why instead of one per file, and
// nothing is copied.
bool BackupRun::makeDestinationFolder(ProgressModel &progress, QStringList &errorList)
{
    if (engine::ForceFolders(m_destination))
        return true;
    const int error = errno;
    logError(progress, engine::CopyEngine::ErrorLine(m_destination, error), errorList);
    return false;
}

void BackupRun::writeStatistics(profile::BackupProfile &profile, const QString &profName)
{
    profile.lastRunText = shared::LocaleFormat::user().formatDateTime(m_services.clock.now());
    try {
        profile::ProfileFile::WriteStatistics(profName, profile);
    } catch (const profile::StatisticsError &error) {
        // The backup itself is done; its report must still be written. The
        // failure becomes a line of the error box (and return code 4).
        m_statisticsError = error.message();
    }
}

void BackupRun::fillReport(const profile::BackupProfile &profile, const QString &profName, QStringList errorList,
                           shared::SpooledLines copiedList, qint64 durationMs)
{
    const qint64 failures = errorList.size();
    const QString invalidSources = ListInvalidSources(profile);
    if (!invalidSources.isEmpty()) {
        if (!errorList.isEmpty())
            errorList.append(QString());
        errorList.append(InvalidSourcesHeading + CrLf + invalidSources);
    }
    if (!m_statisticsError.isEmpty()) {
        if (!errorList.isEmpty())
            errorList.append(QString());
        errorList.append(m_statisticsError);
    }

    BackupReport &r = m_report;
    r.ProfName = shared::NativePath::display(profName);
    r.LblFileNew = FormatThousands(m_fileCountNew);
    r.LblFileUpdated = FormatThousands(m_fileCountUpdated);
    r.LblFileAll = FormatThousands(m_fileCountNew + m_fileCountUpdated);
    r.LblFileFail = FormatThousands(failures);
    r.LblSizeNew = kiloBytes(m_fileSizeNew);
    r.LblSizeUpdated = kiloBytes(m_fileSizeUpdated);
    r.LblSizeAll = kiloBytes(m_fileSizeNew + m_fileSizeUpdated);
    r.LblDauer = FormatDurationMs(durationMs);
    const qint64 seconds = durationMs / 1000;
    r.LblSpeed = seconds > 0 ? FormatThousands((m_fileSizeNew + m_fileSizeUpdated) / 1024 / seconds)
                                   + QStringLiteral(" KB/s")
                             : QStringLiteral("0 KB/s");

    // The copy engine gave every copied file's path as it is shown already.
    r.EdtFilesOK = profile.reportCopiedFiles ? std::move(copiedList) : shared::SpooledLines{CopiedFilesNotLogged};
    // One box line per text line: the invalid-source item spreads over several.
    r.EdtFilesError.clear();
    for (const QString &item : std::as_const(errorList))
        r.EdtFilesError.append(oneLineEach(item.split(CrLf)));
}

void BackupRun::writeReportFile(const profile::BackupProfile &profile)
{
    const bool hasErrors = m_report.hasErrors();
    if (!dueByChoice(profile.saveReport, hasErrors))
        return;
    const QString folder = ReportFile::folder(profile, m_destination);
    const QString fileName = ReportFile::fileName(folder, m_services.clock.now());
    // The run's own folder exists only once something was copied into it;
    // a quiet day still gets its report there.
    if (folder == m_destination)
        ReportFile::makeFolder(folder);
    ReportFile::write(fileName, m_report.BuildReportText());
    m_reportFileName = fileName;
    if (dueByChoice(profile.openReport, hasErrors) && QFileInfo(fileName).isFile())
        m_services.system.OpenDocument(fileName);
}

void BackupRun::playEndSound()
{
    if (m_services.sound == nullptr || m_soundFile.isEmpty() || !QFileInfo(m_soundFile).isFile())
        return;
    m_services.sound->playAsync(m_soundFile);
}

} // namespace backup::run
