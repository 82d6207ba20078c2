// A sound player that only records the files it was asked to play.
#pragma once

#include "SoundPlayer.h"

#include <QStringList>

class RecordingSound final : public platform::SoundPlayer
{
public:
    bool playAsync(const QString &fileName) override
    {
        played << fileName;
        return true;
    }
    QStringList played;
};
