// kill -9 at every write-related system call of a backup run and of every file save: afterwards each file
// is absent, the complete old one or the complete new one, and a clean re-run completes the work.
#include "SarventoUnderTest.h"

#include <QTest>

namespace {

const QDateTime SourceTime(QDate(2024, 5, 17), QTime(8, 5));
const QDateTime OldCopyTime(QDate(2024, 5, 10), QTime(8, 5));

// Sizes 0 B, 1 B, a small file in a subfolder and a few MB; the big one
// takes two copy_file_range calls of the engine's 8 MB chunks, so a kill
// can fall between them. FAULT_SWEEP_BIG_MB changes its size (longer sweep).
QList<std::pair<QString, QByteArray>> sourceFiles()
{
    const int bigMegabytes = qEnvironmentVariableIsSet("FAULT_SWEEP_BIG_MB")
        ? qEnvironmentVariableIntValue("FAULT_SWEEP_BIG_MB") : 9;
    QByteArray big(bigMegabytes * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) >> 5);
    return {{u"leer"_qs, QByteArray()},
            {u"eins"_qs, QByteArray("1")},
            {u"unter/klein"_qs, QByteArray(1000, 'k')},
            {u"gross"_qs, big}};
}

QByteArray oldCopyOf(const QString &name)
{
    return "alte Kopie von " + name.toUtf8();
}

enum class Start { NoCopies, EmptyFolders, OlderCopies };

struct SweepFixture
{
    SarventoUnderTest sarvento;
    Start start;
    QList<std::pair<QString, QByteArray>> files = sourceFiles();
    QByteArray profile;

    explicit SweepFixture(Start s) : start(s)
    {
        for (const auto &[name, bytes] : files)
            SarventoUnderTest::writeFile(sarvento.path(u"quelle/"_qs + name), bytes, SourceTime);
    }

    // The destination and the profile as they were before the run.
    void reset()
    {
        QDir(sarvento.destination()).removeRecursively();
        QDir().mkpath(sarvento.destination());
        if (start == Start::EmptyFolders)
            QDir().mkpath(sarvento.copyFolder() + u"/unter"_qs);
        if (start == Start::OlderCopies) {
            for (const auto &[name, bytes] : files)
                SarventoUnderTest::writeFile(sarvento.copyPath(name), oldCopyOf(name), OldCopyTime);
        }
        profile = sarvento.writeProfile();
    }

    // Each copy is missing (only where there was none), the old copy with
    // its old time, or the new copy with the source's time.
    QString badCopy(bool afterCleanRun) const
    {
        const struct timespec sourceTime = modificationTime(sarvento.path(u"quelle/leer"_qs));
        for (const auto &[name, bytes] : files) {
            const QString copy = sarvento.copyPath(name);
            const struct timespec time = modificationTime(copy);
            const QByteArray content = SarventoUnderTest::readFile(copy);
            const bool isNew = time.tv_sec >= 0 && content == bytes && sameTime(time, sourceTime);
            const bool isOld = start == Start::OlderCopies && time.tv_sec >= 0 && content == oldCopyOf(name)
                && time.tv_sec == OldCopyTime.toSecsSinceEpoch();
            const bool absent = time.tv_sec < 0 && start != Start::OlderCopies;
            if (!(isNew || (!afterCleanRun && (isOld || absent))))
                return QStringLiteral("%1: %2 Bytes, Zeit %3").arg(name).arg(content.size()).arg(describeTime(time));
        }
        return {};
    }

    // The profile is the old file or the one with the run counted.
    bool profileWhole() const
    {
        const QByteArray now = SarventoUnderTest::readFile(sarvento.profilePath());
        const QByteArray entry = "[Backup]\n0=" + sarvento.path(u"quelle/"_qs).toUtf8() + "|*.*||Ja|";
        return now == profile || (now.contains("\nLblCount=8\n") && now.contains(entry));
    }

    // Every report is whole: UTF-16 with its byte-order mark and the list of copied files at its end.
    QString badReport(const QString &expectedEnd) const
    {
        for (const QString &file : sarvento.reports()) {
            const QByteArray bytes = SarventoUnderTest::readFile(file);
            const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                                    (bytes.size() - 2) / 2);
            if (!bytes.startsWith("\xff\xfe") || bytes.size() % 2 != 0 || !text.endsWith(expectedEnd))
                return file + u": "_qs + QString::number(bytes.size()) + u" Bytes"_qs;
        }
        return {};
    }

};

// The file a probe saves, and what "alt" and "neu" leave in it.
struct SaveTarget
{
    QString kind;
    QString file;
};

TracedOutcome runProbe(const SaveTarget &target, const QString &variant)
{
    QProcess probe;
    probe.start(QStringLiteral(FILE_SAVE_PROBE), {target.kind, target.file, variant});
    TracedOutcome outcome;
    outcome.started = probe.waitForStarted(10000);
    if (outcome.started && probe.waitForFinished(60000)) {
        outcome.killed = probe.exitStatus() == QProcess::CrashExit;
        outcome.exitCode = probe.exitCode();
        outcome.out = probe.readAllStandardOutput();
    }
    return outcome;
}

} // namespace

