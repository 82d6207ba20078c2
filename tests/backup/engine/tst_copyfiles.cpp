// Copy rules on real trees: new, updated and current copies, metadata, failures, crash safety, coarse file systems.
#include "BackupEngine.h"
#include "CopyEngine.h"
#include "FileAttributes.h"
#include "TemporaryName.h"
#include "SilentCopyProgress.h"

#include "FakeClock.h"
#include "FileTimes.h"
#include "StickImage.h"
#include "TempTree.h"
#include "TmpfsMount.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace backup::engine;
using namespace backup::profile;
using shared::SpooledLines;

namespace {

const char ChildModeVariable[] = "SARVENTO_ENGINE_TEST_CHILD";

BackupProfile profileFor(const QString &sourceFolder)
{
    BackupProfile profile;
    profile.copyFullPath = false;
    profile.entries = {BackupEntry{sourceFolder, "*.*", QString(), "Ja", QString()}};
    return profile;
}

struct RunResult
{
    CopyCounters counters;
    QStringList errors;
    QStringList copied;
};

RunResult runEngine(const BackupProfile &profile, const QString &destination, CopyProgress &progress)
{
    FakeClock clock;
    BackupEngine engine(profile, clock, progress);
    RunResult result;
    SpooledLines copied;
    engine.RunEntries(QString(), result.errors, copied, destination);
    result.copied = copied.toList();
    engine.SyncDestination();
    result.counters = engine.counters();
    return result;
}

RunResult runEngine(const BackupProfile &profile, const QString &destination)
{
    SilentCopyProgress progress;
    return runEngine(profile, destination, progress);
}

// Reports the first chunk of a large file, then waits to be killed.
class StallingProgress final : public CopyProgress
{
public:
    void SetActionText(const QString &) override {}
    void CopyPhaseStarted(int, const CopyCounters &) override {}
    void ShowFileProgress(int, const QString &, int, qint64, const CopyCounters &) override {}
    void LogError(const QString &) override {}
    bool CancelRequested() const override { return false; }
    void FileBytesCopied(qint64, qint64) override
    {
        std::puts("mitten im Kopieren");
        std::fflush(stdout);
        ::sleep(30);
    }
};

// Reports the first chunk of a large file, then waits for a line on stdin
// before it goes on: a live run that the test holds in the middle of a copy.
class PausingProgress final : public CopyProgress
{
public:
    void SetActionText(const QString &) override {}
    void CopyPhaseStarted(int, const CopyCounters &) override {}
    void ShowFileProgress(int, const QString &, int, qint64, const CopyCounters &) override {}
    void LogError(const QString &) override {}
    bool CancelRequested() const override { return false; }
    void FileBytesCopied(qint64, qint64) override
    {
        if (m_paused.exchange(true))
            return;
        std::puts("mitten im Kopieren");
        std::fflush(stdout);
        char line[8];
        (void)std::fgets(line, sizeof line, stdin);
    }

private:
    std::atomic<bool> m_paused{false};
};

// Cancels after the first file was handled.
class CancelAfterFirst final : public CopyProgress
{
public:
    void SetActionText(const QString &) override {}
    void CopyPhaseStarted(int, const CopyCounters &) override {}
    void ShowFileProgress(int, const QString &, int, qint64, const CopyCounters &) override { m_seen = true; }
    void LogError(const QString &) override {}
    bool CancelRequested() const override { return m_seen; }

private:
    bool m_seen = false;
};

// Cancels as soon as the first chunk of a large file is written.
class CancelInTheMiddleOfAFile final : public CopyProgress
{
public:
    void SetActionText(const QString &) override {}
    void CopyPhaseStarted(int, const CopyCounters &) override {}
    void ShowFileProgress(int, const QString &, int, qint64, const CopyCounters &) override {}
    void FileBytesCopied(qint64 bytesDone, qint64) override { m_bytesWhenCancelled = bytesDone; }
    void LogError(const QString &) override {}
    bool CancelRequested() const override { return m_bytesWhenCancelled > 0; }

    qint64 bytesWhenCancelled() const { return m_bytesWhenCancelled; }

private:
    qint64 m_bytesWhenCancelled = 0;
};

// Just before the second file is handled, puts something under the name of
// the destination folder being filled: a folder with a file of its own, or a file.
class SomethingAppearsProgress final : public CopyProgress
{
public:
    SomethingAppearsProgress(const QString &path, bool asFolder) : m_path(path), m_asFolder(asFolder) {}
    void SetActionText(const QString &) override {}
    void CopyPhaseStarted(int, const CopyCounters &) override {}
    void ShowFileProgress(int index, const QString &, int, qint64, const CopyCounters &) override
    {
        if (index != 1)
            return;
        if (m_asFolder)
            QDir().mkpath(m_path);
        QFile other(m_asFolder ? m_path + "/fremd.txt" : m_path);
        if (other.open(QIODevice::WriteOnly))
            other.write("von anderen");
    }
    void LogError(const QString &) override {}
    bool CancelRequested() const override { return false; }

private:
    QString m_path;
    bool m_asFolder;
};

// The child side: `<binary>` with the mode in the environment and source and
// destination folders as arguments; prints counters and error lines.
int childMain(const QByteArray &mode, const QString &source, const QString &destination)
{
    BackupProfile profile = profileFor(source);
    if (mode == "folders")
        profile.createEmptyFolders = true;
    if (mode == "archive") {
        profile.archiveOnly = true;
        profile.resetArchive = true;
    }
    profile.verifyCopies = mode == "check";
    StallingProgress stalling;
    PausingProgress pausing;
    SilentCopyProgress silent;
    CopyProgress &progress = mode == "stall" ? static_cast<CopyProgress &>(stalling)
        : mode == "pause"                    ? static_cast<CopyProgress &>(pausing)
                                             : silent;
    const RunResult result = runEngine(profile, destination, progress);
    std::printf("neu=%d aktualisiert=%d\n", result.counters.FFileCountNew, result.counters.FFileCountUpdated);
    for (const QString &line : result.errors)
        std::printf("%s\n", line.toUtf8().constData());
    return 0;
}

// Creates `levels` levels below `root`, each holding a file "f", a folder
// "b" with a file "g" and the next level "a" (walked before "b", so the walk
// climbs back through the whole chain), name by name relative to the level above.
bool makeChainWithSideFolders(const QString &root, int levels)
{
    int fd = open(native(root).constData(), O_RDONLY | O_DIRECTORY);
    bool made = fd >= 0;
    const auto writeAt = [](int folderFd, const char *name) {
        const int file = openat(folderFd, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool written = file >= 0 && write(file, "x", 1) == 1;
        if (file >= 0)
            close(file);
        return written;
    };
    for (int level = 0; level < levels && made; ++level) {
        made = writeAt(fd, "f") && mkdirat(fd, "b", 0755) == 0 && writeAt(fd, "b/g") && mkdirat(fd, "a", 0755) == 0;
        const int next = made ? openat(fd, "a", O_RDONLY | O_DIRECTORY) : -1;
        close(fd);
        fd = next;
        made = made && fd >= 0;
    }
    if (fd >= 0)
        close(fd);
    return made;
}

// The number of calls of each system call in a summary of "strace -c".
QHash<QString, qint64> systemCallCounts(const QByteArray &summary)
{
    // Each line: "% time seconds usecs/call calls [errors] name".
    QHash<QString, qint64> counts;
    for (const QString &line : QString::fromUtf8(summary).split('\n')) {
        const QStringList fields = line.simplified().split(' ');
        bool isNumber = false;
        const qint64 calls = fields.size() >= 5 ? fields.at(3).toLongLong(&isNumber) : 0;
        if (isNumber && fields.last() != "total")
            counts.insert(fields.last(), calls);
    }
    return counts;
}

// Whether the file system of `folder` can create unnamed files (O_TMPFILE).
bool hasUnnamedFiles(const QString &folder)
{
    const int fd = open(native(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

QStringList leftoverTemporaries(const QString &folder)
{
    QStringList names;
    const QStringList all = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : all) {
        if (TemporaryName::isTemporary(native(name).constData()))
            names << name;
    }
    return names;
}

// A child copying `src` (with a large file in a new folder) to `dst`, held
// in the middle of that copy while the new folder is filled under its
// temporary name. False when the file system cloned the file at once.
bool startPausedChild(QProcess &child, const QString &binary, const QString &src, const QString &dst)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ChildModeVariable, "pause");
    child.setProcessEnvironment(env);
    child.start(binary, {src, dst});
    if (!child.waitForStarted())
        return false;
    while (!child.canReadLine() && child.state() == QProcess::Running)
        child.waitForReadyRead(30000);
    return child.state() == QProcess::Running && child.readLine() == "mitten im Kopieren\n";
}

// Lets the held child go on; returns what it printed (counters, then error lines).
QStringList resumeChild(QProcess &child)
{
    child.write("\n");
    child.closeWriteChannel();
    child.waitForFinished(60000);
    return QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Runs the test binary as a child copying `src` to `dst`, with `environment`
// added; returns the lines it printed (counters, then error lines).
QStringList runChild(const QString &binary, const QStringList &prefix, const QString &src, const QString &dst,
                     const QByteArray &mode, const QStringList &environment = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ChildModeVariable, QString::fromLatin1(mode));
    for (const QString &pair : environment)
        env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    child.setProcessEnvironment(env);
    if (prefix.isEmpty())
        child.start(binary, {src, dst});
    else
        child.start(prefix.front(), prefix.mid(1) + QStringList{binary, src, dst});
    child.waitForFinished(60000);
    return QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

const QStringList AsNobody{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

bool canRunAsNobody()
{
    return geteuid() == 0 && !QStandardPaths::findExecutable("setpriv").isEmpty();
}

bool keepsUserXattrs(const QString &path)
{
    return setxattr(native(path).constData(), "user.probe", "1", 1, 0) == 0;
}

// Creates `levels` nested folders with long names below `root` (a path far
// longer than PATH_MAX) and a file in the last; returns the relative path.
QByteArray makeDeepTree(const QString &root, int levels, const QByteArray &fileContents)
{
    const QByteArray name(200, 'd');
    QByteArray relative;
    int fd = open(native(root).constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        mkdirat(fd, name.constData(), 0755);
        const int next = openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        relative += name + '/';
    }
    const int file = openat(fd, "tief.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file >= 0) {
        if (write(file, fileContents.constData(), size_t(fileContents.size())) != fileContents.size())
            relative.clear();
        close(file);
    }
    close(fd);
    return relative + "tief.txt";
}

// The contents of a file whose path may be longer than PATH_MAX, read name by name.
QByteArray readDeep(const QString &root, const QByteArray &relative)
{
    int fd = open(native(root).constData(), O_RDONLY | O_DIRECTORY);
    const QList<QByteArray> names = relative.split('/');
    for (qsizetype i = 0; i + 1 < names.size() && fd >= 0; ++i) {
        const int next = openat(fd, names[i].constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        close(fd);
        fd = next;
    }
    const int file = fd >= 0 ? openat(fd, names.back().constData(), O_RDONLY) : -1;
    QByteArray contents(4096, '\0');
    const ssize_t length = file >= 0 ? read(file, contents.data(), size_t(contents.size())) : -1;
    if (file >= 0)
        close(file);
    if (fd >= 0)
        close(fd);
    return length < 0 ? QByteArray() : contents.left(length);
}

} // namespace

class TestCopyFiles final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newUpdatedAndCurrentCopies();
    void metadataIsKept();
    void failuresBecomeErrorLines_data();
    void failuresBecomeErrorLines();
    void sourceChangedAfterListing_data();
    void sourceChangedAfterListing();
    void copiedListOnlyWhenLogged();
    void emptyFoldersAlsoAfterCancel();
    void cancelStopsALargeCopyBetweenChunks_data();
    void cancelStopsALargeCopyBetweenChunks();
    void archiveBitClearedOnlyForCopiedFiles();
    void readOnlyCopiesWithoutRootRights();
    void killedCopyLeavesOldOrNewFile();
    void killedNewCopyLeavesNoPartialFile_data();
    void killedNewCopyLeavesNoPartialFile();
    void destinationFolderAppearsDuringTheRun_data();
    void destinationFolderAppearsDuringTheRun();
    void userFilesNamedLikeTemporariesStay();
    void temporariesOfALiveRunStay();
    void stagedFolderThatVanishedIsAnError_data();
    void stagedFolderThatVanishedIsAnError();
    void secondRunToFatCopiesNothing();
    void coarseTimesOnExfat();
    void secondRunToAnOldExt4DiskCopiesNothing();
    void failedCloseKeepsTheOldCopy();
    void sourceRewrittenDuringItsCopy_data();
    void sourceRewrittenDuringItsCopy();
    void updateThatFitsANearlyFullDiskTakesOneRun();
    void failedDataOfASmallCopyIsAnErrorInItsPlace_data();
    void failedDataOfASmallCopyIsAnErrorInItsPlace();
    void linksBelowTheDestinationAreNeverFollowed_data();
    void linksBelowTheDestinationAreNeverFollowed();
    void sourceFolderSwappedForALink();
    void namesThatAreNotUtf8AndDeepTrees();
    void unreadableSourcesAreErrors();
    void vanishedSourceOfAnOldCopyIsAnError();
    void destinationInsideTheSource();
    void newFoldersTakeTheSourceFolderBitsAndTimes_data();
    void newFoldersTakeTheSourceFolderBitsAndTimes();
    void lockedFoldersOfEarlierRunsTakeUpdates();
    void everyRunRepairsFolderBitsAndTimes_data();
    void everyRunRepairsFolderBitsAndTimes();
    void deepTreesCostOpensInProportionToTheirDepth();
    void deepTreesCostSystemCallsInProportionToTheirDepth();
    void chainOfFourThousandFoldersIsCopiedExactly();
    void readOnlyFilesTakeTheArchiveMark();
    void emptyFoldersOfASecondEntry();
    void fileOfTwoEntriesIsCopiedOnce_data();
    void fileOfTwoEntriesIsCopiedOnce();
    void fewDescriptorsMeanManyBatches();
    void archiveMarkInANewFolder();
    void timesWithinOneMillisecondAreEqual();
    void sparseFilesStaySparse_data();
    void sparseFilesStaySparse();
    void checkedCopiesOnEachKindOfDestination_data();
    void checkedCopiesOnEachKindOfDestination();

private:
    QString m_binary;
    QTemporaryDir m_stateHome; // the run records of this test and its children

public:
    explicit TestCopyFiles(const QString &binary) : m_binary(binary) {}
};

void TestCopyFiles::initTestCase()
{
    QVERIFY(m_stateHome.isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_stateHome.path()));
}

void TestCopyFiles::newUpdatedAndCurrentCopies()
{
    TempTree tree;
    const QString src = tree.path() + "/src";
    const QString dst = tree.path() + "/dst";
    setModified(tree.writeFile("src/neu.txt", "neu"), 1700000000, 5);
    setModified(tree.writeFile("src/aelter.txt", "quelle"), 1700000100, 123456789);
    setModified(tree.writeFile("dst/aelter.txt", "alt"), 1700000100, 122000000); // 1.4 ms older
    setModified(tree.writeFile("src/gleich.txt", "quelle"), 1700000000, 7000000);
    setModified(tree.writeFile("dst/gleich.txt", "kopie"), 1700000000, 7000000);
    setModified(tree.writeFile("src/bearbeitet.txt", "quelle"), 1700000000);
    setModified(tree.writeFile("dst/bearbeitet.txt", "im Ziel geändert"), 1700009999);

    const RunResult result = runEngine(profileFor(src), dst);
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.counters.FFileCountNew, 1);
    QCOMPARE(result.counters.FFileSizeNew, qint64(3));
    QCOMPARE(result.counters.FFileCountUpdated, 1);
    QCOMPARE(result.counters.FFileSizeUpdated, qint64(6));
    QCOMPARE(result.counters.FFileSizeAll, qint64(3 + 6 + 6 + 6));
    QCOMPARE(result.counters.FFileSizeMax, qint64(3 + 6 + 6 + 6));
    QCOMPARE(tree.readFile("dst/neu.txt"), QByteArray("neu"));
    QCOMPARE(tree.readFile("dst/aelter.txt"), QByteArray("quelle"));
    QCOMPARE(tree.readFile("dst/gleich.txt"), QByteArray("kopie"));
    QCOMPARE(tree.readFile("dst/bearbeitet.txt"), QByteArray("im Ziel geändert"));
    QCOMPARE(result.copied, (QStringList{src + "/aelter.txt", src + "/neu.txt"}));

    // A second run finds everything current.
    const RunResult again = runEngine(profileFor(src), dst);
    QCOMPARE(again.counters.FFileCountNew + again.counters.FFileCountUpdated, 0);
    QCOMPARE(leftoverTemporaries(dst), QStringList());
}

void TestCopyFiles::metadataIsKept()
{
    TempTree tree;
    const QString file = tree.writeFile("src/sub/daten.bin", QByteArray(3 * 1024 * 1024 + 17, 'x'));
    setModified(file, 1600000000, 987654321);
    QVERIFY(chmod(native(file).constData(), 0640) == 0);
    const bool xattrs = setxattr(native(file).constData(), "user.kommentar", "wichtig", 7, 0) == 0;
    QVERIFY(symlink("sub/daten.bin", native(tree.path() + "/src/verweis").constData()) == 0);
    setModified(tree.path() + "/src/verweis", 1500000000, 1000);

    const RunResult result = runEngine(profileFor(tree.path() + "/src/"), tree.path() + "/dst");
    QCOMPARE(result.errors, QStringList());
    const QString copy = tree.path() + "/dst/sub/daten.bin";
    QCOMPARE(tree.readFile("dst/sub/daten.bin"), tree.readFile("src/sub/daten.bin"));
    QCOMPARE(mtimeOf(copy).tv_sec, time_t(1600000000));
    QCOMPARE(mtimeOf(copy).tv_nsec, 987654321L);
    QCOMPARE(QFileInfo(copy).permissions() & 0x7777, QFileInfo(file).permissions() & 0x7777);
    if (xattrs) {
        char value[16] = {};
        QCOMPARE(getxattr(native(copy).constData(), "user.kommentar", value, sizeof value), ssize_t(7));
        QCOMPARE(QByteArray(value), QByteArray("wichtig"));
    }
    const QString link = tree.path() + "/dst/verweis";
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFile::symLinkTarget(link), copy);
    QCOMPARE(mtimeOf(link).tv_sec, time_t(1500000000));
}

