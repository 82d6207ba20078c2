// Lines kept in a temporary file: every line comes back as it went in, also across blocks, copies and a full disk.
#include "SpooledLines.h"

#include "TmpfsMount.h"

#include <QtTest>

using namespace shared;

class TestSpooledLines final : public QObject
{
    Q_OBJECT

private slots:
    void linesComeBackInOrderFromTheFile();
    void copiesAndMovesKeepTheirOwnLines();
    void withoutATemporaryFolderTheLinesStayInMemory();
    void aDiskThatFillsUpLosesNoLine();
    void cleanup() { qunsetenv("TMPDIR"); }

private:
    static QStringList sampleLines(int count);
    static void append(SpooledLines &spooled, const QStringList &lines);
};

// Names as a report lists them, with the cases a length-and-bytes record
// must carry: umlauts, an empty line, a line break inside a line, and a
// line far longer than one block.
QStringList TestSpooledLines::sampleLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("/home/anna/Bilder/Übersicht %1/Straße ä ö ü.jpg").arg(i));
    lines.insert(count / 3, QString());
    lines.insert(count / 2, QStringLiteral("zwei\nZeilen\r\nin einer"));
    lines.insert(count / 2 + 1, QString(100'000, QLatin1Char('x')) + QStringLiteral("Ende"));
    return lines;
}

void TestSpooledLines::append(SpooledLines &spooled, const QStringList &lines)
{
    for (const QString &line : lines)
        spooled.append(line);
}

void TestSpooledLines::linesComeBackInOrderFromTheFile()
{
    const QStringList lines = sampleLines(20'000);
    SpooledLines spooled;
    QVERIFY(spooled.isEmpty());
    append(spooled, lines);
    QCOMPARE(spooled.size(), lines.size());
    // Well over a megabyte went out: at most the last block waits in memory.
    QVERIFY2(spooled.spooledBytes() > 1'000'000, qPrintable(QString::number(spooled.spooledBytes())));
    QCOMPARE(spooled.toList(), lines);
    QCOMPARE(spooled.join(QLatin1Char('\n')), lines.join(QLatin1Char('\n')));
    // Reading does not use the lines up.
    QCOMPARE(spooled.toList(), lines);
    spooled.clear();
    QVERIFY(spooled.isEmpty());
    QCOMPARE(spooled.toList(), QStringList());
}

void TestSpooledLines::copiesAndMovesKeepTheirOwnLines()
{
    const QStringList lines = sampleLines(5'000);
    SpooledLines original;
    append(original, lines);
    SpooledLines copy(original);
    copy.append(QStringLiteral("nur in der Kopie"));
    QCOMPARE(original.toList(), lines);
    QCOMPARE(copy.toList(), lines + QStringList{QStringLiteral("nur in der Kopie")});

    SpooledLines moved(std::move(original));
    QCOMPARE(moved.toList(), lines);
    QVERIFY(original.isEmpty()); // NOLINT(bugprone-use-after-move): a moved-from list is empty
    SpooledLines assigned{QStringLiteral("alt")};
    assigned = std::move(moved);
    QCOMPARE(assigned.toList(), lines);
    assigned = copy;
    QCOMPARE(assigned.size(), lines.size() + 1);
    const SpooledLines small{QStringLiteral("eins"), QString(), QStringLiteral("drei")};
    QCOMPARE(small.toList(), (QStringList{QStringLiteral("eins"), QString(), QStringLiteral("drei")}));
}

void TestSpooledLines::withoutATemporaryFolderTheLinesStayInMemory()
{
    QTemporaryDir dir;
    qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("gibt-es-nicht"))));
    const QStringList lines = sampleLines(5'000);
    SpooledLines spooled;
    append(spooled, lines);
    QCOMPARE(spooled.spooledBytes(), 0);
    QCOMPARE(spooled.toList(), lines);
}

// The file stops taking bytes in the middle of a block and of a line: the
// rest of that line and every later one wait in memory and follow on.
void TestSpooledLines::aDiskThatFillsUpLosesNoLine()
{
    TmpfsMount disk(QStringLiteral("256k"));
    if (!disk.isMounted())
        QSKIP("mounting a tmpfs needs root");
    qputenv("TMPDIR", QFile::encodeName(disk.path()));
    const QStringList lines = sampleLines(20'000);
    SpooledLines spooled;
    append(spooled, lines);
    QVERIFY2(spooled.spooledBytes() > 0 && spooled.spooledBytes() <= 256 * 1024,
             qPrintable(QString::number(spooled.spooledBytes())));
    QCOMPARE(spooled.size(), lines.size());
    QCOMPARE(spooled.toList(), lines);
}

QTEST_GUILESS_MAIN(TestSpooledLines)
#include "tst_spooledlines.moc"
