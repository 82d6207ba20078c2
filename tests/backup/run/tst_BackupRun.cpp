// Whole backup runs on real temporary trees: return codes, statistics in the profile file, report page and file.
#include "BackupRun.h"
#include "ProgressModel.h"
#include "ReportFile.h"
#include "RunSystem.h"

#include "FakeClock.h"
#include "FakeFileDialogService.h"
#include "RecordingMessageService.h"
#include "TempTree.h"

#include "AppError.h"
#include "BackupProfile.h"
#include "DestinationDrive.h"
#include "ProfileFile.h"
#include "RecordingRunSystem.h"
#include "RecordingSound.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <thread>

using namespace backup::engine;
using namespace backup::profile;
using namespace backup::run;
using namespace platform;
using namespace shared;

namespace {

// A profile file as an older version of the program may have left it: an
// unknown key and a legacy key that a run must not touch.
const QByteArray ProfileText = "[Options]\r\n"
                               "BackupDir=/x\r\n"
                               "ChkSaveBericht=1\r\n"
                               "Unbekannt=bleibt\r\n"
                               "[Info]\r\n"
                               "LblLastDate=keine\r\n"
                               "LblCount=41\r\n"
                               "[Backup]\r\n"
                               "0=/y|*.*||Ja|\r\n";

// Only the order of these two times matters: NewTime is nine days after OldTime.
const QDateTime OldTime(QDate(2024, 5, 1), QTime(12, 0));
const QDateTime NewTime(QDate(2024, 5, 10), QTime(12, 0));

// Sets the modification time of an existing file.
void setModified(const QString &path, const QDateTime &time)
{
    // setFileTime needs an open file; a failing QVERIFY here returns from this helper only, but
    // the test is still marked failed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Each test builds its own fixture: a temporary tree holding the profile file, a fake clock,
// recording services and a run wired to them.
struct Fixture
{
    TempTree tree;
    FakeClock clock;
    RecordingMessageService messages;
    FakeFileDialogService dialogs;
    RecordingRunSystem system;
    RecordingSound sound;
    DestinationDrive drive;
    // Members are built in the order declared, so the clock, services and drive exist before run
    // takes them in its constructor.
    BackupRun run{{clock, messages, &dialogs, system, &sound, drive}};
    // The start date 2024-05-17 is the date the dated folders and report names in these tests
    // carry.
    BackupProfile profile = BackupProfile::startValues(QDate(2024, 5, 17));
    QString profName;

    Fixture()
    {
        profile.destination = tree.filePath(u"ziel/"_qs);
        // No report page unless a test asks for one.
        profile.showReport = ReportChoice::Never;
        // As loaded from ProfileText.
        profile.runCount = u"41"_qs;
        // profName is the file the run reads the count from and writes the statistics to.
        profName = tree.writeFile(u"Woche.kvx"_qs, ProfileText);
    }

    // The run count, in the profile and in its file, where the run reads it.
    void setCount(const QString &count)
    {
        profile.runCount = count;
        QByteArray text = ProfileText;
        // ProfileText is copied first, so replace changes only the copy and the other tests still
        // compare against the unchanged text.
        tree.writeFile(u"Woche.kvx"_qs, text.replace("LblCount=41", "LblCount=" + count.toUtf8()));
    }

    QString addEntry(const QString &folder, const QString &selection = u"*.*"_qs)
    {
        const QString path = tree.filePath(folder) + u"/"_qs;
        // Mask "*.*" takes every file; the returned path keeps its final "/", as the
        // missing-source lines quote it.
        profile.entries.append(BackupEntry{path, selection, QString(), u"Ja"_qs, QString()});
        return path;
    }
    QString destinationOf(const QString &relative) const
    {
        // The destination mirrors each source's absolute path: /tmp/t/q/a.txt goes to the
        // destination plus tmp/t/q/a.txt.
        return profile.destination + tree.filePath(relative).mid(1);
    }
    // Writes a file at the destination of a source file.
    void writeCopy(const QString &relativeSource, const QByteArray &contents, const QDateTime &modified = {})
    {
        // writeFile takes a path relative to the tree, so the tree prefix and its "/" are cut off.
        const QString path = tree.writeFile(destinationOf(relativeSource).mid(tree.path().size() + 1), contents);
        // Without a time the copy keeps the one it was written with.
        if (modified.isValid())
            setModified(path, modified);
    }
};

} // namespace

class TestBackupRun final : public QObject
{
    Q_OBJECT
private slots:
    // Registration lets QSignalSpy store the ProgressModel pointer that progressStarted carries.
    void initTestCase() { qRegisterMetaType<ProgressModel *>(); }