void TestCopyFiles::failuresBecomeErrorLines_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("message");
    QTest::newRow("folder under the destination name") << "folder" << QString::fromUtf8("Ist ein Verzeichnis");
    QTest::newRow("source vanished") << "vanish" << QString::fromUtf8("Datei oder Verzeichnis nicht gefunden");
    QTest::newRow("destination folder is a file") << "file" << QString::fromUtf8("Ist kein Verzeichnis");
}

void TestCopyFiles::failuresBecomeErrorLines()
{
    QFETCH(QString, blocker);
    QFETCH(QString, message);
    TempTree tree;
    const QString src = tree.path() + "/src";
    tree.writeFile("src/a/eins.txt", "1");
    tree.writeFile("src/zwei.txt", "2");
    if (blocker == "folder")
        tree.makeFolder("dst/a/eins.txt/drin");
    if (blocker == "file")
        tree.writeFile("dst/a", "ich bin eine Datei");

    FakeClock clock;
    SilentCopyProgress progress;
    const BackupProfile profile = profileFor(src);
    BackupEngine engine(profile, clock, progress);
    QStringList errors{"alter Fehler"};
    SpooledLines copied;
    if (blocker == "vanish") {
        // Select first, then remove the file before the copy reaches it.
        FileSelector selector(profile, clock, progress);
        selector.SelectFiles(QString(), tree.path() + "/dst");
        QVERIFY(QFile::remove(src + "/a/eins.txt"));
        CopyCounters counters;
        CopyEngine copy(profile, progress, counters);
        copy.CopyFiles(selector.selected(), errors, copied);
        QCOMPARE(counters.FFileCountNew, 1);
    } else {
        engine.RunEntries(QString(), errors, copied, tree.path() + "/dst");
        QCOMPARE(engine.counters().FFileCountNew, 1);
    }
    // A destination folder that cannot be entered is named by the copy's path there.
    const QString failed = blocker == "file" ? tree.path() + "/dst/a/eins.txt" : src + "/a/eins.txt";
    QCOMPARE(errors, QStringList{failed + " - " + message});
    QCOMPARE(tree.readFile("dst/zwei.txt"), QByteArray("2")); // the run went on
    QCOMPARE(copied.toList(), QStringList{src + "/zwei.txt"});
}

void TestCopyFiles::sourceChangedAfterListing_data()
{
    QTest::addColumn<qint64>("copyTime");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("updated");
    // Older than the listed time: the copy takes the file as it is when copied, with that time.
    QTest::newRow("copy older than listed") << qint64(1690000000) << QByteArray("neuer Stand") << 1;
    // Current by the listed time: the later change is left to the next run.
    QTest::newRow("copy current as listed") << qint64(1700000000) << QByteArray("Kopie") << 0;
}

void TestCopyFiles::sourceChangedAfterListing()
{
    QFETCH(qint64, copyTime);
    QFETCH(QByteArray, expected);
    QFETCH(int, updated);
    TempTree tree;
    const QString source = tree.writeFile("src/a.txt", "alt", QDateTime::fromSecsSinceEpoch(1700000000));
    tree.writeFile("dst/a.txt", "Kopie", QDateTime::fromSecsSinceEpoch(copyTime));
    FakeClock clock;
    SilentCopyProgress progress;
    const BackupProfile profile = profileFor(tree.path() + "/src");
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), tree.path() + "/dst");
    QCOMPARE(selector.listedTimes().size(), selector.fileList().size());
    tree.writeFile("src/a.txt", "neuer Stand", QDateTime::fromSecsSinceEpoch(1700000500));

    CopyCounters counters;
    CopyEngine copy(profile, progress, counters);
    QStringList errors;
    SpooledLines copied;
    copy.CopyFiles(selector.selected(), errors, copied, &selector.listedTimes());
    QCOMPARE(errors, QStringList());
    QCOMPARE(counters.FFileCountUpdated, updated);
    QCOMPARE(counters.FFileSizeUpdated, qint64(updated * 3)); // the size as listed
    QCOMPARE(tree.readFile("dst/a.txt"), expected);
    if (updated)
        QCOMPARE(mtimeOf(tree.path() + "/dst/a.txt").tv_sec, mtimeOf(source).tv_sec);

    // The next run sees the change either way.
    const RunResult next = runEngine(profile, tree.path() + "/dst");
    QCOMPARE(next.counters.FFileCountUpdated, 1 - updated);
    QCOMPARE(tree.readFile("dst/a.txt"), QByteArray("neuer Stand"));
}

void TestCopyFiles::copiedListOnlyWhenLogged()
{
    TempTree tree;
    tree.writeFile("src/a.txt", "a");
    BackupProfile profile = profileFor(tree.path() + "/src");
    profile.reportCopiedFiles = false;
    const RunResult result = runEngine(profile, tree.path() + "/dst");
    QCOMPARE(result.copied, QStringList());
    QCOMPARE(result.counters.FFileCountNew, 1);
}

void TestCopyFiles::cancelStopsALargeCopyBetweenChunks_data()
{
    QTest::addColumn<bool>("oldCopy");
    QTest::newRow("update of an old copy") << true;
    QTest::newRow("new copy") << false;
}

