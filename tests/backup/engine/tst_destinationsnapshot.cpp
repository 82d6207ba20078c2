// The listing of the destination taken beside the walk of the sources: what it holds, and where it does not look.
#include "DestinationSnapshot.h"

#include "FileTimes.h"
#include "TempTree.h"

#include <QtTest>

#include <unistd.h>

using namespace backup::engine;

namespace {

// Folders of the fixture below "dst" and the names that may stand in them.
const QStringList Folders{"", "sub", "sub/tief", ".versteckt"};
// The names known() probes in each folder. A name outside this list is never reported, even if the
// snapshot holds it.
const QStringList Names{"a.txt", "b.txt", "c.txt", "d.txt", "link.txt", "ordnerlink", "sub", "tief"};

QString kindOf(mode_t mode)
{
    // The check for a link comes first, because a mode from lstat describes the link itself.
    return S_ISLNK(mode) ? QStringLiteral("link") : S_ISREG(mode) ? QStringLiteral("file") : QStringLiteral("other");
}

// "folder/name kind" for every name the snapshot knows in the fixture's folders.
QStringList known(const DestinationSnapshot &snapshot, const QString &root)
{
    QStringList lines;
    for (const QString &folder : Folders) {
        // Each folder is looked up by its own lstat result, so a folder in Folders that does not
        // exist on disk is skipped.
        struct stat identity;
        if (lstat(native(root + "/" + folder).constData(), &identity) != 0)
            continue;
        const DestinationSnapshot::Folder *listing = snapshot.folder(identity);
        // A folder the snapshot did not list returns null and adds no lines.
        if (!listing)
            continue;
        for (const QString &name : Names) {
            if (const DestinationSnapshot::File *file = listing->find(native(name).constData()))
                lines << (folder.isEmpty() ? name : folder + "/" + name) + " " + kindOf(file->mode);
        }
    }
    // Sorted so the comparison ignores listing order. The expected list is sorted too.
    lines.sort();
    return lines;
}

} // namespace

class TestDestinationSnapshot final : public QObject
{
    Q_OBJECT

private slots:
    void listsAsTheCopierOpensFolders_data()
    {
        QTest::addColumn<QStringList>("requests"); // folders below "dst"; "/**" also lists everything below
        QTest::addColumn<QStringList>("expected");
        const QStringList top{"a.txt file", "link.txt link", "ordnerlink link"};
        const QStringList below{".versteckt/d.txt file", "sub/b.txt file", "sub/tief/c.txt file"};
        QTest::newRow("everything below the entry folder") << QStringList{"/**"} << QStringList(top + below);
        QTest::newRow("the entry folder alone") << QStringList{""} << top;
        QTest::newRow("a subfolder and below")
            << QStringList{"sub/**"} << QStringList{"sub/b.txt file", "sub/tief/c.txt file"};
        // ordnerlink is a link to sub. A request through it lists nothing, not even sub's files.
        QTest::newRow("a link on the way is not followed") << QStringList{"ordnerlink/**"} << QStringList();
        QTest::newRow("a missing folder") << QStringList{"fehlt/**"} << QStringList();
        // The plain "sub" request and the recursive one overlap, and the result still names each
        // entry once.
        QTest::newRow("overlapping requests") << QStringList{"sub", "/**"} << QStringList(top + below);
    }
    void listsAsTheCopierOpensFolders()
    {
        QFETCH(QStringList, requests);
        QFETCH(QStringList, expected);
        TempTree tree;
        tree.writeFile("dst/a.txt", "abc");
        tree.writeFile("dst/sub/b.txt", "b");
        tree.writeFile("dst/sub/tief/c.txt", "c");
        tree.writeFile("dst/.versteckt/d.txt", "d");
        QVERIFY(symlink("a.txt", native(tree.filePath("dst/link.txt")).constData()) == 0);
        QVERIFY(symlink("sub", native(tree.filePath("dst/ordnerlink")).constData()) == 0);

        std::vector<DestinationSnapshot::Request> list;
        for (QString request : requests) {
            const bool below = request.endsWith("/**");
            if (below)
                request.chop(3);
            list.push_back({native(request), below});
        }
        DestinationSnapshot snapshot;
        // Lists below dst according to the requests. Results are then read back only through
        // folder() and find().
        snapshot.take(native(tree.filePath("dst")), list);
        expected.sort();
        QCOMPARE(known(snapshot, tree.filePath("dst")), expected);
    }

    // What the copier compares: time to the nanosecond, size and kind, as lstat gives them.
    void keepsTheStatusOfEachFile()
    {
        TempTree tree;
        const QString file = tree.writeFile("dst/a.txt", QByteArray(12345, 'x'));
        // The time carries nanoseconds, to show that the snapshot keeps them.
        setModified(file, 1715940000, 123456789);
        QVERIFY(symlink("a.txt", native(tree.filePath("dst/link.txt")).constData()) == 0);
        // This sets the link's time, and the compared values are whatever lstat reports for the
        // link.
        setModified(tree.filePath("dst/link.txt"), 1600000000, 5);
        DestinationSnapshot snapshot;
        snapshot.take(native(tree.filePath("dst")), {{QByteArray(), true}});
        struct stat identity;
        QVERIFY(lstat(native(tree.filePath("dst")).constData(), &identity) == 0);
        const DestinationSnapshot::Folder *folder = snapshot.folder(identity);
        QVERIFY(folder);
        for (const char *name : {"a.txt", "link.txt"}) {
            struct stat expected;
            QVERIFY(lstat(native(tree.filePath(QStringLiteral("dst/") + name)).constData(), &expected) == 0);
            const DestinationSnapshot::File *known = folder->find(name);
            QVERIFY(known);
            // Size, mode and both parts of the modification time must equal what lstat reports for
            // each name.
            const struct stat status = known->status();
            QCOMPARE(status.st_size, expected.st_size);
            QCOMPARE(status.st_mode, expected.st_mode);
            QCOMPARE(status.st_mtim.tv_sec, expected.st_mtim.tv_sec);
            QCOMPARE(status.st_mtim.tv_nsec, expected.st_mtim.tv_nsec);
        }
        // A name the folder does not hold gives null.
        QVERIFY(!folder->find("fehlt.txt"));
    }
};

QTEST_GUILESS_MAIN(TestDestinationSnapshot)
#include "tst_destinationsnapshot.moc"
