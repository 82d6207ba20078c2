/*
 * Keeps the edited profile together with its file path, modified flag, recent list and window
 * texts, and runs New, Open, Open recent and Save on it. Each command that gives up the profile
 * first goes through confirmChanges, and Open runs New before loading, so a file fills a freshly
 * reset profile. Answers and file names come from the injected message and file-dialog services.
 * Visible changes are reported through the optional Hooks, and each command returns an Outcome
 * whose done flag tells the caller whether to go on.
 */
#include "ProfileDocument.h"

#include "AppError.h"
#include "Clock.h"
#include "FileDialogService.h"
#include "MessageService.h"
#include "ProfileFile.h"
#include "ProgramSettingsFile.h"
#include "tbxGlobals.h"

#include <QFileInfo>

namespace backup::profile {

const QString ProfileDocument::StatusNewProfile = QStringLiteral("Neues Profil (noch nicht gespeichert)");

namespace {

const QString ProfileFilter = QStringLiteral("Profile (*.kvx);;Alle Dateien (*)");
const QString SaveQuestionHeading = QStringLiteral("Änderungen speichern?");
const QString SaveQuestionCommand =
    QStringLiteral("Das Sicherungsprofil wurde geändert. Sollen die Änderungen gespeichert werden?");
const QString SaveQuestionClose = QStringLiteral("Das Profil wurde geändert. Sollen die Änderungen gespeichert werden?");

// The absolute folder of `path`, passed through shared::withTrailingSlash, becomes the start
// folder of the next dialog.
QString folderOf(const QString &path)
{
    return shared::withTrailingSlash(QFileInfo(path).absolutePath());
}

// An Outcome with done set and no error; a default Outcome ({}) means stopped without an error.
ProfileDocument::Outcome done()
{
    ProfileDocument::Outcome outcome;
    outcome.done = true;
    return outcome;
}

} // namespace

ProfileDocument::ProfileDocument(const shared::Clock &clock, platform::MessageService &messages,
                                 platform::FileDialogService &dialogs,
                                 QString applicationName, Hooks hooks)
    : m_clock(clock), m_messages(messages), m_dialogs(dialogs), m_applicationName(std::move(applicationName)),
      m_hooks(std::move(hooks)), m_profile(BackupProfile::startValues(clock.now().date())),
      m_caption(m_applicationName)
{
}

// Hooks are optional: an empty std::function is skipped rather than called, which would throw
// std::bad_function_call.
void ProfileDocument::call(const std::function<void()> &hook)
{
    if (hook)
        hook();
}

void ProfileDocument::edit(const std::function<void(BackupProfile &)> &change)
{
    change(m_profile);
    setModified(true);
}

void ProfileDocument::adjust(const std::function<void(BackupProfile &)> &change)
{
    change(m_profile);
}

void ProfileDocument::markModified()
{
    setModified(true);
}

void ProfileDocument::setModified(bool modified)
{
    // modifiedChanged fires only on a real change, so a series of edits calls it once.
    if (m_modified == modified)
        return;
    m_modified = modified;
    call(m_hooks.modifiedChanged);
}

void ProfileDocument::setTexts(const QString &caption, const QString &status)
{
    m_caption = caption;
    m_statusText = status;
    call(m_hooks.textsChanged);
}

void ProfileDocument::setRecent(const QStringList &paths)
{
    m_recent.clear();
    // Added oldest first, so the rules keep the most recent of duplicates.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it)
        ProgramSettingsFile::addRecentProfile(m_recent, *it);
    call(m_hooks.recentChanged);
}

void ProfileDocument::addRecent(const QString &path)
{
    ProgramSettingsFile::addRecentProfile(m_recent, path);
    call(m_hooks.recentChanged);
}

ProfileDocument::Outcome ProfileDocument::confirmChanges(Question question)
{
    // An unmodified profile returns done at once without any question.
    while (m_modified) {
        platform::MessageRequest request;
        request.heading = SaveQuestionHeading;
        request.text = question == Question::Close ? SaveQuestionClose : SaveQuestionCommand;
        request.kind = platform::MessageKind::Confirmation;
        request.buttons = platform::MessageButton::Yes | platform::MessageButton::No | platform::MessageButton::Cancel;
        switch (m_messages.show(request)) {
        case platform::MessageButton::Yes: {
            // A cancelled save dialog leaves the profile modified: ask again.
            Outcome saved = save(false);
            // A failed save returns its error at once instead of asking again, so the caller can
            // show it.
            if (saved.saveError)
                return saved;
            break;
        }
        case platform::MessageButton::No:
            setModified(false);
            break;
        // Cancel, or any other answer, stops the command with a not-done Outcome and no error.
        default:
            return {};
        }
    }
    return done();
}

ProfileDocument::Outcome ProfileDocument::newProfile()
{
    Outcome confirmed = confirmChanges(Question::Command);
    if (!confirmed.done)
        return confirmed;
    m_profile.resetToNew(m_clock.now().date());
    m_path.clear();
    // profileReplaced runs after the reset and the path clear, so the views read the new profile.
    call(m_hooks.profileReplaced);
    setModified(false);
    setTexts(m_applicationName, StatusNewProfile);
    return done();
}

ProfileDocument::Outcome ProfileDocument::load(const QString &path)
{
    // LoadProfile fills m_profile in place, and missing keys keep their current values; this is
    // why openFile resets through newProfile first.
    const ProfileLoadResult result = ProfileFile(m_applicationName).LoadProfile(path, m_profile);
    if (!result.loaded) {
        // The profile is left untouched, but the path is forgotten, so a later save asks for a
        // file name.
        m_path.clear();
        Outcome failed;
        failed.loadError = result.error;
        return failed;
    }
    call(m_hooks.profileReplaced);
    setTexts(result.caption, result.statusText);
    // startFolderChanged fires only when the file named a folder; otherwise the explorer stays
    // where it is.
    if (!result.explorerFolder.isEmpty()) {
        m_profile.lastVisibleFolder = result.explorerFolder;
        call(m_hooks.startFolderChanged);
    }
    m_path = result.profileName.isEmpty() ? path : result.profileName;
    setModified(false);
    return done();
}

ProfileDocument::Outcome ProfileDocument::openFile(const QString &path)
{
    Outcome cleared = newProfile();
    if (!cleared.done)
        return cleared;
    // The work directory moves to the file's folder before loading and stays there even when the
    // load fails.
    m_workDir = folderOf(path);
    Outcome loaded = load(path);
    // Only a file that loaded enters the recent list.
    if (loaded.done)
        addRecent(path);
    return loaded;
}

ProfileDocument::Outcome ProfileDocument::open()
{
    const QString path = m_dialogs.getOpenFileName(QStringLiteral("Sicherungsprofil öffnen"), m_workDir, ProfileFilter);
    // An empty name means the dialog was cancelled: not done, no error, and New never asks.
    if (path.isEmpty())
        return {};
    return openFile(path);
}

ProfileDocument::Outcome ProfileDocument::openRecent(const QString &path)
{
    // A path that is no longer a file is never opened; the Outcome is not done whether or not the
    // user removes it from the list.
    if (QFileInfo(path).isFile())
        return openFile(path);
    platform::MessageRequest request;
    request.heading = QStringLiteral("Profildatei nicht vorhanden");
    request.text = QStringLiteral("Die Profildatei \"%1\" konnte nicht gefunden werden.\r\r"
                                  "Soll das Profil aus der Liste entfernt werden?")
                       .arg(path);
    request.kind = platform::MessageKind::Error;
    request.buttons = platform::MessageButton::Yes | platform::MessageButton::No;
    if (m_messages.show(request) == platform::MessageButton::Yes) {
        m_recent.removeAll(path);
        call(m_hooks.recentChanged);
    }
    return {};
}

ProfileDocument::Outcome ProfileDocument::save(bool saveAs)
{
    QString target = m_path;
    // A new profile, or Save as, asks for a name; the dialog starts at the current file, or at the
    // work directory when there is none.
    if (target.isEmpty() || saveAs) {
        const QString suggested = m_path.isEmpty() ? m_workDir : m_path;
        target = m_dialogs.getSaveFileName(QStringLiteral("Sicherungsprofil speichern"), suggested, ProfileFilter,
                                           QStringLiteral("kvx"));
        // A cancelled dialog leaves the profile modified and returns not done without an error.
        if (target.isEmpty())
            return {};
        m_workDir = folderOf(target);
    }
    ProfileLoadResult saved;
    try {
        saved = ProfileFile(m_applicationName).SaveProfile(target, m_profile);
    } catch (const shared::AppError &error) {
        Outcome failed;
        failed.saveError = error.message();
        return failed;
    }
    // Path, texts, the cleared flag and the recent entry change only after the write succeeded.
    m_path = target;
    setTexts(saved.caption, saved.statusText);
    setModified(false);
    addRecent(target);
    return done();
}

} // namespace backup::profile