// The copy stops after its first chunk: no part of it takes the name, an
// old copy keeps its data and time, and no temporary stays.
void TestCopyFiles::cancelStopsALargeCopyBetweenChunks()
{
    QFETCH(bool, oldCopy);
    // A tmpfs clones nothing: the data goes chunk by chunk.
    TmpfsMount disk("120m");
    if (!disk.isMounted())
        QSKIP("mounting a tmpfs needs root");
    const QString source = disk.filePath("src/gross.bin");
    QVERIFY(QDir().mkpath(disk.filePath("src")) && QDir().mkpath(disk.filePath("dst")));
    QFile big(source);
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.write(QByteArray(40 * 1024 * 1024, 'n')) == 40 * 1024 * 1024);
    big.close();
    setModified(source, 1700000100);
    const QString copy = disk.filePath("dst/gross.bin");
    if (oldCopy) {
        QFile old(copy);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("alte Kopie") == 10);
        old.close();
        setModified(copy, 1700000000);
    }

    CancelInTheMiddleOfAFile progress;
    const RunResult result = runEngine(profileFor(disk.filePath("src")), disk.filePath("dst"), progress);

    QVERIFY(progress.bytesWhenCancelled() > 0);
    QVERIFY(progress.bytesWhenCancelled() < 40 * 1024 * 1024);
    // The cancel is no failure of the file: the run's own line says it.
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.counters.FFileCountNew + result.counters.FFileCountUpdated, qint64(0));
    if (oldCopy) {
        QFile old(copy);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("alte Kopie"));
        QCOMPARE(mtimeOf(copy).tv_sec, time_t(1700000000));
    } else {
        QVERIFY(!QFileInfo::exists(copy));
    }
    QCOMPARE(leftoverTemporaries(disk.filePath("dst")), QStringList());
}

void TestCopyFiles::emptyFoldersAlsoAfterCancel()
{
    TempTree tree;
    tree.writeFile("Daten/a.txt", "a");
    tree.writeFile("Daten/b.txt", "b");
    tree.makeFolder("Daten/Leer/Tiefer");
    BackupProfile profile = profileFor(tree.path() + "/Daten/");
    profile.copyFullPath = true;
    profile.createEmptyFolders = true;
    CancelAfterFirst progress;
    const QString dst = tree.path() + "/dst";
    const RunResult result = runEngine(profile, dst, progress);
    const QString below = dst + tree.path() + "/Daten";
    QCOMPARE(result.counters.FFileCountNew, 1); // cancelled before the second file
    QVERIFY(QFileInfo::exists(below + "/a.txt"));
    QVERIFY(!QFileInfo::exists(below + "/b.txt"));
    QVERIFY(QFileInfo(below + "/Leer/Tiefer").isDir());
}

void TestCopyFiles::archiveBitClearedOnlyForCopiedFiles()
{
    TempTree tree;
    const QString copied = tree.writeFile("src/kopiert.txt", "k");
    const QString current = tree.writeFile("src/aktuell.txt", "a");
    setModified(current, 1700000000);
    setModified(tree.writeFile("dst/aktuell.txt", "a"), 1700000000);
    if (setxattr(native(copied).constData(), "user.probe", "1", 1, 0) != 0)
        QSKIP("this file system keeps no user extended attributes");
    BackupProfile profile = profileFor(tree.path() + "/src");
    profile.archiveOnly = true;
    profile.resetArchive = true;
    const RunResult first = runEngine(profile, tree.path() + "/dst");
    QCOMPARE(first.counters.FFileCountNew, 1);
    QCOMPARE(FileAttributes::fileAttributes(copied) & FileAttributes::faArchive, 0);
    QCOMPARE(FileAttributes::fileAttributes(current) & FileAttributes::faArchive, FileAttributes::faArchive);

    // Unchanged: not selected again. Written: selected and copied once more.
    QCOMPARE(runEngine(profile, tree.path() + "/dst").counters.FFileSizeMax, qint64(1));
    // An explicit later time: a rewrite within the copy's time step would look current.
    setModified(tree.writeFile("src/kopiert.txt", "neuer Inhalt"), mtimeOf(copied).tv_sec + 10);
    const RunResult third = runEngine(profile, tree.path() + "/dst");
    QCOMPARE(third.counters.FFileCountUpdated, 1);
    QCOMPARE(tree.readFile("dst/kopiert.txt"), QByteArray("neuer Inhalt"));
}

void TestCopyFiles::readOnlyCopiesWithoutRootRights()
{
    if (geteuid() != 0)
        QSKIP("needs root to hand the tree to an unprivileged user");
    if (QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP("setpriv is not installed");
    TempTree tree;
    QVERIFY(chmod(native(tree.path()).constData(), 0755) == 0);
    const QString source = tree.writeFile("src/fest.txt", "neu");
    setModified(source, 1700000100);
    QVERIFY(chmod(native(source).constData(), 0444) == 0);
    const QString old = tree.writeFile("dst/fest.txt", "alt");
    setModified(old, 1700000000);
    QVERIFY(chmod(native(old).constData(), 0444) == 0);
    tree.makeFolder("gesperrt");
    for (const QString &path : {tree.path() + "/dst", old})
        QVERIFY(chown(native(path).constData(), 65534, 65534) == 0);

    auto runAsNobody = [this](const QString &src, const QString &dst) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ChildModeVariable, "copy");
        child.setProcessEnvironment(env);
        child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", m_binary, src, dst});
        child.waitForFinished(30000);
        return QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    // The old copy is read-only and older: replaced, and read-only again like its source.
    QCOMPARE(runAsNobody(tree.path() + "/src", tree.path() + "/dst"), QStringList{"neu=0 aktualisiert=1"});
    QCOMPARE(tree.readFile("dst/fest.txt"), QByteArray("neu"));
    QCOMPARE(QFileInfo(old).permissions() & 0x7777, QFileInfo(source).permissions() & 0x7777);
    // A folder the user may not write to: the failure is a line in the user's
    // language, naming the copy that could not be made.
    QCOMPARE(runAsNobody(tree.path() + "/src", tree.path() + "/gesperrt"),
             (QStringList{"neu=0 aktualisiert=0", tree.path() + "/gesperrt/fest.txt - Keine Berechtigung"}));
}

void TestCopyFiles::killedCopyLeavesOldOrNewFile()
{
    TempTree tree;
    QByteArray big(64 * 1024 * 1024, 'n');
    big[12345] = 'Q';
    const QString source = tree.writeFile("src/gross.bin", big);
    setModified(source, 1700000100);
    setModified(tree.writeFile("dst/gross.bin", "alte Kopie"), 1700000000);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ChildModeVariable, "stall");
    child.setProcessEnvironment(env);
    child.start(m_binary, {tree.path() + "/src", tree.path() + "/dst"});
    QVERIFY(child.waitForStarted());
    // The child stops after its first chunk (unless the file system cloned the
    // file at once and the child finished); either way it is killed now.
    QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() == QProcess::NotRunning, 30000);
    const bool midCopy = child.state() == QProcess::Running;
    child.kill(); // only while it runs: a finished child has no pid left to kill
    child.waitForFinished();

    const QByteArray after = tree.readFile("dst/gross.bin");
    QVERIFY(after == "alte Kopie" || after == big);
    QVERIFY(mtimeOf(tree.path() + "/dst/gross.bin").tv_sec == 1700000000 || after == big);
    // An unnamed file vanishes with the killed process; a named temporary stays until the next run.
    if (midCopy)
        QCOMPARE(leftoverTemporaries(tree.path() + "/dst").size(), hasUnnamedFiles(tree.path() + "/dst") ? 0 : 1);

    // The next run finishes the job and removes what the killed run left.
    const RunResult next = runEngine(profileFor(tree.path() + "/src"), tree.path() + "/dst");
    QCOMPARE(next.errors, QStringList());
    QCOMPARE(tree.readFile("dst/gross.bin"), big);
    QCOMPARE(leftoverTemporaries(tree.path() + "/dst"), QStringList());
}

void TestCopyFiles::killedNewCopyLeavesNoPartialFile_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("folderIsNew");
    QTest::newRow("new file in an existing folder") << "gross.bin" << false;
    QTest::newRow("new file in a new folder") << "neu/gross.bin" << true;
}

void TestCopyFiles::killedNewCopyLeavesNoPartialFile()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, folderIsNew);
    TempTree tree;
    QByteArray big(64 * 1024 * 1024, 'n');
    big[4321] = 'Q';
    tree.writeFile("src/" + relativePath, big, QDateTime::fromSecsSinceEpoch(1700000100));
    tree.writeFile("dst/alt.txt", "alt", QDateTime::fromSecsSinceEpoch(1700000000));
    const QString dst = tree.path() + "/dst";
    const QString target = dst + "/" + relativePath;

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ChildModeVariable, "stall");
    child.setProcessEnvironment(env);
    child.start(m_binary, {tree.path() + "/src", dst});
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() == QProcess::NotRunning, 30000);
    const bool midCopy = child.state() == QProcess::Running;
    child.kill(); // only while it runs: a finished child has no pid left to kill
    child.waitForFinished();

    if (midCopy) {
        // Nothing under the final name: neither a partial file nor a folder holding one.
        QVERIFY(!QFileInfo::exists(target));
        if (folderIsNew) {
            QVERIFY(!QFileInfo::exists(dst + "/neu"));
            QCOMPARE(leftoverTemporaries(dst).size(), 1); // the folder being filled
        } else {
            QCOMPARE(leftoverTemporaries(dst).size(), hasUnnamedFiles(dst) ? 0 : 1);
        }
    } else {
        QCOMPARE(tree.readFile("dst/" + relativePath), big); // cloned at once: already complete
    }

    const RunResult next = runEngine(profileFor(tree.path() + "/src"), dst);
    QCOMPARE(next.errors, QStringList());
    QCOMPARE(next.counters.FFileCountNew, midCopy ? 1 : 0);
    QCOMPARE(tree.readFile("dst/" + relativePath), big);
    QCOMPARE(mtimeOf(target).tv_sec, time_t(1700000100));
    QCOMPARE(leftoverTemporaries(dst), QStringList());
    QCOMPARE(leftoverTemporaries(QFileInfo(target).path()), QStringList());
    // Other files of the destination stay as they were.
    QCOMPARE(tree.readFile("dst/alt.txt"), QByteArray("alt"));
    QCOMPARE(mtimeOf(dst + "/alt.txt").tv_sec, time_t(1700000000));
}

void TestCopyFiles::destinationFolderAppearsDuringTheRun_data()
{
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("a folder: the copies join it") << true;
    QTest::newRow("a file: the copies fail") << false;
}

void TestCopyFiles::destinationFolderAppearsDuringTheRun()
{
    QFETCH(bool, asFolder);
    TempTree tree;
    tree.writeFile("src/neu/a.txt", "a");
    tree.writeFile("src/neu/b.txt", "bb");
    const QString src = tree.path() + "/src";
    const QString dst = tree.path() + "/dst";
    SomethingAppearsProgress progress(dst + "/neu", asFolder);
    BackupProfile profile = profileFor(src);
    profile.reportCopiedFiles = true;
    const RunResult result = runEngine(profile, dst, progress);

    if (asFolder) {
        QCOMPARE(result.errors, QStringList());
        QCOMPARE(result.counters.FFileCountNew, 2);
        QCOMPARE(result.counters.FFileSizeNew, qint64(3));
        QCOMPARE(result.copied.size(), 2);
        QCOMPARE(tree.readFile("dst/neu/a.txt"), QByteArray("a"));
        QCOMPARE(tree.readFile("dst/neu/b.txt"), QByteArray("bb"));
        QCOMPARE(tree.readFile("dst/neu/fremd.txt"), QByteArray("von anderen"));
    } else {
        // Copies that never reached their place are neither counted nor listed as copied.
        const QString message = QString::fromUtf8(" - Ist kein Verzeichnis");
        QCOMPARE(result.errors, (QStringList{src + "/neu/a.txt" + message, src + "/neu/b.txt" + message}));
        QCOMPARE(result.counters.FFileCountNew, 0);
        QCOMPARE(result.counters.FFileSizeNew, qint64(0));
        QCOMPARE(result.copied, QStringList());
        QCOMPARE(tree.readFile("dst/neu"), QByteArray("von anderen"));
    }
    QCOMPARE(leftoverTemporaries(dst), QStringList());
}

