// The commands that copy entries to the clipboard and paste them from it.
#pragma once

class QWidget;
namespace platform { class ClipboardService; class MessageService; }

namespace backup::ui {

class DirListPage;

namespace EntryClipboardCommands {

// All entries, or after the choice dialog the selected ones, as clipboard text.
void ActCopyFileListExecute(DirListPage &page, platform::ClipboardService &clipboard,
                            platform::MessageService &messages, QWidget *parent);

// Adds the entry lines of the clipboard text to the list. True when at least
// one entry was added (the profile is then modified).
bool ActPasteFoldersFromClipboardExecute(DirListPage &page, platform::ClipboardService &clipboard,
                                         platform::MessageService &messages);

} // namespace EntryClipboardCommands

} // namespace backup::ui
