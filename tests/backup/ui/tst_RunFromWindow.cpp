// A backup started from the main window: the progress window, cancelling it, the report page and its commands.
#include "WindowFixture.h"

#include "ProfileFile.h"
#include "ProgressModel.h"
#include "ProgressSteps.h"
#include "TFrmProgress.h"
#include "TtbxIniFile.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace backup::profile;
using namespace backup::run;
using namespace backup::ui;
using namespace platform;
using namespace shared;

namespace {

// A window with entries on real folders; the clock moves one second per displayed file.
struct RunFixture : WindowFixture
{
    QString source;
    QString destination;

    // Each file holds 2048 bytes; the zero-padded two-digit number (datei00, datei01, …) keeps
    // name order equal to numeric order up to 100 files. extra is appended to the profile's
    // options, e.g. "ChkShutdown=1\n".
    explicit RunFixture(int fileCount, const QByteArray &extra = {})
    {
        for (int i = 0; i < fileCount; ++i)
            tree.writeFile(QStringLiteral("quelle/datei%1.txt").arg(i, 2, 10, QLatin1Char('0')), QByteArray(2048, 'x'));
        source = tree.filePath(QStringLiteral("quelle")) + QStringLiteral("/");
        destination = tree.filePath(QStringLiteral("ziel")) + QStringLiteral("/");
        const QString path = writeProfile(QStringLiteral("Lauf.kvx"), destination, {source}, extra);
        start({QStringLiteral("/P:") + path});
    }

    // Each shown progress update of the run calls `step` with its window, as if the user acted then.
    void onEachUpdate(std::function<void(TFrmProgress &, ProgressModel &)> step)
    {
        // The clock moves before the step runs, so each update observes a later time than the
        // previous one.
        onEachShownUpdate(run, window, [this, step](ProgressModel &model) {
            clock.advanceSeconds(1);
            // The progress window is fetched again on each update rather than cached.
            step(*window.progressWindow(), model);
        });
    }
};

template<class T>
T *in(QWidget &window, const char *name)
{
    T *widget = window.findChild<T *>(QLatin1String(name));
    if (widget == nullptr)
        qFatal("no child %s", name);
    return widget;
}

} // namespace

