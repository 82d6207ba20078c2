// The settings and info dialog: program information, the weekly update check, display modes and the end sound.
#pragma once

#include "ProgramSettingsFile.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace platform { class FileDialogService; class MessageService; class SoundPlayer; }

namespace backup::ui {

namespace Ui {
class TFrmInfo;
}

// Created once by the main window and kept: the page last shown and every
// value survive between calls. The option values live in its controls.
class TFrmInfo final : public QDialog
{
    Q_OBJECT
public:
    struct Services
    {
        platform::MessageService &messages;
        platform::FileDialogService &dialogs;
        platform::SoundPlayer *sound;          // null: no sound can be played
        std::function<void(const QString &target)> openExternal;
        QString settingsFileName;
        QString programFolder;                 // with trailing "/"
        std::function<void(int helpContext)> showHelp; // unset: no help is installed
    };

    static const QString MakerEMail;
    // Help contexts: the dialog (its Hilfe button) and its two settings pages (F1 on them).
    static constexpr int DialogHelpContext = 10;
    static constexpr int GeneralPageHelpContext = 36;
    static constexpr int BackupPageHelpContext = 37;

    TFrmInfo(const Services &services, QWidget *parent = nullptr);
    ~TFrmInfo() override;

    profile::ProgramSettingsFile::Options options() const;
    void setOptions(const profile::ProgramSettingsFile::Options &options);

    // The "mailto:" address the e-mail link opens.
    QString mailAddress() const;

    void ActSelectSoundFileExecute();
    void ActPlaySoundFileExecute();
    void ActEnableLongPathsExecute();

private:
    void ShowInfoPaths();
    void OpenPath(const QString &path);

    Services m_services;
    std::unique_ptr<Ui::TFrmInfo> ui;
};

} // namespace backup::ui
