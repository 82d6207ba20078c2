// Selection of files on real folder trees: walk order, folder exclusions, filters, destination paths.
#include "FileAttributes.h"
#include "FileSelector.h"
#include "SilentCopyProgress.h"

#include "AppError.h"
#include "FakeClock.h"
#include "tbxGlobals.h"
#include "TempTree.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace backup::engine;
using namespace backup::profile;
using namespace shared;

namespace {

// Builds a QDateTime from a date and a time with no zone given, so QDateTime takes them as local
// time and the test rows read as wall-clock times; ms defaults to 0.
QDateTime local(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Sets the modification time after the file is closed (a time set on an open,
// still buffered file is overwritten by the final flush).
void setModified(const QString &path, const QDateTime &time)
{
    // toMSecsSinceEpoch gives milliseconds since the epoch, split below into seconds and
    // nanoseconds for timespec, e.g. 1715900000123 ms becomes {1715900000, 123000000}.
    const qint64 ms = time.toMSecsSinceEpoch();
    // utimensat takes the access time first and the modification time second; both are set to the
    // same instant here.
    const struct timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
    // AT_FDCWD with flags 0 resolves the path against the current directory and follows a final
    // link; a failing QVERIFY in this void helper only returns from the helper, so the calling
    // test records the failure but keeps running.
    QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

// The argument order differs from the struct's: BackupEntry takes the exception masks before the
// sub text, and its last field is left empty.
BackupEntry entry(const QString &path, const QString &masks = "*.*", const QString &sub = "Ja",
                  const QString &except = QString())
{
    return BackupEntry{path, masks, except, sub, QString()};
}

// Sources relative to the tree, in list order.
QStringList sources(const FileSelector &selector, const QString &root)
{
    QStringList result;
    // Cuts the tree root and the slash after it, e.g. root /tmp/x and source /tmp/x/src/a.doc give
    // src/a.doc; this assumes every source lies below root.
    for (const CopyCandidate &file : selector.fileList())
        result << selector.selected().sourcePath(file).mid(root.size() + 1);
    return result;
}

// Records the folder counts the selection reports.
class FolderCounts final : public CopyProgress
{
public:
    void SetActionText(const QString &) override {}
    void CopyPhaseStarted(int, const CopyCounters &) override {}
    void ShowFileProgress(int, const QString &, int, qint64, const CopyCounters &) override {}
    void LogError(const QString &) override {}
    // Appends every report instead of keeping the last one, so a test can check each count and the
    // order in which they came.
    void FoldersSearched(qint64 count) override { counts.append(count); }
    // Never asks to cancel, so the walk always runs to its end.
    bool CancelRequested() const override { return false; }

    // Each value passed to FoldersSearched, in call order.
    QList<qint64> counts;
};

} // namespace

// Each slot that touches files builds its own TempTree, profile and FileSelector, so no slot
// depends on files or selection state left by another.
class TestFileSelection final : public QObject
{
    Q_OBJECT

private slots:
    void walkOrderAndFolders();
    void subfoldersOff();
    void deepTreeNeedsFewOpenFolders();
    // QtTest pairs each name_data slot with the slot of the same name and runs that slot once per
    // row added.
    void folderExclusion_data();
    void folderExclusion();
    void hiddenItems();
    void linksAndSpecialFiles();
    void destinationPaths_data();
    void destinationPaths();
    void dateFilters_data();
    void dateFilters();
    void selectionMasksTakenAsWritten();
    void exclusionMasks();
    void invalidMaskStopsOnlyWhenFilesAreTested();
    void archiveFilter();
    void cancelStopsTheWalk();
    void globalExclusionText();
    void readOnlyAndHidden_data();
    void readOnlyAndHidden();
    void exclusionsBelongToTheirEntry();
    void entryFolderMayBeALink();
    void namesKeepTheirBytesAcrossManyFiles();
};

void TestFileSelection::walkOrderAndFolders()
{
    TempTree tree;
    tree.writeFile("src/b.txt", "bb");
    tree.writeFile("src/a.doc", "a");
    tree.writeFile("src/z/deep/c.doc", "ccc");
    tree.writeFile("src/m/d.txt", "dddd");
    BackupProfile profile;
    profile.entries = {entry(tree.path() + "/src", "*.doc;*.txt")};
    FakeClock clock;
    FolderCounts progress;
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), "/ziel");

    // Each folder walked is counted for the progress window, once.
    QCOMPARE(progress.counts, (QList<qint64>{1, 2, 3, 4}));
    // Folder by folder (depth first, sorted), and within a folder mask by mask.
    QCOMPARE(sources(selector, tree.path()),
             (QStringList{"src/a.doc", "src/b.txt", "src/m/d.txt", "src/z/deep/c.doc"}));
    // 1, 2, 4 and 3 are the byte counts of a.doc, b.txt, d.txt and c.doc, taken in list order.
    QCOMPARE(selector.totalSize(), qint64(1 + 2 + 4 + 3));
    QStringList folders;
    // Folder indices run from 0 to allFolders().size() - 1; folderPath returns absolute paths, so
    // cutting tree.path() leaves the leading slash.
    for (std::uint32_t folder = 0; folder < std::uint32_t(selector.allFolders().size()); ++folder)
        folders << selector.selected().folderPath(folder).mid(tree.path().size());
    // src/z is listed although it holds no file of its own, since the walk passes through it on
    // the way to deep.
    QCOMPARE(folders, (QStringList{"/src", "/src/m", "/src/z", "/src/z/deep"}));
    // front() is a.doc, whose content is the single byte "a".
    QCOMPARE(selector.fileList().front().size, qint64(1));
}

void TestFileSelection::deepTreeNeedsFewOpenFolders()
{
    // A tree deeper than the number of files the process may open: every
    // level must still be listed (folders are closed before descending).
    TempTree tree;
    QString relative = QStringLiteral("src");
    // 120 levels of d below src give 121 folders counting src, more than the 64 open files allowed
    // below.
    for (int level = 0; level < 120; ++level)
        relative += QStringLiteral("/d");
    tree.writeFile(relative + "/tief.txt", "t");
    tree.writeFile("src/oben.txt", "o");

    // The current limits are saved to be restored; only the soft limit is lowered, which needs no
    // privilege.
    struct rlimit saved {};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
    struct rlimit tight = saved;
    // 64 lies well under the 121 levels, so a walk holding one open folder per level would run out
    // of descriptors.
    tight.rlim_cur = 64;
    QVERIFY(setrlimit(RLIMIT_NOFILE, &tight) == 0);

    BackupProfile profile;
    profile.entries = {entry(tree.path() + "/src/")};
    FakeClock clock;
    SilentCopyProgress progress;
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), "/ziel");
    const QStringList found = sources(selector, tree.path());
    // Restored before any comparison: a failing QCOMPARE returns early and would leave the rest of
    // the test run with the low limit.
    QVERIFY(setrlimit(RLIMIT_NOFILE, &saved) == 0);

    // oben.txt comes first because the files of src are listed before those of its subfolders.
    QCOMPARE(found, (QStringList{"src/oben.txt", relative + "/tief.txt"}));
    // 121 = src plus its 120 nested d folders.
    QCOMPARE(selector.allFolders().size(), 121);
}

