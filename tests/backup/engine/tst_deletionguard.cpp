// Which destination folders a run may delete before copying: decided on paths only, nothing is deleted here.
#include "DeletionGuard.h"
#include "ResolvedPath.h"
#include "TempTree.h"

#include <QFile>
#include <QTest>

using namespace backup::engine;

// Runs every rule of DestinationDeletionRefusal on path strings only; the one test that touches
// the disk creates links inside a TempTree and then hands them to the same check.
class TestDeletionGuard final : public QObject
{
    Q_OBJECT
private slots:
    // System folders, however they are written. Only the decision is
    // tested: these paths are never handed to a deletion.
    void systemFoldersAreRefused_data()
    {
        // The destination is passed exactly as typed, with its dots, doubled slashes and trailing
        // slashes, so the check itself must do the normalising.
        QTest::addColumn<QString>("destination");
        // Only a prefix of the refusal is given, because for system folders the text goes on with
        // the folder name in parentheses.
        QTest::addColumn<QString>("reason");
        const QString root = u"Es ist das Wurzelverzeichnis des Systems."_qs;
        QTest::newRow("root") << u"/"_qs << root;
        QTest::newRow("root with dots") << u"/tmp/../"_qs << root;
        QTest::newRow("root with a dot") << u"/./"_qs << root;
        QTest::newRow("root, doubled slashes") << u"//"_qs << root;
        QTest::newRow("parent of the root") << u"/.."_qs << root;
        // Each entry is a top-level system folder. "/etc/" and "/tmp/" are written with a trailing
        // slash to show that the slash changes nothing.
        for (const char *folder : {"/usr", "/etc/", "/bin", "/boot", "/var", "/home", "/root", "/opt", "/srv",
                                   "/media", "/mnt", "/run", "/tmp", "/tmp/", "/lib64", "/proc"})
            QTest::newRow(folder) << QString::fromLatin1(folder) << u"Es ist ein Systemverzeichnis"_qs;
        // The reported folder is the normalised path: "/usr/share/doc/" comes back as
        // "(/usr/share/doc)", without its trailing slash.
        QTest::newRow("inside the system") << u"/usr/share/doc/"_qs << u"Es ist ein Systemverzeichnis (/usr/share/doc)."_qs;
        // The check names the path it arrived at, not the one that was typed: "/tmp/../etc/ssh"
        // resolves to "/etc/ssh".
        QTest::newRow("dots into the system") << u"/tmp/../etc/ssh"_qs << u"Es ist ein Systemverzeichnis (/etc/ssh)."_qs;
        QTest::newRow("system data") << u"/var/lib"_qs << u"Es ist ein Systemverzeichnis"_qs;
        QTest::newRow("runtime folders of the users") << u"/run/user/1000"_qs << u"Es ist ein Systemverzeichnis"_qs;
        // A relative path gets its own reason. It is refused before any system-folder rule could
        // apply to it.
        QTest::newRow("relative") << u"ziel/"_qs << u"Das Zielverzeichnis ist kein vollständiger Pfad."_qs;
    }
    void systemFoldersAreRefused()
    {
        QFETCH(QString, destination);
        QFETCH(QString, reason);
        // An empty ProtectedPaths leaves only the system-folder rule and the full-path rule to
        // decide.
        const QString refusal = DestinationDeletionRefusal(destination, ProtectedPaths{});
        // The whole refusal is printed when the prefix does not match, so a failing row shows the
        // actual text.
        QVERIFY2(refusal.startsWith(reason), qPrintable(refusal));
    }

    // A link is judged by where it leads: a link to "/" or to /usr is "/" or /usr.
    void linksAreResolved()
    {
        TempTree tree;
        const QString toRoot = tree.filePath(u"wurzel"_qs);
        const QString toUsr = tree.filePath(u"programme"_qs);
        QVERIFY(QFile::link(u"/"_qs, toRoot));
        QVERIFY(QFile::link(u"/usr"_qs, toUsr));
        // The trailing "/" makes the path go through the link "wurzel", which leads to "/".
        QCOMPARE(DestinationDeletionRefusal(toRoot + u"/"_qs, {}), u"Es ist das Wurzelverzeichnis des Systems."_qs);
        // wurzel/usr/../ becomes /usr/.., which is "/", so it is refused as the root.
        QCOMPARE(DestinationDeletionRefusal(toRoot + u"/usr/../"_qs, {}), u"Es ist das Wurzelverzeichnis des Systems."_qs);
        // programme/lib becomes /usr/lib, and the message names that resolved path.
        QCOMPARE(DestinationDeletionRefusal(toUsr + u"/lib"_qs, {}), u"Es ist ein Systemverzeichnis (/usr/lib)."_qs);
        // ".." after a link goes up from where the link led, as in the kernel.
        QCOMPARE(ResolvedPath(toUsr + u"/.."_qs), u"/"_qs);
    }

