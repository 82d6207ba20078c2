// Plays a sound file without waiting for it, behind an interface so runs can be tested silently.
#pragma once

#include <QString>

namespace platform {

class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Starts playing the WAV file and returns at once. False when the file
    // cannot be read or is no WAV file. Without an audio device nothing is
    // heard and the call still succeeds.
    virtual bool playAsync(const QString &fileName) = 0;
};

} // namespace platform