// Files and folders of the user whose names look like the program's
// temporary names are copied like any others, and stay when a later run
// removes what a killed run left in the same folder.
void TestCopyFiles::userFilesNamedLikeTemporariesStay()
{
    TempTree tree;
    const QStringList userFiles = {".x.sarvento-tmp-Ab12Cd", ".d.sarvento-tmp-ABCDEF/inhalt.txt",
                                   ".y.sarvento-tmp-ABCDEFGH123456", ".z.sarvento-stamp-Ab12Cd"};
    for (const QString &name : userFiles)
        tree.writeFile("src/" + name, name.toUtf8());
    const QString dst = tree.path() + "/dst";
    BackupProfile profile = profileFor(tree.path() + "/src");
    profile.includeHiddenFiles = true;
    const RunResult first = runEngine(profile, dst);
    QCOMPARE(first.errors, QStringList());
    QCOMPARE(first.counters.FFileCountNew, 4);

    // A run killed while it fills a new folder of the same destination.
    QByteArray big(64 * 1024 * 1024, 'n');
    tree.writeFile("andere/neu/gross.bin", big);
    QProcess killed;
    const bool midCopy = startPausedChild(killed, m_binary, tree.path() + "/andere", dst);
    killed.kill();
    killed.waitForFinished();
    if (midCopy)
        QCOMPARE(leftoverTemporaries(dst).size(), 4);

    tree.writeFile("src/b.txt", "b");
    const RunResult second = runEngine(profile, dst);
    QCOMPARE(second.errors, QStringList());
    QCOMPARE(second.counters.FFileCountNew, 1);
    for (const QString &name : userFiles)
        QCOMPARE(tree.readFile("dst/" + name), name.toUtf8());
    // Of the names that look like temporaries only the killed run's is gone.
    QCOMPARE(leftoverTemporaries(dst),
             (QStringList{".d.sarvento-tmp-ABCDEF", ".x.sarvento-tmp-Ab12Cd", ".y.sarvento-tmp-ABCDEFGH123456"}));
}

// A second run into the folder that a live run is filling (another user,
// another path: nothing kept them apart) leaves that run's staged folder
// alone, and the live run's copy arrives.
void TestCopyFiles::temporariesOfALiveRunStay()
{
    TempTree tree;
    QByteArray big(64 * 1024 * 1024, 'n');
    big[777] = 'Q';
    tree.writeFile("src/neu/gross.bin", big);
    tree.writeFile("andere/b.txt", "b");
    const QString dst = tree.path() + "/dst";
    QDir().mkpath(dst);
    QProcess live;
    if (!startPausedChild(live, m_binary, tree.path() + "/src", dst))
        QSKIP("the file system cloned the copy at once");
    QCOMPARE(leftoverTemporaries(dst).size(), 1);

    const RunResult other = runEngine(profileFor(tree.path() + "/andere"), dst);
    QCOMPARE(other.errors, QStringList());
    QCOMPARE(tree.readFile("dst/b.txt"), QByteArray("b"));
    QCOMPARE(leftoverTemporaries(dst).size(), 1);

    QCOMPARE(resumeChild(live), QStringList{"neu=1 aktualisiert=0"});
    QCOMPARE(tree.readFile("dst/neu/gross.bin"), big);
    QCOMPARE(leftoverTemporaries(dst), QStringList());
}

void TestCopyFiles::stagedFolderThatVanishedIsAnError_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("moved away") << false;
    QTest::newRow("replaced by another folder") << true;
}

// The folder a run fills under its temporary name is moved away (or swapped
// for another one) before it takes its name: its files are error lines,
// neither counted nor listed as copied, and the other folder stays as it is.
void TestCopyFiles::stagedFolderThatVanishedIsAnError()
{
    QFETCH(bool, replaced);
    TempTree tree;
    tree.writeFile("src/neu/gross.bin", QByteArray(64 * 1024 * 1024, 'n'));
    const QString dst = tree.path() + "/dst";
    QDir().mkpath(dst);
    QProcess child;
    if (!startPausedChild(child, m_binary, tree.path() + "/src", dst))
        QSKIP("the file system cloned the copy at once");
    const QStringList staged = leftoverTemporaries(dst);
    QCOMPARE(staged.size(), 1);
    QVERIFY(QDir(dst).rename(staged.first(), tree.path() + "/weg"));
    if (replaced)
        tree.writeFile("dst/" + staged.first() + "/fremd.txt", "von anderen");

    QCOMPARE(resumeChild(child),
             (QStringList{"neu=0 aktualisiert=0", CopyEngine::ErrorLine(tree.path() + "/src/neu/gross.bin", ENOENT)}));
    QVERIFY(!QFileInfo::exists(dst + "/neu"));
    if (replaced)
        QCOMPARE(tree.readFile("dst/" + staged.first() + "/fremd.txt"), QByteArray("von anderen"));
}

void TestCopyFiles::secondRunToFatCopiesNothing()
{
    TempTree tree;
    const StickImage stick(tree.path(), StickImage::Format::Fat);
    if (!stick.isMounted())
        QSKIP(qPrintable(stick.skipReason()));
    const QString mountPoint = stick.mountPoint();

    // Odd seconds and nanoseconds: FAT keeps neither.
    setModified(tree.writeFile("src/a.txt", "a"), 1700000007, 123456789);
    setModified(tree.writeFile("src/Ordner/b.txt", "b"), 1700000011, 987654321);
    setModified(tree.writeFile("src/Ordner/Tief/c.txt", "c"), 1700000013, 1);
    const QString dst = mountPoint + "/Sicherung";
    const RunResult first = runEngine(profileFor(tree.path() + "/src"), dst);
    QCOMPARE(first.errors, QStringList());
    QCOMPARE(first.counters.FFileCountNew, 3);
    QCOMPARE(tree.readFile("stick/Sicherung/Ordner/Tief/c.txt"), QByteArray("c"));

    const RunResult second = runEngine(profileFor(tree.path() + "/src"), dst);
    QCOMPARE(second.errors, QStringList());
    QCOMPARE(second.counters.FFileCountNew + second.counters.FFileCountUpdated, 0);

    // A real change is still seen, and replaces the copy without leaving temporaries.
    setModified(tree.writeFile("src/Ordner/b.txt", "neu"), 1700000021, 0);
    const RunResult third = runEngine(profileFor(tree.path() + "/src"), dst);
    QCOMPARE(third.errors, QStringList());
    QCOMPARE(third.counters.FFileCountUpdated, 1);
    QCOMPARE(tree.readFile("stick/Sicherung/Ordner/b.txt"), QByteArray("neu"));
    QCOMPARE(leftoverTemporaries(dst + "/Ordner"), QStringList());
    QCOMPARE(leftoverTemporaries(dst), QStringList());
}

void TestCopyFiles::coarseTimesOnExfat()
{
    TempTree tree;
    const StickImage stick(tree.path(), StickImage::Format::Exfat);
    if (!stick.isMounted())
        QSKIP(qPrintable(stick.skipReason()));
    const QString mountPoint = stick.mountPoint();

    for (int i = 0; i < 3; ++i)
        setModified(tree.writeFile(QString("src/f%1.txt").arg(i), "x"), 1700000007, 123456789 + i);
    const RunResult first = runEngine(profileFor(tree.path() + "/src"), mountPoint);
    QCOMPARE(first.errors, QStringList());
    QCOMPARE(first.counters.FFileCountNew, 3);
    // The stick cannot hold the nanoseconds; the second run must still find everything current.
    const RunResult second = runEngine(profileFor(tree.path() + "/src"), mountPoint);
    QCOMPARE(second.counters.FFileCountNew + second.counters.FFileCountUpdated, 0);
    // A real change two seconds later is still seen.
    setModified(tree.writeFile("src/f0.txt", "neu"), 1700000009, 0);
    QCOMPARE(runEngine(profileFor(tree.path() + "/src"), mountPoint).counters.FFileCountUpdated, 1);
}

// ext2, ext3 and ext4 with 128-byte inodes (old disks) keep whole seconds:
// the file system's type does not tell, the time a scratch file keeps does.
void TestCopyFiles::secondRunToAnOldExt4DiskCopiesNothing()
{
    TempTree tree;
    const StickImage disk(tree.path(), StickImage::Format::Ext4SmallInodes);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.skipReason()));
    const QString dst = disk.mountPoint() + "/Sicherung";
    for (int i = 0; i < 3; ++i)
        setModified(tree.writeFile(QString("src/Ordner/f%1.txt").arg(i), "x"), 1700000007, 123456789 + i);
    const RunResult first = runEngine(profileFor(tree.path() + "/src"), dst);
    QCOMPARE(first.errors, QStringList());
    QCOMPARE(first.counters.FFileCountNew, 3);
    QCOMPARE(mtimeOf(dst + "/Ordner/f0.txt").tv_nsec, 0L); // the disk really keeps no fractions

    const RunResult second = runEngine(profileFor(tree.path() + "/src"), dst);
    QCOMPARE(second.errors, QStringList());
    QCOMPARE(second.counters.FFileCountNew + second.counters.FFileCountUpdated, 0);
    // A change one second later is still seen; the probe leaves nothing behind.
    setModified(tree.writeFile("src/Ordner/f1.txt", "neu"), 1700000008, 0);
    QCOMPARE(runEngine(profileFor(tree.path() + "/src"), dst).counters.FFileCountUpdated, 1);
    QCOMPARE(QDir(dst).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Ordner"});
    QCOMPARE(QDir(dst + "/Ordner").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"f0.txt", "f1.txt", "f2.txt"}));
}

void TestCopyFiles::failedCloseKeepsTheOldCopy()
{
    const QByteArray library = qgetenv("FAULTINJECT_LIBRARY");
    if (library.isEmpty())
        QSKIP("the fault-injection library is not built");
    TempTree tree;
    setModified(tree.writeFile("src/a.txt", "neue Daten"), 1700000100);
    setModified(tree.writeFile("dst/a.txt", "alte Kopie"), 1700000000);
    setModified(tree.writeFile("src/b.txt", "neu"), 1700000100);
    const QString dst = tree.path() + "/dst";
    // Every close of a file written below the destination reports an I/O error.
    const QStringList lines = runChild(m_binary, {}, tree.path() + "/src", dst, "copy",
                                       {"LD_PRELOAD=" + QString::fromLocal8Bit(library), "FAULTINJECT_CLOSE_EIO=" + dst});
    const QString message = QString::fromUtf8(" - Eingabe-/Ausgabefehler");
    QCOMPARE(lines, (QStringList{"neu=0 aktualisiert=0", tree.path() + "/src/a.txt" + message,
                                 tree.path() + "/src/b.txt" + message}));
    QCOMPARE(tree.readFile("dst/a.txt"), QByteArray("alte Kopie")); // the old copy stays
    QCOMPARE(mtimeOf(dst + "/a.txt").tv_sec, time_t(1700000000));
    QVERIFY(!QFileInfo::exists(dst + "/b.txt"));                  // no bad copy under the name
    QCOMPARE(leftoverTemporaries(dst), QStringList());
}

// Small copies are written by a second thread: one whose data cannot be
// read is an error line in its place, keeps its old copy or leaves nothing
// (no name, no temporary), and the copies around it arrive.
void TestCopyFiles::failedDataOfASmallCopyIsAnErrorInItsPlace_data()
{
    QTest::addColumn<bool>("oldCopy");
    QTest::newRow("update of an old copy") << true;
    QTest::newRow("new copy in a new folder") << false;
}

