// The entry check, clipboard exchange, desktop shortcut and scheduler hand-off, driven through the real window and dialogs.
#include "ModalDialog.h"
#include "WindowFixture.h"

#include "DirListPage.h"
#include "DlgCopyFoldersToClipboard.h"
#include "EntryClipboardText.h"
#include "EntryListView.h"
#include "TFrmCheck.h"
#include "TFrmCreateTask.h"
#include "tbxGlobals.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

using namespace backup::profile;
using namespace backup::ui;
using namespace platform;
using namespace shared;

namespace {

// Joins path and selection of each entry, keeping list order, so a comparison checks both the
// contents and the sort.
QStringList keys(const QList<BackupEntry> &entries)
{
    QStringList list;
    for (const BackupEntry &entry : entries)
        list << entry.Pfad + entry.Auswahl;
    return list;
}

// One scripted reply to a TFrmCheck window, used in the order the windows open.
struct CheckAnswer
{
    QString button;      // BtnDelete, BtnIgnore, BtnCorrect, BtnCancel
    QString correction;  // new field text for BtnCorrect
    // With 2 the button is clicked twice in the same window; the first click meets the queued
    // "Nein" and the dialog stays open, the second meets "Ja".
    int clicks = 1;      // Korrigieren again after a "Nein" to "Ungültiger Pfad"
};

} // namespace

class TestEntryCommands final : public QObject
{
    Q_OBJECT

private:
    // Answers the correction dialogs in turn and records prompt and field of each.
    // The questions seen are in m_seen afterwards.
    void answerChecks(const QList<CheckAnswer> &answers)
    {
        // A fresh list on each call, so m_seen holds only the prompts of the current test.
        m_seen = std::make_shared<QStringList>();
        // Shared pointers, because the handlers run later when each dialog opens and must all see
        // one queue and one record.
        scheduleCheck(m_seen, std::make_shared<QList<CheckAnswer>>(answers));
    }
    void scheduleCheck(std::shared_ptr<QStringList> seen, std::shared_ptr<QList<CheckAnswer>> remaining)
    {
        // An empty queue ends the chain: no expectation is registered beyond the answers given.
        if (remaining->isEmpty())
            return;
        // The returned expectation is kept in m_checks; each one handles the next TFrmCheck that
        // opens and records that it was shown.
        m_checks.push_back(onModal<TFrmCheck>([this, seen, remaining](TFrmCheck &dialog) {
            // Answers are consumed front first, one per opened window.
            const CheckAnswer answer = remaining->takeFirst();
            *seen << dialog.findChild<QLabel *>(u"LblPrompt"_qs)->text() + u" "_qs + dialog.fieldText();
            QCOMPARE(dialog.windowTitle(), u"Verzeichnisse überprüfen"_qs);
            // The next expectation is registered before the button is clicked, since the click can
            // lead straight to the next check window.
            scheduleCheck(seen, remaining);
            // An empty correction leaves the field as the program filled it, as for Löschen,
            // Ignorieren and Abbrechen.
            if (!answer.correction.isEmpty())
                dialog.findChild<QLineEdit *>(u"EdtPfad"_qs)->setText(answer.correction);
            for (int click = 0; click < answer.clicks; ++click)
                dialog.findChild<QPushButton *>(answer.button)->click();
        }));
    }

    // Writes a profile with these folders, queues its path as the file dialog's answer and loads
    // it through the menu action.
    void load(WindowFixture &f, const QStringList &folders)
    {
        const QString profile = f.writeProfile(u"Woche.kvx"_qs, u"/ziel/"_qs, folders);
        f.dialogs.setNextResult(profile);
        f.action("ActFileLoad")->trigger();
    }

    std::shared_ptr<QStringList> m_seen;
    // One per answer given to answerChecks: each check window must open.
    std::vector<ModalExpectation<TFrmCheck>> m_checks;

private slots:
    // Drops the expectations of the finished test so none of them can catch a dialog of the next
    // one.
    void cleanup() { m_checks.clear(); }

    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Sarvento")); }

    void checkWithoutFindings()
    {
        WindowFixture f;
        f.start();
        const QString daten = f.tree.makeFolder(u"Daten"_qs) + u"/"_qs;
        load(f, {daten, f.tree.makeFolder(u"Archiv"_qs) + u"/"_qs});
        f.messages.setNextAnswer(MessageButton::Ok);
        f.action("ActCheck")->trigger();
        // Exactly one message box appears when every entry passes.
        QCOMPARE(f.messages.headings(), QStringList{u"Keine ungültigen Einträge"_qs});
        QCOMPARE(f.messages.last().text, u"Alle Einträge wurden geprüft und sind korrekt."_qs);
        // A check that finds nothing leaves the window unmodified.
        QVERIFY(!f.window.isModified());
    }