    void cleanRunCopiesCountsAndReports()
    {
        Fixture f;
        // 1536 bytes with no copy: a new file, shown as "1 KB" because sizes read as whole KB
        // rounded down.
        f.tree.writeFile(u"quelle/a.txt"_qs, QByteArray(1536, 'a'));
        // b.txt is newer than its old copy, so it is updated; its 512 bytes read as "0 KB".
        setModified(f.tree.writeFile(u"quelle/unter/b.txt"_qs, QByteArray(512, 'b')), NewTime);
        // gleich.txt matches its copy in size and time, so it is neither copied nor counted; the
        // total is 1536 + 512 = 2048 bytes, "2 KB".
        setModified(f.tree.writeFile(u"quelle/gleich.txt"_qs, QByteArray(40960, 'c')), OldTime);
        f.addEntry(u"quelle"_qs);
        // b has an older copy, gleich an up-to-date one.
        f.writeCopy(u"quelle/unter/b.txt"_qs, "alt", OldTime);
        f.writeCopy(u"quelle/gleich.txt"_qs, QByteArray(40960, 'c'), OldTime);
        f.profile.showReport = ReportChoice::Always;
        QSignalSpy page(&f.run, &BackupRun::reportPageRequested);
        QSignalSpy started(&f.run, &BackupRun::progressStarted);
        QSignalSpy finished(&f.run, &BackupRun::progressFinished);
        // Three displayed updates at two seconds each make the duration 00:06 and move the end
        // time from 08:05:33 to 08:05:39.
        connect(&f.run, &BackupRun::progressStarted, this, [&f](ProgressModel *model, bool) {
            // Every displayed update takes two seconds of copying.
            model->setUpdateHook([&f] { f.clock.advanceSeconds(2); });
        });

        f.run.runBackup(f.profile, f.profName);

        QCOMPARE(f.run.returnCode(), int(RunReturnCode::Ok));
        QCOMPARE(QFile(f.destinationOf(u"quelle/a.txt"_qs)).size(), 1536);
        QCOMPARE(QFile(f.destinationOf(u"quelle/unter/b.txt"_qs)).size(), 512);
        const BackupReport &r = f.run.report();
        QCOMPARE(r.LblFileNew, u"1"_qs);
        QCOMPARE(r.LblSizeNew, u"1 KB"_qs);
        QCOMPARE(r.LblFileUpdated, u"1"_qs);
        QCOMPARE(r.LblSizeUpdated, u"0 KB"_qs);
        QCOMPARE(r.LblFileAll, u"2"_qs);
        QCOMPARE(r.LblSizeAll, u"2 KB"_qs);
        QCOMPARE(r.LblFileFail, u"0"_qs);
        QCOMPARE(r.LblDauer, u"00:06"_qs);
        QCOMPARE(r.LblSpeed, u"0 KB/s"_qs); // 2 KB in 6 s
        QCOMPARE(r.EdtFilesError, QStringList());
        QCOMPARE(r.EdtFilesOK.size(), 2);
        QCOMPARE(r.ProfName, f.profName);
        // The start is the fake clock's time when copying began, before any hook moved it.
        QCOMPARE(r.CopyStartTime, DateTime::encode(2024, 5, 17, 8, 5, 33));
        QCOMPARE(r.CopyEndTime.date(), QDate(2024, 5, 17));
        QCOMPARE(r.CopyEndTime.time(), QTime(8, 5, 39));
        QCOMPARE(started.size(), 1);
        // true: the progress display is shown.
        QCOMPARE(started.at(0).at(1).toBool(), true);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(page.size(), 1);
        // The run blocks the system with its reason text while copying and unblocks at the end;
        // without shutdownAfterRun no power-off follows.
        QCOMPARE(f.system.calls, (QStringList{u"block Es wird eine Sicherung durchgeführt."_qs, u"unblock"_qs}));
        QVERIFY(f.messages.requests().isEmpty());
        QVERIFY(!f.run.backupInProgress());

        // The statistics and nothing else changed in the profile file.
        QByteArray expected = ProfileText;
        // Only the two statistics keys change; the unknown key, the legacy key and the CR LF line
        // ends stay.
        expected.replace("LblLastDate=keine", "LblLastDate=17.05.2024 08:05:39");
        expected.replace("LblCount=41", "LblCount=42");
        QCOMPARE(f.tree.readFile(u"Woche.kvx"_qs), expected);
        // The profile in memory gets the same statistics as its file.
        QCOMPARE(f.profile.runCount, u"42"_qs);
        QCOMPARE(f.profile.lastRunText, u"17.05.2024 08:05:39"_qs);
    }

    void speedAndDuration_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<double>("secondsPerUpdate");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("speed");
        // 0.9 s reads as 00:00, and with no whole second the speed shows 0 KB/s.
        QTest::newRow("under a second") << 1024 * 1024 << 0.9 << u"00:00"_qs << u"0 KB/s"_qs;
        // 1024 KB in 4 s gives 256 KB/s.
        QTest::newRow("one MB in 4 s") << 1024 * 1024 << 4.0 << u"00:04"_qs << u"256 KB/s"_qs;
        // 3725 s is 1 h 2 min 5 s, so an hour field appears; 3072 KB over 3725 s is under 1 KB/s.
        QTest::newRow("long copy") << 3 * 1024 * 1024 << 3725.0 << u"1:02:05"_qs << u"0 KB/s"_qs;
    }
    void speedAndDuration()
    {
        QFETCH(int, bytes);
        QFETCH(double, secondsPerUpdate);
        QFETCH(QString, duration);
        QFETCH(QString, speed);
        Fixture f;
        f.tree.writeFile(u"q/gross.bin"_qs, QByteArray(bytes, 'g'));
        f.addEntry(u"q"_qs);
        connect(&f.run, &BackupRun::progressStarted, this, [&](ProgressModel *model, bool) {
            model->setUpdateHook([&] { f.clock.advanceSeconds(secondsPerUpdate); });
        });
        f.run.runBackup(f.profile, f.profName);
        QCOMPARE(f.run.report().LblDauer, duration);
        QCOMPARE(f.run.report().LblSpeed, speed);
    }

