// The preview of a profile on real trees: reasons, folders, deletion, foreseen errors, and agreement with a real run.
#include "BackupPreview.h"
#include "BackupRun.h"
#include "PreviewScan.h"
#include "ProgressModel.h"

#include "FakeClock.h"
#include "FakeFileDialogService.h"
#include "FileTimes.h"
#include "RecordingMessageService.h"
#include "RecordingRunSystem.h"
#include "RecordingSound.h"
#include "StickImage.h"
#include "TempTree.h"

#include "BackupProfile.h"
#include "DestinationDrive.h"

#include <QDirIterator>
#include <QTest>

#include <map>

using namespace backup::engine;
using namespace backup::profile;
using namespace backup::run;

namespace {

// Modification times in seconds for setModified; only their order and the hour added in the FAT
// test matter, with Newer later than Old.
constexpr qint64 Old = 1700000000;
constexpr qint64 Newer = 1700500000;

// Each test builds its own fixture. The clock and drive given to the preview are the same objects
// the real run gets in the first test, so both see the same time and mounts.
struct Fixture
{
    TempTree tree;
    FakeClock clock;
    DestinationDrive drive;
    BackupProfile profile = BackupProfile::startValues(QDate(2024, 5, 17));

    Fixture()
    {
        // The destination ends in "/"; copyOf appends a source's absolute path without its leading
        // "/", so copies land in a mirror of the tree below ziel/.
        profile.destination = tree.filePath(u"ziel/"_qs);
        profile.showReport = ReportChoice::Never;
        profile.saveReport = ReportChoice::Never;
        profile.reportCopiedFiles = true;
    }

    // Appends a source entry for a folder of the tree, with a final "/" and mask "*.*", and
    // returns its path.
    QString addEntry(const QString &folder)
    {
        const QString path = tree.filePath(folder) + u"/"_qs;
        profile.entries.append(BackupEntry{path, u"*.*"_qs, QString(), u"Ja"_qs, QString()});
        return path;
    }

    // The destination path of a source below the tree.
    QString copyOf(const QString &relative) const { return profile.destination + tree.filePath(relative).mid(1); }

    QString writeCopy(const QString &relativeSource, const QByteArray &contents, qint64 modified)
    {
        // writeFile takes a path relative to the tree, so the tree prefix and its "/" are cut off.
        // With the tree at /tmp/t, the copy of quelle/x is /tmp/t/ziel/tmp/t/quelle/x and is
        // written as ziel/tmp/t/quelle/x.
        const QString path = tree.writeFile(copyOf(relativeSource).mid(tree.path().size() + 1), contents);
        setModified(path, modified);
        return path;
    }

    BackupPreview preview(const DestinationDrive *otherDrive = nullptr) const
    {
        // otherDrive replaces the fixture's drive for this one scan; the failure test passes its
        // unplugged drive this way.
        return PreviewScan::make(profile, {clock, otherDrive ? *otherDrive : drive, tree.filePath(u"daten"_qs),
                                           QString()});
    }

    // Every path below the tree with its size and modification time.
    std::map<QString, std::pair<qint64, qint64>> state() const
    {
        // Maps each path to its size and its modification time in nanoseconds, so two snapshots
        // differ on any entry created, removed, resized or rewritten, even within one second:
        // tv_sec 5 and tv_nsec 7 give 5000000007.
        std::map<QString, std::pair<qint64, qint64>> all;
        // Hidden and system entries are included and every subfolder is walked, so no change below
        // the tree escapes the comparison.
        QDirIterator it(tree.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info = it.nextFileInfo();
            all[info.filePath()] = {info.size(), mtimeOf(info.filePath()).tv_sec * 1000000000LL
                                                     + mtimeOf(info.filePath()).tv_nsec};
        }
        return all;
    }
};

// Keeps the preview's order, so comparing with a list also checks the order of listing.
QStringList pathsOf(const BackupPreview &preview, PreviewReason reason)
{
    QStringList paths;
    for (const PreviewFile &file : preview.files) {
        if (file.reason == reason)
            paths.append(file.path);
    }
    return paths;
}

} // namespace

