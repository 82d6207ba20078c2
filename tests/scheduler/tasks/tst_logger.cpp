// Tests of the execution log: exact bytes, switches, missing folders, unwritable files, two writers.
#include "FakeClock.h"
#include "StderrCapture.h"
#include "TLogger.h"
#include "TempTree.h"

#include <QFile>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace scheduler::tasks;
using namespace shared;

// Each test builds its own TempTree and TLogger on the shared fake clock, so no test sees a file
// or logger state left by another.
class TestLogger final : public QObject
{
    Q_OBJECT

private slots:
    void newFileGetsHeaderAndCarriageReturns();
    void switchesDecideWhatIsWritten_data();
    void switchesDecideWhatIsWritten();
    void lineBreaksInFieldsBecomeBlanks();
    void missingFolderWritesNothing_data();
    void missingFolderWritesNothing();
    void unwritableFileDropsTheLine();
    void twoProcessesAppendWholeLines();

private:
    // Trace lines from LogDebugInfo are stamped with this clock's current moment, 2024-05-17
    // 08:05:33. LogExecution lines carry the moment passed to it instead: in the switch test the
    // execution line reads 2024-01-02 20:00:00.
    FakeClock m_clock{DateTime::encode(2024, 5, 17, 8, 5, 33)};
};

// The header is written only when the file is first created. Lines end in a lone carriage return,
// not CR LF, and the time is written with seconds.
void TestLogger::newFileGetsHeaderAndCarriageReturns()
{
    TempTree tree;
    TLogger logger(m_clock);
    logger.SetLogFilePath(tree.filePath(QStringLiteral("Protokoll.csv")));
    logger.SetUseLogfile(true);

    // The semicolon inside the task name is written as it is, without quoting, so this line reads
    // back as four semicolon-separated pieces.
    logger.LogExecution(DateTime::encode(2024, 3, 31, 3, 0, 7), QStringLiteral("Büro; Woche"), QStringLiteral("OK"));
    QCOMPARE(tree.readFile(QStringLiteral("Protokoll.csv")),
             QByteArray("Datum/Zeit;Aufgabe;Ergebnis\r2024-03-31 03:00:07;B\xc3\xbcro; Woche;OK\r"));

    // Two launches in one second: two lines with the same moment, no second header.
    logger.LogExecution(DateTime::encode(2024, 3, 31, 3, 0, 7), QString(), QStringLiteral("Keine Aktion definiert"));
    // An empty task name leaves an empty middle field, seen as ";;" in the expected bytes.
    logger.LogExecution(DateTime::encode(2024, 3, 31, 3, 0, 7), QString(), QStringLiteral("Keine Aktion definiert"));
    QCOMPARE(tree.readFile(QStringLiteral("Protokoll.csv")),
             QByteArray("Datum/Zeit;Aufgabe;Ergebnis\r2024-03-31 03:00:07;B\xc3\xbcro; Woche;OK\r"
                        "2024-03-31 03:00:07;;Keine Aktion definiert\r"
                        "2024-03-31 03:00:07;;Keine Aktion definiert\r"));
}

// The rows cover all four combinations of the two switches. The trace lines use the clock's moment
// and the execution line uses its own argument, so the two can be told apart in the output.
void TestLogger::switchesDecideWhatIsWritten_data()
{
    QTest::addColumn<bool>("useLogfile");
    QTest::addColumn<bool>("debugLog");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray header("Datum/Zeit;Aufgabe;Ergebnis\r");
    const QByteArray execution("2024-01-02 20:00:00;Sicherung;OK\r");
    const QByteArray trace("2024-05-17 08:05:33;;Tembrix Scheduler gestartet\r"
                           "2024-05-17 08:05:33;Sicherung;N\xc3\xa4" "chste auszuf\xc3\xbchrende Aufgabe\r");
    QTest::newRow("off") << false << false << QByteArray();
    // The debug switch alone writes nothing at all; the file is not even created.
    QTest::newRow("trace without log") << false << true << QByteArray();
    QTest::newRow("launches only") << true << false << header + execution;
    // Trace lines come before the execution line only because the calls are made in that order.
    // The header appears once, ahead of the first trace line.
    QTest::newRow("launches and trace") << true << true << header + trace + execution;
}

void TestLogger::switchesDecideWhatIsWritten()
{
    QFETCH(bool, useLogfile);
    QFETCH(bool, debugLog);
    QFETCH(QByteArray, expected);
    TempTree tree;
    TLogger logger(m_clock);
    logger.SetLogFilePath(tree.filePath(QStringLiteral("log.csv")));
    logger.SetUseLogfile(useLogfile);
    logger.SetDebugLog(debugLog);

    // With only a message, the task field stays empty.
    logger.LogDebugInfo(QStringLiteral("Tembrix Scheduler gestartet"));
    logger.LogDebugInfo(QStringLiteral("Nächste auszuführende Aufgabe"), QStringLiteral("Sicherung"));
    logger.LogExecution(DateTime::encode(2024, 1, 2, 20, 0), QStringLiteral("Sicherung"), QStringLiteral("OK"));
    // The file must exist exactly when something was expected, so an empty file created without
    // any line fails here.
    QCOMPARE(tree.exists(QStringLiteral("log.csv")), !expected.isEmpty());
    QCOMPARE(tree.readFile(QStringLiteral("log.csv")), expected);
}

