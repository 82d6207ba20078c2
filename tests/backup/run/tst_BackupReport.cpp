// The report text built from the report page, and its file form.
#include "BackupReport.h"
#include "FakeClipboard.h"
#include "FakeFileDialogService.h"
#include "RecordingMessageService.h"
#include "ReportCommands.h"
#include "ReportFile.h"
#include "TempTree.h"

#include "AppError.h"
#include "BackupProfile.h"
#include "LocaleFormat.h"

#include <QFile>
#include <QTest>

using namespace backup::profile;
using namespace backup::run;
using namespace platform;
using namespace shared;

namespace {

// The label fields are text the report copies as it stands; the two times are DateTime values it
// formats itself, 89 seconds apart to match LblDauer 01:29.
BackupReport filledReport()
{
    BackupReport report;
    report.ProfName = u"/home/anna/Woche.kvx"_qs;
    report.CopyStartTime = DateTime::encode(2024, 5, 17, 8, 5, 33);
    report.CopyEndTime = DateTime::encode(2024, 5, 17, 8, 7, 2);
    report.LblFileNew = u"1.200"_qs;
    report.LblSizeNew = u"1 KB"_qs;
    report.LblFileUpdated = u"3"_qs;
    report.LblSizeUpdated = u"0 KB"_qs;
    report.LblFileAll = u"1.203"_qs;
    report.LblSizeAll = u"2 KB"_qs;
    report.LblFileFail = u"1"_qs;
    report.LblDauer = u"01:29"_qs;
    report.LblSpeed = u"0 KB/s"_qs;
    report.EdtFilesError = {u"/home/anna/a.doc - Keine Berechtigung"_qs};
    report.EdtFilesOK = {u"/home/anna/b.doc"_qs, u"/home/anna/c.doc"_qs};
    return report;
}

QStringList reportLines(const BackupReport &report)
{
    // The German locale gives the date form 17.05.2024 that the expected lines use.
    const QString text = report.BuildReportText(LocaleFormat::forLocale("de_DE.UTF-8"));
    // QVERIFY returns from the function it is in, which a function returning QStringList cannot
    // do, so the check runs in a lambda called at once.
    [&] { QVERIFY2(text.endsWith(u"\r\n"_qs), "the last line ends with CR LF too"); }();
    QStringList lines = text.split(u"\r\n"_qs);
    // The text ends in CR LF, so split leaves an empty last element, which is dropped.
    lines.removeLast();
    return lines;
}

} // namespace

class TestBackupReport final : public QObject
{
    Q_OBJECT
private slots:
    void textLineByLine()
    {
        const QStringList expected = {
            u"Sicherungsprofil: /home/anna/Woche.kvx"_qs,
            QString(),
            u"Zusammenfassung:"_qs,
            u"Start: 17.05.2024 08:05:33"_qs,
            u"Ende: 17.05.2024 08:07:02"_qs,
            u"Dauer: 01:29"_qs,
            u"Geschwindigkeit: 0 KB/s"_qs,
            u"Hinzugefügt: 1.200 Datei(en), 1 KB"_qs,
            u"Aktualisiert: 3 Datei(en), 0 KB"_qs,
            u"Summe: 1.203 Datei(en), 2 KB"_qs,
            u"Fehler: 1 Datei(en)"_qs,
            QString(),
            u"Fehler:"_qs,
            u"/home/anna/a.doc - Keine Berechtigung"_qs,
            QString(),
            u"Gesichert:"_qs,
            u"/home/anna/b.doc"_qs,
            u"/home/anna/c.doc"_qs,
        };
        QCOMPARE(reportLines(filledReport()), expected);
    }

    // Before any run the labels are empty and both times are the zero DateTime, shown as a date
    // only; each empty list prints "Keine" under its heading, giving 17 lines.
    void beforeAnyRunShowsEmptyValuesAndTheZeroDate()
    {
        const QStringList lines = reportLines(BackupReport());
        QCOMPARE(lines.at(0), u"Sicherungsprofil: "_qs);
        QCOMPARE(lines.at(3), u"Start: 30.12.1899"_qs);
        QCOMPARE(lines.at(4), u"Ende: 30.12.1899"_qs);
        // The empty count and size leave two spaces and nothing after the comma.
        QCOMPARE(lines.at(7), u"Hinzugefügt:  Datei(en), "_qs);
        QCOMPARE(lines.at(13), u"Keine"_qs);
        QCOMPARE(lines.at(16), u"Keine"_qs);
        QCOMPARE(lines.size(), 17);
    }

