// Desktop Entry file text: string escapes of values and the Exec key's quoting, character by character.
#include "DesktopEntryWriter.h"

#include <QTest>

using namespace shared;

// Each row of escapes is checked three ways: through escapeValue, through execValue, and inside
// the full text of an entry that uses the value both as Name and as the Exec program.
class TestDesktopEntryWriter final : public QObject
{
    Q_OBJECT

private slots:
    void escapes_data();
    void escapes();
    void textListsKeysInOrder();
};

void TestDesktopEntryWriter::escapes_data()
{
    // Raw input of the row; the other two columns hold the text it must become in each context.
    QTest::addColumn<QString>("value");
    // As a string value (Name, Comment, Path).
    QTest::addColumn<QString>("stringValue");
    // As the program of an Exec value.
    QTest::addColumn<QString>("execValue");

    QTest::newRow("ordinary") << u"/usr/bin/prog"_qs << u"/usr/bin/prog"_qs << u"/usr/bin/prog"_qs;
    // A line break becomes backslash-n in both forms, and in Exec the program is also wrapped in
    // double quotes; the tab row expects the same, while the carriage-return row expects no
    // quotes.
    QTest::newRow("line break") << u"a\nb"_qs << u"a\\nb"_qs << u"\"a\\nb\""_qs;
    QTest::newRow("carriage return") << u"a\rb"_qs << u"a\\rb"_qs << u"a\\rb"_qs;
    QTest::newRow("tab") << u"a\tb"_qs << u"a\\tb"_qs << u"\"a\\tb\""_qs;
    // Only a leading blank is written as \s in a string value; the inner blank stays, and in Exec
    // any blank forces the double quotes.
    QTest::newRow("leading blank") << u" a b"_qs << u"\\sa b"_qs << u"\" a b\""_qs;
    // The string escape turns one backslash into two, and quoting for Exec doubles them again, so
    // four backslashes end up inside the quotes.
    QTest::newRow("backslash") << u"a\\b"_qs << u"a\\\\b"_qs << u"\"a\\\\\\\\b\""_qs;
    QTest::newRow("double quote") << u"a\"b"_qs << u"a\"b"_qs << u"\"a\\\\\"b\""_qs;
    QTest::newRow("single quote") << u"a'b"_qs << u"a'b"_qs << u"\"a'b\""_qs;
    // A percent sign is doubled in Exec; with no blank it needs no quotes, whereas the next row's
    // blank makes it quoted.
    QTest::newRow("percent") << u"100%"_qs << u"100%"_qs << u"100%%"_qs;
    QTest::newRow("percent quoted") << u"100 %f"_qs << u"100 %f"_qs << u"\"100 %%f\""_qs;
    // Inside Exec quotes a dollar or backtick gets a backslash, which the string-level escape then
    // doubles.
    QTest::newRow("dollar") << u"$HOME"_qs << u"$HOME"_qs << u"\"\\\\$HOME\""_qs;
    QTest::newRow("backtick") << u"`id`"_qs << u"`id`"_qs << u"\"\\\\`id\\\\`\""_qs;
    // An empty program still yields an Exec value: a pair of empty double quotes.
    QTest::newRow("empty") << QString() << QString() << u"\"\""_qs;
}

void TestDesktopEntryWriter::escapes()
{
    QFETCH(QString, value);
    QFETCH(QString, stringValue);
    QFETCH(QString, execValue);

    QCOMPARE(DesktopEntryWriter::escapeValue(value), stringValue);
    QCOMPARE(DesktopEntryWriter::execValue(value, {}), execValue);

    DesktopEntryWriter entry;
    entry.addValue(u"Name"_qs, value);
    // The expected text shows each argument following the program after a single blank.
    entry.addExec(value, {u"/a"_qs});
    // The text starts with the group header, and each key line ends with a line feed.
    QCOMPARE(entry.text(), u"[Desktop Entry]\nName="_qs + stringValue + u"\nExec="_qs + execValue + u" /a\n"_qs);
}

void TestDesktopEntryWriter::textListsKeysInOrder()
{
    DesktopEntryWriter entry;
    entry.addValue(u"Type"_qs, u"Application"_qs);
    entry.addValue(u"Name"_qs, u"Sicherung Woche"_qs);
    // An argument containing a blank is quoted; the bare "/S" is not.
    entry.addExec(u"/opt/Sarvento/Sarvento"_qs, {u"/P:/home/anna/Meine Daten.kvx"_qs, u"/S"_qs});
    entry.addValue(u"Terminal"_qs, u"false"_qs);

    // Keys come out in the order they were added, so Exec sits between Name and Terminal.
    QCOMPARE(entry.text(), u"[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Sicherung Woche\n"
                           "Exec=/opt/Sarvento/Sarvento \"/P:/home/anna/Meine Daten.kvx\" /S\n"
                           "Terminal=false\n"_qs);
}

QTEST_GUILESS_MAIN(TestDesktopEntryWriter)
#include "tst_desktopentrywriter.moc"