void TestFileSelection::subfoldersOff()
{
    TempTree tree;
    tree.writeFile("src/a.txt", "a");
    tree.writeFile("src/sub/b.txt", "b");
    BackupProfile profile;
    // The same folder twice: the first entry has the sub text nein, the second lists only a.txt
    // with the text written JA in capitals, and still reaches src/sub below.
    profile.entries = {entry(tree.path() + "/src/", "*.*", "nein"),
                       entry(tree.path() + "/src/", "a.txt", "JA")};
    FakeClock clock;
    SilentCopyProgress progress;
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), "/ziel");
    // The second entry selects a.txt again: listed once per selection.
    QCOMPARE(sources(selector, tree.path()), (QStringList{"src/a.txt", "src/a.txt"}));
    // Three folders: src for entry 0, src again for entry 1, then src/sub for entry 1; the first
    // entry adds no subfolder.
    QCOMPARE(selector.allFolders().size(), 3);
    QCOMPARE(selector.allFolders().at(0).entryIndex, 0);
    QCOMPARE(selector.selected().folderPath(2), tree.path() + "/src/sub");
    QCOMPARE(selector.allFolders().at(2).entryIndex, 1);
}

void TestFileSelection::folderExclusion_data()
{
    // The ignored lines become profile.ignoredFolders after <root> is replaced with the tree path
    // in folderExclusion.
    QTest::addColumn<QStringList>("ignored");
    QTest::addColumn<QStringList>("expected");
    // The four files of the tree, expected whenever no folder is excluded.
    const QStringList all{"src/a/Temp/t.txt", "src/a/x.txt", "src/Temp/u.txt", QString::fromUtf8("src/Ärger/v.txt")};
    // A bare name excludes folders of that name at any depth and in any letter case: both
    // src/a/Temp and src/Temp drop out.
    QTest::newRow("name any case") << QStringList{"temp"} << QStringList{"src/a/x.txt", QString::fromUtf8("src/Ärger/v.txt")};
    // * has no special meaning in these lines, and no folder is named Te*, so nothing is excluded.
    QTest::newRow("wildcard is literal") << QStringList{"Te*"} << all;
    // Lower-case ä matches the folder Ärger, so letter case is ignored beyond ASCII as well.
    QTest::newRow("umlaut case by locale") << QStringList{QString::fromUtf8("ärger")}
                                           << QStringList{"src/a/Temp/t.txt", "src/a/x.txt", "src/Temp/u.txt"};
    // A full path excludes only that one folder, again in any case: src/Temp stays.
    QTest::newRow("full path") << QStringList{"<root>/src/a/temp"}
                               << QStringList{"src/a/x.txt", "src/Temp/u.txt", QString::fromUtf8("src/Ärger/v.txt")};
    // With a trailing slash the line equals no walked folder path, so all four files remain.
    QTest::newRow("final slash never matches") << QStringList{"<root>/src/a/Temp/"} << all;
}