class TestRunFromWindow final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Sarvento"));
        qRegisterMetaType<ProgressModel *>();
    }

    void cancelAnsweredNeinThenJa()
    {
        // The shutdown option is on so that the system calls below show that a cancelled run leads
        // to no shutdown.
        RunFixture f(6, "ChkShutdown=1\n");
        // Read before the run to prove that a cancelled run writes nothing back to the profile
        // file.
        const QByteArray profileBefore = f.tree.readFile(u"Lauf.kvx"_qs);
        int updates = 0;
        bool checked = false;
        f.onEachUpdate([&](TFrmProgress &progress, ProgressModel &) {
            ++updates;
            // The layout and label checks run once, on the first update only.
            if (!checked) {
                checked = true;
                QVERIFY(progress.isVisible());
                QVERIFY(!f.window.isEnabled());
                QVERIFY(!f.window.mayEndSession());
                // 1 of 6 is 16.67 %, shown truncated as 16.
                QCOMPARE(in<QLabel>(progress, "LblNr")->text(), u"1 von 6 (16%)"_qs);
                QCOMPARE(in<QLabel>(progress, "LblAktion")->text(), u"Kopieren"_qs);
                QCOMPARE(progress.findChild<QLabel *>(u"LblDestinationPath"_qs)->toolTip(), f.destination);
                // Equal halves and the button in the middle.
                const int left = in<QWidget>(progress, "PnlLeftHalf")->width();
                const int right = in<QWidget>(progress, "PnlRightHalf")->width();
                // One pixel of slack, as an odd total width cannot be split into equal halves.
                QVERIFY2(qAbs(left - right) <= 1, qPrintable(u"%1 %2"_qs.arg(left).arg(right)));
                auto *cancel = in<QPushButton>(progress, "BtnCancel");
                const int gapLeft = cancel->x();
                const int gapRight = cancel->parentWidget()->width() - cancel->geometry().right();
                QVERIFY(qAbs(gapLeft - gapRight) <= 2);
                // Escape presses Abbrechen: answered Nein, the run goes on.
                QTest::keyClick(&progress, Qt::Key_Escape);
            } else if (updates == 3) {
                // The third update cancels by mouse; this question gets the second scripted
                // answer, Yes.
                QTest::mouseClick(in<QPushButton>(progress, "BtnCancel"), Qt::LeftButton);
            }
        });
        // Answers are consumed in order: No for the Escape on the first update, Yes for the click
        // on the third.
        f.messages.setNextAnswer(MessageButton::No);
        f.messages.setNextAnswer(MessageButton::Yes);
        f.action("ActEditExecute")->trigger();

        QCOMPARE(f.messages.headings(), (QStringList{u"Sicherung abbrechen?"_qs, u"Sicherung abbrechen?"_qs}));
        QCOMPARE(f.messages.last().text, u"Soll der Sicherungsvorgang wirklich abgebrochen werden?"_qs);
        // Exactly 3: once cancellation is confirmed no further update is shown.
        QCOMPARE(updates, 3);
        QVERIFY(f.window.progressWindow() == nullptr);
        QVERIFY(f.window.isEnabled());
        QVERIFY(f.window.mayEndSession());
        // Stopped before the fourth file; the run still finished its report.
        const QStringList copied = QDir(f.destination + f.source.mid(1)).entryList(QDir::Files);
        QCOMPARE(copied.size(), 3);
        QCOMPARE(f.window.page(), int(TFrmMain::PageProtokoll));
        QCOMPARE(in<QLabel>(f.window, "LblFileNew")->text(), u"3"_qs);
        // Reported as cancelled, not counted, and the machine stays on.
        QCOMPARE(in<QLabel>(f.window, "LblFileFail")->text(), u"1"_qs);
        QCOMPARE(in<QPlainTextEdit>(f.window, "EdtFilesError")->toPlainText(), u"Die Sicherung wurde abgebrochen."_qs);
        QCOMPARE(in<QLabel>(f.window, "LblCount")->text(), u"0"_qs);
        QCOMPARE(in<QLabel>(f.window, "LblLastDate")->text(), u"keine"_qs);
        QCOMPARE(f.tree.readFile(u"Lauf.kvx"_qs), profileBefore);
        // Code 4 is also what a finished run with an invalid source yields, so it does not single
        // out a cancellation.
        QCOMPARE(f.run.returnCode(), 4);
        // The run blocks session end with its reason at the start and unblocks at the end; no
        // shutdown call follows despite ChkShutdown=1.
        QCOMPARE(f.system.calls, (QStringList{u"block Es wird eine Sicherung durchgeführt."_qs, u"unblock"_qs}));
        // The progress window's placement is kept.
        QVERIFY(TtbxIniFile(f.settingsFile).ValueExists(u"FrmProgress"_qs, u"Width"_qs));
    }

    // The window answers while the destination is deleted: it shows the
    // phase with its count, and "Abbrechen" stops the deletion where it is.
    void cancelWhileTheDestinationIsDeleted()
    {
        RunFixture f(1, "ChkDeleteDestination=1\n");
        // 20000 files spread over 40 folders (i / 500 gives 0 to 39), enough for progress changes
        // to arrive while the deletion is still going.
        for (int i = 0; i < 20000; ++i)
            f.tree.writeFile(u"ziel/alt/%1/datei%2.txt"_qs.arg(i / 500).arg(i), "x");
        QString countShown;
        // Listens to every model change rather than to shown updates, so it can act on the first
        // change of the delete phase that already carries a count.
        QObject::connect(&f.run, &BackupRun::progressStarted, &f.window, [&](ProgressModel *model, bool) {
            QObject::connect(model, &ProgressModel::changed, &f.window, [&, model] {
                TFrmProgress *progress = f.window.progressWindow();
                // A non-empty countShown makes the click happen only once; the progress window may
                // not exist yet at early changes.
                if (!countShown.isEmpty() || progress == nullptr || model->LblAktion != ProgressModel::ActionDelete
                    || model->LblNr.isEmpty())
                    return;
                QCOMPARE(in<QLabel>(*progress, "LblAktion")->text(), u"Zielverzeichnis löschen"_qs);
                countShown = in<QLabel>(*progress, "LblNr")->text();
                // The click raises the cancel question, answered by the single Yes scripted below.
                QTest::mouseClick(in<QPushButton>(*progress, "BtnCancel"), Qt::LeftButton);
            });
        });
        f.messages.setNextAnswer(MessageButton::Yes);
        f.action("ActEditExecute")->trigger();

        QVERIFY2(countShown.endsWith(u" gelöscht"_qs), qPrintable(countShown));
        QCOMPARE(f.messages.headings(), QStringList{u"Sicherung abbrechen?"_qs});
        QCOMPARE(in<QPlainTextEdit>(f.window, "EdtFilesError")->toPlainText(), u"Die Sicherung wurde abgebrochen."_qs);
        QCOMPARE(f.run.returnCode(), 4);
        QVERIFY(f.window.isEnabled());
        // Stopped where it stood: old files stay, and nothing was copied.
        QVERIFY(f.tree.exists(u"ziel/alt"_qs));
        QVERIFY(!QFileInfo::exists(f.destination + f.source.mid(1)));
    }

    void reportPageAfterARunWithErrors()
    {
        RunFixture f(2);
        // An empty step still moves the clock one second per update.
        f.onEachUpdate([](TFrmProgress &, ProgressModel &) {});
        // A second entry whose folder does not exist.
        const QString missing = f.tree.filePath(u"fehlt"_qs) + u"/"_qs;
        {
            // The window's profile gains an entry on a missing folder, is saved under a new name
            // and loaded back through the file dialog fixture, so the run sees two entries.
            BackupProfile profile = f.window.profile();
            profile.entries.append(BackupEntry{missing, u"*.*"_qs, QString(), u"Ja"_qs, QString()});
            const QString path = f.tree.filePath(u"Zwei.kvx"_qs);
            ProfileFile(u"Sarvento"_qs).SaveProfile(path, profile);
            f.dialogs.setNextResult(path);
            f.action("ActFileLoad")->trigger();
        }
        // Recorded to show that storing the run statistics leaves the modified flag as it was.
        const bool modifiedBefore = f.window.isModified();
        f.action("ActEditExecute")->trigger();

        QCOMPARE(f.window.page(), int(TFrmMain::PageProtokoll));
        QCOMPARE(in<QLabel>(f.window, "LblFileNew")->text(), u"2"_qs);
        // 2 files × 2048 bytes = 4096 bytes, shown as "4 KB".
        QCOMPARE(in<QLabel>(f.window, "LblSizeNew")->text(), u"4 KB"_qs);
        QCOMPARE(in<QLabel>(f.window, "LblFileAll")->text(), u"2"_qs);
        QCOMPARE(in<QLabel>(f.window, "LblFileFail")->text(), u"0"_qs);
        QCOMPARE(in<QPlainTextEdit>(f.window, "EdtFilesError")->toPlainText(),
                 u"Ungültige Quellverzeichnisse:\n"_qs + missing);
        QCOMPARE(in<QPlainTextEdit>(f.window, "EdtFilesOK")->toPlainText().count(u'\n'), 1);
        // The statistics on the settings page, without marking the profile modified.
        QCOMPARE(in<QLabel>(f.window, "LblCount")->text(), u"1"_qs);
        QVERIFY(in<QLabel>(f.window, "LblLastDate")->text().startsWith(u"17.05.2024 08:05:"_qs));
        // They are the profile's, which the next save and run take.
        QCOMPARE(f.window.profile().runCount, u"1"_qs);
        QCOMPARE(f.window.profile().lastRunText, in<QLabel>(f.window, "LblLastDate")->text());
        QCOMPARE(f.window.isModified(), modifiedBefore);
        // Both files were copied, yet the invalid source makes the return code 4.
        QCOMPARE(f.run.returnCode(), 4);

        // Copy and save the report.
        f.messages.setNextAnswer(MessageButton::Ok);
        // Copying the report raises an information message, answered by the Ok scripted above.
        f.action("ActCopyBericht")->trigger();
        QCOMPARE(f.messages.last().heading, u"Protokoll kopiert"_qs);
        // The report's lines end in CRLF and begin with the profile name.
        QVERIFY(f.clipboard.text().startsWith(u"Sicherungsprofil: "_qs + f.window.profileName() + u"\r\n"_qs));
        QVERIFY(f.clipboard.text().contains(missing));
        const QString saved = f.tree.filePath(u"bericht.log"_qs);
        f.dialogs.setNextResult(saved);
        f.action("ActSaveBericht")->trigger();
        QVERIFY(QFileInfo(saved).size() > 100);
    }

    // The folder dialog answers without a final "/", as QFileDialog does; the
    // dated folder must still land inside the chosen folder, not beside it,
    // whether the folder is chosen on the options page or when the run asks for it.
    void datedFolderInsideTheChosenDestination_data()
    {
        QTest::addColumn<bool>("chosenOnTheOptionsPage");
        QTest::newRow("Zielverzeichnis wählen") << true;
        QTest::newRow("Lauf ohne Ziel") << false;
    }

    void datedFolderInsideTheChosenDestination()
    {
        QFETCH(bool, chosenOnTheOptionsPage);
        WindowFixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        const QString source = f.tree.filePath(u"q"_qs) + u"/"_qs;
        // The profile has no destination, so without the options page the run itself asks for the
        // folder.
        f.start({u"/P:"_qs + f.writeProfile(u"D.kvx"_qs, QString(), {source})});
        f.child<QCheckBox>("ChkDate")->click();
        const QString chosen = f.tree.filePath(u"Sicherung"_qs);
        // One scripted result serves both rows; the count of 1 below proves only one folder dialog
        // was opened.
        f.dialogs.setNextResult(chosen);
        if (chosenOnTheOptionsPage)
            f.action("ActSelectDestinationFolder")->trigger();
        f.action("ActEditExecute")->trigger();

        QCOMPARE(f.dialogs.calls().size(), 1);
        // The chosen folder is stored with a "/" appended.
        QCOMPARE(f.child<QLineEdit>("EdtZiel")->text(), chosen + u"/"_qs);
        QCOMPARE(f.child<QCheckBox>("ChkDate")->text(), u"Um Datum ergänzen ("_qs + chosen + u"/2024-05-17/)"_qs);
        QCOMPARE(f.run.returnCode(), 0);
        QVERIFY(QFileInfo::exists(chosen + u"/2024-05-17"_qs + source + u"a.txt"_qs));
        // The wrong placement would join the date straight onto the chosen name, giving a sibling
        // folder.
        QVERIFY(!QFileInfo::exists(chosen + u"2024-05-17"_qs));
    }

    // A profile that was never saved runs under the name "Unbenannt", not an empty "Profil:".
    void unsavedProfileIsNamedInTheProgressWindow()
    {
        WindowFixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        f.start();
        // A header line and then one tab-separated entry line with CRLF between them; the paste
        // confirms with a message answered Ok.
        f.clipboard.setText(u"h\r\n"_qs + f.tree.filePath(u"q"_qs) + u"/\t*.*\t\tJa\t"_qs);
        f.messages.setNextAnswer(MessageButton::Ok);
        f.action("ActPasteFoldersFromClipboard")->trigger();
        f.child<QLineEdit>("EdtZiel")->setText(f.tree.filePath(u"z"_qs) + u"/"_qs);
        // The start value tells "no progress window ever seen" apart from an empty label.
        QString shownName = u"(kein Fortschrittsfenster)"_qs;
        onEachShownUpdate(f.run, f.window, [&](ProgressModel &) {
            if (f.window.progressWindow() != nullptr)
                shownName = in<QLabel>(*f.window.progressWindow(), "LblProfilName")->text();
        });
        f.action("ActEditExecute")->trigger();

        QCOMPARE(shownName, u"Unbenannt"_qs);
        QCOMPARE(f.run.returnCode(), 0);
        // Any later question that is not scripted gets No.
        f.messages.setUnscriptedAnswer(MessageButton::No);
    }

    void commandLineStartRunsBeforeTheWindowIsShown()
    {
        WindowFixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        const QString path = f.writeProfile(u"S.kvx"_qs, f.tree.filePath(u"z"_qs) + u"/"_qs,
                                            {f.tree.filePath(u"q"_qs) + u"/"_qs});
        int runs = 0;
        bool windowShownDuringRun = true;
        bool progressShown = true;
        // The bool of progressStarted tells whether the progress is shown.
        QObject::connect(&f.run, &BackupRun::progressStarted, &f.window, [&](ProgressModel *, bool visible) {
            ++runs;
            windowShownDuringRun = f.window.isVisible();
            progressShown = visible;
        });
        // The run happens inside start(), which is why the run count can be checked right after.
        f.start({u"/P:"_qs + path, u"/S"_qs, u"/F"_qs});
        QCOMPARE(runs, 1);
        QVERIFY(!windowShownDuringRun);
        QVERIFY(!progressShown);
        QCOMPARE(f.window.page(), int(TFrmMain::PageProtokoll));
        QVERIFY(QFile::exists(f.tree.filePath(u"z"_qs) + f.tree.filePath(u"q/a.txt"_qs)));
        QVERIFY(!f.run.hideProgressDialog());
    }
};

QTEST_MAIN(TestRunFromWindow)
#include "tst_RunFromWindow.moc"
