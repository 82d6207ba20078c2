#include "QtSoundPlayer.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

QtSoundPlayer::QtSoundPlayer(QObject *parent) : QObject(parent)
{
}

bool QtSoundPlayer::isWaveFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(12);
    return header.size() == 12 && header.startsWith("RIFF") && header.mid(8, 4) == "WAVE";
}

bool QtSoundPlayer::playAsync(const QString &fileName)
{
    if (!isWaveFile(fileName))
        return false;
    // Without an output device an effect reports "playing" for ever; there is
    // nothing to hear, so nothing is started.
    if (QMediaDevices::audioOutputs().isEmpty())
        return true;
    auto *effect = new QSoundEffect(this);
    // Loading is asynchronous; play as soon as the file is decoded, and let
    // the effect go once it has played or turned out unplayable (no device).
    connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Ready && !effect->isPlaying())
            effect->play();
        else if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    effect->setSource(QUrl::fromLocalFile(fileName));
    return true;
}

int QtSoundPlayer::activeCount() const
{
    return int(findChildren<QSoundEffect *>(QString(), Qt::FindDirectChildrenOnly).size());
}

} // namespace platform
