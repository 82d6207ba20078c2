/*
 * Carries out the task list's store commands: reload from the main key, backup to the backup key,
 * restore from it, and export of the main key to a .reg file. Reload and restore share one path.
 * It refuses while the question callback reports an open question, asks for confirmation, clears
 * the list and loads the key. The loop then picks its next task anew before the owner is told that
 * the list was replaced. Every outcome is reported through the message service, and the export
 * file name comes from the dialog service.
 */
#include "StoreCommands.h"

#include "FileDialogService.h"
#include "MessageService.h"
#include "RegExport.h"
#include "RegistryStore.h"
#include "SchedulingLoop.h"
#include "TaskListStore.h"

namespace scheduler::app {

namespace {

// Builds an OK-only request; callers that need other buttons change them afterwards, as confirm
// does.
platform::MessageRequest box(platform::MessageKind kind, const QString &heading, const QString &text,
                             int helpContext = 0)
{
    platform::MessageRequest request;
    request.kind = kind;
    request.heading = heading;
    request.text = text;
    request.buttons = platform::MessageButton::Ok;
    request.helpContext = helpContext;
    return request;
}

} // namespace

StoreCommands::StoreCommands(SchedulerState &state, TaskListStore &store, SchedulingLoop &loop,
                             platform::MessageService &messages, platform::FileDialogService &dialogs, std::function<void()> listReplaced,
                             std::function<bool()> questionOpen)
    : m_state(state), m_store(store), m_loop(loop), m_messages(messages), m_dialogs(dialogs),
      m_listReplaced(std::move(listReplaced)), m_questionOpen(std::move(questionOpen))
{
}

bool StoreCommands::mayReplaceList()
{
    // Without a question callback, or while no question is open, the list may be replaced at once.
    if (!m_questionOpen || !m_questionOpen())
        return true;
    m_messages.show(box(platform::MessageKind::Error, QStringLiteral("Aufgabenliste wird verwendet"),
                        QStringLiteral("Die Frage \"Aufgabe ausführen?\" ist noch offen. Bitte beantworten Sie "
                                       "sie zuerst; solange kann die Aufgabenliste nicht ersetzt werden.")));
    return false;
}

bool StoreCommands::confirm(const QString &heading, const QString &text)
{
    platform::MessageRequest request = box(platform::MessageKind::Warning, heading, text);
    request.buttons = platform::MessageButton::Yes | platform::MessageButton::No;
    // Only a Yes answer confirms; any other result counts as a refusal.
    return m_messages.show(request) == platform::MessageButton::Yes;
}

void StoreCommands::replaceListFrom(const QString &key)
{
    // Checked again after the confirmation: the minute loop may have asked meanwhile.
    if (!mayReplaceList())
        return;
    // Released tasks take their pending delayed runs with them.
    m_loop.ForgetNextTask();
    // Clearing only after ForgetNextTask means the loop never keeps a pointer to a released task.
    m_state.tasks.clear();
    m_store.LoadTaskList(key);
    // Chosen without trace logging; the loop picks the earliest active task of the new list before
    // the owner is notified.
    m_loop.DetermineNextTask(false);
    if (m_listReplaced)
        m_listReplaced();
}

void StoreCommands::ActReloadExecute()
{
    if (!mayReplaceList())
        return;
    // Checking before the question spares the user a confirmation that could not be carried out.
    if (!confirm(QStringLiteral("Aufgabebliste neu laden?"),
                 QStringLiteral("Diese Funktion löscht alle Aufgaben und liest die Aufgabenliste aus der letzten "
                                "Speicherung erneut ein.\r\rSie sollten diese Funktion nur aufrufen wenn die Aufgaben "
                                "durch einen Fehler gelöscht wurden.\r\rMöchten Sie die Aufgabenliste jetzt neu "
                                "laden?")))
        return;
    replaceListFrom(TaskListStore::MainKey);
}

void StoreCommands::ActBackupExecute()
{
    // An empty list is refused, so an empty list never reaches the backup key.
    if (m_state.tasks.isEmpty()) {
        m_messages.show(box(platform::MessageKind::Error, QStringLiteral("Sicherung nicht möglich"),
                            QStringLiteral("Eine Sicherung der Aufgabenliste ist nicht möglich weil keine Aufgaben "
                                           "vorhanden sind.")));
        return;
    }
    m_store.SaveTaskList(TaskListStore::BackupKey);
    m_messages.show(box(platform::MessageKind::Information, QStringLiteral("Sicherung erstellt"),
                        QStringLiteral("Es wurde eine Sicherung erstellt, welche bei Bedarf über den Menüpunkt "
                                       "\"Servicefunktionen/Aufgabenliste wiederherstellen\" wiederhergestellt "
                                       "werden kann.")));
}

void StoreCommands::ActRestoreExecute()
{
    // The existence of the backup is checked before the open-question check and the confirmation.
    if (!m_store.RegKeyExists(TaskListStore::BackupKey)) {
        m_messages.show(box(platform::MessageKind::Error, QStringLiteral("Keine Sicherung vorhanden"),
                            QStringLiteral("Um eine Sicherung wiederherzustellen muss zunächst eine Sicherung über "
                                           "den Menüpunkt \"Servicefunktionen/Aufgabenliste sichern\" erstellt "
                                           "worden sein.")));
        return;
    }
    if (!mayReplaceList())
        return;
    if (!confirm(QStringLiteral("Aufgabenliste wiederherstellen?"),
                 QStringLiteral("Diese Funktion löscht alle Aufgaben und liest die Aufgabenliste aus der letzten "
                                "Sicherung erneut ein.\r\rSie sollten diese Funktion nur aufrufen wenn die Aufgaben "
                                "durch einen Fehler gelöscht wurden.\r\rMöchten Sie die Aufgabenliste aus der "
                                "Sicherung wiederherstellen?")))
        return;
    replaceListFrom(TaskListStore::BackupKey);
}

void StoreCommands::ActSaveTasksExecute()
{
    const QString fileName =
        m_dialogs.getSaveFileName(QStringLiteral("Aufgabenliste als Datei speichern"), QString(),
                                  QStringLiteral("Registrierungsdateien (*.reg);;Alle Dateien (*)"),
                                  QStringLiteral("reg"), platform::FileDialogService::Overwrite::DoNotAsk);
    // An empty name ends the command without writing or reporting anything.
    if (fileName.isEmpty())
        return;
    QString errorText;
    // The export reads the main key through a store opened on the task store's file, not from the
    // list held in memory.
    const platform::RegistryStore store(m_store.storeFilePath());
    if (!platform::RegExport::writeFile(store, TaskListStore::MainKey, fileName, &errorText)) {
        // Both the failure and the success message carry ExportHelpContext, so each box points to
        // the same help topic.
        m_messages.show(box(platform::MessageKind::Error, QStringLiteral("Fehler beim Speichern"), errorText,
                            StoreCommands::ExportHelpContext));
        return;
    }
    m_messages.show(box(platform::MessageKind::Information, QStringLiteral("Aufgabenliste gespeichert"),
                        QStringLiteral("Die Aufgabenliste wurde unter %1 gespeichert.").arg(fileName),
                        StoreCommands::ExportHelpContext));
}

} // namespace scheduler::app