    void failedCopiesAndMissingSources()
    {
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.tree.writeFile(u"q/b.txt"_qs, "b");
        f.tree.writeFile(u"q/c.txt"_qs, "c");
        f.addEntry(u"q"_qs);
        const QString missing1 = f.addEntry(u"fehlt1"_qs);
        const QString missing2 = f.addEntry(u"fehlt2"_qs);
        const QString missing3 = f.addEntry(u"fehlt3"_qs);
        // A folder where a copy should go makes that copy fail, also for root.
        f.writeCopy(u"q/a.txt/x"_qs, "x");
        f.writeCopy(u"q/c.txt/x"_qs, "x");
        f.profile.showReport = ReportChoice::OnErrors;
        QSignalSpy page(&f.run, &BackupRun::reportPageRequested);

        f.run.runBackup(f.profile, f.profName);

        QCOMPARE(f.run.returnCode(), int(RunReturnCode::Errors));
        const BackupReport &r = f.run.report();
        // LblFileFail counts the two failed copies, not the three missing sources.
        QCOMPARE(r.LblFileFail, u"2"_qs);
        QCOMPARE(r.LblFileNew, u"1"_qs);
        // Two error lines, then a blank line, the heading and the three missing folders: 7 lines.
        QCOMPARE(r.EdtFilesError.size(), 7);
        QVERIFY2(r.EdtFilesError.at(0).startsWith(f.tree.filePath(u"q/a.txt - "_qs)), qPrintable(r.EdtFilesError.at(0)));
        QVERIFY2(r.EdtFilesError.at(1).startsWith(f.tree.filePath(u"q/c.txt - "_qs)), qPrintable(r.EdtFilesError.at(1)));
        QCOMPARE(r.EdtFilesError.mid(2),
                 (QStringList{QString(), u"Ungültige Quellverzeichnisse:"_qs, missing1, missing2, missing3}));
        // OnErrors with errors asks for the page once.
        QCOMPARE(page.size(), 1);
    }

    void onlyMissingSources()
    {
        Fixture f;
        const QString missing = f.addEntry(u"fehlt"_qs);
        f.run.runBackup(f.profile, f.profName);
        // Missing sources alone still give Errors; with no failed copy the list starts directly
        // with the heading.
        QCOMPARE(f.run.returnCode(), int(RunReturnCode::Errors));
        QCOMPARE(f.run.report().LblFileFail, u"0"_qs);
        QCOMPARE(f.run.report().EdtFilesError, (QStringList{u"Ungültige Quellverzeichnisse:"_qs, missing}));
        // The run still counts: the count goes from 41 to 42.
        QCOMPARE(f.profile.runCount, u"42"_qs);
    }

    void missingDriveChangesNothing()
    {
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        // A destination below a folder that does not exist.
        f.profile.destination = u"/mnt/sarvento-nicht-eingesteckt/Sicherung/"_qs;
        // The one error message needs an answer scripted in advance.
        f.messages.setNextAnswer(MessageButton::Ok);
        QSignalSpy started(&f.run, &BackupRun::progressStarted);
        f.run.runBackup(f.profile, f.profName);
        QCOMPARE(f.run.returnCode(), int(RunReturnCode::DriveMissing));
        QCOMPARE(f.messages.requests().size(), 1);
        QCOMPARE(f.messages.last().heading, u"Ziellaufwerk nicht vorhanden"_qs);
        QCOMPARE(f.messages.last().text, u"Das Ziellaufwerk /mnt/sarvento-nicht-eingesteckt ist nicht vorhanden."_qs);
        // The run stops before the progress display, blocks nothing and leaves the profile file
        // byte for byte.
        QCOMPARE(started.size(), 0);
        QVERIFY(f.system.calls.isEmpty());
        QCOMPARE(f.tree.readFile(u"Woche.kvx"_qs), ProfileText);
    }

    // A relative destination would land in whatever folder the program was
    // started from: the window's run refuses it before anything happens.
    void relativeDestinationChangesNothing()
    {
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        // The double slash stays in the message and in the profile: the run does not rewrite the
        // destination.
        f.profile.destination = u"Sicherung//"_qs;
        f.messages.setNextAnswer(MessageButton::Ok);
        QSignalSpy started(&f.run, &BackupRun::progressStarted);
        f.run.runBackup(f.profile, f.profName);
        QCOMPARE(f.run.returnCode(), int(RunReturnCode::ProfileNotFound));
        QCOMPARE(f.messages.requests().size(), 1);
        QCOMPARE(f.messages.last().heading, u"Zielverzeichnis ungültig"_qs);
        QVERIFY2(f.messages.last().text.startsWith(u"Das Zielverzeichnis \"Sicherung//\" ist kein absoluter Pfad."_qs),
                 qPrintable(f.messages.last().text));
        QCOMPARE(started.size(), 0);
        QCOMPARE(f.profile.destination, u"Sicherung//"_qs);
        QCOMPARE(f.tree.readFile(u"Woche.kvx"_qs), ProfileText);
    }

