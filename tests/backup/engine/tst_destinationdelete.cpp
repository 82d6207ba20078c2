// Deleting the destination folder: everything goes that can go, links are never followed, mounts never entered.
#include "CopyProgress.h"
#include "DeleteFolderTree.h"
#include "RemoveTreeAt.h"

#include "BindMount.h"
#include "TempTree.h"
#include "TmpfsMount.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace backup::engine;

namespace {

// Used by chownTree as owner and group. The helper below drops to the same numeric ids, so the
// child process owns the tree it deletes.
constexpr uid_t NobodyId = 65534;

// Runs DeleteFolderTree in a child process of this executable that has
// dropped root rights, so that permission bits count as they do for a user.
int deleteAsNobody(const QString &folder)
{
    // Starts this very executable through setpriv with the uid and gid of NobodyId and no extra
    // groups. main picks up "--delete-tree" and only deletes the folder. The child exits 0 if the
    // folder is gone and 1 if not; -1 here means a timeout, a crash or a failed start.
    QProcess helper;
    helper.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                  QCoreApplication::applicationFilePath(), QStringLiteral("--delete-tree"), folder});
    // waitForFinished also returns false if the process never started, so a missing setpriv
    // reports -1 as well.
    if (!helper.waitForFinished(30000) || helper.exitStatus() != QProcess::NormalExit)
        return -1;
    return helper.exitCode();
}

// lchown changes links themselves and not what they point to. The root folder comes first, then
// every entry, hidden ones included. The first failure ends the walk and returns false.
bool chownTree(const QString &root, uid_t owner)
{
    const QByteArray top = QFile::encodeName(root);
    if (::lchown(top.constData(), owner, owner) != 0)
        return false;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (::lchown(QFile::encodeName(it.next()).constData(), owner, owner) != 0)
            return false;
    }
    return true;
}

// The items a deletion left, as "path errno" texts for readable comparisons.
QStringList leftOf(const TreeDeletion &deletion)
{
    QStringList items;
    for (const LeftItem &item : deletion.left)
        items.append(item.path + u' ' + QString::number(item.error));
    return items;
}

// Builds an expected item in the same "path errno" form that leftOf produces. Error 0 is how a
// mount point left in place is reported.
QString left(const QString &path, int error)
{
    return path + u' ' + QString::number(error);
}

// Records the counts the deletion reports and asks to stop once `stopAfter` entries went (0: never).
class CountingProgress final : public CopyProgress
{
public:
    explicit CountingProgress(qint64 stopAfter) : m_stopAfter(stopAfter) {}
    void SetActionText(const QString &) override {}
    void CopyPhaseStarted(int, const CopyCounters &) override {}
    void ShowFileProgress(int, const QString &, int, qint64, const CopyCounters &) override {}
    void LogError(const QString &) override {}
    void EntriesDeleted(qint64 count) override { counts.append(count); }
    // Turns true once the last reported count reaches m_stopAfter. With stopAfter 5 the counts
    // 1..5 arrive and the sixth entry is never removed; with 0 it never turns true.
    bool CancelRequested() const override { return m_stopAfter > 0 && !counts.isEmpty() && counts.last() >= m_stopAfter; }

    QList<qint64> counts;

private:
    qint64 m_stopAfter;
};

// Every file and folder below `root`.
int entriesBelow(const QString &root)
{
    // Counts files and folders below root, hidden and system entries included, but not root
    // itself.
    int count = 0;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

} // namespace

class TestDestinationDelete final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void deletesWholeTree_data();
    void deletesWholeTree();
    void linksAreRemovedNotFollowed();
    void writeProtectedItemsOfTheUser();
    void undeletableFileStaysWithItsFolders();
    void immutableFolderIsOneItem();
    void readOnlyFileSystemIsOneItem();
    void mountInsideTreeIsNotEntered_data();
    void mountInsideTreeIsNotEntered();
    void mountPointItselfIsEmptied();
    void errorLines();
    void refusesEmptyAndMissing();
    void countsEveryEntryAndStopsWhenAsked_data();
    void countsEveryEntryAndStopsWhenAsked();
    void temporaryTreeStaysOnItsMount();

