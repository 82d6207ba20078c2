// A full destination disk and failing system calls (EIO, ENOSPC, EDQUOT) during copies, the sync, the report
// and every save: the old file stays, the error is said, the exit code says failure. And the order of data,
// sync and copy times that decides what a power loss leaves.
#include "PatternBytes.h"
#include "SarventoUnderTest.h"
#include "SystemError.h"

#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <sys/mount.h>

using namespace shared;

namespace {

const QDateTime SourceTime(QDate(2024, 5, 17), QTime(8, 5));
const QDateTime OldCopyTime(QDate(2024, 5, 10), QTime(8, 5));

// Source files and older copies of them all: every name starts with an old copy.
struct ErrorFixture
{
    SarventoUnderTest sarvento;
    QList<std::pair<QString, QByteArray>> files{{u"eins"_qs, "1"}, {u"gross"_qs, patternBytes(3 * 1024 * 1024)},
                                                {u"unter/klein"_qs, QByteArray(1000, 'k')}};
    QByteArray profile;

    ErrorFixture()
    {
        for (const auto &[name, bytes] : files) {
            SarventoUnderTest::writeFile(sarvento.path(u"quelle/"_qs + name), bytes, SourceTime);
            SarventoUnderTest::writeFile(sarvento.copyPath(name), oldCopy(name), OldCopyTime);
        }
        profile = sarvento.writeProfile();
    }

    static QByteArray oldCopy(const QString &name) { return "alte Kopie von " + name.toUtf8(); }

    // Back to the start after a recorded run: old copies, old profile, no report.
    void restoreStart(const QByteArray &oldProfile) const
    {
        for (const QString &report : sarvento.reports())
            QFile::remove(report);
        QDir(sarvento.destination()).removeRecursively();
        for (const auto &[name, bytes] : files)
            SarventoUnderTest::writeFile(sarvento.copyPath(name), oldCopy(name), OldCopyTime);
        SarventoUnderTest::writeFile(sarvento.profilePath(), oldProfile, OldCopyTime);
    }
    // The run again from the start, with `call` failing with `error`; `lasting`:
    // every later call of the same system call fails too (a disk that stays full).
    TracedOutcome failFromTheStart(const TracedCall &call, const QString &error, const QByteArray &oldProfile,
                                   bool lasting = false) const
    {
        restoreStart(oldProfile);
        if (!lasting)
            return sarvento.faults().failAt(call, error);
        return sarvento.faults().run(u"%1:error=%2:when=%3+"_qs.arg(call.syscall, error).arg(call.ordinal));
    }

