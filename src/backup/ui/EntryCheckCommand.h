// The command Verzeichnisse überprüfen: the entry check with its correction dialog for each finding.
#pragma once

class QWidget;
namespace platform { class FileDialogService; class MessageService; }

namespace backup::ui {

class DirListPage;

namespace EntryCheckCommand {

// Checks the page's entries in their order and applies deletions and
// corrections. True when the entries changed (the profile is then modified).
bool ActCheckExecute(DirListPage &page, platform::MessageService &messages, platform::FileDialogService &dialogs,
                     QWidget *parent);

} // namespace EntryCheckCommand

} // namespace backup::ui
