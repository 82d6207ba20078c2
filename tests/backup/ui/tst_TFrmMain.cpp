// The main window driven through its actions and controls: profile commands, modified flag, enabling rules, close.
#include "WindowFixture.h"

#include "TempTree.h"
#include "TmpfsMount.h"

#include "ProfileFile.h"
#include "TtbxIniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QDateEdit>
#include <QTreeWidget>

#include <optional>

#include <sys/mount.h>

using namespace backup::profile;
using namespace backup::ui;
using namespace platform;
using namespace shared;

namespace {

// Reads a profile file over the start values for a fixed day, so any field the file lacks compares
// the same way in every test.
BackupProfile loadFile(const QString &path)
{
    BackupProfile profile = BackupProfile::startValues(QDate(2024, 5, 17));
    ProfileFile(QStringLiteral("Sarvento")).LoadProfile(path, profile);
    return profile;
}

// Finds the recent-files menu entry whose data holds the path, and returns null when the path is
// not listed.
QAction *recentAction(const TFrmMain &window, const QString &path)
{
    for (QAction *item : window.recentMenu()->actions()) {
        if (item->data().toString() == path)
            return item;
    }
    return nullptr;
}

} // namespace

class TestTFrmMain final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Sarvento")); }

    void startsWithoutProfile()
    {
        WindowFixture f;
        f.start();
        QCOMPARE(f.window.windowTitle(), u"Sarvento"_qs);
        QCOMPARE(f.window.statusText(), QString());
        QVERIFY(!f.window.isModified());
        // Save stays off while nothing is modified, but Save As is always on.
        QVERIFY(!f.action("ActFileSave")->isEnabled());
        QVERIFY(f.action("ActFileSaveAs")->isEnabled());
        // Nothing to run without entries.
        QVERIFY(!f.action("ActEditExecute")->isEnabled());
        QCOMPARE(f.action("ActFileLoad")->shortcut(), QKeySequence(u"Ctrl+O"_qs));
        QCOMPARE(f.action("ActEditExecute")->toolTip(), u"Sicherung starten"_qs);
        // The Start values of a profile.
        QVERIFY(f.child<QCheckBox>("ChkCopyFullPathName")->isChecked());
        QVERIFY(f.child<QCheckBox>("ChkProtForCopiedFiles")->isChecked());
        QCOMPARE(f.child<QComboBox>("CbxShowProt")->currentText(), u"Immer"_qs);
        QCOMPARE(f.child<QDateEdit>("EdtFromDate")->date(), QDate(2024, 5, 17));
    }

    void helpOpensTheInstalledPage()
    {
        // Without help pages the command is disabled; with them installed
        // beside the program, F1 opens the main window's page.
        WindowFixture f;
        QVERIFY(!f.window.findChild<QAction *>(QStringLiteral("ActHelpHelp"))->isEnabled());

        // The second window gets bin/ as its program folder. The help page is written under share/
        // beside bin/, which is where the test expects the window to look.
        const QString page = f.tree.writeFile(QStringLiteral("share/sarvento/hilfe/Sarvento/kontext-3.html"), "<html/>");
        f.tree.makeFolder(QStringLiteral("bin"));
        QStringList opened;
        TFrmMain window({f.clock, f.messages, f.dialogs, f.clipboard, f.run, &f.sound, f.settingsFile,
                         f.tree.filePath(QStringLiteral("bin/")), [&opened](const QString &target) { opened << target; }});
        // The window must get through startWith and prepareFirstShow before its actions are
        // checked.
        window.startWith({});
        QVERIFY(window.prepareFirstShow());
        QAction *help = window.findChild<QAction *>(QStringLiteral("ActHelpHelp"));
        QVERIFY(help->isEnabled());
        QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
        help->trigger();
        // Help opens through the injected opener, so the test sees the exact page path.
        QCOMPARE(opened, QStringList{page});
    }

    void changeMarksModifiedAndNewAsks()
    {
        WindowFixture f;
        f.start();
        // New keeps one of these two values and resets the other.
        f.child<QCheckBox>("ChkDate")->click();
        f.child<QCheckBox>("ChkDeleteDestination")->click();
        QVERIFY(f.window.isModified());
        QVERIFY(f.action("ActFileSave")->isEnabled());

        // No discards the changes and lets New go on.
        f.messages.setNextAnswer(MessageButton::No);
        f.action("ActFileNew")->trigger();
        QCOMPARE(f.messages.headings(), QStringList{u"Änderungen speichern?"_qs});
        QCOMPARE(f.messages.last().text,
                 u"Das Sicherungsprofil wurde geändert. Sollen die Änderungen gespeichert werden?"_qs);
        // The question offers Yes, No and Cancel.
        QCOMPARE(f.messages.last().buttons, MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        QVERIFY(!f.window.isModified());
        QVERIFY(!f.action("ActFileSave")->isEnabled());
        QCOMPARE(f.window.statusText(), u"Neues Profil (noch nicht gespeichert)"_qs);
        // New keeps the date suffix and sets the New values.
        QVERIFY(f.child<QCheckBox>("ChkDate")->isChecked());
        QVERIFY(!f.child<QCheckBox>("ChkDeleteDestination")->isChecked());
        QVERIFY(f.child<QCheckBox>("ChkIncludeSysFiles")->isChecked());
        QVERIFY(!f.child<QCheckBox>("ChkProtForCopiedFiles")->isChecked());

        // Typing into a memo or an edit is a change too.
        f.window.setPage(TFrmMain::PageOptions);
        QTest::keyClicks(f.child<QPlainTextEdit>("EdtIgnore"), u"*.bak"_qs);
        QVERIFY(f.window.isModified());
    }

    void openAnsweredAbbrechenKeepsTheProfile()
    {
        WindowFixture f;
        const QString other = f.writeProfile(u"Anders.kvx"_qs, u"/anders/"_qs, {u"/quelle/"_qs});
        f.start();
        f.child<QLineEdit>("EdtZiel")->setText(u"/mein/ziel/"_qs);
        // The file dialog answers with a real profile, but Cancel on the save question must
        // abandon the load.
        f.dialogs.setNextResult(other);
        f.messages.setNextAnswer(MessageButton::Cancel);
        f.action("ActFileLoad")->trigger();
        QCOMPARE(f.child<QLineEdit>("EdtZiel")->text(), u"/mein/ziel/"_qs);
        QVERIFY(f.window.isModified());
        // Nothing was loaded, so the profile name stays empty and no recent entry is added.
        QCOMPARE(f.window.profileName(), QString());
        QVERIFY(f.window.recentProfiles().isEmpty());
    }

    void saveNewProfileAsksForANameUntilSaved()
    {
        WindowFixture f;
        f.start();
        f.child<QLineEdit>("EdtZiel")->setText(u"/sicherung/"_qs);
        // Cancelling the dialog leaves the profile modified.
        f.dialogs.setNextResult(QString());
        f.action("ActFileSave")->trigger();
        QVERIFY(f.window.isModified());
        // The first save of an unnamed profile goes through the Save dialog, with its own title
        // and the default suffix kvx.
        QCOMPARE(f.dialogs.calls().at(0).kind, FakeFileDialogService::Save);
        QCOMPARE(f.dialogs.calls().at(0).title, u"Sicherungsprofil speichern"_qs);
        QCOMPARE(f.dialogs.calls().at(0).defaultSuffix, u"kvx"_qs);

        const QString path = f.tree.filePath(u"Woche.kvx"_qs);
        f.dialogs.setNextResult(path);
        f.action("ActFileSave")->trigger();
        QVERIFY(!f.window.isModified());
        QCOMPARE(f.window.profileName(), path);
        // The title shows only the file name; the status text shows the full path.
        QCOMPARE(f.window.windowTitle(), u"Sarvento - Woche.kvx"_qs);
        QCOMPARE(f.window.statusText(), u"Profil: "_qs + path);
        QCOMPARE(f.window.recentProfiles(), QStringList{path});
        QCOMPARE(loadFile(path).destination, u"/sicherung/"_qs);

        // A named, unchanged profile cannot be saved; a change saves without a dialog.
        QVERIFY(!f.action("ActFileSave")->isEnabled());
        f.child<QCheckBox>("ChkShutdown")->click();
        f.action("ActFileSave")->trigger();
        // Two calls in total: the cancelled one and the named one. So the change was saved without
        // a third dialog.
        QCOMPARE(f.dialogs.calls().size(), 2);
        QVERIFY(loadFile(path).shutdownAfterRun);
    }

    void saveAsAlwaysShowsTheDialogAndReplacesTheChosenFile()
    {
        WindowFixture f;
        const QString first = f.writeProfile(u"Erst.kvx"_qs, u"/eins/"_qs, {u"/quelle/"_qs});
        const QString existing = f.writeProfile(u"Vorhanden.kvx"_qs, u"/alt/"_qs, {});
        f.start({u"/P:"_qs + first});
        QCOMPARE(f.window.profileName(), first);
        // The single source folder gives one list entry.
        QCOMPARE(f.child<QTreeWidget>("ListView")->topLevelItemCount(), 1);

        // The dialog asks before replacing; it answered yes by returning the name.
        f.dialogs.setNextResult(existing);
        f.action("ActFileSaveAs")->trigger();
        QCOMPARE(f.dialogs.calls().size(), 1);
        // The dialog starts at the current profile's path.
        QCOMPARE(f.dialogs.calls().at(0).folder, first);
        QCOMPARE(f.window.profileName(), existing);
        const BackupProfile replaced = loadFile(existing);
        // The chosen file now holds the current profile, with destination /eins/ and one entry,
        // instead of its own /alt/ and none.
        QCOMPARE(replaced.destination, u"/eins/"_qs);
        QCOMPARE(replaced.entries.size(), 1);
        // The first profile was opened from the command line, so it is not in the recent list.
        QCOMPARE(f.window.recentProfiles(), QStringList{existing});
    }

    void openAndOpenRecent()
    {
        WindowFixture f;
        const QString a = f.writeProfile(u"A.kvx"_qs, u"/ziel-a/"_qs, {u"/daten/"_qs});
        const QString b = f.writeProfile(u"B.kvx"_qs, u"/ziel-b/"_qs, {u"/x/"_qs, u"/y/"_qs});
        f.start();
        f.dialogs.setNextResult(a);
        f.action("ActFileLoad")->trigger();
        QCOMPARE(f.dialogs.calls().at(0).title, u"Sicherungsprofil öffnen"_qs);
        QCOMPARE(f.child<QLineEdit>("EdtZiel")->text(), u"/ziel-a/"_qs);
        f.dialogs.setNextResult(b);
        f.action("ActFileLoad")->trigger();
        QCOMPARE(f.child<QTreeWidget>("ListView")->topLevelItemCount(), 2);
        // The newest profile is listed first.
        QCOMPARE(f.window.recentProfiles(), (QStringList{b, a}));
        // Execute turns on once the profile has entries.
        QVERIFY(f.action("ActEditExecute")->isEnabled());

        // A recent profile while B is modified: Ja saves B without a dialog, then opens A.
        f.child<QCheckBox>("ChkArchiveOnly")->click();
        f.messages.setNextAnswer(MessageButton::Yes);
        QAction *recentA = recentAction(f.window, a);
        QVERIFY(recentA != nullptr);
        recentA->trigger();
        // B was saved with the change before A was loaded.
        QVERIFY(loadFile(b).archiveOnly);
        QCOMPARE(f.window.profileName(), a);
        QCOMPARE(f.child<QLineEdit>("EdtZiel")->text(), u"/ziel-a/"_qs);
        // A's own value is shown, not the change made to B.
        QVERIFY(!f.child<QCheckBox>("ChkArchiveOnly")->isChecked());
        // Opening A moves it to the front of the recent list.
        QCOMPARE(f.window.recentProfiles(), (QStringList{a, b}));

        // A recent profile that is gone: removed from the list on Ja.
        QVERIFY(QFile::remove(b));
        f.messages.setNextAnswer(MessageButton::Yes);
        recentAction(f.window, b)->trigger();
        QCOMPARE(f.messages.last().heading, u"Profildatei nicht vorhanden"_qs);
        QCOMPARE(f.messages.last().kind, MessageKind::Error);
        QCOMPARE(f.window.recentProfiles(), QStringList{a});
        // Removing the stale entry does not change the current profile.
        QCOMPARE(f.window.profileName(), a);
    }

    void recentProfileWithAmpersand()
    {
        WindowFixture f;
        // Both the folder and the file name contain ampersands.
        const QString path = f.writeProfile(u"A & B/A&B.kvx"_qs, u"/ziel/"_qs, {u"/daten/"_qs});
        f.start();
        f.dialogs.setNextResult(path);
        f.action("ActFileLoad")->trigger();
        // New first, so that triggering the item really loads the profile again.
        f.action("ActFileNew")->trigger();
        QAction *item = recentAction(f.window, path);
        QVERIFY(item != nullptr);
        // Shown as the path reads, with no letter taken as a mnemonic.
        QVERIFY2(item->text().endsWith(u"/A&&B.kvx"_qs), qPrintable(item->text()));
        QVERIFY(QKeySequence::mnemonic(item->text()).isEmpty());
        QCOMPARE(item->toolTip(), path);
        item->trigger();
        QCOMPARE(f.window.profileName(), path);
        QCOMPARE(f.child<QLineEdit>("EdtZiel")->text(), u"/ziel/"_qs);
    }

    // Each row ticks boxes and lists the widgets that must then be on or off. With nothing ticked,
    // the date edits and report-place controls are off. Last days and the from date exclude each
    // other. The to date excludes last days. The date and date-time suffixes exclude each other.
    void enablingRules_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("nichts") << QStringList{}
                                << QStringList{u"ChkFromDate"_qs, u"ChkToDate"_qs, u"ChkLastXDays"_qs,
                                               u"ChkDate"_qs, u"ChkDateTime"_qs}
                                << QStringList{u"EdtFromDate"_qs, u"EdtToDate"_qs, u"EdtLastXDays"_qs,
                                               u"RadProtDstPath"_qs, u"CbxProtPath"_qs};
        QTest::newRow("letzte Tage") << QStringList{u"ChkLastXDays"_qs} << QStringList{u"EdtLastXDays"_qs}
                                     << QStringList{u"ChkFromDate"_qs, u"ChkToDate"_qs};
        QTest::newRow("ab") << QStringList{u"ChkFromDate"_qs} << QStringList{u"EdtFromDate"_qs, u"ChkToDate"_qs}
                            << QStringList{u"ChkLastXDays"_qs, u"EdtLastXDays"_qs, u"EdtToDate"_qs};
        QTest::newRow("bis") << QStringList{u"ChkToDate"_qs} << QStringList{u"EdtToDate"_qs}
                             << QStringList{u"ChkLastXDays"_qs, u"EdtFromDate"_qs};
        QTest::newRow("Datum") << QStringList{u"ChkDate"_qs} << QStringList{u"ChkDate"_qs}
                               << QStringList{u"ChkDateTime"_qs};
        QTest::newRow("Datum und Zeit") << QStringList{u"ChkDateTime"_qs} << QStringList{u"ChkDateTime"_qs}
                                        << QStringList{u"ChkDate"_qs};
    }

    void enablingRules()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        WindowFixture f;
        f.start();
        for (const QString &name : ticked)
            f.window.findChild<QCheckBox *>(name)->click();
        for (const QString &name : enabled)
            QVERIFY2(f.window.findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
        for (const QString &name : disabled)
            QVERIFY2(!f.window.findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    }

    void reportPlaceFollowsTheSaveChoice()
    {
        WindowFixture f;
        f.start();
        auto *save = f.child<QComboBox>("CbxSaveProt");
        // The user-path radio stays off while CbxSaveProt has its first choice.
        QVERIFY(!f.child<QRadioButton>("RadProtUserPath")->isEnabled());
        // Index 2 is a save choice that turns on the report-place radios. Index 0 later turns the
        // folder combo off again, even with the user-path radio checked.
        save->setCurrentIndex(2);
        QVERIFY(f.child<QRadioButton>("RadProtDstPath")->isEnabled());
        QVERIFY(!f.child<QComboBox>("CbxProtPath")->isEnabled());
        f.child<QRadioButton>("RadProtUserPath")->click();
        QVERIFY(f.child<QComboBox>("CbxProtPath")->isEnabled());
        // The two place radios exclude each other.
        QVERIFY(!f.child<QRadioButton>("RadProtDstPath")->isChecked());
        save->setCurrentIndex(0);
        QVERIFY(!f.child<QComboBox>("CbxProtPath")->isEnabled());
        // Changing the combo counts as a change to the profile.
        QVERIFY(f.window.isModified());
    }

    void dateCaptionsAndDigitsOnly()
    {
        WindowFixture f;
        f.start();
        f.window.setPage(TFrmMain::PageOptions);
        QTest::keyClicks(f.child<QLineEdit>("EdtZiel"), u"/backup/"_qs);
        // The captions preview the destination with the suffix built from the fixture's clock.
        // "&&" shows as a single "&".
        QCOMPARE(f.child<QCheckBox>("ChkDate")->text(), u"Um Datum ergänzen (/backup/2024-05-17/)"_qs);
        QCOMPARE(f.child<QCheckBox>("ChkDateTime")->text(),
                 u"Um Datum && Uhrzeit ergänzen (/backup/2024-05-17_08-05/)"_qs);
        f.child<QCheckBox>("ChkLastXDays")->click();
        // Non-digits are dropped as they are typed: "1a-2" keeps 1 and 2, giving "12". The
        // profile's text follows the field.
        QTest::keyClicks(f.child<QLineEdit>("EdtLastXDays"), u"1a-2"_qs);
        QCOMPARE(f.child<QLineEdit>("EdtLastXDays")->text(), u"12"_qs);
        QCOMPARE(f.window.profile().lastDaysText, u"12"_qs);
    }

    // The check boxes are named like the profile's keys: each edits its own
    // key and no other, whatever member the window binds it to.
    void everyCheckBoxEditsTheKeyOfItsName()
    {
        WindowFixture f;
        const QString path = f.writeProfile(u"Woche.kvx"_qs, u"/ziel/"_qs, {u"/quelle/"_qs});
        f.start({u"/P:"_qs + path});
        f.window.setPage(TFrmMain::PageOptions);
        const QList<QCheckBox *> boxes = f.child<QWidget>("TabOptions")->findChildren<QCheckBox *>();
        // At least 14 boxes are required, so a lookup that finds almost none cannot pass.
        QVERIFY(boxes.size() >= 14);
        for (QCheckBox *box : boxes) {
            const bool before = box->isChecked();
            box->click();
            QCOMPARE(box->isChecked(), !before);
            QVERIFY(f.window.isModified());
            // Each click is saved to the same file, then every box is compared with its key.
            f.action("ActFileSave")->trigger();
            const TtbxIniFile ini(path);
            for (const QCheckBox *each : boxes) {
                // A missing key reads as the opposite of the box: it fails too. The copy
                // check is the one key left out of files that never switched it on.
                const bool missingReadsAs =
                    each->objectName() == u"ChkVerifyCopies"_qs ? false : !each->isChecked();
                QVERIFY2(ini.ReadBool(u"Options"_qs, each->objectName(), missingReadsAs) == each->isChecked(),
                         qPrintable(box->objectName() + u" clicked, "_qs + each->objectName() + u" differs"_qs));
            }
            // A second click restores the loaded state before the next box is tried.
            box->click();
        }
    }

    void destinationFolderCommand()
    {
        WindowFixture f;
        f.start();
        f.child<QLineEdit>("EdtZiel")->setText(u"/start/"_qs);
        // The chosen folder has no trailing slash, and the field gets one added: "/gewählt"
        // becomes "/gewählt/".
        f.dialogs.setNextResult(u"/gewählt"_qs);
        f.action("ActSelectDestinationFolder")->trigger();
        QCOMPARE(f.dialogs.calls().at(0).kind, FakeFileDialogService::Folder);
        // The folder dialog starts at the field's current text.
        QCOMPARE(f.dialogs.calls().at(0).folder, u"/start/"_qs);
        QCOMPARE(f.child<QLineEdit>("EdtZiel")->text(), u"/gewählt/"_qs);
    }

    void closeAsksAndWritesTheSettings()
    {
        WindowFixture f;
        const QString path = f.writeProfile(u"Woche.kvx"_qs, u"/ziel/"_qs, {u"/quelle/"_qs});
        f.start({u"/P:"_qs + path});
        f.child<QCheckBox>("ChkResetArchive")->click();
        f.window.setPage(TFrmMain::PageOptions);

        // Cancel on the close question makes close return false and keeps the window.
        f.messages.setNextAnswer(MessageButton::Cancel);
        QVERIFY(!f.window.close());
        QVERIFY(f.window.isVisible());
        // Closing asks with its own wording, not the one New uses.
        QCOMPARE(f.messages.last().text, u"Das Profil wurde geändert. Sollen die Änderungen gespeichert werden?"_qs);

        // No closes without saving, but the program settings are still written.
        f.messages.setNextAnswer(MessageButton::No);
        QVERIFY(f.window.close());
        const TtbxIniFile ini(f.settingsFile);
        QCOMPARE(ini.ReadString(u"Options"_qs, u"Profil"_qs, QString()), path);
        // The current page is stored under the key PC.
        QCOMPARE(ini.ReadInteger(u"FrmMain"_qs, u"PC"_qs, -1), TFrmMain::PageOptions);
        QCOMPARE(ini.ReadString(u"MRU"_qs, u"0"_qs, QString()), QString()); // opened from the command line only
        QVERIFY(ini.ValueExists(u"FrmMain"_qs, u"Width"_qs));
        // No kept the change out of the profile file.
        QVERIFY(!loadFile(path).resetArchive);
    }

    void failedSaveOnCloseKeepsTheWindowAndTheEdits()
    {
        // A 1 MB tmpfs can be remounted read-only later in the test.
        TmpfsMount disk(u"1m"_qs);
        if (!disk.isMounted())
            QSKIP("mounting a tmpfs needs root");
        WindowFixture f;
        const QString path = disk.filePath(u"Woche.kvx"_qs);
        // The profile is copied onto the tmpfs, so its file can be made unwritable by the remount.
        QVERIFY(QFile::copy(f.writeProfile(u"Woche.kvx"_qs, u"/ziel/"_qs, {u"/quelle/"_qs}), path));
        f.start({u"/P:"_qs + path});
        f.child<QCheckBox>("ChkResetArchive")->click();
        // The profile's disk turns read-only: the save on closing fails.
        QCOMPARE(::mount(nullptr, QFile::encodeName(disk.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                         nullptr),
                 0);

        // Two queued answers: Yes to the save question and Ok to the error that follows.
        f.messages.setNextAnswer(MessageButton::Yes);
        f.messages.setNextAnswer(MessageButton::Ok);
        // The failed save cancels the close.
        QVERIFY(!f.window.close());
        QCOMPARE(f.messages.headings(), (QStringList{u"Änderungen speichern?"_qs, u"Fehler"_qs}));
        QVERIFY(f.messages.last().text.contains(path));
        QVERIFY(f.window.isVisible());
        QVERIFY(f.window.isModified());
        QVERIFY(f.action("ActFileSave")->isEnabled());
        // The file on the read-only disk is unchanged.
        QVERIFY(!loadFile(path).resetArchive);

        // "Speichern unter" still keeps the edits; then the window closes without asking.
        const QString elsewhere = f.tree.filePath(u"Gerettet.kvx"_qs);
        f.dialogs.setNextResult(elsewhere);
        f.action("ActFileSaveAs")->trigger();
        QVERIFY(loadFile(elsewhere).resetArchive);
        QVERIFY(!f.window.isModified());
        QVERIFY(f.window.close());
        // Still only the two earlier messages, so this close asked nothing.
        QCOMPARE(f.messages.headings().size(), 2);
    }

    // "Speichern" that fails leaves the profile modified: the command stays
    // on and closing still asks, so the edits are not dropped unasked.
    void failedSaveKeepsSaveOnAndTheCloseQuestion()
    {
        WindowFixture f;
        const QString path = f.writeProfile(u"Woche.kvx"_qs, u"/ziel/"_qs, {u"/quelle/"_qs});
        f.start({u"/P:"_qs + path});
        f.child<QCheckBox>("ChkResetArchive")->click();
        QVERIFY(f.action("ActFileSave")->isEnabled());
        // Held in an optional so that reset() can end it mid-test, after which the test expects
        // the file to be writable again.
        std::optional<ImmutableFlag> readOnly(std::in_place, path);
        if (!readOnly->isSet())
            QSKIP("the temporary folder's file system has no immutable flag");

        f.messages.setNextAnswer(MessageButton::Ok);
        f.action("ActFileSave")->trigger();
        QCOMPARE(f.messages.headings(), QStringList{u"Fehler"_qs});
        QVERIFY(f.messages.last().text.contains(path));
        QVERIFY(f.window.isModified());
        QVERIFY(f.action("ActFileSave")->isEnabled());

        f.messages.setNextAnswer(MessageButton::Cancel);
        QVERIFY(!f.window.close());
        // A close after the failed save still asks the save question.
        QCOMPARE(f.messages.headings(), (QStringList{u"Fehler"_qs, u"Änderungen speichern?"_qs}));
        QVERIFY(f.window.isVisible());

        // Writable again: "Speichern" now keeps the edits and closing asks nothing.
        readOnly.reset();
        f.action("ActFileSave")->trigger();
        QVERIFY(loadFile(path).resetArchive);
        // After a successful save, Save turns off again.
        QVERIFY(!f.action("ActFileSave")->isEnabled());
        QVERIFY(f.window.close());
        // Only the error and the close question were shown; the last close asked nothing.
        QCOMPARE(f.messages.headings().size(), 2);
    }

    void paneSizesSurviveARestart()
    {
        WindowFixture f;
        // Stored sizes for two panes, the navigation bar and the first list column.
        f.tree.writeFile(u"config/Sarvento.ini"_qs, "[FrmMain]\nPnlFilesOK=150\nPnlOptionsLeft=330\nNavBar=170\n"
                                                     "[ListView]\n0=250\n");
        f.start();
        // One page is shown and laid out, the other never: both keep their stored size.
        f.window.setPage(TFrmMain::PageProtokoll);
        // Lets the shown page lay out before closing writes its sizes.
        QCoreApplication::processEvents();
        QVERIFY(f.window.close());
        const TtbxIniFile ini(f.settingsFile);
        QCOMPARE(ini.ReadInteger(u"FrmMain"_qs, u"PnlFilesOK"_qs, 0), 150);
        QCOMPARE(ini.ReadInteger(u"FrmMain"_qs, u"PnlOptionsLeft"_qs, 0), 330);
        QCOMPARE(ini.ReadInteger(u"FrmMain"_qs, u"NavBar"_qs, 0), 170);
        QCOMPARE(ini.ReadInteger(u"ListView"_qs, u"0"_qs, 0), 250);
    }

    void rememberedProfileThatIsGone()
    {
        WindowFixture f;
        const QString missing = f.tree.filePath(u"weg.kvx"_qs);
        // The settings name a profile file that does not exist.
        f.tree.writeFile(u"config/Sarvento.ini"_qs, "[Options]\nProfil=" + missing.toUtf8() + "\n");
        // The answer is queued before start because the error is shown while starting.
        f.messages.setNextAnswer(MessageButton::Ok);
        f.start();
        QCOMPARE(f.messages.headings(), QStringList{u"Fehler"_qs});
        QCOMPARE(f.messages.last().text, u"Die Profildatei \""_qs + missing + u"\" wurde nicht gefunden."_qs);
        // The missing profile keeps its name and is not marked as modified.
        QCOMPARE(f.window.profileName(), missing);
        QVERIFY(!f.window.isModified());
    }

    void profileSettingsRoundTripThroughTheControls()
    {
        WindowFixture f;
        const QString path = f.writeProfile(
            u"Voll.kvx"_qs, u"/ziel/"_qs, {u"/q1/"_qs},
            "ChkDeleteDestination=1\nChkIncludeHiddenFiles=1\nCbxSaveProt=2\nCbxOpenProt=1\nRadProtDstPath=0\n"
            "RadProtUserPath=1\nCbxProtPath=/berichte/\nChkToDate=1\nEdtToDate=01.02.2024\nChkCreateEmptyDirs=1\n"
            "ChkLastXDays=0\nEdtLastXDays=7\nChkVerifyCopies=1\n[Ignore]\n0=*.bak\n1=*.tmp\n[IgnoreFolders]\n0=/tmp/\n");
        f.start({u"/P:"_qs + path});
        QVERIFY(!f.window.isModified());
        const BackupProfile shown = f.window.profile();
        const BackupProfile stored = loadFile(path);
        QCOMPARE(shown.ignoredFileMasks, (QStringList{u"*.bak"_qs, u"*.tmp"_qs}));
        QCOMPARE(shown.ignoredFolders, QStringList{u"/tmp/"_qs});
        QCOMPARE(shown.toDate, QDate(2024, 2, 1));
        QCOMPARE(shown.reportFolder, u"/berichte/"_qs);
        QVERIFY(shown.reportInUserFolder && !shown.reportInDestination);
        QVERIFY(shown.deleteInDestination && shown.includeHiddenFiles && shown.createEmptyFolders);
        QVERIFY(shown.verifyCopies);
        // CbxSaveProt=2 maps to OnErrors and CbxOpenProt=1 maps to Always.
        QCOMPARE(shown.saveReport, ReportChoice::OnErrors);
        QCOMPARE(shown.openReport, ReportChoice::Always);
        // The day count text is kept even though ChkLastXDays=0.
        QCOMPARE(shown.lastDaysText, u"7"_qs);
        QVERIFY(shown.toDateOn);
        // The list shows the same entries as the file.
        QCOMPARE(shown.entries, stored.entries);
    }
};

QTEST_MAIN(TestTFrmMain)
#include "tst_TFrmMain.moc"