    void whatTheRunKeeps_data()
    {
        QTest::addColumn<QString>("destination"); // below the tree
        QTest::addColumn<QString>("reason");      // empty: may be deleted
        // "ziel" was never created, yet a path that does not exist below an existing folder may
        // still be deleted.
        QTest::newRow("own folder") << u"sicherung/ziel/"_qs << QString();
        QTest::newRow("dated folder below it") << u"sicherung/ziel/2024-05-17/"_qs << QString();
        // Sharing a parent folder with a source is no reason to refuse.
        QTest::newRow("folder beside the source") << u"daten/anderes"_qs << QString();
        // A folder inside a source may go. Only the source itself and the folders above it are
        // kept.
        QTest::newRow("inside the source") << u"daten/quelle/sicherung"_qs << QString();
        QTest::newRow("the source") << u"daten/quelle"_qs << u"Es enthält das Quellverzeichnis"_qs;
        QTest::newRow("above the source") << u"daten/"_qs << u"Es enthält das Quellverzeichnis"_qs;
        // "sicherung/../daten" resolves to "daten", which holds the source.
        QTest::newRow("above the source, with dots") << u"sicherung/../daten"_qs << u"Es enthält das Quellverzeichnis"_qs;
        QTest::newRow("link to above the source") << u"verweis"_qs << u"Es enthält das Quellverzeichnis"_qs;
        QTest::newRow("home") << u"heim"_qs << u"Es ist Ihr persönlicher Ordner oder enthält ihn."_qs;
        // The data folder is never created on disk, so a protected path counts even when it does
        // not exist.
        QTest::newRow("data folder") << u"konfig/Sarvento/"_qs << u"Es enthält das Datenverzeichnis des Programms"_qs;
        QTest::newRow("folder holding the data folder") << u"konfig"_qs << u"Es enthält das Datenverzeichnis des Programms"_qs;
        QTest::newRow("folder holding the profile") << u"profile"_qs << u"Es enthält die Profildatei"_qs;
        // The tree root holds the source, home, data folder and profile all at once, and this row
        // expects the source reason.
        QTest::newRow("whole tree") << u""_qs << u"Es enthält das Quellverzeichnis"_qs;
    }
    void whatTheRunKeeps()
    {
        QFETCH(QString, destination);
        QFETCH(QString, reason);
        TempTree tree;
        tree.makeFolder(u"daten/quelle"_qs);
        tree.makeFolder(u"sicherung"_qs);
        tree.makeFolder(u"heim"_qs);
        // "verweis" is a link to "daten". It serves the row "link to above the source".
        QVERIFY(QFile::link(tree.filePath(u"daten"_qs), tree.filePath(u"verweis"_qs)));
        ProtectedPaths kept;
        kept.home = tree.filePath(u"heim"_qs);
        // The second source does not exist. Rows that expect no refusal show that a missing source
        // blocks nothing unrelated.
        kept.sources = {tree.filePath(u"daten/quelle/"_qs), tree.filePath(u"fehlt/noch/"_qs)};
        kept.dataFolder = tree.filePath(u"konfig/Sarvento"_qs);
        kept.profileFile = tree.filePath(u"profile/Woche.kvx"_qs);
        // An empty destination ends up as the tree path plus "/", so the "whole tree" row checks
        // the tree root.
        const QString refusal = DestinationDeletionRefusal(tree.path() + u"/"_qs + destination, kept);
        // An empty reason means the deletion is allowed, so the refusal must compare equal to an
        // empty string.
        if (reason.isEmpty())
            QCOMPARE(refusal, QString());
        else
            QVERIFY2(refusal.startsWith(reason), qPrintable(refusal));
    }
};

// Gives the test a main that runs it under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDeletionGuard)
#include "tst_deletionguard.moc"