// Each CR and each LF inside a field becomes one blank. So "Zwei\r\nZeilen" becomes "Zwei  Zeilen"
// with two blanks, and "a;b\nc\r" becomes "a;b c ". Semicolons are left as they are.
void TestLogger::lineBreaksInFieldsBecomeBlanks()
{
    TempTree tree;
    // The file already has a header, so the logger must append without writing a second one.
    tree.writeFile(QStringLiteral("log.csv"), "Datum/Zeit;Aufgabe;Ergebnis\r");
    TLogger logger(m_clock);
    logger.SetLogFilePath(tree.filePath(QStringLiteral("log.csv")));
    logger.SetUseLogfile(true);
    logger.LogExecution(DateTime::encode(2024, 12, 31, 23, 59, 59), QStringLiteral("Zwei\r\nZeilen"),
                        QStringLiteral("a;b\nc\r"));
    QCOMPARE(tree.readFile(QStringLiteral("log.csv")),
             QByteArray("Datum/Zeit;Aufgabe;Ergebnis\r2024-12-31 23:59:59;Zwei  Zeilen;a;b c \r"));
}

void TestLogger::missingFolderWritesNothing_data()
{
    QTest::addColumn<QString>("relativePath");
    // The path is two levels below folders that do not exist. The logger must not create them.
    QTest::newRow("missing folder") << QStringLiteral("fehlt/tiefer/log.csv");
    QTest::newRow("no folder part") << QStringLiteral("log.csv");
    QTest::newRow("empty path") << QString();
}

void TestLogger::missingFolderWritesNothing()
{
    QFETCH(QString, relativePath);
    TempTree tree;
    // Only the row with a slash is made absolute inside the tree. The bare name and the empty path
    // stay relative.
    const QString path = relativePath.contains(QLatin1Char('/')) ? tree.filePath(relativePath) : relativePath;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(tree.path()); // a bare file name must not land in the current folder
    TLogger logger(m_clock);
    logger.SetLogFilePath(path);
    logger.SetUseLogfile(true);
    logger.LogExecution(m_clock.now(), QStringLiteral("A"), QStringLiteral("OK"));
    // The old folder is restored before the check, because a failing QVERIFY returns at once and
    // would otherwise leave the process in the temporary folder.
    QDir::setCurrent(oldCurrent);
    // The tree must stay completely empty: no log file and no created folders.
    QVERIFY(QDir(tree.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestLogger::unwritableFileDropsTheLine()
{
    TempTree tree;
    const QByteArray old("Datum/Zeit;Aufgabe;Ergebnis\r2024-01-01 00:00:00;A;OK\r");
    const QString path = tree.writeFile(QStringLiteral("log.csv"), old);
    // The test is skipped where the immutable attribute cannot be set on this file system.
    ImmutableFlag immutable(path);
    if (!immutable.isSet())
        QSKIP("chattr +i is not supported here");
    TLogger logger(m_clock);
    logger.SetLogFilePath(path);
    logger.SetUseLogfile(true);
    // The capture starts only after setup, so the single error line counted below can only come
    // from LogExecution.
    StderrCapture capture;
    logger.LogExecution(m_clock.now(), QStringLiteral("B"), QStringLiteral("OK")); // must not throw
    // The file must stay byte for byte as it was, with no partial line appended.
    QCOMPARE(tree.readFile(QStringLiteral("log.csv")), old);
    // The reason goes to the debug output only, as one error line naming the file.
    const QString debugOutput = QString::fromUtf8(capture.text());
    QCOMPARE(debugOutput.count(QLatin1Char('\n')), 1);
    QVERIFY2(debugOutput.contains(QStringLiteral(" [ERROR] ")), qPrintable(debugOutput));
    QVERIFY2(debugOutput.contains(path), qPrintable(debugOutput));
}

// Parent and child each append 300 lines with more than 100 characters of payload. The file starts
// absent, so both also compete to create it and write the header.
void TestLogger::twoProcessesAppendWholeLines()
{
    TempTree tree;
    const QString path = tree.filePath(QStringLiteral("log.csv"));
    constexpr int LinesEach = 300;
    const auto writeLines = [&](const QString &name) {
        TLogger logger(m_clock);
        logger.SetLogFilePath(path);
        logger.SetUseLogfile(true);
        for (int i = 0; i < LinesEach; ++i)
            logger.LogExecution(m_clock.now(), name, QStringLiteral("Ergebnis %1 ").arg(i) + QString(100, QLatin1Char('x')));
    };
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child writes and leaves with _exit, which skips atexit handlers and static destructors,
    // so it never runs the test framework's teardown or output.
    if (child == 0) {
        writeLines(QStringLiteral("Kind"));
        ::_exit(0);
    }
    writeLines(QStringLiteral("Eltern"));
    int status = 0;
    // The parent finishes its own lines first, then waits for the child and requires that it
    // exited normally with status 0.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Splitting on CR leaves an empty last element exactly when the file ends with a line end.
    QList<QByteArray> lines = tree.readFile(QStringLiteral("log.csv")).split('\r');
    QCOMPARE(lines.takeLast(), QByteArray()); // the file ends with a line end
    QCOMPARE(lines.takeFirst(), QByteArray("Datum/Zeit;Aufgabe;Ergebnis"));
    // 2 × 300 = 600 data lines after the single header: no line lost, merged or doubled.
    QCOMPARE(lines.size(), 2 * LinesEach);
    int parent = 0;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(';');
        // The result text contains no ';', so any torn or interleaved line shows up as a wrong
        // field count or a wrong name.
        QCOMPARE(fields.size(), 3);
        QVERIFY(fields[1] == "Kind" || fields[1] == "Eltern");
        QVERIFY2(fields[2].endsWith(QByteArray(100, 'x')), line.constData());
        parent += fields[1] == "Eltern";
    }
    // With 600 lines in total and 300 from the parent, the child's 300 are all present too.
    QCOMPARE(parent, LinesEach);
}

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
