// SoundPlayer through Qt Multimedia's QSoundEffect.
#pragma once

#include "SoundPlayer.h"

#include <QObject>

namespace platform {

// Each call starts its own effect, which deletes itself when it has finished
// or failed to load; so a sound outlives the call but not the event loop.
class QtSoundPlayer final : public QObject, public SoundPlayer
{
    Q_OBJECT
public:
    explicit QtSoundPlayer(QObject *parent = nullptr);

    bool playAsync(const QString &fileName) override;

    // A readable file that begins with a RIFF/WAVE header.
    static bool isWaveFile(const QString &fileName);

    // Effects started and not yet finished.
    int activeCount() const;
};

} // namespace platform