void TestFileSelection::folderExclusion()
{
    QFETCH(QStringList, ignored);
    QFETCH(QStringList, expected);
    TempTree tree;
    tree.writeFile("src/a/Temp/t.txt", "t");
    tree.writeFile("src/a/x.txt", "x");
    tree.writeFile("src/Temp/u.txt", "u");
    tree.writeFile(QString::fromUtf8("src/Ärger/v.txt"), "v");
    BackupProfile profile;
    profile.entries = {entry(tree.path() + "/src")};
    // ignored is this row's own copy from QFETCH, so the replacement touches only this run's
    // lines.
    for (QString &line : ignored)
        line.replace("<root>", tree.path());
    profile.ignoredFolders = ignored;
    FakeClock clock;
    SilentCopyProgress progress;
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), "/ziel");
    QStringList got = sources(selector, tree.path());
    // Both lists are sorted, so only which files were found is compared, not the walk order.
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
}

void TestFileSelection::hiddenItems()
{
    TempTree tree;
    // A leading dot counts as hidden for files and folders alike: .versteckt and all of .ordner's
    // content go when hidden items are off.
    tree.writeFile("src/.versteckt", "h");
    tree.writeFile("src/.ordner/sichtbar.txt", "s");
    tree.writeFile("src/normal.txt", "n");
    for (const bool includeHidden : {false, true}) {
        BackupProfile profile;
        profile.includeHiddenFiles = includeHidden;
        profile.entries = {entry(tree.path() + "/src")};
        FakeClock clock;
        SilentCopyProgress progress;
        FileSelector selector(profile, clock, progress);
        selector.SelectFiles(QString(), "/ziel");
        // With hidden items on, src's own files come first, in byte order where "." sorts before
        // "n", then the content of .ordner.
        const QStringList expected = includeHidden
            ? QStringList{"src/.versteckt", "src/normal.txt", "src/.ordner/sichtbar.txt"}
            : QStringList{"src/normal.txt"};
        QCOMPARE(sources(selector, tree.path()), expected);
    }
}

