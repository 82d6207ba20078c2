// Mask splitting, exclusion masks and listing patterns.
#include "ExclusionMask.h"
#include "ListingPattern.h"
#include "SplitMasks.h"

#include "AppError.h"

#include <QtTest>

using namespace backup::engine;
using namespace shared;

// Tests SplitMasks, ExclusionMask and ListingPattern; the two matchers differ in letter case rules
// and in set support, as the rows show.
class TestMasks final : public QObject
{
    Q_OBJECT

private slots:
    void splitMasks_data();
    void splitMasks();
    void exclusionMatch_data();
    void exclusionMatch();
    void invalidMask_data();
    void invalidMask();
    void listingPattern_data();
    void listingPattern();
};

void TestMasks::splitMasks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    // An empty text still yields one part, so splitting never gives zero masks.
    QTest::newRow("empty gives one empty part") << "" << QStringList{""};
    QTest::newRow("trailing separator") << "a;" << QStringList{"a", ""};
    QTest::newRow("blanks kept") << "*.doc; *.xls" << QStringList{"*.doc", " *.xls"};
    QTest::newRow("inner empty part") << "a;;b" << QStringList{"a", "", "b"};
}

void TestMasks::splitMasks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    // The list starts with an element, showing that SplitMasks appends parts instead of replacing
    // the list.
    QStringList list{"vorher"};
    SplitMasks(text, list);
    QCOMPARE(list, QStringList{"vorher"} + parts);
}

void TestMasks::exclusionMatch_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("star ext, capitals") << "*.TMP" << "a.tmp" << true;
    QTest::newRow("star ext, other ext") << "*.tmp" << "a.tmpx" << false;
    // Exclusion masks ignore case only for ASCII letters: ä does not match Ä, while the listing
    // pattern rows show Ä matching ä.
    QTest::newRow("umlaut case differs") << QString::fromUtf8("ä*") << QString::fromUtf8("Äpfel.txt") << false;
    QTest::newRow("umlaut same") << QString::fromUtf8("ä*") << QString::fromUtf8("äpfel.txt") << true;
    QTest::newRow("question one char") << "a?c" << "abc" << true;
    QTest::newRow("question needs a char") << "a?c" << "ac" << false;
    QTest::newRow("question after star adds nothing") << "*?" << "" << true;
    QTest::newRow("questions after star add nothing") << "a*??" << "a" << true;
    QTest::newRow("star matches none") << "a*b" << "ab" << true;
    // xabyabab matches only when the last "ab" ends the name, so after the first try fails the
    // star must retry later positions.
    QTest::newRow("backtracking") << "*ab*ab" << "xabyabab" << true;
    QTest::newRow("whole name only") << "ab" << "abc" << false;
    QTest::newRow("set") << "[abc].txt" << "B.txt" << true;
    QTest::newRow("set miss") << "[abc].txt" << "d.txt" << false;
    QTest::newRow("range") << "x[0-9]" << "x7" << true;
    QTest::newRow("letter range ignores case") << "[a-c]*" << "Bericht" << true;
    QTest::newRow("negated set") << "[!a]*" << "abc" << false;
    QTest::newRow("negated set other") << "[!a]*" << "bcd" << true;
    // Sets hold only characters up to 255: € never matches [€] and always passes a negated set.
    QTest::newRow("char above 255 never in set") << QString::fromUtf8("[€]") << QString::fromUtf8("€") << false;
    QTest::newRow("char above 255 passes negated set") << "[!a]" << QString::fromUtf8("€") << true;
    QTest::newRow("empty mask, empty name") << "" << "" << true;
    QTest::newRow("empty mask, a name") << "" << "a" << false;
    QTest::newRow("dash after first is literal") << "[a-]" << "-" << true;
    // 30 separate stars is the most accepted; 31 is rejected in invalidMask.
    QTest::newRow("30 stars valid") << QString("a*").repeated(30) << QString("a").repeated(30) << true;
    // 31 stars, but two stand together (and a "?" behind a star adds none): 30 separate stars.
    QTest::newRow("stars standing together count once")
        << "**a" + QString("*?a").repeated(29) << QString("a").repeated(30) << true;
}

void TestMasks::exclusionMatch()
{
    QFETCH(QString, mask);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(ExclusionMask(mask).matches(name), matches);
}

void TestMasks::invalidMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("position");
    // Positions count from 1; an unclosed set is reported one past the end, 5 for the
    // four-character a[bc.
    QTest::newRow("unclosed set") << "a[bc" << 5;
    QTest::newRow("empty set") << "a[]" << 3;
    QTest::newRow("empty negated set") << "[!]" << 3;
    // A dash directly after [ or [! is an error, while a later dash, as in [a-], is taken
    // literally.
    QTest::newRow("dash at start") << "[-a]" << 2;
    QTest::newRow("dash at start of negated set") << "[!-a]" << 3;
    // In *a repeated 31 times, star k sits at position 2k - 1, so the 31st star is at 61.
    QTest::newRow("31 stars") << QString("*a").repeated(31) << 61;
}

void TestMasks::invalidMask()
{
    QFETCH(QString, mask);
    QFETCH(int, position);
    try {
        ExclusionMask compiled(mask);
        QFAIL("an invalid mask was accepted");
    } catch (const AppError &error) {
        QCOMPARE(error.message(), QString::fromUtf8("'%1' ist eine ungültige Maske für (%2)").arg(mask).arg(position));
    }
}

void TestMasks::listingPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("*.* without dot") << "*.*" << "Makefile" << true;
    QTest::newRow("*.* with dot") << "*.*" << "a.b.c" << true;
    QTest::newRow("case ignored") << "*.DOC" << "brief.doc" << true;
    QTest::newRow("umlaut case ignored") << QString::fromUtf8("Ä*") << QString::fromUtf8("äpfel") << true;
    QTest::newRow("extension must match") << "*.doc" << "brief.docx" << false;
    QTest::newRow("leading blank is literal") << " *.xls" << "tabelle.xls" << false;
    QTest::newRow("leading blank present") << " *.xls" << " tabelle.xls" << true;
    // bericht.* also matches a name with no dot at all, like *.* does.
    QTest::newRow("base.* without extension") << "bericht.*" << "bericht" << true;
    QTest::newRow("base.* with extension") << "bericht.*" << "bericht.txt" << true;
    QTest::newRow("base.* other base") << "bericht.*" << "berichte.txt" << false;
    QTest::newRow("question mark") << "a?.txt" << "ab.txt" << true;
    // Sets are not supported in listing patterns: [a].txt does not match a.txt.
    QTest::newRow("no sets in listings") << "[a].txt" << "a.txt" << false;
    QTest::newRow("empty pattern lists nothing") << "" << "a" << false;
    // Letter case is ignored one character at a time: a character never
    // turns into two, so "?" still stands for it and "ß" is not "ss".
    QTest::newRow("question mark for sharp s") << "stra?e.txt" << QString::fromUtf8("Straße.txt") << true;
    QTest::newRow("sharp s is not ss") << "strasse.txt" << QString::fromUtf8("Straße.txt") << false;
    QTest::newRow("star before sharp s") << QString::fromUtf8("*ß") << QString::fromUtf8("Fuß") << true;
    // A character outside the BMP takes two UTF-16 units, yet ? stands for it whole.
    QTest::newRow("question mark for a character outside the BMP")
        << "?.txt" << QString::fromUtf8("\xF0\x9F\x92\xBE.txt") << true;
}

void TestMasks::listingPattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(ListingPattern(pattern).matches(name), matches);
}

QTEST_GUILESS_MAIN(TestMasks)
#include "tst_masks.moc"