void TestCopyFiles::failedDataOfASmallCopyIsAnErrorInItsPlace()
{
    QFETCH(bool, oldCopy);
    const QByteArray library = qgetenv("FAULTINJECT_LIBRARY");
    if (library.isEmpty())
        QSKIP("the fault-injection library is not built");
    TempTree tree;
    for (const char *name : {"src/sub/a.txt", "src/sub/b.txt", "src/sub/c.txt"})
        setModified(tree.writeFile(name, QByteArray("neu ") + name), 1700000100);
    if (oldCopy)
        setModified(tree.writeFile("dst/sub/b.txt", "alte Kopie"), 1700000000);
    const QString dst = tree.path() + "/dst";
    const QString failing = tree.path() + "/src/sub/b.txt";
    const QStringList lines = runChild(m_binary, {}, tree.path() + "/src", dst, "copy",
                                       {"LD_PRELOAD=" + QString::fromLocal8Bit(library), "FAULTINJECT_DATA_EIO=" + failing});
    QCOMPARE(lines, (QStringList{"neu=2 aktualisiert=0", failing + QString::fromUtf8(" - Eingabe-/Ausgabefehler")}));
    if (oldCopy) {
        QCOMPARE(tree.readFile("dst/sub/b.txt"), QByteArray("alte Kopie"));
        QCOMPARE(mtimeOf(dst + "/sub/b.txt").tv_sec, time_t(1700000000));
    } else {
        QVERIFY(!QFileInfo::exists(dst + "/sub/b.txt"));
    }
    QCOMPARE(tree.readFile("dst/sub/a.txt"), QByteArray("neu src/sub/a.txt"));
    QCOMPARE(tree.readFile("dst/sub/c.txt"), QByteArray("neu src/sub/c.txt"));
    QCOMPARE(leftoverTemporaries(dst), QStringList());
    QCOMPARE(leftoverTemporaries(dst + "/sub"), QStringList());
}

// A program rewrites the source while it is copied and sets its time back.
// A copy of the old data (or of a mix) under the source's time would pass as
// current on every later run: the source is copied again, and when it
// changes under every attempt, the run says so and keeps the old copy.
// Small copies are written by the data worker, large ones by the run.
void TestCopyFiles::sourceRewrittenDuringItsCopy_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("rewrites");
    QTest::newRow("small file, rewritten once") << 4096 << 1;
    QTest::newRow("large file, rewritten once") << 3 * 1024 * 1024 << 1;
    QTest::newRow("small file, rewritten on every attempt") << 4096 << 100;
    QTest::newRow("large file, rewritten on every attempt") << 3 * 1024 * 1024 << 100;
}

void TestCopyFiles::sourceRewrittenDuringItsCopy()
{
    QFETCH(int, size);
    QFETCH(int, rewrites);
    const QByteArray library = qgetenv("FAULTINJECT_LIBRARY");
    if (library.isEmpty())
        QSKIP("the fault-injection library is not built");
    TempTree tree;
    const QString changing = tree.writeFile("src/sub/b.bin", QByteArray(size, 'A'));
    setModified(changing, 1700000100, 5);
    setModified(tree.writeFile("dst/sub/b.bin", "alte Kopie"), 1700000000);
    setModified(tree.writeFile("src/sub/c.txt", "c"), 1700000100);
    const QString dst = tree.path() + "/dst";
    const QStringList lines = runChild(m_binary, {}, tree.path() + "/src", dst, "copy",
                                       {"LD_PRELOAD=" + QString::fromLocal8Bit(library),
                                        "FAULTINJECT_REWRITE_DURING_COPY=" + changing,
                                        "FAULTINJECT_REWRITE_COUNT=" + QString::number(rewrites)});
    QCOMPARE(tree.readFile("src/sub/b.bin"), QByteArray(size, 'N')); // the fault did happen
    QCOMPARE(mtimeOf(changing).tv_sec, time_t(1700000100));
    if (rewrites == 1) {
        QCOMPARE(lines, QStringList{"neu=1 aktualisiert=1"});
        QVERIFY(tree.readFile("dst/sub/b.bin") == QByteArray(size, 'N'));
        QCOMPARE(mtimeOf(dst + "/sub/b.bin").tv_sec, time_t(1700000100));
        QCOMPARE(mtimeOf(dst + "/sub/b.bin").tv_nsec, 5L);
    } else {
        QCOMPARE(lines, (QStringList{"neu=1 aktualisiert=0",
                                     changing + QString::fromUtf8(" wurde während des Kopierens geändert")}));
        QCOMPARE(tree.readFile("dst/sub/b.bin"), QByteArray("alte Kopie"));
        QCOMPARE(mtimeOf(dst + "/sub/b.bin").tv_sec, time_t(1700000000));
    }
    QCOMPARE(tree.readFile("dst/sub/c.txt"), QByteArray("c"));
    QCOMPARE(leftoverTemporaries(dst + "/sub"), QStringList());
}

// Every copy on a nearly full disk grows a little, and all of them together
// still fit. New copies and the old ones they replace cannot all stand side
// by side: copies that fail for space are tried again alone, so one run
// updates everything without an error line.
void TestCopyFiles::updateThatFitsANearlyFullDiskTakesOneRun()
{
    TmpfsMount disk("10m");
    if (!disk.isMounted())
        QSKIP("mounting a tmpfs needs root");
    TempTree tree;
    const int smallFiles = 240;
    const auto name = [](int i) { return QStringLiteral("f%1.bin").arg(i, 3, 10, QLatin1Char('0')); };
    const auto fill = [](int size, int i) { return QByteArray(size, char('a' + i % 26)); };
    // Old: 240 x 20 KiB and two of 1 MiB (6.7 MiB); new: 24 KiB and 1.125 MiB (7.9 MiB).
    for (int i = 0; i < smallFiles; ++i)
        setModified(tree.writeFile("src/klein/" + name(i), fill(20 * 1024, i)), 1700000000);
    for (const QString big : {"a-gross.bin", "z-gross.bin"})
        setModified(tree.writeFile("src/" + big, fill(1024 * 1024, 7)), 1700000000);
    const QString dst = disk.path() + "/Sicherung";
    const RunResult first = runEngine(profileFor(tree.path() + "/src"), dst);
    QCOMPARE(first.errors, QStringList());
    QCOMPARE(first.counters.FFileCountNew, smallFiles + 2);

    for (int i = 0; i < smallFiles; ++i)
        setModified(tree.writeFile("src/klein/" + name(i), fill(24 * 1024, i + 1)), 1700000100);
    for (const QString big : {"a-gross.bin", "z-gross.bin"})
        setModified(tree.writeFile("src/" + big, fill(1152 * 1024, 8)), 1700000100);
    const RunResult second = runEngine(profileFor(tree.path() + "/src"), dst);
    QCOMPARE(second.errors, QStringList());
    QCOMPARE(second.counters.FFileCountUpdated, smallFiles + 2);
    for (int i = 0; i < smallFiles; ++i) {
        QFile copy(dst + "/klein/" + name(i));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY2(copy.readAll() == fill(24 * 1024, i + 1), qPrintable(name(i)));
        QCOMPARE(mtimeOf(copy.fileName()).tv_sec, time_t(1700000100));
    }
    for (const QString big : {"a-gross.bin", "z-gross.bin"}) {
        QFile copy(dst + "/" + big);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY2(copy.readAll() == fill(1152 * 1024, 8), qPrintable(big));
    }
    QCOMPARE(leftoverTemporaries(dst) + leftoverTemporaries(dst + "/klein"), QStringList());
}

void TestCopyFiles::linksBelowTheDestinationAreNeverFollowed_data()
{
    QTest::addColumn<QString>("link");   // below dst, pointing to the folder "anderswo"
    QTest::addColumn<QString>("target"); // what the link points to, below anderswo
    QTest::newRow("link where a folder belongs") << "sub" << "";
    QTest::newRow("link deeper where a folder belongs") << "sub/tiefer" << "";
    QTest::newRow("link where a file belongs") << "sub/a.txt" << "/ziel.txt";
}

void TestCopyFiles::linksBelowTheDestinationAreNeverFollowed()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    TempTree tree;
    const QString src = tree.path() + "/src";
    const QString dst = tree.path() + "/dst";
    setModified(tree.writeFile("src/sub/a.txt", "quelle"), 1700000000);
    setModified(tree.writeFile("src/sub/tiefer/b.txt", "quelle b"), 1700000000);
    setModified(tree.writeFile("anderswo/ziel.txt", "fremd"), 1700000000);
    tree.makeFolder(link == "sub" ? "dst" : "dst/sub");
    QVERIFY(symlink(native(tree.path() + "/anderswo" + target).constData(), native(dst + "/" + link).constData()) == 0);
    // The link's own time is newer than the source: it still is no copy.
    setModified(dst + "/" + link, 1800000000);

    const RunResult result = runEngine(profileFor(src), dst);
    // Nothing lands in the folder the link points to, and its file is untouched.
    QCOMPARE(QDir(tree.path() + "/anderswo").entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{"ziel.txt"});
    QCOMPARE(tree.readFile("anderswo/ziel.txt"), QByteArray("fremd"));
    if (target.isEmpty()) {
        // A link standing for a folder: the copies that belong there are error lines.
        const QString file = link == "sub" ? dst + "/sub/a.txt" : dst + "/sub/tiefer/b.txt";
        QVERIFY2(result.errors.contains(file + QString::fromUtf8(" - Ist kein Verzeichnis")),
                 qPrintable(result.errors.join('\n')));
        QVERIFY(QFileInfo(dst + "/" + link).isSymLink());
    } else {
        // A link standing for a file is replaced by the copy.
        QCOMPARE(result.errors, QStringList());
        QVERIFY(!QFileInfo(dst + "/" + link).isSymLink());
        QCOMPARE(tree.readFile("dst/" + link), QByteArray("quelle"));
        QCOMPARE(result.counters.FFileCountUpdated, 1);
    }
}

void TestCopyFiles::sourceFolderSwappedForALink()
{
    TempTree tree;
    const QString src = tree.path() + "/src";
    tree.writeFile("src/sub/a.txt", "eigene Daten");
    tree.writeFile("geheim/a.txt", "fremdes Geheimnis");
    FakeClock clock;
    SilentCopyProgress progress;
    const BackupProfile profile = profileFor(src);
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), tree.path() + "/dst");
    // Between the listing and the copy the folder is swapped for a link.
    QVERIFY(QDir().rename(src + "/sub", tree.path() + "/weg"));
    QVERIFY(symlink(native(tree.path() + "/geheim").constData(), native(src + "/sub").constData()) == 0);

    CopyCounters counters;
    CopyEngine copy(profile, progress, counters);
    QStringList errors;
    SpooledLines copied;
    copy.CopyFiles(selector.selected(), errors, copied, &selector.listedTimes());
    QVERIFY(!QFileInfo::exists(tree.path() + "/dst/sub/a.txt"));
    QCOMPARE(errors, QStringList{src + QString::fromUtf8("/sub/a.txt - Ist kein Verzeichnis")});
    QCOMPARE(counters.FFileCountNew, 0);
}