private:
    // Replaced by init before each test function and each data row, so every run starts with an
    // empty tree.
    std::unique_ptr<TempTree> m_tree;
};

void TestDestinationDelete::init()
{
    // Assigning a new TempTree destroys the tree of the previous run.
    m_tree = std::make_unique<TempTree>();
    QVERIFY(m_tree->isValid());
}

void TestDestinationDelete::deletesWholeTree_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << QString();
    // A trailing slash on the folder must give the same result as none.
    QTest::newRow("one final slash") << QStringLiteral("/");
}

void TestDestinationDelete::deletesWholeTree()
{
    QFETCH(QString, suffix);
    m_tree->writeFile(QStringLiteral("Ziel/a.txt"), "a");
    m_tree->writeFile(QStringLiteral("Ziel/.versteckt"), "h");
    m_tree->writeFile(QStringLiteral("Ziel/Unter/Tief/b.txt"), "b");
    m_tree->makeFolder(QStringLiteral("Ziel/Leer"));
    const QString readOnly = m_tree->writeFile(QStringLiteral("Ziel/Unter/schreibgeschützt.txt"), "r");
    // The file is read-only, but removing a file depends on write permission to its folder, so it
    // still has to go.
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    // Adds a FIFO to the entries to delete. The test expects it to be removed like any other
    // entry.
    QCOMPARE(::mkfifo(QFile::encodeName(m_tree->filePath(QStringLiteral("Ziel/Unter/fifo"))).constData(), 0600), 0);
    // Lies outside Ziel. Its content is read afterwards to show the deletion stayed inside the
    // folder it was given.
    m_tree->writeFile(QStringLiteral("Nachbar/bleibt.txt"), "n");

    const TreeDeletion deletion = DeleteFolderTree(m_tree->filePath(QStringLiteral("Ziel")) + suffix);

    QVERIFY(deletion.folderGone);
    QCOMPARE(leftOf(deletion), QStringList());
    QVERIFY(!m_tree->exists(QStringLiteral("Ziel")));
    QCOMPARE(m_tree->readFile(QStringLiteral("Nachbar/bleibt.txt")), QByteArray("n"));
}

void TestDestinationDelete::linksAreRemovedNotFollowed()
{
    m_tree->writeFile(QStringLiteral("Draußen/Ordner/wichtig.txt"), "w");
    const QString outsideFile = m_tree->writeFile(QStringLiteral("Draußen/datei.txt"), "d");
    const QString outsideFolder = m_tree->filePath(QStringLiteral("Draußen/Ordner"));
    m_tree->makeFolder(QStringLiteral("Ziel/Unter"));
    QVERIFY(QFile::link(outsideFolder, m_tree->filePath(QStringLiteral("Ziel/ordnerlink"))));
    QVERIFY(QFile::link(outsideFile, m_tree->filePath(QStringLiteral("Ziel/Unter/dateilink"))));
    // A dangling link: its target does not exist, and the test expects it to be removed without
    // error.
    QVERIFY(QFile::link(QStringLiteral("/nirgendwo/da"), m_tree->filePath(QStringLiteral("Ziel/verwaist"))));
    // A link to an ancestor would loop forever if it were followed.
    QVERIFY(QFile::link(m_tree->path(), m_tree->filePath(QStringLiteral("Ziel/Unter/schleife"))));

    QVERIFY(DeleteFolderTree(m_tree->filePath(QStringLiteral("Ziel"))).folderGone);

    QVERIFY(!m_tree->exists(QStringLiteral("Ziel")));
    // Only the links inside Ziel were removed. The outside file and folder they pointed to still
    // hold their content.
    QCOMPARE(m_tree->readFile(QStringLiteral("Draußen/Ordner/wichtig.txt")), QByteArray("w"));
    QCOMPARE(m_tree->readFile(QStringLiteral("Draußen/datei.txt")), QByteArray("d"));
}

