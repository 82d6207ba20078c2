// Folder nodes: shared children, and a cursor whose path follows it from node to node.
#include "FolderTree.h"

#include <QtTest>

using namespace backup::engine;

namespace {

// Two roots; below the first a chain a/b/c with a side folder x, and a name
// that is empty (a "//" in a path given by the user) holding y; below the second a.
struct Fixture
{
    FolderTree tree;
    QHash<QString, std::uint32_t> nodes;

    Fixture()
    {
        nodes["R1"] = tree.addRoot();
        nodes["R1/a"] = tree.child(nodes["R1"], "a");
        nodes["R1/a/b"] = tree.child(nodes["R1/a"], "b");
        nodes["R1/a/b/c"] = tree.child(nodes["R1/a/b"], "c");
        nodes["R1/a/x"] = tree.child(nodes["R1/a"], "x");
        nodes["R1//y"] = tree.children(nodes["R1"], "/y");
        nodes["R2"] = tree.addRoot();
        nodes["R2/a"] = tree.child(nodes["R2"], "a");
    }
};

} // namespace

class TestFolderTree final : public QObject
{
    Q_OBJECT

private slots:
    void childrenAreShared();
    void cursorFollowsItsNode_data();
    void cursorFollowsItsNode();
};

void TestFolderTree::childrenAreShared()
{
    Fixture f;
    QCOMPARE(f.tree.children(f.nodes["R1"], "a/b/"), f.nodes["R1/a/b"]);
    QCOMPARE(f.tree.children(f.nodes["R1"], ""), f.nodes["R1"]);
    QCOMPARE(f.tree.child(f.nodes["R2"], "a"), f.nodes["R2/a"]);
    QVERIFY(f.tree.child(f.nodes["R1/a"], "b") != f.tree.child(f.nodes["R2/a"], "b"));
    QCOMPARE(f.tree.depth(f.nodes["R1//y"]), 2u);
    QCOMPARE(f.tree.path(f.nodes["R1//y"]), QByteArray("/y"));
    QCOMPARE(f.tree.path(f.nodes["R1/a/b/c"]), QByteArray("a/b/c"));
}

// One cursor visits the nodes in the order given; after each move its path
// is that of the node alone.
void TestFolderTree::cursorFollowsItsNode_data()
{
    QTest::addColumn<QStringList>("visits");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("down, then up") << QStringList{"R1", "R1/a/b/c", "R1/a"} << QStringList{"", "a/b/c", "a"};
    QTest::newRow("to a side folder and back down")
        << QStringList{"R1/a/b/c", "R1/a/x", "R1/a/b"} << QStringList{"a/b/c", "a/x", "a/b"};
    QTest::newRow("same node twice") << QStringList{"R1/a/x", "R1/a/x"} << QStringList{"a/x", "a/x"};
    QTest::newRow("across roots") << QStringList{"R1/a/b/c", "R2/a", "R1/a", "R2"}
                                  << QStringList{"a/b/c", "a", "a", ""};
    QTest::newRow("empty name") << QStringList{"R1/a/b", "R1//y", "R1/a"} << QStringList{"a/b", "/y", "a"};
}

void TestFolderTree::cursorFollowsItsNode()
{
    QFETCH(QStringList, visits);
    QFETCH(QStringList, paths);
    Fixture f;
    FolderTree::Cursor cursor(f.tree);
    for (qsizetype i = 0; i < visits.size(); ++i) {
        const std::uint32_t node = f.nodes.value(visits[i], FolderTree::NoNode);
        QVERIFY2(node != FolderTree::NoNode, qPrintable(visits[i]));
        QCOMPARE(cursor.moveTo(node), paths[i].toUtf8());
        QCOMPARE(cursor.node(), node);
    }
}

QTEST_GUILESS_MAIN(TestFolderTree)
#include "tst_foldertree.moc"
