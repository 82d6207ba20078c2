// The report page's two commands: save the report under a chosen name, copy it to the clipboard.
#pragma once

#include <QString>

namespace platform { class ClipboardService; class FileDialogService; class MessageService; }

namespace backup::run {

class BackupReport;

class ReportCommands final
{
public:
    ReportCommands(const BackupReport &report, platform::FileDialogService &dialogs,
                   platform::ClipboardService &clipboard,
                   platform::MessageService &messages);

    // Asks for a file name and writes the report there in the report file's
    // form. Cancel does nothing. A name without extension gets ".LOG". A file
    // that cannot be written throws AppError and leaves nothing written.
    // Returns the path written, or an empty text after Cancel.
    QString ActSaveBerichtExecute();

    // Puts the report text on the clipboard and says so.
    void ActCopyBerichtExecute();

private:
    const BackupReport &m_report;
    platform::FileDialogService &m_dialogs;
    platform::ClipboardService &m_clipboard;
    platform::MessageService &m_messages;
};

} // namespace backup::run
