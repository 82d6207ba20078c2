// What a load or save of a profile file gives the window: caption, status text, explorer folder, or why it failed.
#pragma once

#include <QString>

namespace backup::profile {

// Why a profile file was not loaded; the caller shows it (profileLoadMessage).
struct ProfileLoadError
{
    enum class Kind { None, Missing, Unreadable };
    Kind kind = Kind::None;
    QString path;
    int systemError = 0; // errno of the failed read (Unreadable)
};

struct ProfileLoadResult
{
    // False when the file did not exist or could not be read; the profile was
    // left unchanged and the caller keeps its current profile name and
    // window texts.
    bool loaded = false;
    ProfileLoadError error;
    // Application name + " - " + the file name with extension.
    QString caption;
    // "Profil: " + the full path.
    QString statusText;
    // The folder the file explorer is to show; empty: leave it where it is.
    QString explorerFolder;
    // The new current profile path (empty when not loaded).
    QString profileName;
};

} // namespace backup::profile
