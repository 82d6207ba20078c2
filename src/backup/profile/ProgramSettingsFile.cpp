/*
 * Reads and writes the per-user settings file in three independent groups (main-window settings,
 * dialog options, window layout), each call opening its own TtbxIniFile on m_fileName. Reads take
 * their defaults from the caller's current values, or from `now` and the data folder. Each write
 * wraps its keys in beginUpdate and endUpdate, so a group is written as one. The recent-profile
 * list passes through addRecentProfile on reading as well as for callers, and locate works out the
 * file's path before an object is built.
 */
#include "ProgramSettingsFile.h"

#include "TtbxIniFile.h"
#include "tbxGlobals.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace backup::profile {

namespace {

const QString SectionMru = QStringLiteral("MRU");
const QString SectionOptions = QStringLiteral("Options");
const QString SectionFrmMain = QStringLiteral("FrmMain");
const QString SectionRibbon = QStringLiteral("Ribbon");
const QString SectionListView = QStringLiteral("ListView");

const QString KeyWorkDir = QStringLiteral("WorkDir");
const QString KeyProfil = QStringLiteral("Profil");
const QString KeyPageIndex = QStringLiteral("PC");
const QString KeyLastUpdateCheck = QStringLiteral("DatLastUpdateCheck");
const QString KeyAutoCheckUpdates = QStringLiteral("ChkAutoCheckUpdates");
const QString KeyTouchMode = QStringLiteral("RadTouchMode");
const QString KeyRibbonMode = QStringLiteral("RadRibbonMode");
const QString KeySoundFinish = QStringLiteral("EdtSoundFinish");
const QString KeyShowTabGroups = QStringLiteral("ShowTabGroups");
const QString KeyNavBar = QStringLiteral("NavBar");
const QString KeyFilesOk = QStringLiteral("PnlFilesOK");
const QString KeyLeftPane = QStringLiteral("PnlLeft");
const QString KeyOptionsLeft = QStringLiteral("PnlOptionsLeft");
const QString KeySortColumn = QStringLiteral("SortColumnIndex");
const QString KeySortDirection = QStringLiteral("SortDirection");

// Pages of the main window: entry list, profile settings, report.
constexpr int PageCount = 3;

} // namespace

ProgramSettingsFile::ProgramSettingsFile(QString fileName) : m_fileName(std::move(fileName)) {}

