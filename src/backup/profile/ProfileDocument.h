// The profile being edited as a document: its file, modified flag, recent list and the commands New, Open, Save.
#pragma once

#include "BackupProfile.h"
#include "ProfileLoadResult.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform { class FileDialogService; class MessageService; }
namespace shared { class Clock; }

namespace backup::profile {

// Owns the current profile; the window binds its controls to it. Questions
// ("Änderungen speichern?", removing a gone recent profile) and file dialogs
// go through the injected services; errors come back in the Outcome for the
// caller to show, so that the document never decides how an error looks.
class ProfileDocument final
{
public:
    static const QString StatusNewProfile;   // "Neues Profil (noch nicht gespeichert)"

    // Which question is asked before the current profile is given up.
    enum class Question { Command, Close };

    // What a command came to.
    struct Outcome
    {
        bool done = false;                     // the command went on (nothing cancelled, nothing failed)
        std::optional<QString> saveError;      // the message of a failed save
        ProfileLoadError loadError;            // a profile file that could not be loaded
    };

    struct Hooks
    {
        // New, or a file loaded: the whole profile is to be shown again.
        std::function<void()> profileReplaced;
        // A loaded file named the folder the explorer is to show (profile().lastVisibleFolder).
        std::function<void()> startFolderChanged;
        std::function<void()> modifiedChanged;
        std::function<void()> recentChanged;
        // The caption or the status text changed.
        std::function<void()> textsChanged;
    };

    // The profile starts with the Start values of today's date; the caption
    // is `applicationName` alone and the status text empty.
    ProfileDocument(const shared::Clock &clock, platform::MessageService &messages,
                    platform::FileDialogService &dialogs,
                    QString applicationName, Hooks hooks = {});

    const BackupProfile &profile() const { return m_profile; }
    // A change the user made: applied and the profile marked modified.
    void edit(const std::function<void(BackupProfile &)> &change);
    // A change that is no edit of the profile (the entries' display order,
    // the explorer's folder, a run's statistics): applied without marking it.
    void adjust(const std::function<void(BackupProfile &)> &change);
    void markModified();

    bool isModified() const { return m_modified; }
    // The file of the profile; empty for a new one. It may name a file that
    // is not there yet (a remembered profile that has gone).
    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    // Where the open and save dialogs start.
    const QString &workDir() const { return m_workDir; }
    void setWorkDir(const QString &folder) { m_workDir = folder; }
    // Most recent first, at most ProgramSettingsFile::RecentProfileCapacity.
    const QStringList &recent() const { return m_recent; }
    // Replaces the list with `paths` (most recent first), applying the rules of addRecent.
    void setRecent(const QStringList &paths);

    const QString &caption() const { return m_caption; }
    const QString &statusText() const { return m_statusText; }

    // The commands. Each first asks whether to save a modified profile
    // (Ja saves, Nein drops the changes, Abbrechen stops the command).
    Outcome newProfile();
    // The open dialog, then New and the chosen file.
    Outcome open();
    // A profile of the recent list; one that is gone may be removed from the list.
    Outcome openRecent(const QString &path);
    // Reads `path` into the current profile as it is (no question, no New):
    // the start-up's profile. A failed load clears the path.
    Outcome load(const QString &path);
    // `saveAs`, or a profile without a file, asks for the file's name. A
    // failed save keeps the profile modified and its old path and texts.
    Outcome save(bool saveAs);
    // The question before the current profile is given up; done unless
    // the user cancelled or the save failed.
    Outcome confirmChanges(Question question);

private:
    Outcome openFile(const QString &path);
    void setModified(bool modified);
    void setTexts(const QString &caption, const QString &status);
    void addRecent(const QString &path);
    static void call(const std::function<void()> &hook);

    const shared::Clock &m_clock;
    platform::MessageService &m_messages;
    platform::FileDialogService &m_dialogs;
    QString m_applicationName;
    Hooks m_hooks;

    BackupProfile m_profile;
    QString m_path;
    QString m_workDir;
    QStringList m_recent;
    bool m_modified = false;
    QString m_caption;
    QString m_statusText;
};

} // namespace backup::profile
