// Creating destination folders with all their missing parents.
#include "ForceFolders.h"
#include "TempTree.h"

#include <QFileInfo>
#include <QTest>

using namespace backup::engine;

// Each row builds a fresh tree holding a folder, a file, a dangling link and a link to the folder,
// and then calls ForceFolders on one path.
class TestDestinationFolders final : public QObject
{
    Q_OBJECT

private slots:
    void forceFolders_data();
    void forceFolders();
    void rootCountsAsExisting();
};

void TestDestinationFolders::forceFolders_data()
{
    QTest::addColumn<QString>("folder");   // below the tree
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("mustExist"); // a folder that must be there afterwards, empty: none

    QTest::newRow("missing parents are made") << "Ziel/Daten/Briefe" << true << "Ziel/Daten/Briefe";
    QTest::newRow("one final slash") << "Ziel/Neu/" << true << "Ziel/Neu";
    QTest::newRow("already there") << "vorhanden" << true << "vorhanden";
    QTest::newRow("below an existing folder") << "vorhanden/unter" << true << "vorhanden/unter";
    // A file where the folder belongs makes the call fail. The file's content is checked unchanged
    // afterwards.
    QTest::newRow("a file stands in the way") << "datei.txt" << false << "";
    QTest::newRow("a file stands where a parent belongs") << "datei.txt/unter" << false << "";
    // verwaist points to the missing nirgendwo. The call must fail and must not create nirgendwo.
    QTest::newRow("a dangling link stands in the way") << "verwaist/unter" << false << "";
    // The link is followed, so the new folder appears inside vorhanden.
    QTest::newRow("a link to a folder counts as the folder") << "verweis/unter" << true << "vorhanden/unter";
}

void TestDestinationFolders::forceFolders()
{
    QFETCH(QString, folder);
    QFETCH(bool, expected);
    QFETCH(QString, mustExist);
    // The tree is local to the function, so each row starts from the same fixture.
    TempTree tree;
    tree.makeFolder(QStringLiteral("vorhanden"));
    tree.writeFile(QStringLiteral("datei.txt"), "d");
    QVERIFY(QFile::link(tree.filePath(QStringLiteral("nirgendwo")), tree.filePath(QStringLiteral("verwaist"))));
    QVERIFY(QFile::link(tree.filePath(QStringLiteral("vorhanden")), tree.filePath(QStringLiteral("verweis"))));

    QCOMPARE(ForceFolders(tree.filePath(folder)), expected);

    if (!mustExist.isEmpty())
        QVERIFY(QFileInfo(tree.filePath(mustExist)).isDir());
    QCOMPARE(tree.readFile(QStringLiteral("datei.txt")), QByteArray("d"));
    QVERIFY(!tree.exists(QStringLiteral("nirgendwo")));
}

void TestDestinationFolders::rootCountsAsExisting()
{
    // The root and a doubled root slash both succeed, as a folder that is already there.
    QVERIFY(ForceFolders(QStringLiteral("/")));
    QVERIFY(ForceFolders(QStringLiteral("//")));
}

QTEST_GUILESS_MAIN(TestDestinationFolders)
#include "tst_destinationfolders.moc"