void TestFileSelection::linksAndSpecialFiles()
{
    TempTree tree;
    tree.writeFile("src/echt/a.txt", "a");
    // schleife points to .., the folder src itself, so following it would walk the same tree again
    // and again.
    QVERIFY(symlink("..", QFile::encodeName(tree.path() + "/src/echt/schleife").constData()) == 0);
    // A relative link to a.txt in the same folder.
    QVERIFY(symlink("a.txt", QFile::encodeName(tree.path() + "/src/echt/verweis").constData()) == 0);
    // A named pipe, which is neither a regular file nor a folder.
    QVERIFY(mkfifo(QFile::encodeName(tree.path() + "/src/rohr").constData(), 0600) == 0);
    BackupProfile profile;
    profile.entries = {entry(tree.path() + "/src")};
    FakeClock clock;
    SilentCopyProgress progress;
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), "/ziel");
    // The link loop is listed as a file (copied as a link), never entered; the FIFO is left out.
    QCOMPARE(sources(selector, tree.path()),
             (QStringList{"src/echt/a.txt", "src/echt/schleife", "src/echt/verweis"}));
    // Two folders, src and src/echt; the link to .. adds none.
    QCOMPARE(selector.allFolders().size(), 2);
}

void TestFileSelection::destinationPaths_data()
{
    // fullPath sets profile.copyFullPath; <root> in entryPath and expected is replaced with the
    // tree path.
    QTest::addColumn<bool>("fullPath");
    QTest::addColumn<QString>("entryPath");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("expected");
    // With the full path, the whole absolute source path follows the destination, e.g. /ziel/ and
    // /tmp/x/Daten/ give /ziel/tmp/x/Daten/Briefe/a.doc, with no doubled slash.
    QTest::newRow("full path") << true << "<root>/Daten/" << "/ziel/" << "/ziel<root>/Daten/Briefe/a.doc";
    QTest::newRow("full path, destination without slash")
        << true << "<root>/Daten" << "/ziel" << "/ziel<root>/Daten/Briefe/a.doc";
    // Relative: only the part below the entry folder, Briefe/a.doc, follows the destination.
    QTest::newRow("relative") << false << "<root>/Daten/" << "/ziel/" << "/ziel/Briefe/a.doc";
    QTest::newRow("relative, entry without slash") << false << "<root>/Daten" << "/ziel/" << "/ziel/Briefe/a.doc";
    // The destination keeps the entry's text as it is, an empty name between two "/" too.
    QTest::newRow("full path, entry with //") << true << "<root>//Daten/" << "/ziel/" << "/ziel<root>//Daten/Briefe/a.doc";
}

void TestFileSelection::destinationPaths()
{
    QFETCH(bool, fullPath);
    QFETCH(QString, entryPath);
    QFETCH(QString, destination);
    QFETCH(QString, expected);
    TempTree tree;
    tree.writeFile("Daten/Briefe/a.doc", "a");
    BackupProfile profile;
    profile.copyFullPath = fullPath;
    // replace changes entryPath in place, so entryPath holds the real path afterwards and is
    // reused for the source check below.
    profile.entries = {entry(entryPath.replace("<root>", tree.path()))};
    FakeClock clock;
    SilentCopyProgress progress;
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), destination);
    QCOMPARE(selector.fileList().size(), size_t(1));
    QCOMPARE(selector.selected().destinationPath(selector.fileList().front()), expected.replace("<root>", tree.path()));
    // The source is built from the entry text given a trailing slash, so entries with and without
    // one give the same source.
    QCOMPARE(selector.selected().sourcePath(selector.fileList().front()), withTrailingSlash(entryPath) + "Briefe/a.doc");
}

