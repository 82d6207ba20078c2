// Tests of what typed and explorer input turns into: splitting a path, the dialog's values, entries from explorer items.
#include "EntryFields.h"
#include "ExplorerEntry.h"
#include "PathSplit.h"

#include <QTest>

using namespace backup::profile;

using ExplorerEntry::AddKind;

// AddKind serves as the type of a QTest data column, which needs this metatype declaration.
Q_DECLARE_METATYPE(ExplorerEntry::AddKind)

class TestEntryInput final : public QObject
{
    Q_OBJECT

private slots:
    void splitPathAndFileName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("splits");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        // The text splits at its last "/": the folder keeps that slash and the name is everything
        // after it.
        QTest::newRow("file") << u"/home/anna/Daten/bericht.doc"_qs << true << u"/home/anna/Daten/"_qs
                              << u"bericht.doc"_qs;
        // Only a point in the part after the last "/" makes it a file name; a folder name without
        // one, an empty name after a trailing slash and a point only in the folder part all give
        // no split.
        QTest::newRow("folder without point") << u"/home/anna/Daten/Ordner"_qs << false << QString() << QString();
        QTest::newRow("trailing slash: empty name") << u"/home/anna/Daten/"_qs << false << QString() << QString();
        // Blanks, tabs and line breaks around the whole text are trimmed, as are the blanks before
        // the name, while the blank inside the folder part stays.
        QTest::newRow("blanks and tabs trimmed") << u" \t/daten/ /  brief.txt \r\n"_qs << true << u"/daten/ /"_qs
                                                 << u"brief.txt"_qs;
        QTest::newRow("mask") << u"/daten/*.txt"_qs << true << u"/daten/"_qs << u"*.txt"_qs;
        // Without any "/" the folder is empty and the whole text is the name.
        QTest::newRow("no folder") << u"brief.txt"_qs << true << QString() << u"brief.txt"_qs;
        QTest::newRow("point only in folder") << u"/daten.alt/Ordner"_qs << false << QString() << QString();
    }
    void splitPathAndFileName()
    {
        QFETCH(QString, text);
        QFETCH(bool, splits);
        const std::optional<PathSplit::Parts> parts = PathSplit::SplitPathAndFileName(text);
        QCOMPARE(parts.has_value(), splits);
        if (splits) {
            QTEST(parts->folder, "folder");
            QTEST(parts->name, "name");
        }
    }

    void dialogValuesToEntry()
    {
        // The fields are path, selection, exception, remark and the subfolder flag; toEntry adds
        // the missing trailing slash, writes false as "Nein" and turns each "|" of the remark into
        // one blank, so "a|b||c" becomes "a b  c".
        EntryFields fields{u"/home/anna/Daten"_qs, u"*.*"_qs, u"*.tmp"_qs, u"a|b||c"_qs, false};
        const BackupEntry entry = fields.toEntry();
        QCOMPARE(entry, (BackupEntry{u"/home/anna/Daten/"_qs, u"*.*"_qs, u"*.tmp"_qs, u"Nein"_qs, u"a b  c"_qs}));
        fields.path = u"/"_qs;
        fields.includeSubdirs = true;
        // A path already ending in "/" gets no second slash, so the root stays "/".
        QCOMPARE(fields.toEntry().Pfad, u"/"_qs);
        QCOMPARE(fields.toEntry().Untervz, u"Ja"_qs);

        // "JA" in any letter case ticks the box; anything else does not.
        QVERIFY(EntryFields::of(BackupEntry{u"/x/"_qs, u"*"_qs, {}, u"jA"_qs, {}}).includeSubdirs);
        // "Jaa" fails, so the check compares the whole word, not a prefix.
        QVERIFY(!EntryFields::of(BackupEntry{u"/x/"_qs, u"*"_qs, {}, u"Jaa"_qs, {}}).includeSubdirs);
    }

    void completeness_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("complete");
        QTest::newRow("both") << u"/a/"_qs << u"*.*"_qs << true;
        QTest::newRow("no path") << QString() << u"*.*"_qs << false;
        QTest::newRow("no selection") << u"/a/"_qs << QString() << false;
        // Completeness only asks for non-empty text; blanks are not trimmed here.
        QTest::newRow("blanks count") << u" "_qs << u" "_qs << true;
    }
    void completeness()
    {
        QFETCH(QString, path);
        QFETCH(QString, selection);
        QTEST((EntryFields{path, selection, {}, {}, true}.isComplete()), "complete");
    }

    void separatorInStoredFields()
    {
        // The remark is not checked, since toEntry already replaces its "|" with blanks; path and
        // exception are checked.
        QVERIFY(!(EntryFields{u"/a/"_qs, u"*"_qs, {}, u"x|y"_qs, true}.holdsFieldSeparator()));
        QVERIFY((EntryFields{u"/a|b/"_qs, u"*"_qs, {}, {}, true}.holdsFieldSeparator()));
        QVERIFY((EntryFields{u"/a/"_qs, u"*"_qs, u"|"_qs, {}, true}.holdsFieldSeparator()));
    }

    void entryFromExplorerItem_data()
    {
        QTest::addColumn<AddKind>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<QString>("displayed");
        QTest::addColumn<QString>("expectedPath");
        QTest::addColumn<QString>("expectedSelection");
        const QString shown = u"/home/anna"_qs;
        // With Folder and File kinds a folder item gives its own path with a trailing slash and
        // "*.*"; a file item gives its parent folder, with "*.*" for Folder and the file name
        // itself for File.
        QTest::newRow("folder/folder") << AddKind::Folder << u"/home/anna/Daten"_qs << true << u"Daten"_qs
                                       << u"/home/anna/Daten/"_qs << u"*.*"_qs;
        QTest::newRow("folder/file") << AddKind::Folder << u"/home/anna/a.txt"_qs << false << u"a.txt"_qs
                                     << u"/home/anna/"_qs << u"*.*"_qs;
        QTest::newRow("file/folder") << AddKind::File << u"/home/anna/Daten"_qs << true << u"Daten"_qs
                                     << u"/home/anna/Daten/"_qs << u"*.*"_qs;
        QTest::newRow("file/file") << AddKind::File << u"/home/anna/brief 1.txt"_qs << false << u"brief 1.txt"_qs
                                   << u"/home/anna/"_qs << u"brief 1.txt"_qs;
        // With FileType a folder item gives "/home/anna/" and "*.*" instead of its own path.
        QTest::newRow("type/folder: shown folder") << AddKind::FileType << u"/home/anna/Daten"_qs << true
                                                   << u"Daten"_qs << u"/home/anna/"_qs << u"*.*"_qs;
        // The selection is "*" plus what follows the last point of the displayed name, so
        // "x.tar.gz" gives "*.gz" and a name without a point gives "*".
        QTest::newRow("type/file") << AddKind::FileType << u"/home/anna/x.tar.gz"_qs << false << u"x.tar.gz"_qs
                                   << u"/home/anna/"_qs << u"*.gz"_qs;
        QTest::newRow("type/file without extension") << AddKind::FileType << u"/home/anna/Makefile"_qs << false
                                                     << u"Makefile"_qs << u"/home/anna/"_qs << u"*"_qs;
        // The displayed name decides, not the file's own name.
        QTest::newRow("type/displayed name") << AddKind::FileType << u"/home/anna/x.txt"_qs << false << u"x"_qs
                                             << u"/home/anna/"_qs << u"*"_qs;
        // The root keeps a single slash, and a file directly in it gets "/" as its folder.
        QTest::newRow("root: one slash") << AddKind::Folder << u"/"_qs << true << u"/"_qs << u"/"_qs << u"*.*"_qs;
        QTest::newRow("file in root") << AddKind::File << u"/vmlinuz"_qs << false << u"vmlinuz"_qs << u"/"_qs
                                      << u"vmlinuz"_qs;
    }
    void entryFromExplorerItem()
    {
        QFETCH(AddKind, kind);
        QFETCH(QString, path);
        QFETCH(bool, isFolder);
        QFETCH(QString, displayed);
        const std::optional<BackupEntry> entry =
            ExplorerEntry::entryFor(kind, ExplorerEntry::Item{path, isFolder, displayed}, u"/home/anna"_qs);
        QVERIFY(entry.has_value());
        QTEST(entry->Pfad, "expectedPath");
        QTEST(entry->Auswahl, "expectedSelection");
        // Every entry made from an explorer item includes subfolders and has no exception or
        // remark.
        QCOMPARE(entry->Untervz, u"Ja"_qs);
        QVERIFY(entry->Ausnahme.isEmpty());
        QVERIFY(entry->Bemerkung.isEmpty());
    }

    void itemWithoutPathIsSkipped()
    {
        // An item without a path gives no entry, even when it is marked as a folder.
        QVERIFY(!ExplorerEntry::entryFor(AddKind::File, ExplorerEntry::Item{{}, true, u"Dieser PC"_qs}, u"/"_qs));
    }
};

QTEST_APPLESS_MAIN(TestEntryInput)
#include "tst_EntryInput.moc"