QString ProgramSettingsFile::dataFolder() const
{
    // lastIndexOf gives -1 when there is no "/", so left(0) yields an empty folder;
    // "/home/u/.config/P/P.ini" gives "/home/u/.config/P/".
    return m_fileName.left(m_fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

ProgramSettingsFile::Settings ProgramSettingsFile::readSettings(shared::DateTime now) const
{
    const shared::TtbxIniFile ini(m_fileName);
    Settings settings;
    // From the highest key down, so that key 0 ends at the top and a
    // duplicate keeps the place of its lower key number.
    for (int key = RecentProfileCapacity - 1; key >= 0; --key) {
        // Empty values are skipped, so gaps in the numbering close up. With 0="a", 1="b", 2="A":
        // "A" is added, then "b" goes above it, then "a" replaces "A" case-insensitively, giving
        // [a, b] with key 0's spelling.
        const QString path = ini.ReadString(SectionMru, QString::number(key), QString());
        if (!path.isEmpty())
            addRecentProfile(settings.recentProfiles, path);
    }
    // A missing WorkDir falls back to the folder that holds the settings file itself.
    settings.workDir = ini.ReadString(SectionOptions, KeyWorkDir, dataFolder());
    settings.pageIndex = ini.ReadInteger(SectionFrmMain, KeyPageIndex, 0);
    // A hand-edited PC of 7 or -1 would name a page that does not exist; it becomes 0, the entry
    // list.
    if (settings.pageIndex < 0 || settings.pageIndex >= PageCount)
        settings.pageIndex = 0;
    settings.profileName = ini.ReadString(SectionOptions, KeyProfil, QString());
    // A missing or unparsable check date reads as `now`.
    settings.lastUpdateCheck = ini.ReadDateTime(SectionFrmMain, KeyLastUpdateCheck, now);
    return settings;
}

void ProgramSettingsFile::writeSettings(const Settings &settings)
{
    shared::TtbxIniFile ini(m_fileName);
    // Every write from here to endUpdate belongs to one group, so the erase and the new keys are
    // written together.
    ini.beginUpdate();
    // Erased first, so keys of an earlier, longer list do not survive.
    ini.EraseSection(SectionMru);
    // A longer list in memory writes only its first 15 entries, matching what readSettings reads
    // back (keys 0 to 14).
    const auto count = std::min<qsizetype>(settings.recentProfiles.size(), RecentProfileCapacity);
    for (qsizetype index = 0; index < count; ++index)
        ini.WriteString(SectionMru, QString::number(index), settings.recentProfiles.at(index));
    ini.WriteString(SectionOptions, KeyWorkDir, settings.workDir);
    ini.WriteInteger(SectionFrmMain, KeyPageIndex, settings.pageIndex);
    ini.WriteString(SectionOptions, KeyProfil, settings.profileName);
    ini.WriteDateTime(SectionFrmMain, KeyLastUpdateCheck, settings.lastUpdateCheck);
    // Closes the group; a refused write surfaces here or earlier as IniFileError.
    ini.endUpdate();
}

ProgramSettingsFile::Options ProgramSettingsFile::readOptions(const Options &current) const
{
    const shared::TtbxIniFile ini(m_fileName);
    Options options;
    // Each key keeps the dialog's current value when it is missing or does not parse, so reading
    // an empty file changes nothing.
    options.autoCheckUpdates = ini.ReadBool(SectionOptions, KeyAutoCheckUpdates, current.autoCheckUpdates);
    options.touchMode = ini.ReadInteger(SectionOptions, KeyTouchMode, current.touchMode);
    options.ribbonMode = ini.ReadInteger(SectionOptions, KeyRibbonMode, current.ribbonMode);
    options.soundFinish = ini.ReadString(SectionOptions, KeySoundFinish, current.soundFinish);
    return options;
}

void ProgramSettingsFile::writeOptions(const Options &options)
{
    shared::TtbxIniFile ini(m_fileName);
    ini.beginUpdate();
    ini.WriteBool(SectionOptions, KeyAutoCheckUpdates, options.autoCheckUpdates);
    ini.WriteInteger(SectionOptions, KeyTouchMode, options.touchMode);
    ini.WriteInteger(SectionOptions, KeyRibbonMode, options.ribbonMode);
    ini.WriteString(SectionOptions, KeySoundFinish, options.soundFinish);
    ini.endUpdate();
}

ProgramSettingsFile::Layout ProgramSettingsFile::readLayout(const Layout &current) const
{
    const shared::TtbxIniFile ini(m_fileName);
    Layout layout;
    layout.showTabGroups = ini.ReadBool(SectionRibbon, KeyShowTabGroups, current.showTabGroups);
    layout.navBarWidth = ini.ReadInteger(SectionFrmMain, KeyNavBar, current.navBarWidth);
    layout.filesOkHeight = ini.ReadInteger(SectionFrmMain, KeyFilesOk, current.filesOkHeight);
    layout.leftPaneWidth = ini.ReadInteger(SectionFrmMain, KeyLeftPane, current.leftPaneWidth);
    layout.optionsLeftWidth = ini.ReadInteger(SectionFrmMain, KeyOptionsLeft, current.optionsLeftWidth);
    // Column widths are stored under keys "0" to "4" in ListView, next to the sort keys.
    for (int column = 0; column < ColumnCount; ++column)
        layout.columnWidths[column] =
            ini.ReadInteger(SectionListView, QString::number(column), current.columnWidths[column]);
    // A hand-edited file must not make the sort read a column that does not exist.
    layout.sortColumnIndex =
        std::clamp(ini.ReadInteger(SectionListView, KeySortColumn, current.sortColumnIndex), 0, ColumnCount - 1);
    // Only 0 and 1 are directions; 2 reads as 1, and -5 reads as 0.
    layout.sortDirection = std::clamp(ini.ReadInteger(SectionListView, KeySortDirection, current.sortDirection), 0, 1);
    return layout;
}

void ProgramSettingsFile::writeLayout(const Layout &layout, const shared::FormPlacement *mainWindow)
{
    shared::TtbxIniFile ini(m_fileName);
    ini.beginUpdate();
    ini.WriteBool(SectionRibbon, KeyShowTabGroups, layout.showTabGroups);
    // With nullptr the placement keys are not written at all, only the sizes below.
    if (mainWindow)
        shared::writeFormPlacement(ini, SectionFrmMain, *mainWindow);
    ini.WriteInteger(SectionFrmMain, KeyNavBar, layout.navBarWidth);
    ini.WriteInteger(SectionFrmMain, KeyFilesOk, layout.filesOkHeight);
    ini.WriteInteger(SectionFrmMain, KeyLeftPane, layout.leftPaneWidth);
    ini.WriteInteger(SectionFrmMain, KeyOptionsLeft, layout.optionsLeftWidth);
    for (int column = 0; column < ColumnCount; ++column)
        ini.WriteInteger(SectionListView, QString::number(column), layout.columnWidths[column]);
    ini.WriteInteger(SectionListView, KeySortColumn, layout.sortColumnIndex);
    ini.WriteInteger(SectionListView, KeySortDirection, layout.sortDirection);
    ini.endUpdate();
}

void ProgramSettingsFile::addRecentProfile(QStringList &list, const QString &path)
{
    // The match ignores case, so "/Home/x.kvx" is removed when "/home/x.kvx" is added, and the new
    // spelling wins.
    list.removeIf([&path](const QString &entry) { return entry.compare(path, Qt::CaseInsensitive) == 0; });
    list.prepend(path);
    // Drops from the end, so the least recently used entries go first.
    while (list.size() > RecentProfileCapacity)
        list.removeLast();
}

QString ProgramSettingsFile::locate()
{
    return locate(shared::userConfigFolder(), shared::GetVersionInfoValue(QStringLiteral("ProductName")),
                  shared::ExecutableFolder());
}

QString ProgramSettingsFile::locate(const QString &appDataFolder, const QString &productName,
                                    const QString &executableFolder)
{
    // With app data "/home/u/.config" and product "P" this is "/home/u/.config/P/P.ini".
    const QString defaultPath =
        appDataFolder + QLatin1Char('/') + productName + QLatin1Char('/') + productName + QStringLiteral(".ini");
    const QString path = shared::GetDataFilePath(defaultPath, executableFolder);
    const QString folder = QFileInfo(path).absolutePath();
    // One level only; a failure shows later as a write error.
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    return path;
}

} // namespace backup::profile