    // Names whose copy is neither the old one with its time nor the complete new one with the source's.
    QStringList badCopies() const
    {
        QStringList bad;
        const struct timespec sourceTime = modificationTime(sarvento.path(u"quelle/eins"_qs));
        for (const auto &[name, bytes] : files) {
            const QString copy = sarvento.copyPath(name);
            const QByteArray content = SarventoUnderTest::readFile(copy);
            const struct timespec time = modificationTime(copy);
            const bool isNew = content == bytes && sameTime(time, sourceTime);
            const bool isOld = content == oldCopy(name) && time.tv_sec == OldCopyTime.toSecsSinceEpoch();
            if (!isNew && !isOld)
                bad << name;
        }
        return bad;
    }
    bool oldCopyKept(const QString &name) const
    {
        return SarventoUnderTest::readFile(sarvento.copyPath(name)) == oldCopy(name)
            && modificationTime(sarvento.copyPath(name)).tv_sec == OldCopyTime.toSecsSinceEpoch();
    }
};

int errnoNumber(const QString &name)
{
    if (name == QLatin1String("EIO"))
        return EIO;
    if (name == QLatin1String("EPERM"))
        return EPERM;
    if (name == QLatin1String("ENOSPC"))
        return ENOSPC;
    return EDQUOT;
}

// The descriptor a data call writes to, or -1 for other calls.
int dataTarget(const TracedCall &call)
{
    static const QRegularExpression copyRange(QStringLiteral("copy_file_range\\(\\d+, [^,]+, (\\d+),"));
    static const QRegularExpression write(QStringLiteral("^\\d+ +write\\((\\d+),"));
    QRegularExpressionMatch match = (call.syscall == u"copy_file_range"_qs ? copyRange : write).match(call.line);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class TestInjectedErrors final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!SyscallFaults::available())
            QSKIP("strace is missing (scripts/install-deps installs it)");
    }

    // The destination is a disk of 2 MB that a 3 MB copy cannot fit on.
    void fullDestinationDiskKeepsTheOldCopy()
    {
        ErrorFixture f;
        if (!f.sarvento.isReady())
            QSKIP("mounting a tmpfs needs root");
        const QByteArray destination = QFile::encodeName(f.sarvento.destination());
        // The old copies go onto the small disk.
        QDir(f.sarvento.destination()).removeRecursively();
        QDir().mkpath(f.sarvento.destination());
        QCOMPARE(::mount("tmpfs", destination.constData(), "tmpfs", 0, "size=2m"), 0);
        struct Unmount
        {
            QByteArray path;
            ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
        } unmount{destination};
        for (const auto &[name, bytes] : f.files)
            SarventoUnderTest::writeFile(f.sarvento.copyPath(name), ErrorFixture::oldCopy(name), OldCopyTime);

        const TracedOutcome run = f.sarvento.run();
        QCOMPARE(run.exitCode, 4);
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.contains(u"Sicherung mit Fehlern"_qs), qPrintable(err));
        QVERIFY2(err.contains(SystemErrorText(ENOSPC)), qPrintable(err));
        QVERIFY(f.oldCopyKept(u"gross"_qs));
        QCOMPARE(f.badCopies(), QStringList());
        QCOMPARE(f.sarvento.temporaries(), QStringList());
    }

    void failedCallDuringARun_data()
    {
        QTest::addColumn<QString>("syscall");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("copiesDone");
        QTest::addColumn<bool>("lasting");
        const QString bigSource = u"\"gross\", O_RDONLY"_qs;
        QTest::newRow("copying data, EIO") << u"copy_file_range"_qs << bigSource << u"EIO"_qs << false << false;
        // A copy that failed for space is tried once more alone: the disk stays full here.
        QTest::newRow("copying data, ENOSPC") << u"copy_file_range"_qs << bigSource << u"ENOSPC"_qs << false << true;
        QTest::newRow("copying data, EDQUOT") << u"copy_file_range"_qs << bigSource << u"EDQUOT"_qs << false << true;
        // The first sync after the copies took their names.
        QTest::newRow("end-of-run sync, EIO") << u"syncfs"_qs << u"renameat"_qs << u"EIO"_qs << true << false;
        QTest::newRow("writing the report, ENOSPC") << u"write"_qs << u".Sicherung"_qs << u"ENOSPC"_qs << true << false;
        QTest::newRow("syncing the report, EIO") << u"fsync"_qs << u".Sicherung"_qs << u"EIO"_qs << true << false;
        QTest::newRow("writing the run count, EDQUOT") << u"write"_qs << u".p.kvx.tmp-"_qs << u"EDQUOT"_qs << true << false;
        QTest::newRow("syncing the run count, EIO") << u"fsync"_qs << u".p.kvx.tmp-"_qs << u"EIO"_qs << true << false;
    }

    void failedCallDuringARun()
    {
        QFETCH(QString, syscall);
        QFETCH(QString, after);
        QFETCH(QString, error);
        QFETCH(bool, copiesDone);
        QFETCH(bool, lasting);
        ErrorFixture f;
        if (!f.sarvento.isReady())
            QSKIP("mounting a tmpfs needs root");
        const QByteArray oldProfile = SarventoUnderTest::readFile(f.sarvento.profilePath());
        const QStringList oldReports = f.sarvento.reports();

        // Where the call is, from an undisturbed run of the same start.
        const QList<TracedCall> calls = f.sarvento.faults().record(SyscallFaults::writeCalls(), u"ziel-"_qs);
        const TracedCall target = SyscallFaults::firstAfter(calls, after, syscall);
        QVERIFY2(target.ordinal > 0, qPrintable(syscall + u" nach "_qs + after));
        const TracedOutcome run = f.failFromTheStart(target, error, oldProfile, lasting);
        QCOMPARE(run.exitCode, 4);
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.contains(SystemErrorText(errnoNumber(error))), qPrintable(err));
        QCOMPARE(f.badCopies(), QStringList());
        if (!copiesDone)
            QVERIFY(f.oldCopyKept(u"gross"_qs));
        if (after == u".Sicherung"_qs)
            QCOMPARE(f.sarvento.reports(), oldReports);
        if (after == u".p.kvx.tmp-"_qs)
            QCOMPARE(SarventoUnderTest::readFile(f.sarvento.profilePath()), oldProfile);
        QCOMPARE(f.sarvento.temporaries(), QStringList());
    }

    // A copy whose data did not fit once is tried again on its own, once the
    // copies before it took their names and let go of their old copies:
    // the run succeeds with every copy new.
    void copyFailingForSpaceOnceIsTriedAgain_data()
    {
        QTest::addColumn<QString>("error");
        QTest::newRow("ENOSPC") << u"ENOSPC"_qs;
        QTest::newRow("EDQUOT") << u"EDQUOT"_qs;
    }

    void copyFailingForSpaceOnceIsTriedAgain()
    {
        QFETCH(QString, error);
        ErrorFixture f;
        if (!f.sarvento.isReady())
            QSKIP("mounting a tmpfs needs root");
        const QByteArray oldProfile = SarventoUnderTest::readFile(f.sarvento.profilePath());
        const QList<TracedCall> calls = f.sarvento.faults().record(SyscallFaults::writeCalls(), u"ziel-"_qs);
        const TracedCall target = SyscallFaults::firstAfter(calls, u"\"gross\", O_RDONLY"_qs, u"copy_file_range"_qs);
        QVERIFY(target.ordinal > 0);
        const TracedOutcome run = f.failFromTheStart(target, error, oldProfile);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(f.badCopies(), QStringList());
        for (const auto &[name, bytes] : f.files)
            QVERIFY2(SarventoUnderTest::readFile(f.sarvento.copyPath(name)) == bytes, qPrintable(name));
        QCOMPARE(f.sarvento.temporaries(), QStringList());
    }

    void failedCallDuringASave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("syscall");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        const QString temporary = u".Datei.tmp-"_qs;
        // Every kind of file names the system's reason.
        const QStringList kinds{u"profile"_qs, u"settings"_qs, u"store"_qs, u"report"_qs};
        for (const QString &kind : kinds) {
            QTest::addRow("%s, write ENOSPC", qPrintable(kind)) << kind << temporary << u"write"_qs << u"ENOSPC"_qs << SystemErrorText(ENOSPC);
            QTest::addRow("%s, write EDQUOT", qPrintable(kind)) << kind << temporary << u"write"_qs << u"EDQUOT"_qs << SystemErrorText(EDQUOT);
            QTest::addRow("%s, fsync EIO", qPrintable(kind)) << kind << temporary << u"fsync"_qs << u"EIO"_qs << SystemErrorText(EIO);
            QTest::addRow("%s, rename EIO", qPrintable(kind)) << kind << temporary << u"rename"_qs << u"EIO"_qs << SystemErrorText(EIO);
            // Only a file system that cannot hold permission bits may refuse them.
            QTest::addRow("%s, fchmod EIO", qPrintable(kind)) << kind << temporary << u"fchmod"_qs << u"EIO"_qs << SystemErrorText(EIO);
        }
        // The store's lock file cannot be written on a full disk: that is no lock of another program.
        QTest::newRow("store lock, write ENOSPC") << u"store"_qs << u"Datei.lock"_qs << u"write"_qs << u"ENOSPC"_qs
                                                  << SystemErrorText(ENOSPC);
    }

    void failedCallDuringASave()
    {
        QFETCH(QString, kind);
        QFETCH(QString, after);
        QFETCH(QString, syscall);
        QFETCH(QString, error);
        QFETCH(QString, message);
        TmpfsMount disk(u"16m"_qs);
        if (!disk.isMounted())
            QSKIP("mounting a tmpfs needs root");
        const QString file = disk.filePath(u"Datei"_qs);
        QProcess probe;
        probe.start(QStringLiteral(FILE_SAVE_PROBE), {kind, file, u"alt"_qs});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        const QByteArray oldBytes = SarventoUnderTest::readFile(file);
        const QStringList oldEntries = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);

        const SyscallFaults faults(QStringLiteral(FILE_SAVE_PROBE), {kind, file, u"neu"_qs});
        const QList<TracedCall> calls = faults.record(SyscallFaults::writeCalls(), u"write(1, \"saving"_qs);
        const TracedCall target = SyscallFaults::firstAfter(calls, after, syscall);
        QVERIFY2(target.ordinal > 0, qPrintable(syscall + u" nach "_qs + after));
        SarventoUnderTest::writeFile(file, oldBytes, OldCopyTime);

        const TracedOutcome saved = faults.failAt(target, error);
        QCOMPARE(saved.exitCode, 1);
        const QString said = QString::fromUtf8(saved.out);
        QVERIFY2(said.startsWith(u"saving\nerror="_qs), qPrintable(said));
        QVERIFY2(said.contains(message), qPrintable(said));
        QVERIFY2(!said.contains(u"gesperrt"_qs), qPrintable(said));
        QCOMPARE(SarventoUnderTest::readFile(file), oldBytes);
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), oldEntries);
    }

    // After the data of a batch of copies is written come its sync, then each
    // copy's time and name. A copy whose step fails keeps its old copy and is
    // an error line, never in the report's list of copied files; the others
    // arrive complete, and the run ends with failure.
    void failedStepBeforeTheNameKeepsTheOldCopy_data()
    {
        QTest::addColumn<QStringList>("syscalls");
        QTest::addColumn<QString>("inLine"); // text in the failing call's own line
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("kept"); // besides these, at least one copy must keep its old state
        QTest::addColumn<bool>("lasting");      // every later call fails too (a copy failing for space is retried)
        const QString time = u"tv_sec="_qs + QString::number(SourceTime.toSecsSinceEpoch()) + u',';
        const QStringList all{u"eins"_qs, u"gross"_qs, u"unter/klein"_qs};
        QTest::newRow("syncing the data, EIO") << QStringList{u"syncfs"_qs} << QString() << u"EIO"_qs << all << false;
        QTest::newRow("time of a copy, EIO") << QStringList{u"utimensat"_qs} << time << u"EIO"_qs << QStringList() << false;
        QTest::newRow("time of a copy, EPERM") << QStringList{u"utimensat"_qs} << time << u"EPERM"_qs << QStringList() << false;
        QTest::newRow("naming a copy, EDQUOT")
            << QStringList{u"linkat"_qs} << u".gross."_qs << u"EDQUOT"_qs << QStringList{u"gross"_qs} << true;
        QTest::newRow("renaming over the old copy, EIO")
            << QStringList{u"renameat"_qs, u"renameat2"_qs, u"rename"_qs} << u".gross."_qs << u"EIO"_qs
            << QStringList{u"gross"_qs} << false;
    }

    void failedStepBeforeTheNameKeepsTheOldCopy()
    {
        QFETCH(QStringList, syscalls);
        QFETCH(QString, inLine);
        QFETCH(QString, error);
        QFETCH(QStringList, kept);
        QFETCH(bool, lasting);
        ErrorFixture f;
        if (!f.sarvento.isReady())
            QSKIP("mounting a tmpfs needs root");
        const QByteArray oldProfile = SarventoUnderTest::readFile(f.sarvento.profilePath());
        const QList<TracedCall> calls = f.sarvento.faults().record(SyscallFaults::writeCalls(), u"ziel-"_qs);
        const TracedCall target = SyscallFaults::firstNaming(calls, syscalls, inLine);
        QVERIFY2(target.ordinal > 0, qPrintable(syscalls.join(u'|') + u" mit "_qs + inLine));
        const TracedOutcome run = f.failFromTheStart(target, error, oldProfile, lasting);
        QCOMPARE(run.exitCode, 4);
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.contains(SystemErrorText(errnoNumber(error))), qPrintable(err));
        QCOMPARE(f.badCopies(), QStringList());
        QCOMPARE(f.sarvento.temporaries(), QStringList());
        QStringList keptNow;
        for (const auto &[name, bytes] : f.files) {
            if (f.oldCopyKept(name))
                keptNow << name;
        }
        QVERIFY2(!keptNow.isEmpty(), "the failed step hit no copy");
        for (const QString &name : kept)
            QVERIFY2(keptNow.contains(name), qPrintable(name));
        const QString copied = f.sarvento.copiedListOfTheReport();
        QVERIFY2(copied.startsWith(u"Gesichert:"_qs), qPrintable(copied));
        for (const auto &[name, bytes] : f.files) {
            const QString source = f.sarvento.path(u"quelle/"_qs + name);
            const bool failed = keptNow.contains(name);
            QVERIFY2(err.contains(source + u" - "_qs) == failed, qPrintable(name + u'\n' + err));
            QVERIFY2(copied.contains(source) != failed, qPrintable(name + u'\n' + copied));
        }
    }

    // A copy is current for every later run once it has the source's time.
    // Were that time set before its data is on the disk, a power loss could
    // leave an empty or partial file that looks current forever. So the
    // trace must show, for every copy: its data, then a sync that started
    // after the data was written and has returned, then its time (the three
    // may run on different threads); and one more sync after the last time.
    void copyTimeOnlyAfterItsDataIsDurable()
    {
        ErrorFixture f;
        if (!f.sarvento.isReady())
            QSKIP("mounting a tmpfs needs root");
        // New copies too: one file only in the source.
        SarventoUnderTest::writeFile(f.sarvento.path(u"quelle/neu"_qs), "neu", SourceTime);
        QFile::remove(f.sarvento.copyPath(u"unter/klein"_qs));

        TracedOutcome outcome;
        const QStringList traced{u"openat"_qs, u"write"_qs, u"copy_file_range"_qs, u"fsync"_qs, u"fdatasync"_qs,
                                 u"syncfs"_qs, u"sync"_qs, u"utimensat"_qs};
        const QList<TracedCall> calls = f.sarvento.faults().record(traced, u"ziel-"_qs, &outcome);
        QCOMPARE(outcome.exitCode, 0);

        static const QRegularExpression openedForWriting(
            QStringLiteral("openat\\((\\d+|AT_FDCWD), \"([^\"]*)\", [^)]*(O_WRONLY|O_RDWR|O_TMPFILE)[^)]*\\) = (\\d+)"));
        static const QRegularExpression timeSet(QStringLiteral("utimensat\\((\\d+), (NULL|\"([^\"]*)\"),"));
        const QString sourceSeconds = u"tv_sec="_qs + QString::number(SourceTime.toSecsSinceEpoch()) + u',';
        QHash<int, QString> nameOfFd;   // descriptor -> name it was opened with
        QHash<int, int> lastDataOfFd;   // descriptor -> index of its last data call
        QHash<QString, int> lastDataOfName;
        QList<int> syncs;               // indexes of the sync calls
        int lastSync = -1;
        int lastTime = -1;
        QStringList early;
        // Data written before the start of a sync that has returned is durable.
        const auto durableBefore = [&](int now) {
            int start = -1;
            for (const int sync : std::as_const(syncs)) {
                if (calls.at(sync).finishedBefore <= now)
                    start = std::max(start, sync);
            }
            return start;
        };
        for (int i = 0; i < calls.size(); ++i) {
            const TracedCall &call = calls.at(i);
            if (call.syscall.contains(u"sync"_qs)) {
                syncs << i;
                lastSync = i;
                continue;
            }
            const QRegularExpressionMatch opened = openedForWriting.match(call.line);
            if (opened.hasMatch()) {
                nameOfFd[opened.captured(4).toInt()] = opened.captured(2);
                lastDataOfFd.remove(opened.captured(4).toInt());
                continue;
            }
            const int fd = dataTarget(call);
            if (fd >= 0) {
                // Data written on another thread may return only later.
                const int written = int(std::min<qsizetype>(call.finishedBefore, calls.size())) - 1;
                lastDataOfFd[fd] = written;
                lastDataOfName[nameOfFd.value(fd)] = written;
                continue;
            }
            const QRegularExpressionMatch time = timeSet.match(call.line);
            if (!time.hasMatch() || !call.line.contains(sourceSeconds))
                continue;
            lastTime = i;
            const int data = time.captured(2) == u"NULL"_qs ? lastDataOfFd.value(time.captured(1).toInt(), -1)
                                                             : lastDataOfName.value(time.captured(3), -1);
            if (data >= 0 && durableBefore(i) < data)
                early << call.line.left(120);
        }
        QVERIFY(lastTime > 0);
        QVERIFY2(lastSync > lastTime, "no sync after the last copy time");
        QVERIFY2(early.isEmpty(), qPrintable(u"time before sync:\n"_qs + early.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestInjectedErrors)
#include "tst_InjectedErrors.moc"