    void nothingToDo_data()
    {
        QTest::addColumn<bool>("withEntry");
        QTest::addColumn<bool>("dialogCancelled");
        // No entries at all, or an empty destination whose folder dialog is cancelled: the run
        // ends at once with Ok and no message.
        QTest::newRow("no entries") << false << false;
        QTest::newRow("no destination, dialog cancelled") << true << true;
    }
    void nothingToDo()
    {
        QFETCH(bool, withEntry);
        QFETCH(bool, dialogCancelled);
        Fixture f;
        if (withEntry)
            f.addEntry(u"q"_qs);
        if (dialogCancelled) {
            f.profile.destination.clear();
            f.dialogs.setNextResult(QString());
        }
        QSignalSpy started(&f.run, &BackupRun::progressStarted);
        f.run.runBackup(f.profile, f.profName);
        QCOMPARE(started.size(), 0);
        QCOMPARE(f.run.returnCode(), int(RunReturnCode::Ok));
        QVERIFY(f.messages.requests().isEmpty());
        QCOMPARE(f.tree.readFile(u"Woche.kvx"_qs), ProfileText);
    }

    void emptyDestinationWithoutDialogsFailsTheRun()
    {
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        f.profile.destination.clear();
        // No dialog service, so nothing can ask for a folder: the empty destination ends in an
        // error message and DriveMissing.
        BackupRun unattended{{f.clock, f.messages, nullptr, f.system, &f.sound, f.drive}};
        f.messages.setNextAnswer(MessageButton::Ok);
        QSignalSpy started(&unattended, &BackupRun::progressStarted);
        unattended.runBackup(f.profile, f.profName);
        QCOMPARE(started.size(), 0);
        QCOMPARE(unattended.returnCode(), int(RunReturnCode::DriveMissing));
        QCOMPARE(f.messages.requests().size(), 1);
        QCOMPARE(f.messages.requests().at(0).heading, u"Kein Zielverzeichnis"_qs);
        QCOMPARE(f.messages.requests().at(0).kind, MessageKind::Error);
        QCOMPARE(f.tree.readFile(u"Woche.kvx"_qs), ProfileText);
    }

    void emptyDestinationTakesTheChosenFolder()
    {
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        f.profile.destination.clear();
        // The chosen folder becomes the profile's destination and the run copies into it.
        f.dialogs.setNextResult(f.tree.filePath(u"gewählt/"_qs));
        QSignalSpy chosen(&f.run, &BackupRun::destinationChosen);
        f.run.runBackup(f.profile, f.profName);
        // The destination-folder command's dialog, started at the (empty) destination text.
        QCOMPARE(f.dialogs.calls().size(), 1);
        QCOMPARE(f.dialogs.calls().at(0).kind, FakeFileDialogService::Folder);
        QCOMPARE(f.dialogs.calls().at(0).title, u"Verzeichnis wählen"_qs);
        QCOMPARE(f.dialogs.calls().at(0).folder, QString());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(f.profile.destination, f.tree.filePath(u"gewählt/"_qs));
        QVERIFY(QFile::exists(f.profile.destination + f.tree.filePath(u"q/a.txt"_qs).mid(1)));
    }