void TestCopyFiles::namesThatAreNotUtf8AndDeepTrees()
{
    TempTree tree;
    const QString src = tree.path() + "/src";
    const QString dst = tree.path() + "/dst";
    tree.makeFolder("src");
    // Latin-1 names from an old archive: "Ordner\xe4" holds "Datei\xfc.txt".
    const QByteArray folder = native(src) + "/Ordner\xe4";
    QVERIFY(mkdir(folder.constData(), 0755) == 0);
    const int fd = open((folder + "/Datei\xfc.txt").constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(write(fd, "latin", 5), ssize_t(5));
    close(fd);
    const QByteArray deep = makeDeepTree(src, 30, "ganz unten"); // about 6000 bytes of path
    QVERIFY(!deep.isEmpty());
    auto removeDeep = qScopeGuard([&] { QProcess::execute("rm", {"-rf", src, dst}); });

    BackupProfile profile = profileFor(src);
    profile.reportCopiedFiles = true;
    const RunResult result = runEngine(profile, dst);
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.counters.FFileCountNew, 2);
    struct stat status;
    QVERIFY(lstat((native(dst) + "/Ordner\xe4/Datei\xfc.txt").constData(), &status) == 0);
    QCOMPARE(qint64(status.st_size), qint64(5));
    QCOMPARE(readDeep(dst, deep), QByteArray("ganz unten"));
    // People see the names with replacement characters.
    QVERIFY(result.copied.contains(src + QString::fromUtf8("/Ordner\uFFFD/Datei\uFFFD.txt")));

    // The second run finds both copies current.
    const RunResult again = runEngine(profile, dst);
    QCOMPARE(again.errors, QStringList());
    QCOMPARE(again.counters.FFileCountNew + again.counters.FFileCountUpdated, 0);
}

void TestCopyFiles::unreadableSourcesAreErrors()
{
    if (!canRunAsNobody())
        QSKIP("needs root and setpriv to run a child as an unprivileged user");
    TempTree tree;
    QVERIFY(chmod(native(tree.path()).constData(), 0755) == 0);
    tree.writeFile("src/frei/a.txt", "a");
    tree.writeFile("src/zu/b.txt", "b");
    tree.writeFile("src/blind/c.txt", "c");
    tree.makeFolder("dst");
    QVERIFY(chown(native(tree.path() + "/dst").constData(), 65534, 65534) == 0);
    QVERIFY(chmod(native(tree.path() + "/src/zu").constData(), 0300) == 0);    // cannot be listed
    QVERIFY(chmod(native(tree.path() + "/src/blind").constData(), 0644) == 0); // listed, its files cannot be looked at
    const QString src = tree.path() + "/src";
    const QStringList lines = runChild(m_binary, AsNobody, src, tree.path() + "/dst", "copy");
    QCOMPARE(lines, (QStringList{"neu=1 aktualisiert=0", src + "/blind/c.txt - Keine Berechtigung",
                                 src + "/zu - Keine Berechtigung"}));
    QCOMPARE(tree.readFile("dst/frei/a.txt"), QByteArray("a"));
}

void TestCopyFiles::vanishedSourceOfAnOldCopyIsAnError()
{
    TempTree tree;
    const QString src = tree.path() + "/src";
    setModified(tree.writeFile("src/a.txt", "neu"), 1700000100);
    setModified(tree.writeFile("dst/a.txt", "alt"), 1700000000);
    FakeClock clock;
    SilentCopyProgress progress;
    const BackupProfile profile = profileFor(src);
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), tree.path() + "/dst");
    QVERIFY(QFile::remove(src + "/a.txt"));
    CopyCounters counters;
    CopyEngine copy(profile, progress, counters);
    QStringList errors;
    SpooledLines copied;
    copy.CopyFiles(selector.selected(), errors, copied);
    QCOMPARE(errors, QStringList{src + QString::fromUtf8("/a.txt - Datei oder Verzeichnis nicht gefunden")});
    QCOMPARE(tree.readFile("dst/a.txt"), QByteArray("alt"));
}

void TestCopyFiles::destinationInsideTheSource()
{
    TempTree tree;
    const QString src = tree.path() + "/src";
    tree.writeFile("src/a.txt", "a");
    tree.makeFolder("src/leer");
    BackupProfile profile = profileFor(src);
    profile.createEmptyFolders = true;
    for (int run = 0; run < 2; ++run) {
        const RunResult result = runEngine(profile, src + "/sicherung");
        QCOMPARE(result.errors, QStringList());
        QCOMPARE(result.counters.FFileCountNew, run == 0 ? 1 : 0);
    }
    QCOMPARE(QDir(src + "/sicherung").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"a.txt", "leer"}));
    // Also when the destination is reached through another path.
    QVERIFY(symlink(native(src).constData(), native(tree.path() + "/umweg").constData()) == 0);
    const RunResult viaLink = runEngine(profile, tree.path() + "/umweg/sicherung/");
    QCOMPARE(viaLink.counters.FFileSizeMax, qint64(1));
    QVERIFY(!QFileInfo::exists(src + "/sicherung/sicherung"));
}

// With full paths the destination folders of the entry's folder and of
// those above it are created too, the deepest in the same step; an entry
// path holding "//" gives the destination path an empty name, which is no
// folder of its own.
void TestCopyFiles::newFoldersTakeTheSourceFolderBitsAndTimes_data()
{
    QTest::addColumn<QString>("entrySuffix");
    QTest::addColumn<bool>("fullPath");
    QTest::newRow("below the destination") << "/src" << false;
    QTest::newRow("full path") << "/src" << true;
    QTest::newRow("full path with a doubled slash") << "//src" << true;
}

void TestCopyFiles::newFoldersTakeTheSourceFolderBitsAndTimes()
{
    QFETCH(QString, entrySuffix);
    QFETCH(bool, fullPath);
    TempTree tree;
    const QString src = tree.path() + "/src";
    const QString entry = tree.path() + entrySuffix;
    const QString copies = fullPath ? tree.path() + "/dst" + entry : tree.path() + "/dst";
    tree.writeFile("src/geheim/a.txt", "a");
    tree.writeFile("src/geheim/innen/b.txt", "b");
    tree.makeFolder("src/offen/leer");
    QVERIFY(chmod(native(src + "/geheim").constData(), 0700) == 0);
    QVERIFY(chmod(native(src + "/geheim/innen").constData(), 0750) == 0);
    QVERIFY(chmod(native(src + "/offen/leer").constData(), 0751) == 0);
    const bool root = geteuid() == 0;
    if (root)
        QVERIFY(chown(native(src + "/geheim/innen").constData(), 65534, 65534) == 0);
    tree.writeFile("src/oben.txt", "o");
    QStringList folders{"/geheim", "/geheim/innen", "/offen", "/offen/leer"};
    if (fullPath) {
        folders << QString();
        QVERIFY(chmod(native(src).constData(), 0705) == 0);
        QVERIFY(chmod(native(tree.path()).constData(), 0751) == 0);
    }
    for (const QString &folder : folders)
        setModified(src + folder, 1600000000 + folder.size(), 250);
    BackupProfile profile = profileFor(entry);
    profile.createEmptyFolders = true;
    profile.copyFullPath = fullPath;
    const RunResult result = runEngine(profile, tree.path() + "/dst");
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(tree.readFile(QString(copies + "/oben.txt").mid(tree.path().size() + 1)), QByteArray("o"));
    for (const QString &folder : folders) {
        struct stat source {};
        struct stat copy {};
        QVERIFY(lstat(native(src + folder).constData(), &source) == 0);
        QVERIFY2(lstat(native(copies + folder).constData(), &copy) == 0, qPrintable(copies + folder));
        QCOMPARE(copy.st_mode & 07777, source.st_mode & 07777);
        QCOMPARE(copy.st_mtim.tv_sec, source.st_mtim.tv_sec);
        QCOMPARE(copy.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
        if (root)
            QCOMPARE(copy.st_uid, source.st_uid);
    }
    if (fullPath) {
        // The folder above the entry's, created in the same step, has its own source folder's bits.
        struct stat above {};
        QVERIFY(lstat(native(tree.path() + "/dst" + tree.path()).constData(), &above) == 0);
        QCOMPARE(above.st_mode & 07777, mode_t(0751));
    }
}

// Folders of an earlier run that the user may not write to (a read-only
// source folder, or one that could not be read then) still take the updates
// of a user who is not root, and keep their source folder's bits.
void TestCopyFiles::lockedFoldersOfEarlierRunsTakeUpdates()
{
    if (!canRunAsNobody())
        QSKIP("needs root and setpriv to run a child as an unprivileged user");
    TempTree tree;
    QVERIFY(chmod(native(tree.path()).constData(), 0755) == 0);
    const QString src = tree.path() + "/src";
    const QString dst = tree.path() + "/dst";
    setModified(tree.writeFile("src/nurlesen/a.txt", "alt"), 1700000000);
    tree.writeFile("src/zu/innen/b.txt", "b");
    tree.makeFolder("dst");
    QCOMPARE(QProcess::execute("chown", {"-R", "65534:65534", src, dst}), 0);
    QVERIFY(chmod(native(src + "/nurlesen").constData(), 0555) == 0);
    QVERIFY(chmod(native(src + "/zu").constData(), 0000) == 0);

    QCOMPARE(runChild(m_binary, AsNobody, src, dst, "folders"),
             (QStringList{"neu=1 aktualisiert=0", src + "/zu - Keine Berechtigung"}));
    struct stat status {};
    QVERIFY(lstat(native(dst + "/zu").constData(), &status) == 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0000));
    QVERIFY(lstat(native(dst + "/nurlesen").constData(), &status) == 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0555));

    // The source changes: a newer file in the read-only folder, the locked one readable now.
    setModified(tree.writeFile("src/nurlesen/a.txt", "neu"), 1700000100);
    setModified(tree.writeFile("src/nurlesen/c.txt", "c"), 1700000100);
    QCOMPARE(QProcess::execute("chown", {"-R", "65534:65534", src}), 0);
    QVERIFY(chmod(native(src + "/zu").constData(), 0750) == 0);
    setModified(src + "/nurlesen", 1600000000, 5);
    setModified(src + "/zu", 1600000100, 7);

    QCOMPARE(runChild(m_binary, AsNobody, src, dst, "folders"), QStringList{"neu=2 aktualisiert=1"});
    QCOMPARE(tree.readFile("dst/nurlesen/a.txt"), QByteArray("neu"));
    QCOMPARE(tree.readFile("dst/nurlesen/c.txt"), QByteArray("c"));
    QCOMPARE(tree.readFile("dst/zu/innen/b.txt"), QByteArray("b"));
    for (const QString folder : {"/nurlesen", "/zu"}) {
        struct stat source {};
        struct stat copy {};
        QVERIFY(lstat(native(src + folder).constData(), &source) == 0);
        QVERIFY(lstat(native(dst + folder).constData(), &copy) == 0);
        QCOMPARE(copy.st_mode & 07777, source.st_mode & 07777);
        QCOMPARE(copy.st_mtim.tv_sec, source.st_mtim.tv_sec);
        QCOMPARE(copy.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
    }
}

void TestCopyFiles::everyRunRepairsFolderBitsAndTimes_data()
{
    QTest::addColumn<bool>("leftByAKilledRun"); // else: an update changed folder times

    QTest::newRow("folders a killed first copy left") << true;
    QTest::newRow("folder times changed by updates") << false;
}

// Whatever run left them, destination folders end every run with their
// source folder's bits and times, not only those the run created.
void TestCopyFiles::everyRunRepairsFolderBitsAndTimes()
{
    QFETCH(bool, leftByAKilledRun);
    TempTree tree;
    const QString src = tree.path() + "/src";
    const QString dst = tree.path() + "/dst";
    const QStringList folders{"/a", "/a/b", "/c"};
    setModified(tree.writeFile("src/a/x.txt", "x"), 1700000000);
    setModified(tree.writeFile("src/a/b/y.txt", "y"), 1700000000);
    setModified(tree.writeFile("src/c/z.txt", "z"), 1700000000);
    QVERIFY(chmod(native(src + "/a").constData(), 0750) == 0);
    QVERIFY(chmod(native(src + "/a/b").constData(), 0705) == 0);
    if (leftByAKilledRun) {
        // The folders with their copies, but the bits and times of the moment they were made.
        for (const QString name : {"a/x.txt", "a/b/y.txt", "c/z.txt"})
            setModified(tree.writeFile("dst/" + name, name.right(5).left(1).toUtf8()), 1700000000);
        for (const QString &folder : folders)
            QVERIFY(chmod(native(dst + folder).constData(), 0700) == 0);
    } else {
        QCOMPARE(runEngine(profileFor(src), dst).errors, QStringList());
        setModified(tree.writeFile("src/a/b/y.txt", "y neu"), 1700000100);
        setModified(tree.writeFile("src/c/neu.txt", "neu"), 1700000100);
    }
    for (const QString &folder : folders)
        setModified(src + folder, 1600000000 + folder.size(), 250);

    const RunResult result = runEngine(profileFor(src), dst);
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.counters.FFileCountNew + result.counters.FFileCountUpdated, leftByAKilledRun ? 0 : 2);
    for (const QString &folder : folders) {
        struct stat source {};
        struct stat copy {};
        QVERIFY(lstat(native(src + folder).constData(), &source) == 0);
        QVERIFY(lstat(native(dst + folder).constData(), &copy) == 0);
        QCOMPARE(copy.st_mode & 07777, source.st_mode & 07777);
        QCOMPARE(copy.st_mtim.tv_sec, source.st_mtim.tv_sec);
        QCOMPARE(copy.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
    }
}

