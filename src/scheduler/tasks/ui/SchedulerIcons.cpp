/*
 * Maps picture numbers to icons. Each table entry ties an enum value to a base file name in the
 * bundled resources and to a widget-style picture that is used when that file is missing. picture
 * and statePicture search their own table through load, and picture reads only the 16 and 24 pixel
 * folders. programIcon gathers every bundled size of the program icon into one QIcon. No state is
 * kept between calls, so each call checks the resource file again.
 */
#include "SchedulerIcons.h"

#include <QApplication>
#include <QFile>
#include <QStyle>

namespace scheduler::tasks::ui {

namespace {

// One row of a table. index is matched by equality against a SchedulerIcons::Picture or
// StatePicture value.
struct Entry
{
    int index;
    const char *file;
    QStyle::StandardPixmap fallback;
};

constexpr Entry Pictures[] = {
    {SchedulerIcons::Tasks, "office-calendar", QStyle::SP_FileDialogDetailedView},
    {SchedulerIcons::Homepage, "internet-web-browser", QStyle::SP_DirHomeIcon},
    {SchedulerIcons::Help, "help-browser", QStyle::SP_DialogHelpButton},
    {SchedulerIcons::Exit, "system-log-out", QStyle::SP_DialogCloseButton},
    {SchedulerIcons::Add, "list-add", QStyle::SP_FileIcon},
    {SchedulerIcons::Delete, "edit-delete", QStyle::SP_TrashIcon},
    {SchedulerIcons::Edit, "document-properties", QStyle::SP_FileDialogInfoView},
    {SchedulerIcons::Duplicate, "edit-copy", QStyle::SP_FileLinkIcon},
    {SchedulerIcons::Execute, "media-playback-start", QStyle::SP_MediaPlay},
    {SchedulerIcons::Info, "dialog-information", QStyle::SP_MessageBoxInformation},
    {SchedulerIcons::ExecuteAll, "media-seek-forward", QStyle::SP_MediaSeekForward},
    {SchedulerIcons::Reload, "view-refresh", QStyle::SP_BrowserReload},
    {SchedulerIcons::Backup, "document-save", QStyle::SP_DialogSaveButton},
    {SchedulerIcons::Restore, "edit-undo", QStyle::SP_ArrowBack},
    {SchedulerIcons::Tools, "preferences-system", QStyle::SP_ComputerIcon},
    {SchedulerIcons::SaveTasks, "document-save-as", QStyle::SP_DriveFDIcon},
    {SchedulerIcons::ShowPDF, "x-office-document", QStyle::SP_FileDialogContentsView},
    {SchedulerIcons::Pause, "media-playback-pause", QStyle::SP_MediaPause},
    {SchedulerIcons::CancelPause, "media-playback-start", QStyle::SP_MediaPlay},
    {SchedulerIcons::Browse, "document-open", QStyle::SP_DialogOpenButton},
    {SchedulerIcons::ShowLogfile, "text-x-generic", QStyle::SP_FileDialogContentsView},
};

constexpr Entry StatePictures[] = {
    {SchedulerIcons::LastRunFailed, "dialog-error", QStyle::SP_MessageBoxCritical},
    {SchedulerIcons::TaskInactive, "media-playback-stop", QStyle::SP_MediaStop},
};

// Returns the first entry whose index matches. A number with no entry, such as 11, gives a null
// QIcon. For Add at 24 pixels the path is ":/scheduler/icons/24/list-add.png".
template <size_t N>
QIcon load(const Entry (&table)[N], int index, int size)
{
    for (const Entry &entry : table) {
        if (entry.index != index)
            continue;
        const QString path =
            QStringLiteral(":/scheduler/icons/%1/%2.png").arg(size).arg(QLatin1String(entry.file));
        if (QFile::exists(path)) {
            QIcon icon;
            icon.addFile(path, QSize(size, size));
            return icon;
        }
        // The style picture replaces only a missing file, and it carries whatever sizes the style
        // supplies.
        return QApplication::style()->standardIcon(entry.fallback);
    }
    return QIcon();
}

} // namespace

namespace SchedulerIcons {

QIcon picture(int index, int size)
{
    // Any size other than 24 reads the 16 folder, so a request for 32 gives the 16-pixel picture.
    return load(Pictures, index, size == 24 ? 24 : 16);
}

QIcon statePicture(int index)
{
    return load(StatePictures, index, 16);
}

QIcon programIcon()
{
    QIcon icon;
    // Each file found is added under its own size, so Qt can pick the nearest one. Missing sizes
    // are skipped.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString path = QStringLiteral(":/scheduler/icons/app/tbxscheduler-%1.png").arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    if (icon.isNull())
        return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    return icon;
}

int imageSizeForDpi(int dpi)
{
    // 144 dpi, which is 150% of 96, gives 24. 120 dpi still gives 16.
    return dpi >= 144 ? 24 : 16;
}

} // namespace SchedulerIcons

} // namespace scheduler::tasks::ui