class TestKillSweep final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!SyscallFaults::available())
            QSKIP("strace is missing (scripts/install-deps installs it)");
    }

    void killedRunLeavesOldOrNewCopies_data()
    {
        QTest::addColumn<int>("start");
        QTest::newRow("new copies into new folders") << int(Start::NoCopies);
        QTest::newRow("new copies into existing folders") << int(Start::EmptyFolders);
        QTest::newRow("older copies are replaced") << int(Start::OlderCopies);
    }

    void killedRunLeavesOldOrNewCopies()
    {
        QFETCH(int, start);
        SweepFixture f{Start(start)};
        if (!f.sarvento.isReady())
            QSKIP("mounting a tmpfs needs root");

        // One undisturbed run shows every call from the destination lock on.
        f.reset();
        TracedOutcome recorded;
        const QList<TracedCall> calls = f.sarvento.faults().record(SyscallFaults::writeCalls(), u"ziel-"_qs, &recorded);
        QCOMPARE(recorded.exitCode, 0);
        QCOMPARE(f.badCopy(true), QString());
        const QString copiedList = f.sarvento.copiedListOfTheReport();
        QVERIFY2(copiedList.count(u'\n') >= 4, qPrintable(copiedList));
        QVERIFY(calls.size() > 20);

        int kills = 0;
        for (const TracedCall &call : calls) {
            const QByteArray where = (call.syscall + u" #"_qs + QString::number(call.ordinal) + u": "_qs + call.line).toUtf8();
            f.reset();
            const TracedOutcome killed = f.sarvento.faults().killAt(call);
            QVERIFY2(killed.started, where.constData());
            kills += killed.killed ? 1 : 0;
            const QString bad = f.badCopy(false);
            QVERIFY2(bad.isEmpty(), (where + "\n  " + bad.toUtf8()).constData());
            QVERIFY2(f.profileWhole(), where.constData());
            const QString badReport = f.badReport(copiedList);
            QVERIFY2(badReport.isEmpty(), (where + "\n  " + badReport.toUtf8()).constData());

            f.sarvento.ageTemporaries();
            const TracedOutcome again = f.sarvento.run();
            QVERIFY2(again.exitCode == 0, (where + "\n  " + again.err).constData());
            QVERIFY2(f.badCopy(true).isEmpty(), (where + "\n  " + f.badCopy(true).toUtf8()).constData());
            const QStringList left = f.sarvento.temporaries();
            QVERIFY2(left.isEmpty(), (where + "\n  " + left.join(u", "_qs).toUtf8()).constData());
        }
        qInfo("%lld calls, %d kills", qlonglong(calls.size()), kills);
        // Nearly every recorded call is reached again; a few calls may move with timing.
        QVERIFY2(kills >= calls.size() * 3 / 4, qPrintable(QStringLiteral("%1 of %2").arg(kills).arg(calls.size())));
    }

    void killedSaveLeavesOldOrNewFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("profile") << u"profile"_qs << u"Woche.kvx"_qs;
        QTest::newRow("settings") << u"settings"_qs << u"Sarvento.ini"_qs;
        QTest::newRow("scheduler store") << u"store"_qs << u"registry.json"_qs;
        QTest::newRow("report") << u"report"_qs << u"Sicherung 2024-05-17 08-05.TXT"_qs;
    }

    void killedSaveLeavesOldOrNewFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        TmpfsMount disk(u"16m"_qs);
        if (!disk.isMounted())
            QSKIP("mounting a tmpfs needs root");
        const SaveTarget target{kind, disk.filePath(name)};
        auto folderEntries = [&] {
            return QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        };

        QCOMPARE(runProbe(target, u"alt"_qs).exitCode, 0);
        const QByteArray oldBytes = SarventoUnderTest::readFile(target.file);
        const QStringList oldEntries = folderEntries();
        const SyscallFaults faults(QStringLiteral(FILE_SAVE_PROBE), {kind, target.file, u"neu"_qs});
        const QList<TracedCall> calls = faults.record(SyscallFaults::writeCalls(), u"write(1, \"saving"_qs);
        const QByteArray newBytes = SarventoUnderTest::readFile(target.file);
        QVERIFY(newBytes != oldBytes);
        QVERIFY(calls.size() > 3);

        for (const TracedCall &call : calls) {
            const QByteArray where = (call.syscall + u" #"_qs + QString::number(call.ordinal) + u": "_qs + call.line).toUtf8();
            SarventoUnderTest::writeFile(target.file, oldBytes, OldCopyTime);
            QVERIFY(faults.killAt(call).started);
            const QByteArray now = SarventoUnderTest::readFile(target.file);
            QVERIFY2(now == oldBytes || now == newBytes, (where + "\n  " + QByteArray::number(now.size()) + " Bytes").constData());

            // A later save removes what the killed one left.
            for (const QString &entry : folderEntries()) {
                const struct timespec hourAgo = {::time(nullptr) - 3600, 0};
                const struct timespec times[2] = {hourAgo, hourAgo};
                ::utimensat(AT_FDCWD, QFile::encodeName(disk.filePath(entry)).constData(), times, 0);
            }
            const TracedOutcome again = runProbe(target, u"neu"_qs);
            QVERIFY2(again.exitCode == 0, (where + "\n  " + again.out).constData());
            QCOMPARE(SarventoUnderTest::readFile(target.file), newBytes);
            QVERIFY2(folderEntries() == oldEntries, (where + "\n  " + folderEntries().join(u", "_qs).toUtf8()).constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestKillSweep)
#include "tst_KillSweep.moc"
