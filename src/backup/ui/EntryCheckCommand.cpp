/*
 * Runs the entry check over the page's entries, opening a TFrmCheck dialog for each finding, and
 * hands the checked entries back to the page only when the check changed them.
 */
#include "EntryCheckCommand.h"

#include "DirListPage.h"
#include "TFrmCheck.h"

#include "EntryCheck.h"
#include "MessageService.h"
#include "OkMessage.h"

namespace backup::ui {

namespace EntryCheckCommand {

bool ActCheckExecute(DirListPage &page, platform::MessageService &messages, platform::FileDialogService &dialogs,
                     QWidget *parent)
{
    // The entry itself is not used; each finding gets a fresh dialog with its prompt and the
    // field's text, and its answer goes back to the check.
    const auto askEntryCorrection = [&](const profile::BackupEntry &, profile::EntryCheck::Finding finding,
                                        const QString &field) {
        TFrmCheck dialog(messages, dialogs, parent);
        dialog.SetPrompt(TFrmCheck::promptFor(finding));
        dialog.setFieldText(field);
        return dialog.ask();
    };
    const profile::EntryCheck::Result result = profile::EntryCheck::run(page.entries(), askEntryCorrection);
    // The all-correct message appears only when the check showed no finding.
    if (!result.findingShown) {
        showOkMessage(messages, platform::MessageKind::Information, QStringLiteral("Keine ungültigen Einträge"),
                      QStringLiteral("Alle Einträge wurden geprüft und sind korrekt."));
    }
    if (!result.modified)
        return false;
    // pathChanged decides whether the page sorts the entries again.
    page.replaceEntries(result.entries, result.pathChanged);
    return true;
}

} // namespace EntryCheckCommand

} // namespace backup::ui
