// Tests of the clipboard text of entries: the exact format, reading it back, and the lines that are ignored.
#include "EntryClipboardText.h"

#include <QTest>

using namespace backup::profile;

Q_DECLARE_METATYPE(BackupEntry)

namespace {

// First fills every field; Second has an empty exception and remark and a blank inside its path,
// so format must still write the empty fields between and after the tabs.
const BackupEntry First{u"/home/anna/Daten/"_qs, u"*.*"_qs, u"*.tmp;*.bak"_qs, u"Ja"_qs, u"Wichtig"_qs};
const BackupEntry Second{u"/media/anna/Fotos 2024"_qs, u"*.jpg"_qs, QString(), u"vielleicht"_qs, QString()};

} // namespace

class TestEntryClipboardText final : public QObject
{
    Q_OBJECT

private slots:
    void formatIsHeaderAndTabLinesWithCrLf()
    {
        // A fixed header line comes first, then one line per entry with its five fields joined by
        // tabs, every line ending in CR LF; an empty list gives just the header.
        QCOMPARE(EntryClipboardText::format({First, Second}),
                 u"Pfad\tAuswahl\tAusnahme\tUntervz.\tBemerkung\r\n"
                 "/home/anna/Daten/\t*.*\t*.tmp;*.bak\tJa\tWichtig\r\n"
                 "/media/anna/Fotos 2024\t*.jpg\t\tvielleicht\t\r\n"_qs);
        QCOMPARE(EntryClipboardText::format({}), u"Pfad\tAuswahl\tAusnahme\tUntervz.\tBemerkung\r\n"_qs);
    }

    void roundTripKeepsValuesUnchanged()
    {
        // No value is tested or changed: a path without "/" and an odd flag stay.
        const QList<BackupEntry> entries{First, Second};
        QCOMPARE(EntryClipboardText::parse(EntryClipboardText::format(entries)), entries);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << QString() << 0;
        // The first line is always dropped as a header, whatever it holds, so one valid row alone
        // gives no entry.
        QTest::newRow("single line without header") << u"/a/\t*.*\t\tJa\t"_qs << 0;
        QTest::newRow("any first line is skipped") << u"irgendwas\n/a/\t*.*\t\tJa\t"_qs << 1;
        // LF or CR alone also ends a line, and the last line needs no break of its own.
        QTest::newRow("LF only, no final break") << u"h\n/a/\t*\t\tJa\t\n/b/\t*\t\tJa\t"_qs << 2;
        QTest::newRow("CR only") << u"h\r/a/\t*\t\tJa\t\r/b/\t*\t\tJa\t\r"_qs << 2;
        // A line counts only with exactly four tabs; more or fewer fields drop it instead of
        // cutting or padding it.
        QTest::newRow("five tabs ignored") << u"h\r\n/a/\t*\t\tJa\t\tx\r\n"_qs << 0;
        QTest::newRow("three tabs ignored") << u"h\r\n/a/\t*\t\tJa\r\n"_qs << 0;
        QTest::newRow("empty lines between") << u"h\r\n\r\n/a/\t*\t\tJa\t\r\n\r\n"_qs << 1;
        // A "|" inside any field drops the line; "|" is the field separator of stored entry lines
        // such as "/quelle/|*.*||Ja|".
        QTest::newRow("separator in a value ignored") << u"h\r\n/a|b/\t*\t\tJa\t\r\n"_qs << 0;
        QTest::newRow("spreadsheet copy with header") << u"Pfad\tAuswahl\tAusnahme\tUntervz.\tBemerkung\r\n"
                                                         "/x/\t*.txt\t\tNein\tvon Hand\r\n"_qs << 1;
    }
    void parse()
    {
        QFETCH(QString, text);
        QTEST(int(EntryClipboardText::parse(text).size()), "count");
    }

    void pastingTwiceGivesEveryEntryTwice()
    {
        const QString text = EntryClipboardText::format({First});
        QList<BackupEntry> list = EntryClipboardText::parse(text);
        // parse knows nothing of entries read earlier, so appending a second paste of the same
        // text doubles every entry.
        list += EntryClipboardText::parse(text);
        QCOMPARE(list, (QList<BackupEntry>{First, First}));
    }

    void countChar()
    {
        // Adjacent tabs count separately: "a\tb\t\tc" holds three.
        QCOMPARE(EntryClipboardText::CountChar(u"a\tb\t\tc"_qs, u'\t'), 3);
        QCOMPARE(EntryClipboardText::CountChar(QString(), u'\t'), 0);
    }
};

QTEST_APPLESS_MAIN(TestEntryClipboardText)
#include "tst_EntryClipboardText.moc"
