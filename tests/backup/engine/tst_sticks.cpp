// Copies to FAT and exFAT images: links, refused names, letter case, local times, a failed time-stamp or a kill
// between rename and time.
#include "BackupEngine.h"
#include "CopyEngine.h"
#include "SilentCopyProgress.h"

#include "FakeClock.h"
#include "FileTimes.h"
#include "StickImage.h"
#include "TempTree.h"

#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace backup::engine;
using namespace backup::profile;

namespace {

const char ChildModeVariable[] = "SARVENTO_STICK_TEST_CHILD";

BackupProfile profileFor(const QString &sourceFolder)
{
    BackupProfile profile;
    profile.copyFullPath = false;
    profile.includeHiddenFiles = true;
    profile.entries = {BackupEntry{sourceFolder, "*.*", QString(), "Ja", QString()}};
    return profile;
}

struct RunResult
{
    CopyCounters counters;
    QStringList errors;
};

RunResult runEngine(const QString &source, const QString &destination)
{
    FakeClock clock;
    SilentCopyProgress progress;
    const BackupProfile profile = profileFor(source);
    BackupEngine engine(profile, clock, progress);
    RunResult result;
    shared::SpooledLines copied;
    engine.RunEntries(QString(), result.errors, copied, destination);
    engine.SyncDestination();
    result.counters = engine.counters();
    return result;
}

int copiedCount(const RunResult &result)
{
    return result.counters.FFileCountNew + result.counters.FFileCountUpdated;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

bool isRegularFile(const QString &path)
{
    struct stat status {};
    return lstat(native(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

class TestSticks final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_stateHome.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_stateHome.path())); // the run records of the test and its children
    }
    void whatAStickCannotHold_data();
    void whatAStickCannotHold();
    void linksAreCopiedAsTheirFiles_data();
    void linksAreCopiedAsTheirFiles();
    void anHourOffAfterADaylightSavingChangeIsNotNewer();
    void changesOnAStickReadInItsOwnOffset_data();
    void changesOnAStickReadInItsOwnOffset();
    void failedTimeStampAfterRenameIsHealed_data();
    void failedTimeStampAfterRenameIsHealed();
    void killBetweenRenameAndTimeStampIsHealed_data();
    void killBetweenRenameAndTimeStampIsHealed();

private:
    QString m_binary;
    QTemporaryDir m_stateHome;

public:
    explicit TestSticks(const QString &binary) : m_binary(binary) {}
};

static void addFormats()
{
    QTest::addColumn<StickImage::Format>("format");
    QTest::newRow("FAT") << StickImage::Format::Fat;
    QTest::newRow("exFAT") << StickImage::Format::Exfat;
}

void TestSticks::whatAStickCannotHold_data()
{
    addFormats();
}

// Names the stick refuses and names that differ only in letter case are
// error lines of their own, on every run; everything else is copied once.
void TestSticks::whatAStickCannotHold()
{
    QFETCH(StickImage::Format, format);
    TempTree tree;
    StickImage stick(tree.path(), format);
    if (!stick.isMounted())
        QSKIP(qPrintable(stick.skipReason()));
    const QString src = tree.path() + "/src";
    const QStringList refused{"frage?.txt", "doppel:punkt.txt", "stern*.txt", "kleiner<.txt", "pipe|.txt",
                              "zitat\".txt", "rueck\\strich.txt", "endet mit punkt.", "endet mit blank ",
                              "Ordner:x/innen.txt"};
    for (const QString &name : refused)
        setModified(tree.writeFile("src/" + name, "abgelehnt"), 1700000000);
    setModified(tree.writeFile("src/Gross.txt", "erste"), 1700000000);
    setModified(tree.writeFile("src/gross.txt", "zweite, neuer"), 1700000500);
    setModified(tree.writeFile("src/Mappe/x.txt", "erste Mappe"), 1700000000);
    setModified(tree.writeFile("src/mappe/X.txt", "zweite Mappe"), 1700000500);
    setModified(tree.writeFile("src/gut.txt", "gut"), 1700000000);
    const QString dst = stick.mountPoint() + "/Sicherung";

    // A refused name is EINVAL, a name that would land on another file's copy EEXIST.
    QStringList expected;
    for (const QString &name : refused)
        expected << CopyEngine::ErrorLine(src + "/" + name, EINVAL);
    expected << CopyEngine::ErrorLine(src + "/gross.txt", EEXIST) << CopyEngine::ErrorLine(src + "/mappe/X.txt", EEXIST);

    const RunResult first = runEngine(src, dst);
    QCOMPARE(sorted(first.errors), sorted(expected));
    QCOMPARE(first.counters.FFileCountNew, 3);
    QCOMPARE(tree.readFile("stick/Sicherung/Gross.txt"), QByteArray("erste"));
    QCOMPARE(tree.readFile("stick/Sicherung/Mappe/x.txt"), QByteArray("erste Mappe"));
    QCOMPARE(tree.readFile("stick/Sicherung/gut.txt"), QByteArray("gut"));
    const QStringList written = QDir(dst).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(sorted(written), (QStringList{"Gross.txt", "Mappe", "gut.txt"}));

    // The newer twin never overwrites the first one's copy, on later runs either.
    const RunResult second = runEngine(src, dst);
    QCOMPARE(sorted(second.errors), sorted(expected));
    QCOMPARE(copiedCount(second), 0);
    QCOMPARE(tree.readFile("stick/Sicherung/Gross.txt"), QByteArray("erste"));
    QCOMPARE(tree.readFile("stick/Sicherung/Mappe/x.txt"), QByteArray("erste Mappe"));
}

void TestSticks::linksAreCopiedAsTheirFiles_data()
{
    addFormats();
}

// A link to a file arrives as that file and follows its changes; a link to a
// folder is passed over without an error line. A second run copies nothing.
void TestSticks::linksAreCopiedAsTheirFiles()
{
    QFETCH(StickImage::Format, format);
    TempTree tree;
    StickImage stick(tree.path(), format);
    if (!stick.isMounted())
        QSKIP(qPrintable(stick.skipReason()));
    const QString src = tree.path() + "/src";
    const QString target = tree.writeFile("anderswo/ziel.txt", "Inhalt des Ziels");
    setModified(target, 1700000007, 123456789);
    tree.writeFile("anderswo/Ordner/drin.txt", "nicht kopieren");
    setModified(tree.writeFile("src/a.txt", "a"), 1700000011, 5);
    setModified(tree.writeFile("src/Tief/b.txt", "b"), 1700000013, 1);
    QVERIFY(QFile::link(target, src + "/verweis.txt"));
    QVERIFY(QFile::link(tree.path() + "/anderswo/Ordner", src + "/Tief/ordnerverweis"));
    QVERIFY(QFile::link(src + "/a.txt", src + "/Tief/relativ.txt"));
    const QString dst = stick.mountPoint() + "/Sicherung";

    const RunResult first = runEngine(src, dst);
    QCOMPARE(first.errors, QStringList());
    QCOMPARE(first.counters.FFileCountNew, 4);
    QVERIFY(isRegularFile(dst + "/verweis.txt"));
    QCOMPARE(tree.readFile("stick/Sicherung/verweis.txt"), QByteArray("Inhalt des Ziels"));
    QCOMPARE(tree.readFile("stick/Sicherung/Tief/relativ.txt"), QByteArray("a"));
    QVERIFY(!QFileInfo::exists(dst + "/Tief/ordnerverweis"));

    const RunResult second = runEngine(src, dst);
    QCOMPARE(second.errors, QStringList());
    QCOMPARE(copiedCount(second), 0);

    // The file a link points to changes: its copy is updated, the link itself is untouched.
    setModified(tree.writeFile("anderswo/ziel.txt", "neuer Inhalt"), 1700000101);
    const RunResult third = runEngine(src, dst);
    QCOMPARE(third.errors, QStringList());
    QCOMPARE(third.counters.FFileCountUpdated, 1);
    QCOMPARE(tree.readFile("stick/Sicherung/verweis.txt"), QByteArray("neuer Inhalt"));
}

// FAT stores local wall-clock times. Mounted first with one UTC offset, then
// with an offset one hour further east (as after the change to summer time),
// every copy reads an hour older: still current.
void TestSticks::anHourOffAfterADaylightSavingChangeIsNotNewer()
{
    TempTree tree;
    StickImage stick(tree.path(), StickImage::Format::Fat, 0);
    if (!stick.isMounted())
        QSKIP(qPrintable(stick.skipReason()));
    const QString src = tree.path() + "/src";
    setModified(tree.writeFile("src/gleich.txt", "unverändert"), 1700000007, 123456789);
    setModified(tree.writeFile("src/Ordner/auch.txt", "unverändert"), 1700000010, 0);
    setModified(tree.writeFile("src/groesse.txt", "alt"), 1700000020, 0);
    setModified(tree.writeFile("src/spaeter.txt", "alt"), 1700000030, 0);
    const QString dst = stick.mountPoint() + "/Sicherung";
    const RunResult first = runEngine(src, dst);
    QCOMPARE(first.errors, QStringList());
    QCOMPARE(first.counters.FFileCountNew, 4);

    QVERIFY2(stick.remount(60), qPrintable(stick.skipReason()));
    const qint64 shift = qint64(mtimeOf(dst + "/gleich.txt").tv_sec) - 1700000006;
    QCOMPARE(shift, qint64(-3600)); // the stick really reads an hour older now
    // Real changes are still seen: another size an hour later, the same size a few seconds later.
    setModified(tree.writeFile("src/groesse.txt", "neuer"), 1700003620, 0);
    setModified(src + "/spaeter.txt", 1700000034, 0);
    const RunResult second = runEngine(src, dst);
    QCOMPARE(second.errors, QStringList());
    QCOMPARE(second.counters.FFileCountNew, 0);
    QCOMPARE(second.counters.FFileCountUpdated, 2);
    QCOMPARE(tree.readFile("stick/Sicherung/groesse.txt"), QByteArray("neuer"));

    // Back at the first offset: current as well.
    QVERIFY2(stick.remount(0), qPrintable(stick.skipReason()));
    QCOMPARE(copiedCount(runEngine(src, dst)), 0);
}

// A stick read in the offset it was written in: a copy exactly one hour
// older than its source passes for a shifted reading only when the sizes
// are equal; a change of the same size minutes later is always newer.
void TestSticks::changesOnAStickReadInItsOwnOffset_data()
{
    QTest::addColumn<QByteArray>("contents"); // "alte Fassung" before
    QTest::addColumn<int>("laterSeconds");
    QTest::addColumn<int>("updated");
    QTest::newRow("another size, exactly an hour later") << QByteArray("neue, längere Fassung") << 3600 << 1;
    QTest::newRow("same size, five minutes later") << QByteArray("neue Fassung") << 300 << 1;
    QTest::newRow("same size, 58 minutes later") << QByteArray("neue Fassung") << 3480 << 1;
    QTest::newRow("same size, exactly an hour later: read as shifted") << QByteArray("neue Fassung") << 3600 << 0;
}

void TestSticks::changesOnAStickReadInItsOwnOffset()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, laterSeconds);
    QFETCH(int, updated);
    TempTree tree;
    StickImage stick(tree.path(), StickImage::Format::Fat, 0);
    if (!stick.isMounted())
        QSKIP(qPrintable(stick.skipReason()));
    const QString src = tree.path() + "/src";
    const QString dst = stick.mountPoint() + "/Sicherung";
    setModified(tree.writeFile("src/a.txt", "alte Fassung"), 1700000000, 0);
    QCOMPARE(runEngine(src, dst).counters.FFileCountNew, 1);

    setModified(tree.writeFile("src/a.txt", contents), 1700000000 + laterSeconds, 0);
    const RunResult second = runEngine(src, dst);
    QCOMPARE(second.errors, QStringList());
    QCOMPARE(second.counters.FFileCountUpdated, updated);
    QCOMPARE(tree.readFile("stick/Sicherung/a.txt"), updated ? contents : QByteArray("alte Fassung"));
}