void TestDestinationDelete::writeProtectedItemsOfTheUser()
{
    // Copies keep the source's permission bits, so a destination can hold
    // write-protected folders and files of the user: they go like the rest.
    const QString root = m_tree->makeFolder(QStringLiteral("Benutzer"));
    m_tree->writeFile(QStringLiteral("Benutzer/Ziel/Nur lesen/a.txt"), "a");
    m_tree->writeFile(QStringLiteral("Benutzer/Ziel/Nur lesen/Gesperrt/b.txt"), "b");
    // Hands the whole subtree to NobodyId so the unprivileged child is the owner and may change
    // its permission bits.
    QVERIFY(chownTree(root, NobodyId));
    QVERIFY(QFile::setPermissions(m_tree->filePath(QStringLiteral("Benutzer/Ziel/Nur lesen/a.txt")),
                                  QFileDevice::ReadOwner));
    const QString locked = m_tree->filePath(QStringLiteral("Benutzer/Ziel/Nur lesen/Gesperrt"));
    // 0500 takes away write permission from the owner. Entries in "Gesperrt" and "Nur lesen" can
    // only be unlinked once that permission is back, and the owner may grant it.
    QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0500), 0);
    QCOMPARE(::chmod(QFile::encodeName(m_tree->filePath(QStringLiteral("Benutzer/Ziel/Nur lesen"))).constData(), 0500), 0);
    // The child has to pass through the temporary folder to reach "Benutzer", so that folder must
    // be searchable by every user.
    QCOMPARE(::chmod(QFile::encodeName(m_tree->path()).constData(), 0755), 0);

    const int exitCode = deleteAsNobody(m_tree->filePath(QStringLiteral("Benutzer/Ziel")));

    QCOMPARE(exitCode, 0);
    QVERIFY(!m_tree->exists(QStringLiteral("Benutzer/Ziel")));
}

void TestDestinationDelete::undeletableFileStaysWithItsFolders()
{
    m_tree->writeFile(QStringLiteral("Ziel/a.txt"), "a");
    m_tree->writeFile(QStringLiteral("Ziel/Unter/frei.txt"), "f");
    const QString locked = m_tree->writeFile(QStringLiteral("Ziel/Unter/Tief/gesperrt.txt"), "g");
    m_tree->writeFile(QStringLiteral("Ziel/Unter/Tief/neben.txt"), "n");
    m_tree->writeFile(QStringLiteral("Ziel/Anderer/c.txt"), "c");

    TreeDeletion deletion;
    {
        // Inside a block, so the flag object is destroyed right after the deletion, before the
        // checks and before the tree is cleaned up.
        const ImmutableFlag flag(locked);
        if (!flag.isSet())
            QSKIP("the file system of the temporary folder has no immutable flag");
        deletion = DeleteFolderTree(m_tree->filePath(QStringLiteral("Ziel")));
    }

    // Ziel, Unter and Tief still exist because they hold the locked file.
    QVERIFY(!deletion.folderGone);
    // Only the file names its reason; the folders that hold it stay without a line.
    QCOMPARE(leftOf(deletion), QStringList{left(locked, EPERM)});
    QCOMPARE(m_tree->readFile(QStringLiteral("Ziel/Unter/Tief/gesperrt.txt")), QByteArray("g"));
    // Everything except the locked file and its chain of folders is gone, including the whole
    // sibling folder "Anderer".
    QVERIFY(!m_tree->exists(QStringLiteral("Ziel/a.txt")));
    QVERIFY(!m_tree->exists(QStringLiteral("Ziel/Unter/frei.txt")));
    QVERIFY(!m_tree->exists(QStringLiteral("Ziel/Unter/Tief/neben.txt")));
    QVERIFY(!m_tree->exists(QStringLiteral("Ziel/Anderer")));
}