class TestBackupPreview final : public QObject
{
    Q_OBJECT
private slots:
    // New, newer, current and older-source files; the preview lists what
    // the real run then copies, and it changed nothing before.
    void listsWhatTheRunThenCopies()
    {
        Fixture f;
        // These 1500 bytes plus the one byte of b.txt make the expected sizeNew of 1501.
        const QString neu = f.tree.writeFile(u"quelle/neu.txt"_qs, QByteArray(1500, 'n'));
        const QString tief = f.tree.writeFile(u"quelle/unter/tief/b.txt"_qs, "b");
        // "neue Fassung" is 12 bytes, the expected sizeUpdated; the size of the older copy plays
        // no part.
        const QString neuer = f.tree.writeFile(u"quelle/neuer.txt"_qs, "neue Fassung");
        setModified(neuer, Newer);
        f.writeCopy(u"quelle/neuer.txt"_qs, "alt", Old);
        // Same content and time as its copy, so it does not appear among the preview's files at
        // all.
        setModified(f.tree.writeFile(u"quelle/gleich.txt"_qs, "gleich"), Old);
        f.writeCopy(u"quelle/gleich.txt"_qs, "gleich", Old);
        // A copy newer than its source is left alone: neither listed nor copied by the run.
        setModified(f.tree.writeFile(u"quelle/kopie-neuer.txt"_qs, "q"), Old);
        f.writeCopy(u"quelle/kopie-neuer.txt"_qs, "kopie", Newer);
        f.addEntry(u"quelle"_qs);
        const auto before = f.state();

        const BackupPreview preview = f.preview();

        QCOMPARE(f.state(), before);
        QCOMPARE(preview.returnCode, RunReturnCode::Ok);
        QCOMPARE(preview.errors, QStringList());
        QCOMPARE(preview.destination, f.profile.destination);
        QCOMPARE(pathsOf(preview, PreviewReason::New), (QStringList{neu, tief}));
        QCOMPARE(pathsOf(preview, PreviewReason::SourceNewer), QStringList{neuer});
        QCOMPARE(preview.countNew, 2);
        QCOMPARE(preview.sizeNew, 1501);
        QCOMPARE(preview.countUpdated, 1);
        QCOMPARE(preview.sizeUpdated, 12);
        // The copies written above already made the destination's quelle folder, so only unter and
        // unter/tief are new, parent first.
        QCOMPARE(preview.newFolders,
                 (QStringList{f.copyOf(u"quelle/unter"_qs), f.copyOf(u"quelle/unter/tief"_qs)}));

        RecordingMessageService messages;
        FakeFileDialogService dialogs;
        RecordingRunSystem system;
        // Same clock and drive as the preview; the null argument sits where tst_BackupRun passes
        // its sound.
        BackupRun run{{f.clock, messages, &dialogs, system, nullptr, f.drive}};
        // With an empty profile name the run writes no statistics into any profile file.
        run.runBackup(f.profile, QString());
        QCOMPARE(run.returnCode(), int(RunReturnCode::Ok));
        QStringList previewed;
        for (const PreviewFile &file : preview.files)
            previewed.append(file.path);
        QStringList copied = run.report().EdtFilesOK.toList();
        // Both lists are sorted, since the run's copy order need not match the preview's.
        previewed.sort();
        copied.sort();
        QCOMPARE(copied, previewed);
        for (const QString &folder : preview.newFolders)
            QVERIFY(QFileInfo(folder).isDir());
        // Right after the run nothing is left to do.
        const BackupPreview after = f.preview();
        QVERIFY(after.files.empty());
        QCOMPARE(after.newFolders, QStringList());
    }

    // The checks before anything runs stop the preview where they stop the run.
    void foreseesWhatStopsOrFailsTheRun_data()
    {
        // Each row names a setup, the expected return code as an int and the start of the first
        // error; in tst_BackupRun the same kinds of case end with DriveMissing, ProfileNotFound
        // for a relative destination and Errors for the refused deletion.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("returnCode");
        QTest::addColumn<QString>("errorStart");
        QTest::newRow("no entries") << u"keine Einträge"_qs << 1 << u"Das Profil enthält keine"_qs;
        QTest::newRow("no destination") << u"kein Ziel"_qs << 3 << u"Im Profil ist kein Zielverzeichnis"_qs;
        QTest::newRow("relative destination") << u"relatives Ziel"_qs << 1 << u"Das Zielverzeichnis \"ziel/\""_qs;
        QTest::newRow("drive missing") << u"Laufwerk fehlt"_qs << 3 << u"Das Ziellaufwerk "_qs;
        QTest::newRow("source folder missing") << u"Quelle fehlt"_qs << 4 << u"Das Quellverzeichnis "_qs;
        QTest::newRow("deletion of a protected folder") << u"Löschen verboten"_qs << 4
                                                        << u"Das Zielverzeichnis "_qs;
    }