void TestFileSelection::dateFilters_data()
{
    QTest::addColumn<QString>("filter");
    // The text of the last-days field; it only matters in the rows whose filter is last.
    QTest::addColumn<QString>("lastDays");
    QTest::addColumn<QDateTime>("fileTime");
    QTest::addColumn<bool>("selected");
    // Today is 17.05.2024; the bounds are 10.05.2024 and 15.05.2024.
    QTest::newRow("from: on the day") << "from" << "" << local(2024, 5, 10, 0, 0, 0) << true;
    QTest::newRow("from: day before") << "from" << "" << local(2024, 5, 9, 23, 59, 59, 999) << false;
    QTest::newRow("to: 23:59 on the day") << "to" << "" << local(2024, 5, 15, 23, 59, 0) << true;
    // The to bound includes the midnight that ends the to day exactly; one millisecond later is
    // out.
    QTest::newRow("to: following midnight") << "to" << "" << local(2024, 5, 16, 0, 0, 0) << true;
    QTest::newRow("to: one ms later") << "to" << "" << local(2024, 5, 16, 0, 0, 0, 1) << false;
    // An empty last-days text selects only the current day: one second after midnight today is in,
    // one second before it is out.
    QTest::newRow("last days empty: today") << "last" << "" << local(2024, 5, 17, 0, 0, 1) << true;
    QTest::newRow("last days empty: yesterday") << "last" << "" << local(2024, 5, 16, 23, 59, 59) << false;
    // 3 days include today: the first instant in is midnight two days before today, and an hour
    // before that is out.
    QTest::newRow("last 3 days") << "last" << "3" << local(2024, 5, 15, 0, 0, 0) << true;
    QTest::newRow("last 3 days, before") << "last" << "3" << local(2024, 5, 14, 23, 0, 0) << false;
    // A text that is no number does not widen the range: a file from yesterday noon is out.
    QTest::newRow("last days not a number") << "last" << "x" << local(2024, 5, 16, 12, 0, 0) << false;
}

void TestFileSelection::dateFilters()
{
    QFETCH(QString, filter);
    QFETCH(QString, lastDays);
    QFETCH(QDateTime, fileTime);
    QFETCH(bool, selected);
    TempTree tree;
    // setModified is applied to the path writeFile returns, after the file is closed.
    setModified(tree.writeFile("src/f.txt", "f"), fileTime);
    BackupProfile profile;
    profile.entries = {entry(tree.path() + "/src")};
    // Both bounds are always set; the On flags pick which filter, if any, applies, so each row
    // tests one filter alone.
    profile.fromDate = QDate(2024, 5, 10);
    profile.toDate = QDate(2024, 5, 15);
    profile.fromDateOn = filter == "from";
    profile.toDateOn = filter == "to";
    profile.lastDaysOn = filter == "last";
    profile.lastDaysText = lastDays;
    // The fake clock fixes today for the last-days rows, so results do not depend on when the test
    // runs; its time of day does not move the bounds, which start at midnight.
    FakeClock clock(DateTime::encode(2024, 5, 17, 8, 5, 33));
    SilentCopyProgress progress;
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), "/ziel");
    QCOMPARE(selector.fileList().size(), size_t(selected ? 1 : 0));
}