// On fusefat the time-stamp after the rename fails for one copy (the
// driver cannot write it): the copy keeps the time of the rename, newer than
// its source. The next run copies it again, so the stick ends an exact mirror.
void TestSticks::failedTimeStampAfterRenameIsHealed_data()
{
    QTest::addColumn<bool>("sameProcess");
    QTest::newRow("next run in another process") << false;
    QTest::newRow("next run in the same process (the window)") << true;
}

void TestSticks::failedTimeStampAfterRenameIsHealed()
{
    QFETCH(bool, sameProcess);
    const QByteArray library = qgetenv("FAULTINJECT_LIBRARY");
    if (library.isEmpty())
        QSKIP("the fault-injection library is not built");
    TempTree tree;
    StickImage stick(tree.path(), StickImage::Format::FatByFusefat);
    if (!stick.isMounted())
        QSKIP(qPrintable(stick.skipReason()));
    const QString src = tree.path() + "/src";
    const QString dst = stick.mountPoint() + "/Sicherung";
    setModified(tree.writeFile("src/a.txt", "alte Fassung"), 1700000000);
    setModified(tree.writeFile("src/b.txt", "bleibt"), 1700000000);
    QCOMPARE(runEngine(src, dst).counters.FFileCountNew, 2);
    setModified(tree.writeFile("src/a.txt", "neue Fassung"), 1700000100);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildModeVariable, sameProcess ? "copy-twice" : "copy");
    environment.insert("LD_PRELOAD", QString::fromLocal8Bit(library));
    environment.insert("FAULTINJECT_UTIMENSAT_EIO", dst + "/a.txt");
    child.setProcessEnvironment(environment);
    child.start(m_binary, {src, dst});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tree.readFile("stick/Sicherung/a.txt"), QByteArray("neue Fassung"));
    if (sameProcess) {
        // The second run of the child, without the fault, healed the copy.
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("neu=0 aktualisiert=1"));
        QCOMPARE(qint64(mtimeOf(dst + "/a.txt").tv_sec) / 2, qint64(1700000100) / 2);
        QCOMPARE(copiedCount(runEngine(src, dst)), 0);
        const QStringList left = QDir(dst).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, (QStringList{"a.txt", "b.txt"}));
        return;
    }
    QVERIFY(qint64(mtimeOf(dst + "/a.txt").tv_sec) / 2 != qint64(1700000100) / 2); // the fault hit

    const RunResult next = runEngine(src, dst);
    QCOMPARE(next.errors, QStringList());
    QCOMPARE(next.counters.FFileCountUpdated, 1);
    QCOMPARE(qint64(mtimeOf(dst + "/a.txt").tv_sec) / 2, qint64(1700000100) / 2);
    QCOMPARE(qint64(mtimeOf(dst + "/b.txt").tv_sec) / 2, qint64(1700000000) / 2);
    QCOMPARE(copiedCount(runEngine(src, dst)), 0);
    const QStringList left = QDir(dst).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, (QStringList{"a.txt", "b.txt"}));
}

