/*
 * Wraps a sound player that lives in a separately loaded module. The first playAsync() resolves
 * the create and count entries once, makes the real player, and forwards every later call to it.
 * Because m_tried is set before the lookup, a failed load is final and its message is printed at
 * most once per instance.
 */
#include "ModuleSoundPlayer.h"

#include <QTextStream>

namespace backup::ui {

ModuleSoundPlayer::ModuleSoundPlayer() : m_module(ModuleEntries::SoundFile)
{
}

// The player's code lives in the module, which stays loaded until exit.
ModuleSoundPlayer::~ModuleSoundPlayer() = default;

bool ModuleSoundPlayer::playAsync(const QString &fileName)
{
    return load() && m_player->playAsync(fileName);
}

int ModuleSoundPlayer::activeCount() const
{
    return m_player ? m_activeCount(m_player.get()) : 0;
}

bool ModuleSoundPlayer::load()
{
    if (m_tried)
        return m_player != nullptr;
    m_tried = true;
    const auto create = reinterpret_cast<ModuleEntries::SoundCreateFunction>(
        m_module.entry(ModuleEntries::SoundCreate));
    m_activeCount = reinterpret_cast<ModuleEntries::SoundActiveCountFunction>(
        m_module.entry(ModuleEntries::SoundActiveCount));
    // Both entries must resolve, or no player is made, so activeCount() never calls a count
    // function without a player.
    if (create == nullptr || m_activeCount == nullptr) {
        QTextStream(stderr) << QStringLiteral("Sarvento: Der Ton am Ende der Sicherung kann nicht abgespielt werden. ")
                            << m_module.errorText() << Qt::endl;
        return false;
    }
    m_player.reset(create());
    return true;
}

} // namespace backup::ui