// A walk climbing back out of a deep branch reaches its next folder by
// ".." instead of opening the whole chain again from the top: the number of
// folder opens of a run grows with the depth, not with its square. Each
// level holds a deep branch "a" and a folder "b" walked after it.
void TestCopyFiles::deepTreesCostOpensInProportionToTheirDepth()
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        QSKIP("strace is missing (scripts/install-deps installs it)");
    TempTree tree;
    const QString src = tree.path() + "/src";
    constexpr int Levels = 300;
    QByteArray relative;
    for (int level = 0; level < Levels; ++level) {
        tree.writeFile("src/" + QString::fromLatin1(relative) + "b/datei.txt", "b");
        relative += "a/";
    }
    tree.writeFile("src/" + QString::fromLatin1(relative) + "ende.txt", "e");
    auto removeDeep = qScopeGuard([&] { QProcess::execute("rm", {"-rf", src, tree.path() + "/dst"}); });

    for (int run = 0; run < 2; ++run) {
        const QString summary = tree.path() + "/strace-" + QString::number(run);
        const QStringList lines = runChild(m_binary, {"strace", "-f", "-c", "-e", "trace=openat", "-o", summary}, src,
                                           tree.path() + "/dst", "copy");
        QCOMPARE(lines, QStringList{run == 0 ? "neu=301 aktualisiert=0" : "neu=0 aktualisiert=0"});
        // The summary's line: "% time seconds usecs/call calls errors openat".
        const QStringList summaryLines = QString::fromUtf8(tree.readFile("strace-" + QString::number(run))).split('\n');
        qint64 opens = -1;
        for (const QString &line : summaryLines) {
            const QStringList fields = line.simplified().split(' ');
            if (fields.size() >= 5 && fields.last() == "openat")
                opens = fields.at(3).toLongLong();
        }
        QVERIFY2(opens > 0, qPrintable(summaryLines.join('\n')));
        // A chain opened again from the top for each level would cost about Levels * Levels / 2 per walk.
        QVERIFY2(opens < 40 * Levels, qPrintable(QString::number(opens)));
    }
}

// Every kind of system call of a first copy and of an unchanged re-run
// grows in proportion to the depth of the tree: from 200 to 400 levels a
// kind grows by at most twice what it grew from 100 to 200 levels. Work
// that grows with the depth for each level (a path looked up from the top,
// a chain opened again, a listing of every folder above) grows faster.
// Waits between threads (futex) depend on timing and the allocator's calls
// on the memory in use (which the engine benchmark measures): they are left
// out; a little leeway covers batches that end at other files from run to run.
void TestCopyFiles::deepTreesCostSystemCallsInProportionToTheirDepth()
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        QSKIP("strace is missing (scripts/install-deps installs it)");
    TempTree tree;
    const QList<int> depths{100, 200, 400};
    QList<QHash<QString, qint64>> counts[2]; // by run (first, again), then by depth
    for (const int levels : depths) {
        const QString name = QString::number(levels);
        const QString src = tree.path() + "/src" + name;
        const QString dst = tree.path() + "/dst" + name;
        tree.makeFolder("src" + name);
        auto removeDeep = qScopeGuard([&] { QProcess::execute("rm", {"-rf", src, dst}); });
        QVERIFY(makeChainWithSideFolders(src, levels));
        for (int run = 0; run < 2; ++run) {
            const QString summary = "strace-" + name + "-" + QString::number(run);
            const QStringList lines = runChild(m_binary, {"strace", "-f", "-c", "-o", tree.path() + "/" + summary},
                                               src, dst, "copy");
            const int copied = run == 0 ? 2 * levels : 0;
            QCOMPARE(lines, QStringList{QString("neu=%1 aktualisiert=0").arg(copied)});
            counts[run].append(systemCallCounts(tree.readFile(summary)));
            QVERIFY2(counts[run].last().value("openat") > levels, qPrintable(summary));
        }
    }
    for (int run = 0; run < 2; ++run) {
        for (auto call = counts[run][2].cbegin(); call != counts[run][2].cend(); ++call) {
            static const QStringList leftOut{"futex", "brk", "mmap", "munmap", "mprotect", "madvise", "mremap"};
            if (leftOut.contains(call.key()))
                continue;
            const qint64 firstGrowth = counts[run][1].value(call.key()) - counts[run][0].value(call.key());
            const qint64 secondGrowth = call.value() - counts[run][1].value(call.key());
            const qint64 allowed = 2 * std::max<qint64>(firstGrowth, 0) * 11 / 10 + 40;
            QVERIFY2(secondGrowth <= allowed,
                     qPrintable(QString("%1 of run %2: %3 calls at %4 levels, %5 at %6, %7 at %8")
                                    .arg(call.key())
                                    .arg(run + 1)
                                    .arg(counts[run][0].value(call.key()))
                                    .arg(depths[0])
                                    .arg(counts[run][1].value(call.key()))
                                    .arg(depths[1])
                                    .arg(call.value())
                                    .arg(depths[2])));
        }
    }
}

// Each level holds a file naming its level and the next level, one level
// named with a line break and one with a byte that is no UTF-8; a side
// folder far down makes the walk climb back through the chain.
void TestCopyFiles::chainOfFourThousandFoldersIsCopiedExactly()
{
    TempTree tree;
    const QString src = tree.path() + "/src";
    const QString dst = tree.path() + "/dst";
    tree.makeFolder("src");
    auto removeDeep = qScopeGuard([&] { QProcess::execute("rm", {"-rf", src, dst}); });
    constexpr int Levels = 4000;
    const auto folderName = [](int level) -> QByteArray {
        return level == 1000 ? "zeile\nbruch" : level == 2000 ? "l\xe4tin" : "a";
    };
    int fd = open(native(src).constData(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < Levels && fd >= 0; ++level) {
        const int file = openat(fd, "f", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const QByteArray contents = QByteArray::number(level);
        QVERIFY(file >= 0 && write(file, contents.constData(), size_t(contents.size())) == contents.size());
        close(file);
        if (level == 3000) {
            QVERIFY(mkdirat(fd, "seite", 0755) == 0);
            const int side = openat(fd, "seite/g", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(side >= 0 && write(side, "g", 1) == 1);
            close(side);
        }
        QVERIFY(mkdirat(fd, folderName(level).constData(), 0755) == 0);
        const int next = openat(fd, folderName(level).constData(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    QVERIFY(fd >= 0);
    close(fd);

    BackupProfile profile = profileFor(src);
    profile.reportCopiedFiles = true;
    const RunResult result = runEngine(profile, dst);
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.counters.FFileCountNew, Levels + 1);
    QCOMPARE(result.copied.size(), Levels + 1);
    QVERIFY(result.copied.front() == src + "/f");
    // People read the line break as "?" and the byte that is no UTF-8 as U+FFFD.
    const QString belowBreak = src + QString("/a").repeated(1000) + "/zeile?bruch";
    QVERIFY(result.copied.contains(belowBreak + "/f"));
    QVERIFY(result.copied.contains(belowBreak + QString("/a").repeated(999) + QString::fromUtf8("/l\uFFFDtin/f")));
    // Down the copy's chain once, each level read relative to the one above.
    int copyFd = open(native(dst).constData(), O_RDONLY | O_DIRECTORY);
    auto closeCopy = qScopeGuard([&] { close(copyFd); });
    const auto readAt = [&copyFd](const char *name) {
        QByteArray contents(64, '\0');
        const int file = openat(copyFd, name, O_RDONLY | O_NOFOLLOW);
        const ssize_t length = file >= 0 ? read(file, contents.data(), size_t(contents.size())) : -1;
        if (file >= 0)
            close(file);
        return length < 0 ? QByteArray("(missing)") : contents.left(length);
    };
    for (int level = 0; level < Levels && copyFd >= 0; ++level) {
        QCOMPARE(readAt("f"), QByteArray::number(level));
        if (level == 3000)
            QCOMPARE(readAt("seite/g"), QByteArray("g"));
        if (level + 1 == Levels)
            break; // the last folder is empty: it has no copy
        const int next = openat(copyFd, folderName(level).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        close(copyFd);
        copyFd = next;
    }
    QVERIFY(copyFd >= 0);
    const RunResult again = runEngine(profile, dst);
    QCOMPARE(again.errors, QStringList());
    QCOMPARE(again.counters.FFileCountNew + again.counters.FFileCountUpdated, 0);
}

void TestCopyFiles::readOnlyFilesTakeTheArchiveMark()
{
    if (!canRunAsNobody())
        QSKIP("needs root and setpriv to run a child as an unprivileged user");
    TempTree tree;
    QVERIFY(chmod(native(tree.path()).constData(), 0755) == 0);
    const QString own = tree.writeFile("src/eigen.txt", "e");
    const QString foreign = tree.writeFile("src/fremd.txt", "f");
    if (!keepsUserXattrs(own))
        QSKIP("this file system keeps no user extended attributes");
    removexattr(native(own).constData(), "user.probe");
    setModified(own, 1700000000, 123);
    tree.makeFolder("dst");
    for (const QString &path : {tree.path() + "/src", tree.path() + "/dst", own})
        QVERIFY(chown(native(path).constData(), 65534, 65534) == 0);
    QVERIFY(chmod(native(own).constData(), 0444) == 0);
    QVERIFY(chmod(native(foreign).constData(), 0444) == 0); // root's: the user cannot mark it

    const QString src = tree.path() + "/src";
    const QString dst = tree.path() + "/dst";
    const QString refused = foreign + " - Keine Berechtigung";
    QCOMPARE(runChild(m_binary, AsNobody, src, dst, "archive"), (QStringList{"neu=2 aktualisiert=0", refused}));
    struct stat status {};
    QVERIFY(lstat(native(own).constData(), &status) == 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0444));
    QCOMPARE(status.st_mtim.tv_sec, time_t(1700000000));
    QCOMPARE(FileAttributes::fileAttributes(own) & FileAttributes::faArchive, 0);
    // The marked file is not taken again; the other one's copy is current.
    QCOMPARE(runChild(m_binary, AsNobody, src, dst, "archive"), QStringList{"neu=0 aktualisiert=0"});
    QCOMPARE(runChild(m_binary, AsNobody, src, dst, "archive"), QStringList{"neu=0 aktualisiert=0"});
}

void TestCopyFiles::emptyFoldersOfASecondEntry()
{
    TempTree tree;
    tree.writeFile("a/x.txt", "x");
    tree.makeFolder("a/LeerA");
    tree.makeFolder("bbbbbb/LeerB");
    BackupProfile profile = profileFor(tree.path() + "/a");
    profile.entries.append(BackupEntry{tree.path() + "/bbbbbb", "*.*", QString(), "Ja", QString()});
    profile.createEmptyFolders = true;
    const RunResult result = runEngine(profile, tree.path() + "/dst");
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(QDir(tree.path() + "/dst").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"LeerA", "LeerB", "x.txt"}));
}

// Two entries of the same folder list every file twice. The second time, the
// copy made the first time (still waiting for its name) must not be made again.
// The second entry reaches the same files as the first: the same folder
// again, or (with full paths) a subfolder of it, whose copies land in the
// same destination folder reached by another way through the names.
void TestCopyFiles::fileOfTwoEntriesIsCopiedOnce_data()
{
    QTest::addColumn<bool>("fullPath");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("copies");
    QTest::newRow("same folder twice") << false << "" << "";
    QTest::newRow("subfolder, full paths") << true << "/unter" << "<src>";
}

void TestCopyFiles::fileOfTwoEntriesIsCopiedOnce()
{
    QFETCH(bool, fullPath);
    QFETCH(QString, second);
    QFETCH(QString, copies);
    TempTree tree;
    const QString src = tree.path() + "/src";
    copies = "dst" + copies.replace("<src>", src) + "/unter/";
    setModified(tree.writeFile("src/unter/neu.txt", "neu"), 1700000000);
    setModified(tree.writeFile("src/unter/alt.txt", "quelle"), 1700000100);
    setModified(tree.writeFile(copies + "alt.txt", "kopie"), 1700000000);
    BackupProfile profile = profileFor(src);
    profile.copyFullPath = fullPath;
    profile.entries.append(profile.entries.front());
    profile.entries.back().Pfad = src + second;
    const RunResult result = runEngine(profile, tree.path() + "/dst");
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.counters.FFileCountNew, 1);
    QCOMPARE(result.counters.FFileCountUpdated, 1);
    QCOMPARE(result.copied, (QStringList{src + "/unter/alt.txt", src + "/unter/neu.txt"}));
    QCOMPARE(tree.readFile(copies + "alt.txt"), QByteArray("quelle"));
    QCOMPARE(tree.readFile(copies + "neu.txt"), QByteArray("neu"));
    QCOMPARE(leftoverTemporaries(tree.path() + "/dst"), QStringList());
}

// With few descriptors allowed the copies are named in many small batches,
// also while a new folder is still being filled under its temporary name.
void TestCopyFiles::fewDescriptorsMeanManyBatches()
{
    if (QStandardPaths::findExecutable("prlimit").isEmpty())
        QSKIP("prlimit is missing");
    TempTree tree;
    const int perFolder = 60;
    for (int i = 0; i < perFolder; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'));
        setModified(tree.writeFile("src/neu/" + name, name.toUtf8()), 1700000000 + i, 1000 * i);
        setModified(tree.writeFile("src/alt/" + name, "neu " + name.toUtf8()), 1700000100 + i);
        setModified(tree.writeFile("dst/alt/" + name, "alt"), 1700000000 + i);
    }
    const QString dst = tree.path() + "/dst";
    QCOMPARE(runChild(m_binary, {"prlimit", "--nofile=40:40"}, tree.path() + "/src", dst, "copy"),
             QStringList{"neu=60 aktualisiert=60"});
    for (int i = 0; i < perFolder; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'));
        for (const QString folder : {"neu/", "alt/"}) {
            QCOMPARE(tree.readFile("dst/" + folder + name), tree.readFile("src/" + folder + name));
            QCOMPARE(mtimeOf(dst + "/" + folder + name).tv_sec, mtimeOf(tree.path() + "/src/" + folder + name).tv_sec);
            QCOMPARE(mtimeOf(dst + "/" + folder + name).tv_nsec, mtimeOf(tree.path() + "/src/" + folder + name).tv_nsec);
        }
    }
    QCOMPARE(QDir(dst).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), (QStringList{"alt", "neu"}));
    QCOMPARE(leftoverTemporaries(dst + "/neu") + leftoverTemporaries(dst + "/alt"), QStringList());
}

void TestCopyFiles::archiveMarkInANewFolder()
{
    TempTree tree;
    const QString file = tree.writeFile("src/neu/a.txt", "a");
    if (!keepsUserXattrs(file))
        QSKIP("this file system keeps no user extended attributes");
    removexattr(native(file).constData(), "user.probe");
    BackupProfile profile = profileFor(tree.path() + "/src");
    profile.archiveOnly = true;
    profile.resetArchive = true;
    const RunResult result = runEngine(profile, tree.path() + "/dst"); // dst/neu is made for this file
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.counters.FFileCountNew, 1);
    QCOMPARE(FileAttributes::fileAttributes(file) & FileAttributes::faArchive, 0);
}

