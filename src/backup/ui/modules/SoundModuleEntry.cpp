// Entry of libsarvento-sound.so: the end sound through Qt Multimedia, loaded only when a sound is played.
#include "ModuleEntries.h"
#include "QtSoundPlayer.h"

#include <type_traits>

using namespace backup::ui;
using namespace platform;

extern "C" Q_DECL_EXPORT SoundPlayer *sarvento_sound_create()
{
    return new QtSoundPlayer;
}

extern "C" Q_DECL_EXPORT int sarvento_sound_active_count(const SoundPlayer *player)
{
    return static_cast<const QtSoundPlayer *>(player)->activeCount();
}

static_assert(std::is_same_v<decltype(&sarvento_sound_create), ModuleEntries::SoundCreateFunction>);
static_assert(std::is_same_v<decltype(&sarvento_sound_active_count), ModuleEntries::SoundActiveCountFunction>);