void TestSticks::killBetweenRenameAndTimeStampIsHealed_data()
{
    QTest::addColumn<StickImage::Format>("format");
    QTest::newRow("FAT, as mounted here") << StickImage::Format::Fat;
    QTest::newRow("FAT by fusefat") << StickImage::Format::FatByFusefat;
}

// fusefat stamps a renamed file with the time of the rename, so a copy gets
// its time once more after it took its name. A run killed in between leaves
// a complete copy that looks newer than its source; the next run copies it
// again and gives it the source's time.
void TestSticks::killBetweenRenameAndTimeStampIsHealed()
{
    const QByteArray library = qgetenv("FAULTINJECT_LIBRARY");
    if (library.isEmpty())
        QSKIP("the fault-injection library is not built");
    QFETCH(StickImage::Format, format);
    TempTree tree;
    StickImage stick(tree.path(), format);
    if (!stick.isMounted())
        QSKIP(qPrintable(stick.skipReason()));
    QVERIFY(format != StickImage::Format::FatByFusefat || stick.isFusefat());
    const QString src = tree.path() + "/src";
    const QString dst = stick.mountPoint() + "/Sicherung";
    setModified(tree.writeFile("src/a.txt", "alte Fassung"), 1700000000);
    QCOMPARE(runEngine(src, dst).counters.FFileCountNew, 1);
    setModified(tree.writeFile("src/a.txt", "neue Fassung"), 1700000100);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildModeVariable, "copy");
    environment.insert("LD_PRELOAD", QString::fromLocal8Bit(library));
    environment.insert("FAULTINJECT_KILL_AFTER_RENAME", stick.mountPoint());
    child.setProcessEnvironment(environment);
    child.start(m_binary, {src, dst});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit); // killed right after the rename
    QCOMPARE(tree.readFile("stick/Sicherung/a.txt"), QByteArray("neue Fassung"));

    const RunResult next = runEngine(src, dst);
    QCOMPARE(next.errors, QStringList());
    if (!stick.isFusefat()) {
        // A driver whose renames keep the time: the copy was finished by its rename.
        QCOMPARE(copiedCount(next), 0);
    } else {
        QCOMPARE(next.counters.FFileCountUpdated, 1);
    }
    QCOMPARE(qint64(mtimeOf(dst + "/a.txt").tv_sec) / 2, qint64(1700000100) / 2);
    QCOMPARE(copiedCount(runEngine(src, dst)), 0);
    const QStringList left = QDir(dst).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList{"a.txt"});
}

int main(int argc, char *argv[])
{
    const QByteArray mode = qgetenv(ChildModeVariable);
    QCoreApplication app(argc, argv);
    if (!mode.isEmpty() && argc == 3) {
        RunResult result = runEngine(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
        if (mode == "copy-twice") {
            // A second run in the same process, as the window makes it, without the fault.
            qunsetenv("FAULTINJECT_UTIMENSAT_EIO");
            result = runEngine(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
        }
        std::printf("neu=%d aktualisiert=%d\n", result.counters.FFileCountNew, result.counters.FFileCountUpdated);
        return 0;
    }
    TestSticks test(QCoreApplication::applicationFilePath());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sticks.moc"
