// Tests of the entry list order: the text comparison, the negated direction, the sort by each column.
#include "EntrySort.h"

#include <QTest>

using namespace backup::profile;

namespace {

// Only path, selection and remark vary; every entry includes subfolders and has no exception.
BackupEntry entry(const QString &path, const QString &selection = u"*.*"_qs, const QString &remark = {})
{
    return BackupEntry{path, selection, QString(), u"Ja"_qs, remark};
}

// Turns an index order into paths, so expected orders can be written as readable lists.
QStringList paths(const QList<BackupEntry> &entries, const QList<int> &order)
{
    QStringList list;
    for (int index : order)
        list << entries.at(index).Pfad;
    return list;
}

} // namespace

class TestEntrySort final : public QObject
{
    Q_OBJECT

private slots:
    void compareText_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("equal") << u"abc"_qs << u"abc"_qs << 0;
        // Lower-case a to z are compared as upper case, so this pair is equal, while ä and Ä stay
        // apart.
        QTest::newRow("a-z ignore case") << u"/Daten/"_qs << u"/daten/"_qs << 0;
        QTest::newRow("first difference decides") << u"/b/zzz"_qs << u"/c/a"_qs << -1;
        // When one text is a prefix of the other, the shorter one comes first.
        QTest::newRow("prefix first") << u"/home/"_qs << u"/home/anna/"_qs << -1;
        QTest::newRow("longer after prefix") << u"abcd"_qs << u"ABC"_qs << 1;
        // Code values: Ä (U+00C4) after Z, ä not equal to Ä.
        QTest::newRow("umlaut after Z") << u"Ä"_qs << u"Z"_qs << 1;
        QTest::newRow("umlaut case kept") << u"ä"_qs << u"Ä"_qs << 1;
        // "_" (0x5F) after the upper-cased letters (0x41..0x5A), before none of them.
        QTest::newRow("underscore after letters") << u"_x"_qs << u"z"_qs << 1;
        QTest::newRow("underscore vs lower letter as upper") << u"a"_qs << u"_"_qs << -1;
        // "9" (0x39) is below "A" (0x41), the value that "a" is compared as.
        QTest::newRow("digits before letters") << u"9"_qs << u"a"_qs << -1;
    }
    void compareText()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = EntrySort::CompareText(a, b);
        // Only the sign counts, and swapping the arguments must flip it.
        QCOMPARE((result > 0) - (result < 0), sign);
        const int reverse = EntrySort::CompareText(b, a);
        QCOMPARE((reverse > 0) - (reverse < 0), -sign);
    }

    void directionIsNegatedForAscending()
    {
        const QList<BackupEntry> entries{entry(u"/b/"_qs), entry(u"/Ä/"_qs), entry(u"/a/"_qs), entry(u"/Z/"_qs),
                                         entry(u"/_/"_qs)};
        // sdAscending (the start value) lists Z to A.
        QCOMPARE(paths(entries, EntrySort::sortedOrder(entries, 0, sdAscending)),
                 (QStringList{u"/Ä/"_qs, u"/_/"_qs, u"/Z/"_qs, u"/b/"_qs, u"/a/"_qs}));
        // sdDescending gives the plain text order: "a" and "b" as A and B, then Z, "_" and Ä by
        // code value.
        QCOMPARE(paths(entries, EntrySort::sortedOrder(entries, 0, sdDescending)),
                 (QStringList{u"/a/"_qs, u"/b/"_qs, u"/Z/"_qs, u"/_/"_qs, u"/Ä/"_qs}));
        // ListViewCompare carries the same negation: "/b/" against "/a/" is negative under
        // sdAscending.
        QVERIFY(EntrySort::ListViewCompare(entries[0], entries[2], 0, sdAscending) < 0);
        QVERIFY(EntrySort::ListViewCompare(entries[0], entries[2], 0, sdDescending) > 0);
    }

    void sortsBySecondaryColumns()
    {
        QList<BackupEntry> entries{entry(u"/1/"_qs, u"*.txt"_qs, u"b"_qs), entry(u"/2/"_qs, u"*.doc"_qs, u"c"_qs),
                                   entry(u"/3/"_qs, u"*.ZIP"_qs, u"a"_qs)};
        entries[1].Untervz = u"Nein"_qs;
        entries[2].Ausnahme = u"x"_qs;
        // Column 1 is the selection, compared without regard to case: "*.doc", "*.txt", "*.ZIP".
        QCOMPARE(paths(entries, EntrySort::sortedOrder(entries, 1, sdDescending)),
                 (QStringList{u"/2/"_qs, u"/1/"_qs, u"/3/"_qs}));
        // Column 2 is the exception; under sdAscending the only non-empty one, "x", leads, and
        // only the first place is checked because the other two tie.
        QCOMPARE(paths(entries, EntrySort::sortedOrder(entries, 2, sdAscending)).first(), u"/3/"_qs);
        // Column 3 is the subfolder flag: "Nein" sorts after the two equal "Ja" values, so only
        // the last place is fixed.
        QCOMPARE(paths(entries, EntrySort::sortedOrder(entries, 3, sdDescending)).last(), u"/2/"_qs);
        // Column 4 is the remark, with the values a, b and c.
        QCOMPARE(paths(entries, EntrySort::sortedOrder(entries, 4, sdDescending)),
                 (QStringList{u"/3/"_qs, u"/1/"_qs, u"/2/"_qs}));
    }
};

QTEST_APPLESS_MAIN(TestEntrySort)
#include "tst_EntrySort.moc"
