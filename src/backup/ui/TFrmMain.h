// The main window of Sarvento: command bar, navigation, the three pages, the profile commands and the run.
#pragma once

#include "BackupProfile.h"
#include "MainHelp.h"
#include "ProfileDocument.h"
#include "ProgramSettingsFile.h"
#include "UnattendedCallCommands.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QSessionManager;
class QUrl;
namespace backup::run { class BackupRun; }
namespace platform { class ClipboardService; class FileDialogService; class MessageService; class SoundPlayer; }
namespace shared { class Clock; }

namespace backup::ui {

class MainWindowLayout;
class MainWindowRun;
class RibbonBar;
class TFrmInfo;
class TFrmProgress;
class DirListPage;

namespace Ui {
class TFrmMain;
}

// The frame of the program: binds the pages' controls to the profile
// document, shows what the document's commands come to, and runs. Every
// service it touches is handed in, so tests drive the real window with
// scripted message boxes and file dialogs.
class TFrmMain final : public QMainWindow
{
    Q_OBJECT
public:
    struct Services
    {
        const shared::Clock &clock;
        platform::MessageService &messages;
        platform::FileDialogService &dialogs;
        platform::ClipboardService &clipboard;
        run::BackupRun &run;
        platform::SoundPlayer *sound;        // the settings dialog's sound test; null: none
        QString settingsFileName;            // SettingsFileName
        QString programFolder;               // folder of the executable, with trailing "/"
        // The desktop's "open" of a folder, file or web address.
        std::function<void(const QString &target)> openExternal;
    };

    static constexpr int PageDirList = 0;
    static constexpr int PageOptions = 1;
    static constexpr int PageProtokoll = 2;
    // Help contexts: the main window, and its entry page (list and explorer).
    static constexpr int MainHelpContext = MainHelp::MainContext;
    static constexpr int EntryListHelpContext = 5;

    explicit TFrmMain(const Services &services, QWidget *parent = nullptr);
    ~TFrmMain() override;

    // Start-up with the program's arguments (without the program name):
    // settings, options, command line, the profile, and a run with "/S".
    void startWith(const QStringList &arguments);
    // Reads the layout and plans the weekly update check; called once before
    // the window is shown. False: an unattended run is over and the program
    // ends with returnCode() without showing the window.
    bool prepareFirstShow();
    int returnCode() const;

    // The global error handler: the "Fehler" box with the error's message.
    void ApplicationEvents1Exception(const QString &message);
    // The desktop found no program to open `target` (a web address, help
    // page, manual or folder handed to openExternal): says so.
    void reportNoProgramFor(const QString &target);

    // The profile commands; each returns whether it went on.
    bool BtnNewProfClick();
    void BtnLoadProfClick();
    // `saveAs`: the command came from "Speichern unter", which always asks for a name.
    bool BtnSaveProfClick(bool saveAs);
    void MnuMRUClick(const QString &path);
    void BtnBackupClick();
    void ActPreviewExecute();
    void BtnInfoClick();

    // Whether the session may end now: not while a backup runs.
    bool mayEndSession() const;
    // X11 session management: refuses the end of the session during a run.
    void commitData(QSessionManager &manager);
    // The session manager asks whether the session may end; once agreed, the
    // window closes without the save question, until endSessionCancelled().
    bool queryEndSession();
    // The log-out was cancelled (another program refused it): the session goes on.
    void endSessionCancelled();

    bool isModified() const { return m_document->isModified(); }
    const QString &profileName() const { return m_document->path(); }
    const QStringList &recentProfiles() const { return m_document->recent(); }
    QString statusText() const;
    // The document's profile, which the controls show and edit.
    const profile::BackupProfile &profile() const { return m_document->profile(); }
    TFrmInfo *infoDialog() const { return m_frmInfo.get(); }
    TFrmProgress *progressWindow() const;
    QMenu *recentMenu() const { return m_mnuMRU; }
    RibbonBar *ribbon() const { return m_ribbon; }
    DirListPage *entryPage() const;
    void setPage(int index);
    int page() const;

    // The address of the update-information file (Options/UpdateUrl of the settings file).
    QUrl updateUrl() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupActions();
    void setupRibbon();
    void setupEntryPage();
    void connectRun();
    void connectCommand(QAction *action, std::function<void()> command);
    void guarded(const std::function<void()> &command);

    std::unique_ptr<profile::ProfileDocument> makeDocument();
    void bindDocument();
    // Shows the errors a document command came to, in the boxes of the window.
    void showOutcome(const profile::ProfileDocument::Outcome &outcome);
    void showModified();
    void UpdateActions();
    void EdtZielChange();
    // The save question of closing; a failed save shows its error and keeps the window.
    bool ConfirmSaveChangesOnClose();
    void showProfile();
    void showStartFolder();
    void setWindowTexts(const QString &caption, const QString &status);
    void rebuildRecentMenu();
    void connectEntryCommands();
    void ActAddFilesToIgnoreExecute();
    void ActAddFoldersToIgnoreExecute();
    UnattendedCallCommands::Context unattendedCallContext();

    void ReadSettings();
    void WriteSettings();
    void ReadOptions();
    void WriteOptions();
    void ApplyAppearance();

    // The run's statistics and report, once it is over.
    void showRunOutcome();

    void ActSelectDestinationFolderExecute();
    void ActOpenProtFolderExecute();
    void ActSaveBerichtExecute();
    void ActCopyBerichtExecute();
    void showHelp(int helpContext);

    void enableAction(QAction *action, bool enabled);

    Services m_services;
    std::unique_ptr<Ui::TFrmMain> ui;
    QString m_applicationName;
    MainHelp m_help;
    RibbonBar *m_ribbon = nullptr;
    QMenu *m_mnuMRU = nullptr;
    QLabel *m_statusText = nullptr;
    std::unique_ptr<TFrmInfo> m_frmInfo;
    // Commands that cannot work here (help pages not installed): shown, but never enabled.
    QList<QAction *> m_unavailable;

    std::unique_ptr<profile::ProfileDocument> m_document;
    std::unique_ptr<MainWindowLayout> m_layout;
    MainWindowRun *m_run = nullptr;
    bool m_autoStart = false;
    bool m_autoClose = false;
    bool m_sessionEnding = false;
    QString m_lastIgnoreFolder;  // where the folder browser of the folder exclusion list was left
};

} // namespace backup::ui
