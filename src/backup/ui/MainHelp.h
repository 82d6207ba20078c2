// The main window's help: the installed help pages and manual, and the check for a newer version with its weekly plan.
#pragma once

#include "DateTime.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace platform { class MessageService; }

namespace backup::ui {

class MainHelp final
{
public:
    struct Services
    {
        platform::MessageService &messages;
        // The desktop's "open" of a file or web address.
        std::function<void(const QString &target)> openExternal;
        QString settingsFileName;
        QString programFolder; // folder of the executable, with trailing "/"
        QString applicationName;
    };

    // The help context of the main window's own page.
    static constexpr int MainContext = 3;

    explicit MainHelp(Services services);

    // Whether the help pages are installed beside the program.
    bool pagesInstalled() const { return m_pagesInstalled; }
    bool manualInstalled() const;
    // Opens the help page of `helpContext`; nothing when the pages are missing.
    void showPage(int helpContext) const;
    void openManual() const;

    // The address of the update-information file (Options/UpdateUrl of the settings file).
    QUrl updateUrl() const;
    // Asks the web server for a newer version. `showMessages` false: only a
    // newer version is said, failures stay silent.
    void checkForNewVersion(bool showMessages) const;
    // Whether the weekly check is due at `now`; when it is, `now` becomes the
    // time of the last check.
    bool takeDueUpdateCheck(const shared::DateTime &now);
    const shared::DateTime &lastUpdateCheck() const { return m_lastUpdateCheck; }
    void setLastUpdateCheck(const shared::DateTime &time) { m_lastUpdateCheck = time; }

private:
    Services m_services;
    bool m_pagesInstalled = false;
    shared::DateTime m_lastUpdateCheck;
};

} // namespace backup::ui