    // Errors that escape the run reach the caller, after the block reason is
    // cleared and the progress display is gone, and leave return code 4.
    void errorsEscapeAfterCleanup_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("statisticsWritten");
        QTest::addColumn<bool>("copyPhaseRan");
        // mask: "[" is rejected before copying, so no statistics and no copy phase.
        QTest::newRow("invalid exclusion mask") << u"mask"_qs << u"'[' ist eine ungültige Maske für ("_qs << false
                                                << false;
        // count: "viele" is read only when the statistics are due after copying, so the copy phase
        // ran but nothing was written.
        QTest::newRow("run count no integer") << u"count"_qs << u"'viele' ist kein gültiger Integerwert"_qs << false
                                              << true;
        // report: the statistics are written first, then the report file fails in a folder that
        // does not exist; %1 is filled in with its path below.
        QTest::newRow("report folder missing") << u"report"_qs << u"Datei \"%1\" kann nicht erstellt werden. "_qs
                                               << true << true;
    }
    void errorsEscapeAfterCleanup()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, statisticsWritten);
        QFETCH(bool, copyPhaseRan);
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        // Shutdown and an end sound are switched on so the test can see that both are skipped.
        f.profile.shutdownAfterRun = true;
        f.run.setSoundFile(f.tree.writeFile(u"ende.wav"_qs, "RIFF"));
        QString reportPath;
        if (fault == u"mask")
            f.profile.ignoredFileMasks = {u"["_qs};
        if (fault == u"count")
            f.setCount(u"viele"_qs);
        const QByteArray profileBefore = f.tree.readFile(u"Woche.kvx"_qs);
        if (fault == u"report") {
            f.profile.saveReport = ReportChoice::Always;
            f.profile.openReport = ReportChoice::Always;
            f.profile.setReportInUserFolder(true);
            f.profile.reportFolder = f.tree.filePath(u"gibt-es-nicht"_qs);
            // No update hook moves the clock, so the name built from now() is the one the run
            // uses.
            reportPath = ReportFile::fileName(f.profile.reportFolder, f.clock.now());
            message = message.arg(reportPath);
        }
        QSignalSpy finished(&f.run, &BackupRun::progressFinished);
        try {
            f.run.runBackup(f.profile, f.profName);
            QFAIL("no error");
        } catch (const AppError &error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
        // After an escaped error the return code is Errors.
        QCOMPARE(f.run.returnCode(), int(RunReturnCode::Errors));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!f.run.backupInProgress());
        // The remaining steps are skipped: no sound, no shutdown, nothing opened.
        QCOMPARE(f.system.calls, (QStringList{u"block Es wird eine Sicherung durchgeführt."_qs, u"unblock"_qs}));
        QVERIFY(f.sound.played.isEmpty());
        // The profile file changes only in the report row, where the statistics came before the
        // error.
        QCOMPARE(f.tree.readFile(u"Woche.kvx"_qs) != profileBefore, statisticsWritten);
        // Start and end on the report page are those of the same copy phase:
        // both of this run once it copied, both untouched before that.
        const DateTime expected = copyPhaseRan ? f.clock.now() : DateTime();
        QCOMPARE(f.run.report().CopyStartTime, expected);
        QCOMPARE(f.run.report().CopyEndTime, expected);
    }

    // The run count read as an integer and written back plus one.
    void runCountIncrements_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("next");
        QTest::newRow("ordinary") << u"41"_qs << u"42"_qs;
        QTest::newRow("zero") << u"0"_qs << u"1"_qs;
        // The largest integer stays, so that every later run can still read it.
        QTest::newRow("below the integer limit") << u"2147483646"_qs << u"2147483647"_qs;
        QTest::newRow("at the integer limit") << u"2147483647"_qs << u"2147483647"_qs;
        // A count above the integer limit is written back as the limit.
        QTest::newRow("beyond it, from an older version") << u"2147483648"_qs << u"2147483647"_qs;
    }
    void runCountIncrements()
    {
        QFETCH(QString, count);
        QFETCH(QString, next);
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        f.setCount(count);
        f.run.runBackup(f.profile, f.profName);
        QCOMPARE(f.run.returnCode(), int(RunReturnCode::Ok));
        QCOMPARE(f.profile.runCount, next);
        const QByteArray text = f.tree.readFile(u"Woche.kvx"_qs);
        // The key is matched with CR LF on both sides, so the whole value must be next.
        QVERIFY2(text.contains("\r\nLblCount=" + next.toUtf8() + "\r\n"), text.constData());
    }

    // The report page is asked for by CbxShowProt, never in a run that ends
    // the program; "/F" hides the progress display of the run.
    void reportPageAndProgressDisplay_data()
    {
        QTest::addColumn<int>("showProt");
        QTest::addColumn<bool>("withError");
        QTest::addColumn<bool>("autoClose");
        QTest::addColumn<bool>("hideProgress");
        QTest::addColumn<bool>("pageRequested");
        // never: no page even with an error.
        QTest::newRow("never") << int(ReportChoice::Never) << true << false << false << false;
        QTest::newRow("always, clean run") << int(ReportChoice::Always) << false << false << false << true;
        // OnErrors asks for the page only when the run had errors.
        QTest::newRow("on errors, clean run") << int(ReportChoice::OnErrors) << false << false << false << false;
        QTest::newRow("on errors, with error") << int(ReportChoice::OnErrors) << true << false << false << true;
        // With autoClose no page is asked for, despite Always and an error.
        QTest::newRow("always, program ends after the run") << int(ReportChoice::Always) << true << true << false << false;
        // Hiding the progress still starts the progress model, with false as its second argument,
        // and still asks for the page.
        QTest::newRow("always, progress hidden") << int(ReportChoice::Always) << false << false << true << true;
    }
    void reportPageAndProgressDisplay()
    {
        QFETCH(int, showProt);
        QFETCH(bool, withError);
        QFETCH(bool, autoClose);
        QFETCH(bool, hideProgress);
        QFETCH(bool, pageRequested);
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        if (withError)
            f.addEntry(u"fehlt"_qs);
        f.profile.showReport = ReportChoice(showProt);
        f.run.setAutoClose(autoClose);
        f.run.setHideProgressDialog(hideProgress);
        QSignalSpy page(&f.run, &BackupRun::reportPageRequested);
        QSignalSpy started(&f.run, &BackupRun::progressStarted);
        QSignalSpy enabled(&f.run, &BackupRun::mainWindowEnabled);
        f.run.runBackup(f.profile, f.profName);
        QCOMPARE(page.size(), pageRequested ? 1 : 0);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.at(0).at(1).toBool(), !hideProgress);
        // Disabled while the run shows its progress, enabled again after it.
        QCOMPARE(enabled.size(), 2);
        QCOMPARE(enabled.at(0).at(0).toBool(), false);
        QCOMPARE(enabled.at(1).at(0).toBool(), true);
        QCOMPARE(f.run.returnCode(), withError ? int(RunReturnCode::Errors) : int(RunReturnCode::Ok));
    }

    // A cancelled run is reported as such and counts as no backup.
    void cancelBetweenFiles()
    {
        Fixture f;
        // Shutdown is on so the test can see that a cancelled run does not power off.
        f.profile.shutdownAfterRun = true;
        const QString lastDate = f.profile.lastRunText;
        // Three one-byte files; a is copied, b is not.
        for (const char *name : {"a", "b", "c"})
            f.tree.writeFile(u"q/"_qs + QLatin1String(name), name);
        f.addEntry(u"q"_qs);
        f.profile.createEmptyFolders = true;
        f.tree.makeFolder(u"q/leer"_qs);
        f.profile.saveReport = ReportChoice::Always;
        // The user clicks "Abbrechen" while the first file is shown and answers
        // Ja; the run's thread goes on once the question is answered.
        f.messages.setNextAnswer(MessageButton::Yes);
        connect(&f.run, &BackupRun::progressStarted, this, [](ProgressModel *model, bool) {
            model->setUpdateHook([model] {
                // Only at the first displayed file; later updates pass straight through.
                if (model->displayCount() != 1)
                    return;
                // Posted by name: a slot object would be freed on this thread
                // after the window's thread ran it, unseen by the race check.
                QMetaObject::invokeMethod(model, "BtnCancelClick", Qt::QueuedConnection);
                // The hook holds the run's thread until the queued click was handled and answered
                // Yes; without the wait the run could copy b before the cancel arrives.
                while (!model->CancelRequested())
                    std::this_thread::yield();
            });
        });
        f.run.runBackup(f.profile, f.profName);

        QCOMPARE(f.messages.headings(), QStringList{u"Sicherung abbrechen?"_qs});
        QCOMPARE(f.run.report().LblFileNew, u"1"_qs);
        // The cancel itself counts as one failed file and is the only error line.
        QCOMPARE(f.run.report().LblFileFail, u"1"_qs);
        QCOMPARE(f.run.report().EdtFilesError, QStringList{u"Die Sicherung wurde abgebrochen."_qs});
        QCOMPARE(f.run.returnCode(), int(RunReturnCode::Errors));
        QVERIFY(QFile::exists(f.destinationOf(u"q/a"_qs)));
        QVERIFY(!QFile::exists(f.destinationOf(u"q/b"_qs)));
        // The closing steps still run: empty folders, report file.
        QVERIFY(QFileInfo(f.destinationOf(u"q/leer"_qs)).isDir());
        QFile reportFile(f.run.reportFileName());
        QVERIFY(reportFile.open(QIODevice::ReadOnly));
        // UTF-16 with a byte-order mark.
        const QByteArray reportBytes = reportFile.readAll().mid(2);
        QVERIFY(QString::fromUtf16(reinterpret_cast<const char16_t *>(reportBytes.constData()), reportBytes.size() / 2)
                    .contains(u"Die Sicherung wurde abgebrochen.\r\n"_qs));
        // No statistics, in the profile or its file, and no power-off.
        QCOMPARE(f.profile.runCount, u"41"_qs);
        QCOMPARE(f.profile.lastRunText, lastDate);
        QCOMPARE(f.tree.readFile(u"Woche.kvx"_qs), ProfileText);
        // Blocked and unblocked, but no power-off despite shutdownAfterRun.
        QCOMPARE(f.system.calls, (QStringList{u"block Es wird eine Sicherung durchgeführt."_qs, u"unblock"_qs}));
    }

    void reportFileAndOpening_data()
    {
        QTest::addColumn<int>("save");
        QTest::addColumn<int>("open");
        QTest::addColumn<bool>("withError");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("opened");
        // never: no file even with an error, so nothing to open.
        QTest::newRow("never") << int(ReportChoice::Never) << int(ReportChoice::Always) << true << false << false;
        QTest::newRow("always, opened") << int(ReportChoice::Always) << int(ReportChoice::Always) << false << true << true;
        QTest::newRow("always, not opened") << int(ReportChoice::Always) << int(ReportChoice::Never) << false << true << false;
        // OnErrors after a clean run writes and opens nothing.
        QTest::newRow("on errors, clean run") << int(ReportChoice::OnErrors) << int(ReportChoice::OnErrors) << false << false << false;
        // The missing source makes the run end with errors, so OnErrors writes and opens the file.
        QTest::newRow("on errors, failed copy") << int(ReportChoice::OnErrors) << int(ReportChoice::OnErrors) << true << true << true;
    }
    void reportFileAndOpening()
    {
        QFETCH(int, save);
        QFETCH(int, open);
        QFETCH(bool, withError);
        QFETCH(bool, written);
        QFETCH(bool, opened);
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        if (withError)
            f.addEntry(u"fehlt"_qs);
        f.profile.saveReport = ReportChoice(save);
        f.profile.openReport = ReportChoice(open);
        f.profile.appendDate = true;
        f.profile.reportCopiedFiles = false;
        f.run.runBackup(f.profile, f.profName);

        // With the date option the report lies in the run's dated folder.
        const QString expectedName = f.tree.filePath(u"ziel/2024-05-17/Sicherung 2024-05-17 08-05.TXT"_qs);
        QCOMPARE(QFile::exists(expectedName), written);
        QCOMPARE(f.run.reportFileName(), written ? expectedName : QString());
        // Opening goes through the run system and is recorded as "open " plus the path.
        QCOMPARE(f.system.calls.contains(u"open "_qs + expectedName), opened);
        if (written) {
            QFile file(expectedName);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), ReportFile::encode(f.run.report().BuildReportText()));
            // With reportCopiedFiles off, the copied list holds only the placeholder line.
            QCOMPARE(f.run.report().EdtFilesOK.toList(), QStringList{BackupRun::CopiedFilesNotLogged});
        }
    }

    void endSoundAndShutdown_data()
    {
        QTest::addColumn<QString>("sound"); // relative; empty: none configured
        QTest::addColumn<bool>("played");
        QTest::addColumn<bool>("shutdown");
        // The space in the name checks that the path reaches the player whole.
        QTest::newRow("sound and shutdown") << u"ende mit blank.wav"_qs << true << true;
        QTest::newRow("no sound configured") << QString() << false << false;
        // A configured sound whose file is missing is not played.
        QTest::newRow("sound file missing") << u"fehlt.wav"_qs << false << false;
    }
    void endSoundAndShutdown()
    {
        QFETCH(QString, sound);
        QFETCH(bool, played);
        QFETCH(bool, shutdown);
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        f.profile.shutdownAfterRun = shutdown;
        QString soundPath;
        if (!sound.isEmpty()) {
            soundPath = f.tree.filePath(sound);
            // Only the playable row writes the file; fehlt.wav stays absent.
            if (played)
                f.tree.writeFile(sound, "RIFF....WAVE");
        }
        f.run.setSoundFile(soundPath);
        f.run.runBackup(f.profile, f.profName);
        QCOMPARE(f.sound.played, played ? QStringList{soundPath} : QStringList());
        QCOMPARE(f.system.calls.contains(u"poweroff"_qs), shutdown);
        // The power-off comes last, after the unblock.
        QCOMPARE(f.system.calls.last(), shutdown ? u"poweroff"_qs : u"unblock"_qs);
    }

    // Deleting the destination first: only the run's own (dated) folder goes,
    // and each phase is shown under its own action text.
    void deleteDestinationFirst_data()
    {
        QTest::addColumn<bool>("deleteFirst");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("off") << false
                             << QStringList{u"Ermittlung der zu sichernden Dateien"_qs, u"Kopieren"_qs};
        // With deletion the scan runs twice, before deleting and after it, and copying follows.
        QTest::newRow("on") << true
                            << QStringList{u"Ermittlung der zu sichernden Dateien"_qs, u"Zielverzeichnis löschen"_qs,
                                           u"Ermittlung der zu sichernden Dateien"_qs, u"Kopieren"_qs};
    }
    void deleteDestinationFirst()
    {
        QFETCH(bool, deleteFirst);
        QFETCH(QStringList, actions);
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        f.profile.appendDate = true;
        f.profile.deleteInDestination = deleteFirst;
        // Today's dated folder holds an earlier file; yesterday's holds another.
        f.tree.writeFile(u"ziel/2024-05-17/alt/rest.txt"_qs, "von heute früh");
        f.tree.writeFile(u"ziel/2024-05-16/gestern.txt"_qs, "von gestern");
        QStringList seen;
        // Records the action text at the start and at each change, leaving out repeats, so every
        // phase appears once in order.
        connect(&f.run, &BackupRun::progressStarted, this, [&seen](ProgressModel *model, bool) {
            seen << model->LblAktion;
            connect(model, &ProgressModel::changed, model, [&seen, model] {
                if (seen.last() != model->LblAktion)
                    seen << model->LblAktion;
            });
        });
        f.run.runBackup(f.profile, f.profName);
        QCOMPARE(seen, actions);
        // Only today's folder was emptied; yesterday's is untouched.
        QCOMPARE(f.tree.exists(u"ziel/2024-05-17/alt/rest.txt"_qs), !deleteFirst);
        QVERIFY(f.tree.exists(u"ziel/2024-05-16/gestern.txt"_qs));
        QVERIFY(QFile::exists(f.tree.filePath(u"ziel/2024-05-17/"_qs) + f.tree.filePath(u"q/a.txt"_qs).mid(1)));
        QCOMPARE(f.run.returnCode(), int(RunReturnCode::Ok));
    }

    // With a date appended to a destination without a final "/", the run
    // writes into a sibling of the destination folder; the drive test must
    // look there. Here the destination folder is a mounted disk (fstab and
    // mount table of the test) and the sibling lies on the unmounted root.
    void driveTestLooksAtTheDatedFolder()
    {
        Fixture f;
        const QString stick = f.tree.makeFolder(u"Stick"_qs);
        // The fake fstab and mount table show the stick mounted as vfat, while the root is not
        // listed as mounted.
        const QString fstab = f.tree.writeFile(u"fstab"_qs, "/dev/sdb1 " + stick.toUtf8() + " vfat noauto 0 0\n");
        const QString mountInfo =
            f.tree.writeFile(u"mountinfo"_qs, "40 1 8:17 / " + stick.toUtf8() + " rw - vfat /dev/sdb1 rw\n");
        const DestinationDrive drive(mountInfo, fstab);
        BackupRun run{{f.clock, f.messages, &f.dialogs, f.system, &f.sound, drive}};
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        // No final "/": with appendDate the run's folder is Stick2024-05-17, next to the stick on
        // the root.
        f.profile.destination = stick;
        f.profile.appendDate = true;
        // Messages without a scripted answer get Ok.
        f.messages.setUnscriptedAnswer(MessageButton::Ok);

        run.runBackup(f.profile, f.profName);

        QCOMPARE(run.returnCode(), int(RunReturnCode::DriveMissing));
        QCOMPARE(f.messages.last().text, u"Das Ziellaufwerk / ist nicht vorhanden."_qs);
        // Nothing was created next to the stick.
        QVERIFY(!f.tree.exists(u"Stick2024-05-17"_qs));
        QCOMPARE(f.tree.readFile(u"Woche.kvx"_qs), ProfileText);

        // With the final "/" the dated folder is on the stick and the run goes ahead.
        f.profile.destination = stick + u"/"_qs;
        // A run never resets the return code, so the first run's DriveMissing is cleared by hand
        // before the second.
        run.setReturnCode(RunReturnCode::Ok);
        run.runBackup(f.profile, f.profName);
        QCOMPARE(run.returnCode(), int(RunReturnCode::Ok));
        QVERIFY(f.tree.exists(u"Stick/2024-05-17"_qs));
    }

    // A refused power-off is said, not dropped; the backup itself succeeded.
    void refusedShutdownIsReported()
    {
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        f.profile.shutdownAfterRun = true;
        // The run system refuses the power-off with this reason.
        f.system.powerOffRefusal = u"logind: CanPowerOff = no"_qs;
        f.messages.setNextAnswer(MessageButton::Ok);
        f.run.runBackup(f.profile, f.profName);
        // Only the power-off failed, so the run keeps Ok and the error message gives the reason
        // after "Grund: ".
        QCOMPARE(f.run.returnCode(), int(RunReturnCode::Ok));
        QCOMPARE(f.messages.headings(), QStringList{u"Herunterfahren nicht möglich"_qs});
        QCOMPARE(f.messages.last().text, u"Der Rechner konnte nach der Sicherung nicht heruntergefahren werden. "
                                         "Grund: logind: CanPowerOff = no"_qs);
        QCOMPARE(f.messages.last().kind, MessageKind::Error);
    }

    // Deleting the destination first is refused before anything happens
    // when the folder holds a source, also through a link.
    void deletingADestinationThatHoldsTheSourceIsRefused()
    {
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        // A link to the tree root, so verweis/ holds q through the link.
        QVERIFY(QFile::link(f.tree.path(), f.tree.filePath(u"verweis"_qs)));
        f.profile.destination = f.tree.filePath(u"verweis/"_qs);
        f.profile.deleteInDestination = true;
        f.messages.setNextAnswer(MessageButton::Ok);
        QSignalSpy started(&f.run, &BackupRun::progressStarted);
        f.run.runBackup(f.profile, f.profName);
        // Refused with Errors before the progress display and before the system is blocked; the
        // source stays.
        QCOMPARE(f.run.returnCode(), int(RunReturnCode::Errors));
        QCOMPARE(f.messages.headings(), QStringList{u"Zielverzeichnis wird nicht gelöscht"_qs});
        QCOMPARE(started.size(), 0);
        QVERIFY(f.system.calls.isEmpty());
        QCOMPARE(f.tree.readFile(u"q/a.txt"_qs), "a");
        QCOMPARE(f.tree.readFile(u"Woche.kvx"_qs), ProfileText);
    }

    // The statistics cannot be written (the profile was moved during the
    // run): the report is still complete and says so; the return code is 4.
    void failedStatisticsBecomeAnErrorLine()
    {
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        f.profile.saveReport = ReportChoice::Always;
        // The profile file is moved away, so writing the statistics fails.
        QVERIFY(QFile::rename(f.profName, f.tree.filePath(u"Woche-alt.kvx"_qs)));
        f.run.runBackup(f.profile, f.profName);
        QCOMPARE(f.run.returnCode(), int(RunReturnCode::Errors));
        // The run does not recreate the file under its old name.
        QVERIFY(!QFile::exists(f.profName));
        // The statistics error is a line in the error list, not a failed file.
        QCOMPARE(f.run.report().LblFileFail, u"0"_qs);
        QCOMPARE(f.run.report().EdtFilesError.size(), 1);
        QVERIFY2(f.run.report().EdtFilesError.first().startsWith(u"Die Profildatei \""_qs + f.profName),
                 qPrintable(f.run.report().EdtFilesError.first()));
        // The report file is still written, as saveReport asks.
        QVERIFY(QFileInfo(f.run.reportFileName()).isFile());
    }

    void unsavedProfileWritesNoStatistics()
    {
        Fixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        // An empty profile name: the count rises in memory, but no file is written and the report
        // names no profile.
        f.run.runBackup(f.profile, QString());
        QCOMPARE(f.profile.runCount, u"42"_qs);
        QCOMPARE(f.tree.readFile(u"Woche.kvx"_qs), ProfileText);
        QCOMPARE(f.run.report().ProfName, QString());
    }

    void returnCodeIsNeverReset()
    {
        Fixture f;
        // The first run ends with Errors because of a missing source.
        f.addEntry(u"fehlt"_qs);
        f.run.runBackup(f.profile, f.profName);
        QCOMPARE(f.run.returnCode(), int(RunReturnCode::Errors));
        f.profile.entries.clear();
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.addEntry(u"q"_qs);
        f.run.runBackup(f.profile, f.profName);
        QCOMPARE(f.run.report().EdtFilesError, QStringList());
        // The second run is clean, yet the code from the first stays.
        QCOMPARE(f.run.returnCode(), int(RunReturnCode::Errors));
    }

    void listInvalidSources()
    {
        TempTree tree;
        BackupProfile profile;
        tree.makeFolder(u"da"_qs);
        tree.writeFile(u"datei"_qs, "x");
        // da is a folder, weg and auch-weg/ do not exist, and datei is a file, not a folder.
        for (const QString &name : {u"da"_qs, u"weg"_qs, u"datei"_qs, u"auch-weg/"_qs})
            profile.entries.append(BackupEntry{tree.filePath(name), u"*.*"_qs, {}, u"Ja"_qs, {}});
        // The invalid entries in order, joined by CR LF with none after the last; the valid folder
        // is left out.
        QCOMPARE(BackupRun::ListInvalidSources(profile),
                 tree.filePath(u"weg"_qs) + u"\r\n"_qs + tree.filePath(u"datei"_qs) + u"\r\n"_qs
                     + tree.filePath(u"auch-weg/"_qs));
        profile.entries.clear();
        // No entries give an empty string.
        QCOMPARE(BackupRun::ListInvalidSources(profile), QString());
    }
};

QTEST_GUILESS_MAIN(TestBackupRun)
#include "tst_BackupRun.moc"
