// Copy rules on real trees: new, updated and current copies, metadata, failures, crash safety, coarse file systems.
#include "BackupEngine.h"
#include "FileAttributes.h"
#include "FileCopier.h"
#include "SilentCopyProgress.h"

#include "FakeClock.h"
#include "TempTree.h"

#include <QtTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char ChildModeVariable[] = "SARVENTO_ENGINE_TEST_CHILD";

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

struct timespec mtimeOf(const QString &path)
{
    struct stat status {};
    lstat(native(path).constData(), &status);
    return status.st_mtim;
}

void setModified(const QString &path, qint64 seconds, long nanoseconds = 0)
{
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    QVERIFY(utimensat(AT_FDCWD, native(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

BackupProfile profileFor(const QString &sourceFolder)
{
    BackupProfile profile;
    profile.ChkCopyFullPathName = false;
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
    engine.RunEntries(QString(), result.errors, result.copied, destination);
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
    const BackupProfile profile = profileFor(source);
    StallingProgress stalling;
    SilentCopyProgress silent;
    CopyProgress &progress = mode == "stall" ? static_cast<CopyProgress &>(stalling) : silent;
    const RunResult result = runEngine(profile, destination, progress);
    std::printf("neu=%d aktualisiert=%d\n", result.counters.FFileCountNew, result.counters.FFileCountUpdated);
    for (const QString &line : result.errors)
        std::printf("%s\n", line.toUtf8().constData());
    return 0;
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
        if (FileCopier::isTemporaryName(native(name).constData()))
            names << name;
    }
    return names;
}

// A 16 MiB image file in `tree`, formatted by `mkfs`; empty when that fails.
QString formattedImage(TempTree &tree, const QString &mkfs)
{
    const QString image = tree.path() + "/stick.img";
    QFile imageFile(image);
    if (!imageFile.open(QIODevice::ReadWrite) || !imageFile.resize(16 * 1024 * 1024))
        return QString();
    imageFile.close();
    return QProcess::execute(mkfs, {image}) == 0 ? image : QString();
}

} // namespace

class TestCopyFiles final : public QObject
{
    Q_OBJECT

private slots:
    void newUpdatedAndCurrentCopies();
    void metadataIsKept();
    void failuresBecomeErrorLines_data();
    void failuresBecomeErrorLines();
    void sourceChangedAfterListing_data();
    void sourceChangedAfterListing();
    void copiedListOnlyWhenLogged();
    void emptyFoldersAlsoAfterCancel();
    void archiveBitClearedOnlyForCopiedFiles();
    void readOnlyCopiesWithoutRootRights();
    void killedCopyLeavesOldOrNewFile();
    void killedNewCopyLeavesNoPartialFile_data();
    void killedNewCopyLeavesNoPartialFile();
    void destinationFolderAppearsDuringTheRun_data();
    void destinationFolderAppearsDuringTheRun();
    void secondRunToFatCopiesNothing();
    void coarseTimesOnExfat();

private:
    QString m_binary;

public:
    explicit TestCopyFiles(const QString &binary) : m_binary(binary) {}
};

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
    QStringList copied;
    if (blocker == "vanish") {
        // Select first, then remove the file before the copy reaches it.
        FileSelector selector(profile, clock, progress);
        selector.SelectFiles(QString(), tree.path() + "/dst");
        QVERIFY(QFile::remove(src + "/a/eins.txt"));
        CopyCounters counters;
        CopyEngine copy(profile, progress, counters);
        copy.CopyFiles(selector.fileList(), errors, copied);
        QCOMPARE(counters.FFileCountNew, 1);
    } else {
        engine.RunEntries(QString(), errors, copied, tree.path() + "/dst");
        QCOMPARE(engine.counters().FFileCountNew, 1);
    }
    QCOMPARE(errors, QStringList{src + "/a/eins.txt - " + message});
    QCOMPARE(tree.readFile("dst/zwei.txt"), QByteArray("2")); // the run went on
    QCOMPARE(copied, QStringList{src + "/zwei.txt"});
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
    QStringList copied;
    copy.CopyFiles(selector.fileList(), errors, copied, &selector.listedTimes());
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
    profile.ChkProtForCopiedFiles = false;
    const RunResult result = runEngine(profile, tree.path() + "/dst");
    QCOMPARE(result.copied, QStringList());
    QCOMPARE(result.counters.FFileCountNew, 1);
}

void TestCopyFiles::emptyFoldersAlsoAfterCancel()
{
    TempTree tree;
    tree.writeFile("Daten/a.txt", "a");
    tree.writeFile("Daten/b.txt", "b");
    tree.makeFolder("Daten/Leer/Tiefer");
    BackupProfile profile = profileFor(tree.path() + "/Daten/");
    profile.ChkCopyFullPathName = true;
    profile.ChkCreateEmptyDirs = true;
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
    profile.ChkArchiveOnly = true;
    profile.ChkResetArchive = true;
    const RunResult first = runEngine(profile, tree.path() + "/dst");
    QCOMPARE(first.counters.FFileCountNew, 1);
    QCOMPARE(FileAttributes::fileAttributes(copied) & FileAttributes::faArchive, 0);
    QCOMPARE(FileAttributes::fileAttributes(current) & FileAttributes::faArchive, FileAttributes::faArchive);

    // Unchanged: not selected again. Written: selected and copied once more.
    QCOMPARE(runEngine(profile, tree.path() + "/dst").counters.FFileSizeMax, qint64(1));
    tree.writeFile("src/kopiert.txt", "neuer Inhalt");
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
    // A folder the user may not write to: the failure is a line in the user's language.
    QCOMPARE(runAsNobody(tree.path() + "/src", tree.path() + "/gesperrt"),
             (QStringList{"neu=0 aktualisiert=0", tree.path() + "/src/fest.txt - Keine Berechtigung"}));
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
    ::kill(pid_t(child.processId()), SIGKILL);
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
    ::kill(pid_t(child.processId()), SIGKILL);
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
    profile.ChkProtForCopiedFiles = true;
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

void TestCopyFiles::secondRunToFatCopiesNothing()
{
    if (geteuid() != 0)
        QSKIP("mounting a FAT image needs root");
    if (QStandardPaths::findExecutable("mkfs.vfat").isEmpty())
        QSKIP("mkfs.vfat (dosfstools) is not installed");
    TempTree tree;
    const QString mountPoint = tree.makeFolder("stick");
    const QString image = formattedImage(tree, "mkfs.vfat");
    if (image.isEmpty())
        QSKIP("mkfs.vfat failed");
    // The kernel's vfat over a loop device where the module exists, else the FUSE driver.
    QProcess mount;
    mount.start("mount", {"-o", "loop", image, mountPoint});
    mount.waitForFinished();
    if (mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
        if (QStandardPaths::findExecutable("fusefat").isEmpty())
            QSKIP("no loop mount of vfat possible here, and fusefat is not installed");
        // fusefat reads times back shifted by its own zone's UTC offset (the
        // kernel's vfat does not); in UTC its times come back as they went in.
        QProcess fusefat;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TZ", "UTC");
        fusefat.setProcessEnvironment(env);
        fusefat.start("fusefat", {"-o", "rw+", image, mountPoint});
        fusefat.waitForFinished();
        if (fusefat.exitStatus() != QProcess::NormalExit || fusefat.exitCode() != 0)
            QSKIP("neither a loop mount of vfat nor fusefat works here");
    }
    auto cleanup = qScopeGuard([&] { QProcess::execute("umount", {mountPoint}); });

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
    if (geteuid() != 0)
        QSKIP("mounting an exFAT image needs root");
    if (QStandardPaths::findExecutable("mkfs.exfat").isEmpty()
        || QStandardPaths::findExecutable("mount.exfat-fuse").isEmpty())
        QSKIP("mkfs.exfat or exfat-fuse is not installed");
    TempTree tree;
    const QString mountPoint = tree.makeFolder("stick");
    const QString image = formattedImage(tree, "mkfs.exfat");
    if (image.isEmpty())
        QSKIP("mkfs.exfat failed");
    QProcess losetup;
    losetup.start("losetup", {"-f", "--show", image});
    losetup.waitForFinished();
    const QString device = QString::fromUtf8(losetup.readAllStandardOutput()).trimmed();
    if (losetup.exitCode() != 0 || device.isEmpty())
        QSKIP("no loop device available");
    const int mounted = QProcess::execute("mount.exfat-fuse", {device, mountPoint});
    auto cleanup = qScopeGuard([&] {
        QProcess::execute("umount", {mountPoint});
        QProcess::execute("losetup", {"-d", device});
    });
    if (mounted != 0)
        QSKIP("exfat-fuse could not mount the image");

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
