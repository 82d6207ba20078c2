// The end sound of an unattended run: Qt Multimedia is loaded (in the sound module) only when a sound is played.
#pragma once

#include "ModuleEntries.h"
#include "ProgramModule.h"
#include "SoundPlayer.h"

#include <memory>

namespace backup::ui {

class ModuleSoundPlayer final : public platform::SoundPlayer
{
public:
    ModuleSoundPlayer();
    ~ModuleSoundPlayer() override;

    // Loads the sound module at the first call. Without a usable module a
    // German message goes to stderr and nothing is played (false).
    bool playAsync(const QString &fileName) override;

    // Sounds started and not yet finished; 0 when none was ever played.
    int activeCount() const;

private:
    bool load();

    ProgramModule m_module;
    bool m_tried = false;
    std::unique_ptr<platform::SoundPlayer> m_player;
    ModuleEntries::SoundActiveCountFunction m_activeCount = nullptr;
};

} // namespace backup::ui
