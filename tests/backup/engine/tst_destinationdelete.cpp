// Deleting the destination folder: everything goes that can go, links are never followed.
#include "DeleteFolderTree.h"
#include "TempTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t NobodyId = 65534;

// Runs DeleteFolderTree in a child process of this executable that has
// dropped root rights, so that permission bits count as they do for a user.
int deleteAsNobody(const QString &folder)
{
    QProcess helper;
    helper.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                  QCoreApplication::applicationFilePath(), QStringLiteral("--delete-tree"), folder});
    if (!helper.waitForFinished(30000) || helper.exitStatus() != QProcess::NormalExit)
        return -1;
    return helper.exitCode();
}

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
    void mountInsideTreeIsNotEntered();
    void refusesEmptyAndMissing();

private:
    std::unique_ptr<TempTree> m_tree;
};

void TestDestinationDelete::init()
{
    m_tree = std::make_unique<TempTree>();
    QVERIFY(m_tree->isValid());
}

void TestDestinationDelete::deletesWholeTree_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << QString();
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
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    QCOMPARE(::mkfifo(QFile::encodeName(m_tree->filePath(QStringLiteral("Ziel/Unter/fifo"))).constData(), 0600), 0);
    m_tree->writeFile(QStringLiteral("Nachbar/bleibt.txt"), "n");

    QVERIFY(DeleteFolderTree(m_tree->filePath(QStringLiteral("Ziel")) + suffix));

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
    QVERIFY(QFile::link(QStringLiteral("/nirgendwo/da"), m_tree->filePath(QStringLiteral("Ziel/verwaist"))));
    // A link to an ancestor would loop forever if it were followed.
    QVERIFY(QFile::link(m_tree->path(), m_tree->filePath(QStringLiteral("Ziel/Unter/schleife"))));

    QVERIFY(DeleteFolderTree(m_tree->filePath(QStringLiteral("Ziel"))));

    QVERIFY(!m_tree->exists(QStringLiteral("Ziel")));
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
    QVERIFY(chownTree(root, NobodyId));
    QVERIFY(QFile::setPermissions(m_tree->filePath(QStringLiteral("Benutzer/Ziel/Nur lesen/a.txt")),
                                  QFileDevice::ReadOwner));
    const QString locked = m_tree->filePath(QStringLiteral("Benutzer/Ziel/Nur lesen/Gesperrt"));
    QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0500), 0);
    QCOMPARE(::chmod(QFile::encodeName(m_tree->filePath(QStringLiteral("Benutzer/Ziel/Nur lesen"))).constData(), 0500), 0);
    QCOMPARE(::chmod(QFile::encodeName(m_tree->path()).constData(), 0755), 0);

    const int exitCode = deleteAsNobody(m_tree->filePath(QStringLiteral("Benutzer/Ziel")));

    QCOMPARE(exitCode, 0);
    QVERIFY(!m_tree->exists(QStringLiteral("Benutzer/Ziel")));
}

void TestDestinationDelete::undeletableFileStaysWithItsFolders()
{
    m_tree->writeFile(QStringLiteral("Ziel/a.txt"), "a");
    m_tree->writeFile(QStringLiteral("Ziel/Unter/frei.txt"), "f");
    m_tree->writeFile(QStringLiteral("Ziel/Unter/Tief/gesperrt.txt"), "g");
    m_tree->writeFile(QStringLiteral("Ziel/Anderer/c.txt"), "c");

    bool result = true;
    {
        const ImmutableFlag flag(m_tree->filePath(QStringLiteral("Ziel/Unter/Tief/gesperrt.txt")));
        if (!flag.isSet())
            QSKIP("the file system of the temporary folder has no immutable flag");
        result = DeleteFolderTree(m_tree->filePath(QStringLiteral("Ziel")));
    }

    QVERIFY(!result);
    QCOMPARE(m_tree->readFile(QStringLiteral("Ziel/Unter/Tief/gesperrt.txt")), QByteArray("g"));
    QVERIFY(!m_tree->exists(QStringLiteral("Ziel/a.txt")));
    QVERIFY(!m_tree->exists(QStringLiteral("Ziel/Unter/frei.txt")));
    QVERIFY(!m_tree->exists(QStringLiteral("Ziel/Anderer")));
}

void TestDestinationDelete::mountInsideTreeIsNotEntered()
{
    const QString mountPoint = m_tree->makeFolder(QStringLiteral("Ziel/Eingehängt"));
    m_tree->writeFile(QStringLiteral("Ziel/a.txt"), "a");
    const QByteArray native = QFile::encodeName(mountPoint);
    if (::mount("tmpfs", native.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("mounting a tmpfs needs root rights and mount permission");
    m_tree->writeFile(QStringLiteral("Ziel/Eingehängt/fremd.txt"), "x");

    const bool result = DeleteFolderTree(m_tree->filePath(QStringLiteral("Ziel")));
    const QByteArray survivor = m_tree->readFile(QStringLiteral("Ziel/Eingehängt/fremd.txt"));
    ::umount(native.constData());

    QVERIFY(!result);
    QCOMPARE(survivor, QByteArray("x"));
    QVERIFY(!m_tree->exists(QStringLiteral("Ziel/a.txt")));
}

void TestDestinationDelete::refusesEmptyAndMissing()
{
    QVERIFY(!DeleteFolderTree(QString()));
    QVERIFY(!DeleteFolderTree(m_tree->filePath(QStringLiteral("gibtsnicht"))));
    // A file is not a folder: it stays.
    m_tree->writeFile(QStringLiteral("datei.txt"), "d");
    QVERIFY(!DeleteFolderTree(m_tree->filePath(QStringLiteral("datei.txt"))));
    QVERIFY(m_tree->exists(QStringLiteral("datei.txt")));
}

int main(int argc, char **argv)
{
    // Helper mode for the tests that need a process without root rights.
    if (argc == 3 && qstrcmp(argv[1], "--delete-tree") == 0)
        return DeleteFolderTree(QFile::decodeName(argv[2])) ? 0 : 1;
    QCoreApplication app(argc, argv);
    TestDestinationDelete test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_destinationdelete.moc"