void TestFileSelection::selectionMasksTakenAsWritten()
{
    TempTree tree;
    tree.writeFile("src/a.doc", "a");
    tree.writeFile("src/b.xls", "b");
    // A name starting with a blank, the only file the mask " *.xls" can match.
    tree.writeFile("src/ c.xls", "c");
    // D.DOC matches *.doc: listing masks ignore letter case.
    tree.writeFile("src/D.DOC", "d");
    BackupProfile profile;
    // The blank after ";" belongs to the second mask; the empty last part lists nothing.
    profile.entries = {entry(tree.path() + "/src", "*.doc; *.xls;")};
    FakeClock clock;
    SilentCopyProgress progress;
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), "/ziel");
    // D.DOC precedes a.doc because one mask lists its matches in byte order, where capitals sort
    // first; b.xls is missing because " *.xls" needs the leading blank.
    QCOMPARE(sources(selector, tree.path()), (QStringList{"src/D.DOC", "src/a.doc", "src/ c.xls"}));
}

void TestFileSelection::exclusionMasks()
{
    TempTree tree;
    // The sizes are 5, 2, 3 and 1 bytes, so totalSize shows which files remain.
    tree.writeFile("src/a.tmp", "12345");
    tree.writeFile("src/b.txt", "12");
    tree.writeFile("src/c.bak", "123");
    tree.writeFile("src/d.txt", "1");
    BackupProfile profile;
    // Entry one excludes *.TMP, which hits a.tmp despite the case; the trailing ";" adds an empty
    // mask, which matches only an empty name. Entry two lists only d.txt.
    profile.entries = {entry(tree.path() + "/src", "*.*", "Ja", "*.TMP;"), entry(tree.path() + "/src", "d.txt")};
    FakeClock clock;
    SilentCopyProgress progress;
    FileSelector selector(profile, clock, progress);
    // The global text applies to every entry; the entry's own masks only to it.
    selector.SelectFiles(FileSelector::GlobalExclusionText({"", "*.bak", "d*"}), "/ziel");
    QCOMPARE(sources(selector, tree.path()), (QStringList{"src/b.txt"}));
    // 2 bytes: b.txt alone.
    QCOMPARE(selector.totalSize(), qint64(2));
}

void TestFileSelection::invalidMaskStopsOnlyWhenFilesAreTested()
{
    TempTree tree;
    tree.writeFile("src/a.txt", "a");
    // leer is an empty folder, so no file ever reaches the exclusion test.
    tree.makeFolder("leer");
    BackupProfile profile;
    FakeClock clock;
    SilentCopyProgress progress;
    // "[x" opens a set that never closes.
    profile.entries = {entry(tree.path() + "/leer", "*.*", "Ja", "[x")};
    FileSelector empty(profile, clock, progress);
    empty.SelectFiles(QString(), "/ziel"); // nothing listed, nothing to test the mask on
    QCOMPARE(empty.fileList().size(), size_t(0));

    // The same mask on a folder with a file: now the mask is used and raises AppError.
    profile.entries = {entry(tree.path() + "/src", "*.*", "Ja", "[x")};
    FileSelector selector(profile, clock, progress);
    try {
        selector.SelectFiles(QString(), "/ziel");
        QFAIL("the invalid mask was not reported");
    } catch (const AppError &error) {
        // Position 3 is one past the end of the two-character mask, as for the unclosed set in the
        // mask tests.
        QCOMPARE(error.message(), QString::fromUtf8("'[x' ist eine ungültige Maske für (3)"));
    }
}

void TestFileSelection::archiveFilter()
{
    TempTree tree;
    const QString copied = tree.writeFile("src/kopiert.txt", "k");
    tree.writeFile("src/neu.txt", "n");
    const QString changed = tree.writeFile("src/geaendert.txt", "g");
    // Both files must start with the bit cleared; if either clear fails, the test is skipped
    // rather than failed.
    if (!ClearFileAttribute(copied, FileAttributes::faArchive) || !ClearFileAttribute(changed, FileAttributes::faArchive))
        QSKIP("this file system keeps no user extended attributes");
    QCOMPARE(FileAttributes::fileAttributes(copied) & FileAttributes::faArchive, 0);
    tree.writeFile("src/geaendert.txt", "geändert"); // writing sets the bit again
    BackupProfile profile;
    profile.archiveOnly = true;
    profile.entries = {entry(tree.path() + "/src")};
    FakeClock clock;
    SilentCopyProgress progress;
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), "/ziel");
    // kopiert.txt is left out because its bit stays cleared; the two listed files come in byte
    // order.
    QCOMPARE(sources(selector, tree.path()), (QStringList{"src/geaendert.txt", "src/neu.txt"}));
}

