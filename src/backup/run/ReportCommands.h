// The report page's two commands: save the report under a chosen name, copy it to the clipboard.
#pragma once

#include <QString>

class BackupReport;
class ClipboardService;
class FileDialogService;
class MessageService;

class ReportCommands final
{
public:
    ReportCommands(const BackupReport &report, FileDialogService &dialogs, ClipboardService &clipboard,
                   MessageService &messages);

    // Asks for a file name and writes the report there in the report file's
    // form. Cancel does nothing. A name without extension gets ".LOG". A file
    // that cannot be written throws AppError and leaves nothing written.
    // Returns the path written, or an empty text after Cancel.
    QString ActSaveBerichtExecute();

    // Puts the report text on the clipboard and says so.
    void ActCopyBerichtExecute();

private:
    const BackupReport &m_report;
    FileDialogService &m_dialogs;
    ClipboardService &m_clipboard;
    MessageService &m_messages;
};