    void checkFindingsAndCorrections()
    {
        WindowFixture f;
        f.start();
        const QString daten = f.tree.makeFolder(u"Daten"_qs) + u"/"_qs;
        const QString archiv = f.tree.makeFolder(u"Archiv"_qs) + u"/"_qs;
        const QString fehlt = f.tree.filePath(u"fehlt"_qs) + u"/"_qs;
        // Z to A: fehlt, Daten, Daten.
        load(f, {daten, daten, fehlt});
        QCOMPARE(keys(f.window.entryPage()->entries()),
                 (QStringList{fehlt + u"*.*"_qs, daten + u"*.*"_qs, daten + u"*.*"_qs}));
        const QString neu = f.tree.filePath(u"fehlt2/Neu"_qs);
        // First reply: a correction in a missing parent folder, clicked twice; second: the
        // duplicate becomes the Archiv folder with selection *.txt.
        answerChecks({{u"BtnCorrect"_qs, neu, 2}, {u"BtnCorrect"_qs, archiv + u"*.txt"_qs}});
        // The correction of the missing folder lies in a folder that does not
        // exist: Nein keeps the dialog open, Ja takes it. The duplicate's
        // correction lies in an existing folder and is taken at once.
        f.messages.setNextAnswer(MessageButton::No);
        // Both queued answers go to the two "Ungültiger Pfad" boxes raised by the two clicks of
        // the first reply.
        f.messages.setNextAnswer(MessageButton::Yes);
        f.action("ActCheck")->trigger();
        QCOMPARE(*m_seen, (QStringList{u"Das folgende Verzeichnis ist nicht vorhanden: "_qs + fehlt,
                                       u"Der folgende Eintrag ist doppelt vorhanden: "_qs + daten + u"*.*"_qs}));
        QCOMPARE(f.messages.headings(), (QStringList{u"Ungültiger Pfad"_qs, u"Ungültiger Pfad"_qs}));
        QCOMPARE(f.messages.last().text,
                 u"Der Pfad \""_qs + neu + u"\" ist ungültig.\r\rSoll er trotzdem übernommen werden?"_qs);
        QCOMPARE(f.messages.last().buttons, MessageButton::Yes | MessageButton::No);
        // Corrections applied and the list sorted again; no "Keine ungültigen Einträge" after findings.
        QCOMPARE(keys(f.window.entryPage()->entries()),
                 (QStringList{neu + u"/*.*"_qs, daten + u"*.*"_qs, archiv + u"*.txt"_qs}));
        QVERIFY(f.window.isModified());
    }

    void checkDeleteKeepAndCancel()
    {
        WindowFixture f;
        f.start();
        const QString daten = f.tree.makeFolder(u"Daten"_qs) + u"/"_qs;
        const QString fehlt = f.tree.filePath(u"fehlt"_qs) + u"/"_qs;
        load(f, {daten, daten, daten, fehlt});
        // fehlt first (Z to A): kept; then Daten #1 against #2: deleted; #2 against #3: cancel.
        answerChecks({{u"BtnIgnore"_qs, {}}, {u"BtnDelete"_qs, {}}, {u"BtnCancel"_qs, {}}});
        f.action("ActCheck")->trigger();
        // Three prompts seen; one entry deleted leaves 3 of 4; Abbrechen ends the check without
        // any message box.
        QCOMPARE(m_seen->size(), 3);
        QCOMPARE(f.window.entryPage()->entries().size(), 3);
        QVERIFY(f.window.isModified());
        QVERIFY(f.messages.requests().isEmpty());

        // Closing the check window is Abbrechen.
        f.window.entryPage()->setEntries({BackupEntry{fehlt, u"*"_qs, {}, u"Ja"_qs, {}}});
        const auto checkDialog = onModal<TFrmCheck>([](TFrmCheck &dialog) { dialog.close(); });
        f.action("ActCheck")->trigger();
        // waitShown proves the check window opened, so the unchanged count comes from the close
        // and not from a skipped check.
        QVERIFY(checkDialog.waitShown());
        QCOMPARE(f.window.entryPage()->entries().size(), 1);
    }

