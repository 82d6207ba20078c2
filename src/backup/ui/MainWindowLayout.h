// The main window's layout: its placement, the ribbon's mode, the widths of
// its panes and the entry list's columns and order, read from and written to
// the program's settings file.
#pragma once

#include "ProgramSettingsFile.h"

class QListWidget;
class QMainWindow;

namespace backup::ui {

class DirListPage;
class ProfileOptionsPage;
class ReportPage;
class RibbonBar;

class MainWindowLayout final
{
public:
    struct Panes
    {
        QMainWindow &window;
        RibbonBar &ribbon;
        QListWidget &navigation;
        DirListPage &entries;
        ProfileOptionsPage &options;
        ReportPage &report;
    };

    MainWindowLayout(const Panes &panes, QString settingsFileName);

    // The first widths, before any were read: the defaults, never narrower
    // than a column's caption or a navigation link's text.
    void fitDefaults();
    // Applies the stored layout (the current one where a key is missing).
    void read();
    void write();

private:
    void takeSizesFromPanes(profile::ProgramSettingsFile::Layout &layout) const;

    Panes m_panes;
    QString m_settingsFileName;
    profile::ProgramSettingsFile::Layout m_layout;
};

} // namespace backup::ui