void TestFileSelection::cancelStopsTheWalk()
{
    TempTree tree;
    tree.writeFile("src/a.txt", "a");
    BackupProfile profile;
    profile.entries = {entry(tree.path() + "/src")};
    FakeClock clock;
    SilentCopyProgress progress;
    // Cancel is requested before the selector exists, so the walk stops before even the entry
    // folder is recorded.
    progress.requestCancel();
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), "/ziel");
    QCOMPARE(selector.fileList().size(), size_t(0));
    QCOMPARE(selector.allFolders().size(), 0);
}

void TestFileSelection::globalExclusionText()
{
    // Leading empty parts are dropped while inner ones stay: the two empties before *.tmp vanish,
    // the one before *.bak remains as ";;".
    QCOMPARE(FileSelector::GlobalExclusionText({"", "", "*.tmp", "", "*.bak"}), QString("*.tmp;;*.bak"));
    QCOMPARE(FileSelector::GlobalExclusionText({"", ""}), QString());
}

void TestFileSelection::readOnlyAndHidden_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expectedBits");    // read-only and hidden bits before clearing
    QTest::addColumn<int>("expectedModeAfter"); // after clearing the read-only bit
    using namespace FileAttributes;
    // 0444 lacks the owner's write bit, so the file reads as read-only; clearing adds only that
    // bit, giving 0644.
    QTest::newRow("read-only file gets the owner's write bit") << "a.txt" << 0444 << faReadOnly << 0644;
    // 0464: the group may write but the owner may not, yet the file is not read-only and nothing
    // changes.
    QTest::newRow("group write counts as writable, unchanged") << "b.txt" << 0464 << 0 << 0464;
    QTest::newRow("writable file unchanged") << "c.txt" << 0600 << 0 << 0600;
    // A dot name is hidden; 0400 plus the owner's write bit gives 0600.
    QTest::newRow("hidden read-only file") << ".d" << 0400 << (faReadOnly | faHidden) << 0600;
}

void TestFileSelection::readOnlyAndHidden()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(int, expectedBits);
    QFETCH(int, expectedModeAfter);
    using namespace FileAttributes;
    TempTree tree;
    const QString path = tree.writeFile(name, "x");
    const QByteArray native = QFile::encodeName(path);
    // chmod follows writeFile, so the file already exists with its content before it may become
    // read-only.
    QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);

    QCOMPARE(fileAttributes(path) & (faReadOnly | faHidden), expectedBits);
    QVERIFY(ClearFileAttribute(path, faReadOnly));

    struct stat status;
    QCOMPARE(::stat(native.constData(), &status), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits of
    // st_mode.
    QCOMPARE(int(status.st_mode & 07777), expectedModeAfter);
    QCOMPARE(fileAttributes(path) & faReadOnly, 0);
    // -1 has every bit set, so masking it would seem to show every attribute; the result must be
    // checked for -1 before masking.
    QCOMPARE(fileAttributes(tree.filePath("fehlt")), -1);
    QVERIFY(!ClearFileAttribute(tree.filePath("fehlt"), faReadOnly));
}

void TestFileSelection::exclusionsBelongToTheirEntry()
{
    TempTree tree;
    tree.writeFile("eins/a.txt", "a");
    tree.writeFile("eins/b.doc", "b");
    tree.writeFile("zwei/c.txt", "c");
    BackupProfile profile;
    // *.txt is an exclusion of entry eins only, so zwei's c.txt is still listed.
    profile.entries = {entry(tree.path() + "/eins", "*.*", "Ja", "*.txt"), entry(tree.path() + "/zwei")};
    FakeClock clock;
    SilentCopyProgress progress;
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), "/ziel");
    QCOMPARE(sources(selector, tree.path()), (QStringList{"eins/b.doc", "zwei/c.txt"}));
}

