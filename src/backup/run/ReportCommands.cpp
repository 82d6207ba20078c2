/*
 * Turns the report page's commands into calls on the injected services. Both commands build the
 * text afresh from the report each time. The save sends it through the file dialog and ReportFile,
 * and the copy puts it on the clipboard and confirms with an information box. The object holds
 * only references, so the report and the three services must outlive it.
 */
#include "ReportCommands.h"

#include "BackupReport.h"
#include "ClipboardService.h"
#include "FileDialogService.h"
#include "MessageService.h"
#include "ReportFile.h"

#include <QFileInfo>

namespace backup::run {

ReportCommands::ReportCommands(const BackupReport &report, platform::FileDialogService &dialogs,
                               platform::ClipboardService &clipboard,
                               platform::MessageService &messages)
    : m_report(report), m_dialogs(dialogs), m_clipboard(clipboard), m_messages(messages)
{
}

QString ReportCommands::ActSaveBerichtExecute()
{
    // The dialog adds ".LOG" to a bare name before it asks about replacing a file.
    const QString path = m_dialogs.getSaveFileName(QStringLiteral("Protokoll speichern"), QString(),
                                                   QStringLiteral("Textdateien (*.txt);;Alle Dateien (*)"),
                                                   QStringLiteral("LOG"));
    // An empty path means Cancel; nothing is built or written then.
    if (path.isEmpty())
        return {};
    ReportFile::write(path, m_report.BuildReportText());
    return path;
}

void ReportCommands::ActCopyBerichtExecute()
{
    m_clipboard.setText(m_report.BuildReportText());
    platform::MessageRequest request;
    request.heading = QStringLiteral("Protokoll kopiert");
    request.text = QStringLiteral("Das Sicherungsprotokoll wurde in die Zwischenablage kopiert und kann nun zum "
                                  "Ausdruck oder zur Weiterverarbeitung in eine andere Anwendung eingefügt werden.");
    request.kind = platform::MessageKind::Information;
    request.buttons = platform::MessageButton::Ok;
    m_messages.show(request);
}

} // namespace backup::run