    void foreseesWhatStopsOrFailsTheRun()
    {
        QFETCH(QString, fault);
        QFETCH(int, returnCode);
        QFETCH(QString, errorStart);
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        f.addEntry(u"quelle"_qs);
        // The fake fstab lists the stick folder as a vfat device while the fake mount table has
        // only the root mounted, so a drive built from these two files sees the stick as
        // unplugged.
        const QString stick = f.tree.makeFolder(u"Stick"_qs);
        const QString fstab = f.tree.writeFile(u"fstab"_qs, "/dev/sdb1 " + stick.toUtf8() + " vfat noauto 0 0\n");
        const QString mountInfo = f.tree.writeFile(u"mountinfo"_qs, "40 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
        const DestinationDrive unplugged(mountInfo, fstab);
        if (fault == u"keine Einträge")
            f.profile.entries.clear();
        else if (fault == u"kein Ziel")
            f.profile.destination.clear();
        else if (fault == u"relatives Ziel")
            f.profile.destination = u"ziel/"_qs;
        else if (fault == u"Laufwerk fehlt")
            f.profile.destination = stick + u"/"_qs;
        else if (fault == u"Quelle fehlt")
            f.addEntry(u"fehlt"_qs);
        else if (fault == u"Löschen verboten") {
            // The destination is the source folder itself, so deleting it first would remove the
            // files to back up.
            f.profile.destination = f.tree.filePath(u"quelle/"_qs);
            f.profile.deleteInDestination = true;
        }
        const auto before = f.state();

        // Only the missing-drive row swaps in the unplugged drive.
        const BackupPreview preview = f.preview(fault == u"Laufwerk fehlt" ? &unplugged : nullptr);

        QCOMPARE(int(preview.returnCode), returnCode);
        QVERIFY(!preview.errors.isEmpty());
        QVERIFY2(preview.errors.first().startsWith(errorStart), qPrintable(preview.errors.first()));
        QCOMPARE(f.state(), before);
    }

    // The deletion is counted, every file is then new, and the dated folder is the run's.
    void countsTheDeletionOfADatedDestination()
    {
        Fixture f;
        f.profile.appendDate = true;
        f.profile.deleteInDestination = true;
        f.tree.writeFile(u"quelle/a.txt"_qs, "aaaa");
        f.addEntry(u"quelle"_qs);
        // With appendDate the run writes below the destination plus the profile's start date and
        // "/".
        const QString dated = f.profile.destination + u"2024-05-17/"_qs;
        f.tree.writeFile(dated.mid(f.tree.path().size() + 1) + u"alt/x.bin"_qs, QByteArray(3000, 'x'));
        f.tree.writeFile(dated.mid(f.tree.path().size() + 1) + u"y.bin"_qs, QByteArray(100, 'y'));
        // An up-to-date, newer copy of a.txt in the dated folder; because that folder is deleted
        // first, a.txt is still listed as new.
        const QString copy = f.tree.writeFile(
            dated.mid(f.tree.path().size() + 1) + f.tree.filePath(u"quelle/a.txt"_qs).mid(1), "aaaa");
        setModified(copy, Newer);

        const BackupPreview preview = f.preview();

        QCOMPARE(preview.returnCode, RunReturnCode::Ok);
        QCOMPARE(preview.destination, dated);
        QVERIFY(preview.deletesDestination);
        // alt/, alt/x.bin, y.bin, and the copy with its folders below the dated one.
        const int copyFolders = int(f.tree.filePath(u"quelle"_qs).count(u'/'));
        QCOMPARE(preview.deleted.entries, 3 + copyFolders + 1);
        // 3000 + 100 + 4 bytes of the old copy; folders add no bytes.
        QCOMPARE(preview.deleted.bytes, 3104);
        QCOMPARE(pathsOf(preview, PreviewReason::New), QStringList{f.tree.filePath(u"quelle/a.txt"_qs)});
        // The dated folder comes back first, followed by the folders leading to the copy of
        // quelle.
        QCOMPARE(preview.newFolders.first(), dated);
        QVERIFY(preview.newFolders.size() == copyFolders + 1);
        // The scan only counted: what it would delete is still there.
        QVERIFY(f.tree.exists(dated.mid(f.tree.path().size() + 1) + u"y.bin"_qs));
    }

    // On FAT a copy of the same size read exactly an hour older is current:
    // listed as such, not counted; another size is a real change.
    void anHourOffOnFatIsListedButNotCounted()
    {
        Fixture f;
        // A FAT image mounted below the tree; where it cannot be mounted the test is skipped.
        StickImage stick(f.tree.path(), StickImage::Format::Fat, 0);
        if (!stick.isMounted())
            QSKIP(qPrintable(stick.skipReason()));
        f.profile.destination = stick.mountPoint() + u"/Sicherung/"_qs;
        const QString same = f.tree.writeFile(u"quelle/gleich.txt"_qs, "gleich");
        const QString other = f.tree.writeFile(u"quelle/anders.txt"_qs, "anders, länger");
        // Both sources are exactly one hour newer than their copies; only anders.txt also differs
        // in size.
        setModified(same, Old + 3600);
        setModified(other, Old + 3600);
        f.writeCopy(u"quelle/gleich.txt"_qs, "gleich", Old);
        f.writeCopy(u"quelle/anders.txt"_qs, "anders", Old);
        f.addEntry(u"quelle"_qs);

        const BackupPreview preview = f.preview();

        QCOMPARE(preview.errors, QStringList());
        // gleich.txt is listed under its own reason and counted in countHourOffset, not in
        // countUpdated.
        QCOMPARE(pathsOf(preview, PreviewReason::HourOffset), QStringList{same});
        QCOMPARE(pathsOf(preview, PreviewReason::SourceNewer), QStringList{other});
        QCOMPARE(preview.countUpdated, 1);
        QCOMPARE(preview.countHourOffset, 1);
    }
};

QTEST_GUILESS_MAIN(TestBackupPreview)
#include "tst_BackupPreview.moc"