void TestCopyFiles::timesWithinOneMillisecondAreEqual()
{
    TempTree tree;
    // The same millisecond, half a millisecond apart: current.
    setModified(tree.writeFile("src/gleich.txt", "quelle"), 1700000000, 1900000);
    setModified(tree.writeFile("dst/gleich.txt", "kopie"), 1700000000, 1400000);
    // The next millisecond: older.
    setModified(tree.writeFile("src/neuer.txt", "quelle"), 1700000000, 2000000);
    setModified(tree.writeFile("dst/neuer.txt", "kopie"), 1700000000, 1999999);
    const RunResult result = runEngine(profileFor(tree.path() + "/src"), tree.path() + "/dst");
    QCOMPARE(result.counters.FFileCountUpdated, 1);
    QCOMPARE(tree.readFile("dst/gleich.txt"), QByteArray("kopie"));
    QCOMPARE(tree.readFile("dst/neuer.txt"), QByteArray("quelle"));
}

void TestCopyFiles::sparseFilesStaySparse_data()
{
    QTest::addColumn<qint64>("secondDataAt"); // the first 4 KiB of data sit at offset 0
    QTest::addColumn<bool>("checked");         // copies read back: the holes count as zeros
    constexpr qint64 Size = 5LL * 1000 * 1000 * 1000;
    QTest::newRow("data at both ends") << Size - 4096 << false;
    QTest::newRow("a hole at the end") << qint64(1) * 1024 * 1024 * 1024 << false;
    QTest::newRow("data at both ends, read back") << Size - 4096 << true;
    QTest::newRow("a hole at the end, read back") << qint64(1) * 1024 * 1024 * 1024 << true;
}

// 5 GB holding 8 KiB of data: the copy has the same bytes and about as many
// blocks as the data, however the destination's file system copies.
void TestCopyFiles::sparseFilesStaySparse()
{
    QFETCH(qint64, secondDataAt);
    QFETCH(bool, checked);
    constexpr qint64 Size = 5LL * 1000 * 1000 * 1000;
    TempTree tree;
    const QString source = tree.writeFile("src/gross.img", QByteArray());
    const QByteArray first(4096, 'A');
    const QByteArray second(4096, 'Z');
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write(first) == first.size());
        QVERIFY(file.seek(secondDataAt) && file.write(second) == second.size());
        QVERIFY(file.resize(Size));
    }
    struct stat status {};
    QCOMPARE(lstat(native(source).constData(), &status), 0);
    if (qint64(status.st_blocks) * 512 > 1024 * 1024)
        QSKIP("the file system of the temporary folder does not keep holes");
    setModified(source, 1700000100);

    BackupProfile profile = profileFor(tree.path() + "/src");
    profile.verifyCopies = checked;
    const RunResult result = runEngine(profile, tree.path() + "/dst");
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.counters.FFileCountNew, 1);
    const QString copy = tree.path() + "/dst/gross.img";
    QCOMPARE(lstat(native(copy).constData(), &status), 0);
    QCOMPARE(qint64(status.st_size), Size);
    QCOMPARE(status.st_mtim.tv_sec, time_t(1700000100));
    QVERIFY2(qint64(status.st_blocks) * 512 <= 64 * 1024, qPrintable(QString::number(status.st_blocks)));
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(4096), first);
    QVERIFY(file.seek(secondDataAt));
    QCOMPARE(file.read(4096), second);
    QVERIFY(file.seek(Size / 2 + 3));
    QCOMPARE(file.read(8), QByteArray(8, '\0'));
}

static QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies read back on each kind of destination: unnamed files on Linux's
// own file systems, temporary names on FAT and FUSE (each synced alone),
// own names in new folders; small copies from the data worker, large ones
// from the run. All pass, and a garbled read-back (the fault library)
// keeps every old copy and names each file.
void TestCopyFiles::checkedCopiesOnEachKindOfDestination_data()
{
    QTest::addColumn<int>("kind"); // -1: a folder of the temporary tree, else a StickImage::Format
    QTest::addColumn<bool>("garbled");
    for (const bool garbled : {false, true}) {
        const char *how = garbled ? "garbled" : "intact";
        QTest::addRow("local folder, %s", how) << -1 << garbled;
        QTest::addRow("FAT by fusefat, %s", how) << int(StickImage::Format::FatByFusefat) << garbled;
        QTest::addRow("exFAT, %s", how) << int(StickImage::Format::Exfat) << garbled;
    }
}

void TestCopyFiles::checkedCopiesOnEachKindOfDestination()
{
    QFETCH(int, kind);
    QFETCH(bool, garbled);
    const QByteArray library = qgetenv("FAULTINJECT_LIBRARY");
    if (garbled && library.isEmpty())
        QSKIP("the fault-injection library is not built");
    TempTree tree;
    std::unique_ptr<StickImage> stick;
    if (kind >= 0) {
        stick = std::make_unique<StickImage>(tree.path(), StickImage::Format(kind));
        if (!stick->isMounted())
            QSKIP(qPrintable(stick->skipReason()));
    }
    const QString src = tree.path() + "/src";
    const QString dst = (stick ? stick->mountPoint() : tree.path()) + "/Sicherung";
    const QList<std::pair<QString, QByteArray>> files{{"klein.txt", "neue Daten"},
                                                      {"gross.bin", QByteArray(3 * 1024 * 1024 + 5, 'g')},
                                                      {"neu/drin.txt", "im neuen Ordner"}};
    for (const auto &[name, bytes] : files)
        setModified(tree.writeFile("src/" + name, bytes), 1700000100);
    for (const char *name : {"klein.txt", "gross.bin"}) {
        QDir().mkpath(dst);
        QFile old(dst + "/" + name);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("alte Kopie") == 10);
        old.close();
        setModified(old.fileName(), 1700000000);
    }

    QStringList environment;
    if (garbled)
        environment << "LD_PRELOAD=" + QString::fromLocal8Bit(library) << "FAULTINJECT_READBACK_FLIP=" + dst;
    const QStringList lines = runChild(m_binary, {}, src, dst, "check", environment);
    QVERIFY(!lines.isEmpty());
    if (!garbled) {
        QCOMPARE(lines, QStringList{"neu=1 aktualisiert=2"});
        for (const auto &[name, bytes] : files)
            QVERIFY2(contentOf(dst + "/" + name) == bytes, qPrintable(name));
        const RunResult again = runEngine(profileFor(src), dst);
        QCOMPARE(again.counters.FFileCountNew + again.counters.FFileCountUpdated, 0);
    } else {
        QCOMPARE(lines.first(), QString("neu=0 aktualisiert=0"));
        const QString differs = " - Die Kopie stimmt nach dem Schreiben nicht mit der Quelle überein";
        QStringList errors = lines.mid(1);
        errors.sort();
        QCOMPARE(errors, (QStringList{src + "/gross.bin" + differs, src + "/klein.txt" + differs,
                                      src + "/neu/drin.txt" + differs}));
        for (const char *name : {"klein.txt", "gross.bin"}) {
            QCOMPARE(contentOf(dst + "/" + name), QByteArray("alte Kopie"));
            QCOMPARE(mtimeOf(dst + "/" + name).tv_sec / 2, time_t(1700000000) / 2);
        }
        QVERIFY(!QFileInfo::exists(dst + "/neu/drin.txt"));
    }
    QCOMPARE(leftoverTemporaries(dst), QStringList());
}

int main(int argc, char *argv[])
{
    const QByteArray mode = qgetenv(ChildModeVariable);
    QCoreApplication app(argc, argv);
    if (!mode.isEmpty() && argc == 3)
        return childMain(mode, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    TestCopyFiles test(QCoreApplication::applicationFilePath());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_copyfiles.moc"