    // Exactly midnight prints the date alone; one second later the time appears too.
    void midnightLeavesOutTheTime()
    {
        BackupReport report = filledReport();
        report.CopyStartTime = DateTime::encode(2024, 5, 17);
        report.CopyEndTime = DateTime::encode(2024, 5, 17, 0, 0, 1);
        const QStringList lines = reportLines(report);
        QCOMPARE(lines.at(3), u"Start: 17.05.2024"_qs);
        QCOMPARE(lines.at(4), u"Ende: 17.05.2024 00:00:01"_qs);
    }

    // The lines start with the page's captions, not fixed words, so changing a caption changes the
    // text.
    void captionsOfThePageShapeTheText()
    {
        BackupReport report = filledReport();
        report.CaptionFileNew = u"Neu:"_qs;
        report.HeadingCopied = u"Kopiert:"_qs;
        report.CaptionDauer = u"Zeit:"_qs;
        const QStringList lines = reportLines(report);
        QCOMPARE(lines.at(5), u"Zeit: 01:29"_qs);
        QCOMPARE(lines.at(7), u"Neu: 1.200 Datei(en), 1 KB"_qs);
        QCOMPARE(lines.at(15), u"Kopiert:"_qs);
    }

    // Each row gives a report folder and the full name for 08:07:59; the name keeps only the
    // minute, a missing "/" is added, and without a folder the bare name comes back.
    void fileName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder with slash") << u"/srv/backup/2024-05-17/"_qs
                                           << u"/srv/backup/2024-05-17/Sicherung 2024-05-17 08-07.TXT"_qs;
        QTest::newRow("folder without slash") << u"/srv/reports"_qs << u"/srv/reports/Sicherung 2024-05-17 08-07.TXT"_qs;
        QTest::newRow("no folder") << QString() << u"Sicherung 2024-05-17 08-07.TXT"_qs;
    }
    void fileName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        QCOMPARE(ReportFile::fileName(folder, DateTime::encode(2024, 5, 17, 8, 7, 59)), expected);
    }

    // With the destination chosen the user folder is ignored; with the user folder chosen but
    // empty the destination folder is used instead.
    void folderRule_data()
    {
        QTest::addColumn<bool>("dstPath");
        QTest::addColumn<QString>("userPath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("destination") << true << u"/srv/reports"_qs << u"/srv/backup/2024-05-17/"_qs;
        QTest::newRow("other folder") << false << u"/srv/reports"_qs << u"/srv/reports"_qs;
        QTest::newRow("other folder empty") << false << QString() << u"/srv/backup/2024-05-17/"_qs;
    }
    void folderRule()
    {
        QFETCH(bool, dstPath);
        QFETCH(QString, userPath);
        QFETCH(QString, expected);
        BackupProfile profile;
        // The two flags are set as opposites, so each row has exactly one choice on.
        profile.setReportInDestination(dstPath);
        profile.setReportInUserFolder(!dstPath);
        profile.reportFolder = userPath;
        QCOMPARE(ReportFile::folder(profile, u"/srv/backup/2024-05-17/"_qs), expected);
    }

    void fileIsUtf16LittleEndianWithBom()
    {
        TempTree tree;
        const QString path = tree.filePath(u"Sicherung 2024-05-17 08-07.TXT"_qs);
        ReportFile::write(path, u"Fehler: ä\r\n€\r\n"_qs);
        // The expected bytes are the byte-order mark followed by each UTF-16 code unit of the
        // text, low byte first, CR LF pairs included.
        const QByteArray expected = QByteArray::fromHex("fffe"
                                                        "4600650068006c00650072003a002000e4000d000a00"
                                                        "ac200d000a00");
        QCOMPARE(tree.readFile(u"Sicherung 2024-05-17 08-07.TXT"_qs), expected);
    }

    void fileReplacesAnOlderReportOfTheSameMinute()
    {
        TempTree tree;
        // The old file is larger than the new text, so only a write that truncates passes; writing
        // over the start alone would leave x bytes behind.
        const QString path = tree.writeFile(u"r.TXT"_qs, QByteArray(5000, 'x'));
        ReportFile::write(path, u"kurz\r\n"_qs);
        QCOMPARE(tree.readFile(u"r.TXT"_qs), ReportFile::encode(u"kurz\r\n"_qs));
    }

    void fileInMissingFolderThrowsTheCreationError()
    {
        TempTree tree;
        const QString path = tree.filePath(u"fehlt/Sicherung.TXT"_qs);
        try {
            ReportFile::write(path, u"x\r\n"_qs);
            // Reached only if write returns without throwing.
            QFAIL("no error");
        } catch (const AppError &error) {
            const QString prefix = u"Datei \"%1\" kann nicht erstellt werden. "_qs.arg(path);
            QVERIFY2(error.message().startsWith(prefix), qPrintable(error.message()));
            QVERIFY2(error.message().size() > prefix.size(), "the system's reason follows");
        }
        // The write made no folder on the way.
        QVERIFY(!tree.exists(u"fehlt"_qs));
    }

    void copyCommandPutsTheTextOnTheClipboardAndSaysSo()
    {
        const BackupReport report = filledReport();
        FakeFileDialogService dialogs;
        FakeClipboard clipboard;
        RecordingMessageService messages;
        // The information message needs an answer scripted in advance; Ok is its only button.
        messages.setNextAnswer(MessageButton::Ok);
        ReportCommands(report, dialogs, clipboard, messages).ActCopyBerichtExecute();
        // The clipboard gets the text built with the default locale argument, the same as a plain
        // BuildReportText call.
        QCOMPARE(clipboard.text(), report.BuildReportText());
        QCOMPARE(messages.requests().size(), 1);
        QCOMPARE(messages.last().heading, u"Protokoll kopiert"_qs);
        QCOMPARE(messages.last().kind, MessageKind::Information);
        QCOMPARE(messages.last().buttons, MessageButtons(MessageButton::Ok));
        QCOMPARE(messages.last().text,
                 u"Das Sicherungsprotokoll wurde in die Zwischenablage kopiert und kann nun zum Ausdruck oder zur "
                 u"Weiterverarbeitung in eine andere Anwendung eingefügt werden."_qs);
    }

    void saveCommand_data()
    {
        QTest::addColumn<QString>("chosen");   // relative to the temp folder; empty: cancel
        QTest::addColumn<QString>("written");  // expected file; empty: none
        QTest::newRow("cancel writes nothing") << QString() << QString();
        QTest::newRow("with extension") << u"bericht.txt"_qs << u"bericht.txt"_qs;
        QTest::newRow("no extension gets LOG") << u"bericht"_qs << u"bericht.LOG"_qs;
    }
    void saveCommand()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        TempTree tree;
        const BackupReport report = filledReport();
        FakeFileDialogService dialogs;
        // An empty result is the cancelled dialog; otherwise the dialog returns the chosen path
        // inside the temp folder.
        dialogs.setNextResult(chosen.isEmpty() ? QString() : tree.filePath(chosen));
        FakeClipboard clipboard;
        RecordingMessageService messages;
        const QString path = ReportCommands(report, dialogs, clipboard, messages).ActSaveBerichtExecute();
        QCOMPARE(dialogs.calls().size(), 1);
        QCOMPARE(dialogs.calls().at(0).kind, FakeFileDialogService::Save);
        QCOMPARE(dialogs.calls().at(0).title, u"Protokoll speichern"_qs);
        // The dialog itself adds the suffix, so its replace question covers "bericht.LOG".
        QCOMPARE(dialogs.calls().at(0).defaultSuffix, u"LOG"_qs);
        // Saving shows no message in any row, cancel included.
        QVERIFY(messages.requests().isEmpty());
        if (written.isEmpty()) {
            QVERIFY(path.isEmpty());
            // A cancel returns an empty path and leaves the folder without files.
            QCOMPARE(QDir(tree.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
            return;
        }
        QCOMPARE(path, tree.filePath(written));
        // The file holds the full report text in the encoding ReportFile uses for its own files.
        QCOMPARE(tree.readFile(written), ReportFile::encode(report.BuildReportText()));
    }
};

QTEST_GUILESS_MAIN(TestBackupReport)
#include "tst_BackupReport.moc"