void TestDestinationDelete::immutableFolderIsOneItem()
{
    m_tree->writeFile(QStringLiteral("Ziel/a.txt"), "a");
    // Five files inside the immutable folder cannot be unlinked. Even so, the expected list holds
    // a single line for the folder, not one line per file.
    for (int i = 0; i < 5; ++i)
        m_tree->writeFile(QStringLiteral("Ziel/Fest/datei%1.txt").arg(i), "f");
    const QString folder = m_tree->filePath(QStringLiteral("Ziel/Fest"));

    TreeDeletion deletion;
    {
        const ImmutableFlag flag(folder);
        if (!flag.isSet())
            QSKIP("the file system of the temporary folder has no immutable flag");
        deletion = DeleteFolderTree(m_tree->filePath(QStringLiteral("Ziel")));
    }

    QCOMPARE(leftOf(deletion), QStringList{left(folder, EPERM)});
    QVERIFY(m_tree->exists(QStringLiteral("Ziel/Fest/datei4.txt")));
    QVERIFY(!m_tree->exists(QStringLiteral("Ziel/a.txt")));
}

void TestDestinationDelete::readOnlyFileSystemIsOneItem()
{
    // A small tmpfs of one megabyte, so the read-only state applies to a whole file system of its
    // own.
    TmpfsMount disk(QStringLiteral("1m"));
    if (!disk.isMounted())
        QSKIP("mounting a tmpfs needs root rights");
    QVERIFY(QDir().mkpath(disk.filePath(QStringLiteral("Ziel/Unter"))));
    for (const QString &name : {QStringLiteral("Ziel/a.txt"), QStringLiteral("Ziel/Unter/b.txt")}) {
        QFile file(disk.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Switched to read-only only after the files were written.
    QVERIFY(disk.makeReadOnly());

    const TreeDeletion deletion = DeleteFolderTree(disk.filePath(QStringLiteral("Ziel/")));

    // The whole tree is reported once, with EROFS, under "Ziel" without the trailing slash it was
    // called with. The entries inside are not listed.
    QCOMPARE(leftOf(deletion), QStringList{left(disk.filePath(QStringLiteral("Ziel")), EROFS)});
    QVERIFY(QFile::exists(disk.filePath(QStringLiteral("Ziel/Unter/b.txt"))));
}

void TestDestinationDelete::mountInsideTreeIsNotEntered_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("another file system") << QStringLiteral("tmpfs");
    // Same st_dev as the tree: only the mount id tells it apart.
    QTest::newRow("bind mount of a folder of the same file system") << QStringLiteral("folder");
    QTest::newRow("bind mount of a file of the same file system") << QStringLiteral("file");
}

void TestDestinationDelete::mountInsideTreeIsNotEntered()
{
    QFETCH(QString, kind);
    m_tree->writeFile(QStringLiteral("Ziel/a.txt"), "a");
    m_tree->writeFile(QStringLiteral("Ziel/Unter/b.txt"), "b");
    TmpfsMount disk(QStringLiteral("1m"));
    QString source;
    QString mountPoint;
    // A file bind mount needs a file as its mount point, so an empty file is created inside the
    // tree.
    if (kind == u"file") {
        source = m_tree->writeFile(QStringLiteral("Anderswo/fremd.txt"), "x");
        mountPoint = m_tree->writeFile(QStringLiteral("Ziel/Unter/Eingehängt"), "");
    } else {
        // For "tmpfs" the source is the mounted disk; for "folder" it is a folder on the tree's
        // own file system.
        source = kind == u"tmpfs" ? disk.path() : m_tree->makeFolder(QStringLiteral("Anderswo"));
        if (kind == u"tmpfs" && !disk.isMounted())
            QSKIP("mounting a tmpfs needs root rights");
        QFile file(source + QStringLiteral("/fremd.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        mountPoint = m_tree->makeFolder(QStringLiteral("Ziel/Unter/Eingehängt"));
    }
    // Mounts source onto mountPoint for as long as this object exists, so the mount spans the
    // deletion call.
    const BindMount bound(source, mountPoint);
    if (!bound.isMounted())
        QSKIP("bind mounts need root rights");

    const TreeDeletion deletion = DeleteFolderTree(m_tree->filePath(QStringLiteral("Ziel")));

    QVERIFY(!deletion.folderGone);
    // The mount point is the only item left, with error 0. errorLines shows that 0 turns into the
    // text about a mounted file system.
    QCOMPARE(leftOf(deletion), QStringList{left(mountPoint, 0)});
    // For a file mount the source file itself is the survivor; otherwise it is the file inside the
    // mounted folder.
    QFile survivor(kind == u"file" ? source : source + QStringLiteral("/fremd.txt"));
    QVERIFY(survivor.open(QIODevice::ReadOnly));
    QCOMPARE(survivor.readAll(), QByteArray("x"));
    QVERIFY(!m_tree->exists(QStringLiteral("Ziel/a.txt")));
    QVERIFY(!m_tree->exists(QStringLiteral("Ziel/Unter/b.txt")));
}

// A stick's own folder as the destination: its content goes, the folder
// stays (it is busy as a mount point), and that is no error.
void TestDestinationDelete::mountPointItselfIsEmptied()
{
    TmpfsMount disk(QStringLiteral("1m"));
    if (!disk.isMounted())
        QSKIP("mounting a tmpfs needs root rights");
    QVERIFY(QDir().mkpath(disk.filePath(QStringLiteral("Unter"))));
    QFile file(disk.filePath(QStringLiteral("Unter/a.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // The mount point cannot be removed, yet the list of items left is empty: emptying a mount
    // point is the expected outcome here.
    const TreeDeletion deletion = DeleteFolderTree(disk.path() + QStringLiteral("/"));

    QVERIFY(!deletion.folderGone);
    QCOMPARE(leftOf(deletion), QStringList());
    QVERIFY(QDir(disk.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

void TestDestinationDelete::errorLines()
{
    const LeftItem locked{QStringLiteral("/ziel/fest.txt"), EPERM};
    const QString errorLine = locked.errorLine();
    // The errno text comes from the system, so only its shape is checked: "/ziel/fest.txt - " is
    // 17 characters, and a size above 17 means some message follows.
    QVERIFY2(errorLine.startsWith(QStringLiteral("/ziel/fest.txt - ")) && errorLine.size() > 17, qPrintable(errorLine));
    const LeftItem mounted{QStringLiteral("/ziel/Stick"), 0};
    // Error 0 maps to a fixed message, not to an errno text.
    QCOMPARE(mounted.errorLine(), QStringLiteral("/ziel/Stick - Ein eingehängtes Dateisystem wird nicht gelöscht"));
}

void TestDestinationDelete::refusesEmptyAndMissing()
{
    // An empty path is refused as a single item with an empty path and EPERM.
    QCOMPARE(leftOf(DeleteFolderTree(QString())), QStringList{left(QString(), EPERM)});
    // A missing folder is nothing to delete.
    const TreeDeletion missing = DeleteFolderTree(m_tree->filePath(QStringLiteral("gibtsnicht")));
    QVERIFY(missing.folderGone);
    // A folder that does not exist counts as both folder and content gone.
    QVERIFY(missing.contentGone());
    // A file is not a folder: it stays.
    const QString file = m_tree->writeFile(QStringLiteral("datei.txt"), "d");
    const TreeDeletion notAFolder = DeleteFolderTree(file);
    QVERIFY(!notAFolder.folderGone);
    // A file given as the folder is reported with ENOTDIR, and the file is not touched.
    QCOMPARE(leftOf(notAFolder), QStringList{left(file, ENOTDIR)});
    QVERIFY(m_tree->exists(QStringLiteral("datei.txt")));
}

// Temporary folders of the copy go with RemoveTreeAt, which must not reach
// through a bind mount either.
void TestDestinationDelete::temporaryTreeStaysOnItsMount()
{
    m_tree->writeFile(QStringLiteral("Ziel/.tmp/a.txt"), "a");
    // The mount sits two levels below ".tmp", so it can only be reached by descending into the
    // tree.
    const QString mountPoint = m_tree->makeFolder(QStringLiteral("Ziel/.tmp/Unter/Eingehängt"));
    m_tree->writeFile(QStringLiteral("Anderswo/fremd.txt"), "x");
    const BindMount bound(m_tree->filePath(QStringLiteral("Anderswo")), mountPoint);
    if (!bound.isMounted())
        QSKIP("bind mounts need root rights");
    // A directory descriptor for Ziel, since RemoveTreeAt takes ".tmp" relative to it. O_CLOEXEC
    // keeps the descriptor out of any child process.
    const int parentFd = ::open(QFile::encodeName(m_tree->filePath(QStringLiteral("Ziel"))).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(parentFd >= 0);

    // Nothing is returned; the checks below judge only what is left on disk.
    RemoveTreeAt(parentFd, ".tmp");
    ::close(parentFd);

    // The file behind the bind mount is intact, and the ordinary content of ".tmp" is gone.
    QCOMPARE(m_tree->readFile(QStringLiteral("Anderswo/fremd.txt")), QByteArray("x"));
    QVERIFY(!m_tree->exists(QStringLiteral("Ziel/.tmp/a.txt")));
}

void TestDestinationDelete::countsEveryEntryAndStopsWhenAsked_data()
{
    QTest::addColumn<int>("stopAfter");
    QTest::newRow("whole tree") << 0;
    QTest::newRow("stopped after 5 entries") << 5;
    // 31 of 33 stops just before the last entries, which are presumably the folders.
    QTest::newRow("stopped after 31 entries") << 31;
}

// Three folders of ten files: 33 entries. A stop leaves the rest where it
// is, and what was not reached is no item left for a reason of its own.
void TestDestinationDelete::countsEveryEntryAndStopsWhenAsked()
{
    QFETCH(int, stopAfter);
    // 3 folders × 10 files give 30 files plus 3 folders, 33 entries.
    for (int folder = 0; folder < 3; ++folder) {
        for (int file = 0; file < 10; ++file)
            m_tree->writeFile(QStringLiteral("Ziel/Ordner%1/datei%2.txt").arg(folder).arg(file), "x");
    }
    QCOMPARE(entriesBelow(m_tree->filePath(QStringLiteral("Ziel"))), 33);
    CountingProgress progress(stopAfter);

    const TreeDeletion deletion = DeleteFolderTree(m_tree->filePath(QStringLiteral("Ziel")), &progress);

    // One count is reported per entry removed. With stopAfter 5 the counts are 1..5 and 33 - 5 =
    // 28 entries stay.
    const int removed = stopAfter == 0 ? 33 : stopAfter;
    QCOMPARE(progress.counts.size(), removed);
    for (int i = 0; i < progress.counts.size(); ++i)
        QCOMPARE(progress.counts.at(i), qint64(i + 1));
    // The deletion reports cancelled only when the progress asked it to stop.
    QCOMPARE(deletion.cancelled, stopAfter != 0);
    // Entries the stop left unreached are not listed as items left.
    QCOMPARE(leftOf(deletion), QStringList());
    QCOMPARE(deletion.folderGone, stopAfter == 0);
    if (stopAfter != 0)
        QCOMPARE(entriesBelow(m_tree->filePath(QStringLiteral("Ziel"))), 33 - stopAfter);
}

// The helper mode is checked first, so the child started by deleteAsNobody only deletes and
// answers through its exit code, without running any test.
int main(int argc, char **argv)
{
    // Helper mode for the tests that need a process without root rights.
    if (argc == 3 && qstrcmp(argv[1], "--delete-tree") == 0)
        return DeleteFolderTree(QFile::decodeName(argv[2])).folderGone ? 0 : 1;
    // The application object must exist before the tests run, because deleteAsNobody uses
    // applicationFilePath to start the child.
    QCoreApplication app(argc, argv);
    TestDestinationDelete test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_destinationdelete.moc"