void TestFileSelection::entryFolderMayBeALink()
{
    // The user chose the link: it is followed; links below it are not.
    TempTree tree;
    tree.writeFile("echt/a.txt", "a");
    tree.writeFile("echt/sub/b.txt", "b");
    tree.writeFile("anderes/c.txt", "c");
    // A relative link target, resolved from the folder that holds the link, the tree root.
    QVERIFY(symlink("echt", QFile::encodeName(tree.path() + "/verweis").constData()) == 0);
    // weiter leads out of the chosen tree to anderes; it is listed as an entry of its own and
    // c.txt is not.
    QVERIFY(symlink("../anderes", QFile::encodeName(tree.path() + "/echt/sub/weiter").constData()) == 0);
    BackupProfile profile;
    profile.entries = {entry(tree.path() + "/verweis")};
    FakeClock clock;
    SilentCopyProgress progress;
    FileSelector selector(profile, clock, progress);
    selector.SelectFiles(QString(), "/ziel");
    // The listed paths keep the link's name verweis, not echt.
    QCOMPARE(sources(selector, tree.path()), (QStringList{"verweis/a.txt", "verweis/sub/b.txt", "verweis/sub/weiter"}));
    QCOMPARE(selector.errors(), QStringList());
}

// Names are kept together in large blocks: names that fill several blocks,
// of every length up to the longest a file system allows, with bytes that are
// no UTF-8, each come back whole and ended by a NUL (they are handed to the
// system as they are), in walk order, also from a copy of the selection that
// outlives its selector.
void TestFileSelection::namesKeepTheirBytesAcrossManyFiles()
{
    TempTree tree;
    QVERIFY(QDir().mkpath(tree.path() + "/src"));
    QList<QByteArray> written;
    // 1200 names: a five-digit number from 10000 to 11199, "_", then up to 239 copies of one
    // letter, plus two bytes on every seventh, so lengths run from 6 to 247 bytes.
    for (int i = 0; i < 1200; ++i) {
        QByteArray name = QByteArray::number(10000 + i) + '_' + QByteArray(i % 240, char('a' + i % 26));
        if (i % 7 == 0)
            name += "\xe4\xff"; // Latin-1 bytes, no valid UTF-8
        written << name;
        // The name bytes are joined to the encoded folder path unchanged, so invalid UTF-8 reaches
        // the file system as written; O_EXCL fails if a name already exists.
        const int fd = open((QFile::encodeName(tree.path() + "/src/") + name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        close(fd);
    }
    // A byte sort; the equal-length number prefix keeps it in creation order, and the walk must
    // give the same order.
    std::sort(written.begin(), written.end());
    BackupProfile profile;
    profile.entries = {entry(tree.path() + "/src")};
    FakeClock clock;
    SilentCopyProgress progress;
    // kept outlives the selector built in the inner block, so its names must not depend on the
    // selector's storage.
    SelectedFiles kept;
    {
        FileSelector selector(profile, clock, progress);
        selector.SelectFiles(QString(), "/ziel");
        kept = selector.selected();
    }
    QCOMPARE(kept.files.size(), size_t(written.size()));
    for (size_t i = 0; i < kept.files.size(); ++i) {
        const QByteArray &name = kept.files[i].name;
        QCOMPARE(name, written[qsizetype(i)]);
        // qstrlen stops at the first NUL, so equal lengths show that a NUL follows the name and
        // none lies inside it.
        QCOMPARE(qstrlen(name.constData()), uint(name.size()));
    }
}

// Runs the slots under a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this file.
QTEST_GUILESS_MAIN(TestFileSelection)
#include "tst_fileselection.moc"
