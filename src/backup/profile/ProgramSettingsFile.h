// The backup program's per-user settings file "Sarvento.ini": recent profiles, options and window layout.
#pragma once

#include "DateTime.h"
#include "FormPlacement.h"

#include <QString>
#include <QStringList>

#include <array>

namespace backup::profile {

// Reading never fails: a missing file, section or key, or a number or date
// that does not parse, gives the default. Each write group replaces the file
// once; a refused write, or a write-protected file, throws IniFileError
// ("In <path> kann nicht geschrieben werden: <reason>") and leaves the old file intact. No handle stays open.
class ProgramSettingsFile final
{
public:
    // What the main window reads at start and writes when it closes.
    struct Settings
    {
        QStringList recentProfiles;  // section MRU, most recent first
        QString workDir;             // Options/WorkDir; default: the settings folder
        int pageIndex = 0;           // FrmMain/PC
        QString profileName;         // Options/Profil; empty when no profile was open
        shared::DateTime lastUpdateCheck; // FrmMain/DatLastUpdateCheck; default: now
    };

    // The options of the settings dialog (section Options). When reading, the
    // values passed in are the defaults: the dialog's current state.
    struct Options
    {
        bool autoCheckUpdates = true;  // ChkAutoCheckUpdates
        int touchMode = 0;             // RadTouchMode: 0 desktop, 1 touch
        int ribbonMode = 0;            // RadRibbonMode: 0 standard, 1 tablet
        QString soundFinish;           // EdtSoundFinish: sound file played at the end of a run
    };

    // The main window's layout apart from its placement. When reading, the
    // values passed in are the defaults: the window's current sizes.
    struct Layout
    {
        bool showTabGroups = true;                    // Ribbon/ShowTabGroups
        int navBarWidth = 133;                        // FrmMain/NavBar
        int filesOkHeight = 0;                        // FrmMain/PnlFilesOK, 0: as the report's lines need
        int leftPaneWidth = 366;                      // FrmMain/PnlLeft
        int optionsLeftWidth = 281;                   // FrmMain/PnlOptionsLeft
        std::array<int, 5> columnWidths{180, 60, 60, 60, 100};  // ListView/0 … 4
        int sortColumnIndex = 0;                      // ListView/SortColumnIndex, 0 … 4
        int sortDirection = 0;                        // ListView/SortDirection: 0 sdAscending, 1 sdDescending
    };

    static constexpr int RecentProfileCapacity = 15;
    static constexpr int ColumnCount = 5;

    explicit ProgramSettingsFile(QString fileName);

    const QString &fileName() const { return m_fileName; }
    // The folder that holds the file, with trailing "/" (the DataFolder).
    QString dataFolder() const;

    Settings readSettings(shared::DateTime now) const;
    // Erases section MRU and writes the list as keys 0, 1, …, then the rest.
    void writeSettings(const Settings &settings);

    Options readOptions(const Options &current) const;
    void writeOptions(const Options &options);

    // Sort values outside their range are clamped (column 0 … 4, direction 0 or 1).
    Layout readLayout(const Layout &current) const;
    // With `mainWindow` the placement of section FrmMain is written in the
    // same go (see writeFormPlacement).
    void writeLayout(const Layout &layout, const shared::FormPlacement *mainWindow = nullptr);

    // The recent-profile rule: an entry already present (compared without
    // regard to case) moves to the top, a new one is inserted at the top, and
    // the list is cut to the capacity.
    static void addRecentProfile(QStringList &list, const QString &path);

    // The settings file of this user: <app data>/<product>/<product>.ini,
    // moved by a "Pfad.ini" beside the executable. Its folder is created when
    // missing (one level; a failure shows later as a write error).
    static QString locate();
    // The same with every input given, for tests.
    static QString locate(const QString &appDataFolder, const QString &productName, const QString &executableFolder);

private:
    QString m_fileName;
};

} // namespace backup::profile