    void copyChoicesAndMessages()
    {
        WindowFixture f;
        f.start();
        load(f, {u"/b/"_qs, u"/a/"_qs});
        EntryListView *list = f.child<EntryListView>("ListView");

        // Without a selection all entries are copied without asking.
        f.messages.setNextAnswer(MessageButton::Ok);
        f.action("ActCopyFileList")->trigger();
        // With no row selected every entry is copied, in the format EntryClipboardText::format
        // gives.
        QCOMPARE(f.clipboard.text(), EntryClipboardText::format(f.window.entryPage()->entries()));
        QCOMPARE(f.messages.last().heading, u"Einträge kopiert"_qs);

        // Z to A the rows are /b/, /a/; row 1 is /a/, and selecting it makes the copy ask which
        // entries to take.
        list->topLevelItem(1)->setSelected(true);
        const auto copyDialog = onModal<DlgCopyFoldersToClipboard>([](DlgCopyFoldersToClipboard &dialog) {
            QCOMPARE(dialog.windowTitle(), u"Einträge kopieren"_qs);
            QCOMPARE(dialog.findChild<QLabel *>(u"LblHeading"_qs)->text(), u"Welche Einträge kopieren?"_qs);
            dialog.findChild<QCommandLinkButton *>(u"BtnSelectedEntries"_qs)->click();
        });
        f.messages.setNextAnswer(MessageButton::Ok);
        f.action("ActCopyFileList")->trigger();
        // A header line and the chosen entry, five tab-separated fields each, lines ended by CR
        // LF; exclusion and remark stay empty.
        QCOMPARE(f.clipboard.text(), u"Pfad\tAuswahl\tAusnahme\tUntervz.\tBemerkung\r\n/a/\t*.*\t\tJa\t\r\n"_qs);
        // One entry gives the singular heading.
        QCOMPARE(f.messages.last().heading, u"Eintrag kopiert"_qs);

        // Abbrechen and Esc copy nothing.
        const int writes = f.clipboard.writeCount();
        const auto copyDialog2 = onModal<DlgCopyFoldersToClipboard>(
            [](DlgCopyFoldersToClipboard &dialog) { dialog.findChild<QCommandLinkButton *>(u"BtnAbort"_qs)->click(); });
        f.action("ActCopyFileList")->trigger();
        QVERIFY(copyDialog2.waitShown());
        const auto copyDialog3 = onModal<DlgCopyFoldersToClipboard>([](DlgCopyFoldersToClipboard &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
        f.action("ActCopyFileList")->trigger();
        QVERIFY(copyDialog3.waitShown());
        QCOMPARE(f.clipboard.writeCount(), writes);
        // Only the two boxes of the earlier copies exist; neither cancellation showed a box.
        QCOMPARE(f.messages.requests().size(), 2);

        // "Alle Einträge" of a list of one entry reports one entry.
        f.window.entryPage()->setEntries({BackupEntry{u"/x/"_qs, u"*"_qs, {}, u"Ja"_qs, {}}});
        list->topLevelItem(0)->setSelected(true);
        const auto copyDialog4 = onModal<DlgCopyFoldersToClipboard>([](DlgCopyFoldersToClipboard &dialog) {
            dialog.findChild<QCommandLinkButton *>(u"BtnAllEntries"_qs)->click();
        });
        f.messages.setNextAnswer(MessageButton::Ok);
        f.action("ActCopyFileList")->trigger();
        // The heading follows the number of entries copied, here one, even when "Alle Einträge" is
        // chosen.
        QCOMPARE(f.messages.last().heading, u"Eintrag kopiert"_qs);
    }

    void pasteIntoAnotherProfile()
    {
        WindowFixture source;
        source.start();
        load(source, {u"/home/anna/Daten/"_qs, u"/home/anna/Bilder/"_qs});
        source.messages.setNextAnswer(MessageButton::Ok);
        source.action("ActCopyFileList")->trigger();

        WindowFixture target;
        target.start();
        // Each fixture has its own clipboard, so the copied text is carried over by hand.
        target.clipboard.setText(source.clipboard.text());
        target.messages.setNextAnswer(MessageButton::Ok);
        target.action("ActPasteFoldersFromClipboard")->trigger();
        QCOMPARE(target.messages.last().heading, u"Einträge eingefügt"_qs);
        QCOMPARE(target.messages.last().text, u"Es wurden 2 Einträge aus der Zwischenablage eingefügt."_qs);
        // The pasted entries equal the source's, none is selected and the profile counts as
        // changed.
        QCOMPARE(target.window.entryPage()->entries(), source.window.entryPage()->entries());
        QVERIFY(target.window.entryPage()->selectedRows().isEmpty());
        QVERIFY(target.window.isModified());

        // Pasting again gives every entry twice; the check reports them.
        target.messages.setNextAnswer(MessageButton::Ok);
        target.action("ActPasteFoldersFromClipboard")->trigger();
        // The second paste appends the same two again: 2 + 2 = 4.
        QCOMPARE(target.window.entryPage()->entries().size(), 4);

        // A single line is taken as the header, so no entry is left and an error box follows.
        target.clipboard.setText(u"/x/\t*\t\tJa\t"_qs);
        target.messages.setNextAnswer(MessageButton::Ok);
        target.action("ActPasteFoldersFromClipboard")->trigger();
        QCOMPARE(target.messages.last().heading, u"Kein Eintrag vorhanden"_qs);
        QCOMPARE(target.messages.last().kind, MessageKind::Error);
        // With a header line before it the same row is pasted, reported with the singular text.
        target.clipboard.setText(u"h\r\n/x/\t*\t\tJa\t"_qs);
        target.messages.setNextAnswer(MessageButton::Ok);
        target.action("ActPasteFoldersFromClipboard")->trigger();
        QCOMPARE(target.messages.last().text, u"Es wurde ein Eintrag aus der Zwischenablage eingefügt."_qs);
        // Any later box not queued is answered No in both windows, so teardown does not depend on
        // queued answers.
        target.messages.setUnscriptedAnswer(MessageButton::No);
        source.messages.setUnscriptedAnswer(MessageButton::No);
    }

    void switchDialogStartsTheSchedulerWithTheCall()
    {
        WindowFixture f;
        f.start();
        // Without a saved profile nothing is asked or started.
        f.messages.setNextAnswer(MessageButton::Ok);
        // Before a profile is loaded the scheduler command only explains itself and starts
        // nothing.
        f.action("ActExtrasScheduler")->trigger();
        QCOMPARE(f.messages.last().heading, u"Kein Profil"_qs);
        QCOMPARE(f.messages.last().text,
                 u"Um eine Task zu planen müssen die Einstellungen zuvor als Sicherungsprofil gespeichert werden."_qs);

        // A stand-in scheduler beside the program writes the arguments it gets.
        const QString received = f.tree.filePath(u"received"_qs);
        // The script writes each argument it gets followed by a NUL byte, so arguments with spaces
        // and quotes can be compared exactly.
        const QString scheduler = f.tree.writeFile(
            u"TbxScheduler"_qs, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + received.toUtf8() + "'\n");
        // The script must be executable by its owner to be started at all.
        QFile::setPermissions(scheduler, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Quotes, "$" and spaces in the path check that the arguments arrive unchanged.
        const QString profile = f.tree.writeFile(u"Meine \"Daten\" $x/Woche 1.kvx"_qs,
                                                 "[Options]\n[Backup]\n0=/a/|*.*||Ja|\n");
        f.dialogs.setNextResult(profile);
        f.action("ActFileLoad")->trigger();

        // The dialog opens with sync and close ticked and the progress box unticked; the handler
        // changes the last two before OK.
        const auto taskDialog = onModal<TFrmCreateTask>([](TFrmCreateTask &dialog) {
            QCOMPARE(dialog.windowTitle(), u"Zeitsteuerung einrichten"_qs);
            QVERIFY(dialog.findChild<QCheckBox *>(u"CbxSync"_qs)->isChecked());
            QVERIFY(dialog.findChild<QCheckBox *>(u"CbxClose"_qs)->isChecked());
            QVERIFY(!dialog.findChild<QCheckBox *>(u"ChkHideProgressDialog"_qs)->isChecked());
            dialog.findChild<QCheckBox *>(u"CbxClose"_qs)->setChecked(false);
            dialog.findChild<QCheckBox *>(u"ChkHideProgressDialog"_qs)->setChecked(true);
            dialog.findChild<QPushButton *>(u"BtnOK"_qs)->click();
        });
        f.action("ActExtrasScheduler")->trigger();
        // The expected program argument is the executable's name under the tree folder.
        const QString program = f.tree.path() + u"/"_qs + ExecutableFileName();
        // The task is named after the profile file.
        const QString expected = u"/Name:Woche 1"_qs + QChar(0) + program + QChar(0) + u"/P:"_qs + profile + QChar(0) + u"/S"_qs + QChar(0) + u"/F"_qs + QChar(0);
        // The script runs in its own process, so the file is polled for up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(f.tree.readFile(u"received"_qs)), expected, 10000);

        // Abbrechen starts nothing; the dialog opens in its initial state again.
        QFile::remove(received);
        const auto taskDialog2 = onModal<TFrmCreateTask>([](TFrmCreateTask &dialog) {
            // The boxes show their start values again, not the choices of the last run.
            QVERIFY(dialog.findChild<QCheckBox *>(u"CbxClose"_qs)->isChecked());
            QVERIFY(!dialog.findChild<QCheckBox *>(u"ChkHideProgressDialog"_qs)->isChecked());
            dialog.findChild<QPushButton *>(u"BtnCancel"_qs)->click();
        });
        f.action("ActExtrasScheduler")->trigger();
        QVERIFY(taskDialog2.waitShown());
        // Gives a started script time to write before the file's absence is checked.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(received));
    }

    void desktopShortcutOfTheProfile()
    {
        WindowFixture f;
        // HOME and XDG_CONFIG_HOME point into the tree before start, and user-dirs.dirs puts the
        // desktop under $HOME/Schreibtisch, so the launcher is written into the tree.
        qputenv("HOME", f.tree.makeFolder(u"home"_qs).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", f.tree.makeFolder(u"home/.config"_qs).toLocal8Bit());
        f.tree.writeFile(u"home/.config/user-dirs.dirs"_qs, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
        f.start();
        f.messages.setNextAnswer(MessageButton::Ok);
        f.action("ActCreateDesktopLink")->trigger();
        QCOMPARE(f.messages.last().text,
                 u"Um eine Verknüpfung zu erstellen müssen die Einstellungen zuvor als Profil gespeichert werden."_qs);

        const QString profile = f.tree.writeFile(u"Daten/Woche.kvx"_qs, "[Options]\n[Backup]\n0=/a/|*.*||Ja|\n");
        f.dialogs.setNextResult(profile);
        f.action("ActFileLoad")->trigger();
        const auto taskDialog = onModal<TFrmCreateTask>([](TFrmCreateTask &dialog) {
            QCOMPARE(dialog.windowTitle(), u"Desktopverknüpfung erstellen"_qs);
            dialog.findChild<QCheckBox *>(u"CbxSync"_qs)->setChecked(false);
            dialog.findChild<QCheckBox *>(u"CbxClose"_qs)->setChecked(false);
            // accept() is called directly instead of clicking a button.
            dialog.accept();
        });
        f.messages.setNextAnswer(MessageButton::Ok);
        f.action("ActCreateDesktopLink")->trigger();
        // The launcher is named after the profile's base name: Woche.kvx gives Woche.desktop.
        const QString launcher = f.tree.filePath(u"home/Schreibtisch/Woche.desktop"_qs);
        QCOMPARE(f.messages.last().heading, u"Verknüpfung erstellt"_qs);
        QCOMPARE(f.messages.last().text,
                 u"Auf dem Desktop wurde eine Verknüpfung zum Aufruf des Profils erstellt ("_qs + launcher + u")."_qs);
        // No box ticked: only the profile argument.
        const QString text = QString::fromUtf8(f.tree.readFile(u"home/Schreibtisch/Woche.desktop"_qs));
        // The Exec line holds the program and "/P:" with the profile, and ends right after it.
        QVERIFY2(text.contains(u"Exec="_qs + f.tree.path() + u"/"_qs + ExecutableFileName() + u" /P:"_qs + profile + u"\n"_qs),
                 qPrintable(text));

        // Abbrechen writes nothing and shows nothing.
        QFile::remove(launcher);
        const auto taskDialog2 = onModal<TFrmCreateTask>([](TFrmCreateTask &dialog) { dialog.reject(); });
        // Boxes are counted before the cancelled run, so an extra one would show in the
        // comparison.
        const int boxes = int(f.messages.requests().size());
        f.action("ActCreateDesktopLink")->trigger();
        QVERIFY(taskDialog2.waitShown());
        QVERIFY(!QFile::exists(launcher));
        QCOMPARE(f.messages.requests().size(), boxes);
    }
};

QTEST_MAIN(TestEntryCommands)
#include "tst_EntryCommands.moc"
