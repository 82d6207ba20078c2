// The end sound: started without waiting, refused for files that are no WAV, harmless without an audio device.
#include "QtSoundPlayer.h"
#include "TempTree.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtEndian>

using namespace platform;

namespace {

// A valid PCM WAV file of `milliseconds` of silence, 8 kHz mono 16 bit.
QByteArray silentWave(int milliseconds)
{
    const quint32 dataSize = quint32(8000 * 2 * milliseconds / 1000);
    QByteArray wave;
    auto put32 = [&wave](quint32 v) { wave.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 4); };
    auto put16 = [&wave](quint16 v) { wave.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 2); };
    wave.append("RIFF");
    put32(36 + dataSize);
    wave.append("WAVEfmt ");
    put32(16);
    put16(1);        // PCM
    put16(1);        // mono
    put32(8000);     // sample rate
    put32(16000);    // byte rate
    put16(2);        // block align
    put16(16);       // bits per sample
    wave.append("data");
    put32(dataSize);
    wave.append(QByteArray(int(dataSize), '\0'));
    return wave;
}

} // namespace

class TestQtSoundPlayer final : public QObject
{
    Q_OBJECT
private slots:
    void refusesWhatIsNoWave_data()
    {
        QTest::addColumn<QByteArray>("contents"); // empty: the file does not exist
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("text file") << QByteArray("Dies ist kein Klang, nur Text.");
        QTest::newRow("RIFF but not WAVE") << QByteArray("RIFF\x04\0\0\0AVI LIST");
        QTest::newRow("truncated header") << QByteArray("RIFF\x04\0");
    }
    void refusesWhatIsNoWave()
    {
        QFETCH(QByteArray, contents);
        TempTree tree;
        const QString path = contents.isEmpty() ? tree.filePath(u"fehlt.wav"_qs)
                                                : tree.writeFile(u"klang.wav"_qs, contents);
        QtSoundPlayer player;
        QVERIFY(!player.playAsync(path));
        QCOMPARE(player.activeCount(), 0);
    }

    void playsWithoutWaitingAndCleansUp()
    {
        TempTree tree;
        // Five seconds of sound: a call that waited for it would return late
        // on a machine with an audio device.
        const QString path = tree.writeFile(u"Ende mit Blank.wav"_qs, silentWave(5000));
        QtSoundPlayer player;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(player.playAsync(path));
        QVERIFY2(timer.elapsed() < 2000, "the call does not wait for the sound");
        // Whether a device plays it or there is none, no effect stays behind.
        QTRY_COMPARE_WITH_TIMEOUT(player.activeCount(), 0, 20000);
    }
};

QTEST_GUILESS_MAIN(TestQtSoundPlayer)
#include "tst_QtSoundPlayer.moc"
