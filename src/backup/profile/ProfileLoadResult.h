// What the window shows after a profile file was loaded or saved: caption, status text, explorer folder.
#pragma once

#include <QString>

struct ProfileLoadResult
{
    // False when the file did not exist; the profile was left unchanged and
    // the caller keeps its current profile name and window texts.
    bool loaded = false;
    // Application name + " - " + the file name with extension.
    QString caption;
    // "Profil: " + the full path.
    QString statusText;
    // The folder the file explorer is to show; empty: leave it where it is.
    QString explorerFolder;
    // The new current profile path (empty when not loaded).
    QString profileName;
};
