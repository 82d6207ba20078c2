// The profile document on real files: New, Open, Save, Save as, the recent list, the modified flag and the save question.
#include "ProfileDocument.h"

#include "FakeClock.h"
#include "FakeFileDialogService.h"
#include "ProfileFile.h"
#include "ProgramSettingsFile.h"
#include "RecordingMessageService.h"
#include "TempTree.h"

#include <QDir>
#include <QTest>

using namespace backup::profile;
using namespace platform;

namespace {

// Heading of the question asked before New drops changes.
const QString SaveQuestion = QStringLiteral("Änderungen speichern?");

// A document on a temporary folder, counting what its hooks report.
struct DocumentFixture
{
    // Declared before document, which is built from them in its initializer.
    TempTree tree;
    FakeClock clock;
    RecordingMessageService messages;
    FakeFileDialogService dialogs;
    // The counters are declared before document so they are zero before its constructor runs;
    // declared after it, their initializers would reset any count made during construction.
    int replaced = 0;
    int modifiedChanges = 0;
    int startFolders = 0;
    ProfileDocument document{clock, messages, dialogs, QStringLiteral("Sarvento"), hooks()};

    // Each hook captures this, so the fixture must stay where it was built; a copy would still
    // count into the original.
    ProfileDocument::Hooks hooks()
    {
        ProfileDocument::Hooks hooks;
        hooks.profileReplaced = [this] { ++replaced; };
        hooks.modifiedChanged = [this] { ++modifiedChanges; };
        hooks.startFolderChanged = [this] { ++startFolders; };
        return hooks;
    }

    // Writes a small profile: extra option lines land inside [Options] and must end with a
    // newline, [Info] gives a run count of 4 and [Backup] holds one entry; the returned path is
    // what the dialogs hand back.
    QString writeProfile(const QString &name, const QString &destination, const QByteArray &extra = {})
    {
        return tree.writeFile(name, "[Options]\nBackupDir=" + destination.toUtf8() + "\n" + extra
                                        + "[Info]\nLblLastDate=keine\nLblCount=4\n[Backup]\n0=/quelle/|*.*||Ja|\n");
    }

    void changeDestination(const QString &destination)
    {
        // Goes through edit, so the change marks the document modified, unlike adjust.
        document.edit([&](BackupProfile &p) { p.destination = destination; });
    }
};

BackupProfile loadFile(const QString &path)
{
    // Fields the file lacks keep the start values of this date; a failed load only warns, and the
    // caller's comparisons then fail on those start values.
    BackupProfile profile = BackupProfile::startValues(QDate(2024, 5, 17));
    const ProfileLoadResult result = ProfileFile(QStringLiteral("Sarvento")).LoadProfile(path, profile);
    if (!result.loaded)
        qWarning("not loaded: %s", qPrintable(path));
    return profile;
}

} // namespace

class TestProfileDocument final : public QObject
{
    Q_OBJECT
private slots:
    void editMarksModifiedAdjustDoesNot()
    {
        DocumentFixture f;
        // A new document starts from the same date that loadFile passes to startValues.
        QCOMPARE(f.document.profile().fromDate, QDate(2024, 5, 17));
        // adjust changes the profile without marking it modified or calling modifiedChanged.
        f.document.adjust([](BackupProfile &p) { p.runCount = QStringLiteral("9"); });
        QVERIFY(!f.document.isModified());
        QCOMPARE(f.modifiedChanges, 0);

        f.changeDestination(QStringLiteral("/ziel/"));
        f.changeDestination(QStringLiteral("/ziel2/"));
        // The last edit wins, and the run count set by adjust survives both edits.
        QVERIFY(f.document.isModified());
        QCOMPARE(f.document.profile().destination, u"/ziel2/"_qs);
        QCOMPARE(f.document.profile().runCount, u"9"_qs);
        // Reported once, when the flag turned.
        QCOMPARE(f.modifiedChanges, 1);
    }

    void newAsksBeforeDroppingChanges_data()
    {
        // The answers in order: J Ja, N Nein, A Abbrechen.
        QTest::addColumn<QString>("answers");
        QTest::addColumn<bool>("done");
        QTest::newRow("Nein") << u"N"_qs << true;
        QTest::newRow("Abbrechen") << u"A"_qs << false;
        // Ja with a cancelled save dialog leaves the profile modified: asked again.
        QTest::newRow("Ja, Dialog abgebrochen, Nein") << u"JN"_qs << true;
    }

    void newAsksBeforeDroppingChanges()
    {
        QFETCH(QString, answers);
        QFETCH(bool, done);
        DocumentFixture f;
        f.document.edit([](BackupProfile &p) {
            p.destination = QStringLiteral("/ziel/");
            p.appendDate = true;
            // Entries and destination differ from what New sets, and appendDate shows what New
            // keeps.
            p.entries.append(BackupEntry::fromLine(QStringLiteral("/quelle/|*.*||Ja|")));
        });
        for (const QChar answer : answers) {
            // One queued answer per expected question, taken in order.
            f.messages.setNextAnswer(answer == u'J'   ? MessageButton::Yes
                                     : answer == u'N' ? MessageButton::No
                                                      : MessageButton::Cancel);
        }
        // With no path yet, Ja opens the save dialog; an empty result counts as cancelled.
        if (answers.contains(u'J'))
            f.dialogs.setNextResult(QString());

        const ProfileDocument::Outcome outcome = f.document.newProfile();
        QCOMPARE(outcome.done, done);
        QVERIFY(!outcome.saveError);
        // Exactly one question per answer: "JN" asks twice.
        QCOMPARE(f.messages.requests().size(), answers.size());
        QCOMPARE(f.messages.last().heading, SaveQuestion);
        QCOMPARE(f.messages.last().text,
                 u"Das Sicherungsprofil wurde geändert. Sollen die Änderungen gespeichert werden?"_qs);
        QCOMPARE(f.messages.last().buttons, MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        if (done) {
            QVERIFY(!f.document.isModified());
            QCOMPARE(f.replaced, 1);
            QVERIFY(f.document.profile().entries.isEmpty());
            QVERIFY(f.document.profile().destination.isEmpty());
            QVERIFY(f.document.profile().appendDate); // New keeps the date suffix
            QCOMPARE(f.document.statusText(), u"Neues Profil (noch nicht gespeichert)"_qs);
            // Without a file the caption is the program name alone.
            QCOMPARE(f.document.caption(), u"Sarvento"_qs);
        } else {
            QVERIFY(f.document.isModified());
            QCOMPARE(f.replaced, 0);
            QCOMPARE(f.document.profile().destination, u"/ziel/"_qs);
        }
    }

    void openLoadsTheFileAndKeepsTheRecentList()
    {
        DocumentFixture f;
        const QString a = f.writeProfile(u"A.kvx"_qs, u"/ziel-a/"_qs, "LastVisibleFolder=/tmp\n");
        const QString b = f.writeProfile(u"B.kvx"_qs, u"/ziel-b/"_qs);
        // The work folder, with its trailing slash, is where the open dialog starts.
        f.document.setWorkDir(f.tree.path() + u"/"_qs);

        f.dialogs.setNextResult(a);
        QVERIFY(f.document.open().done);
        QCOMPARE(f.dialogs.calls().at(0).title, u"Sicherungsprofil öffnen"_qs);
        QCOMPARE(f.dialogs.calls().at(0).folder, f.tree.path() + u"/"_qs);
        QCOMPARE(f.document.path(), a);
        QCOMPARE(f.document.profile().destination, u"/ziel-a/"_qs);
        // The run count comes from the file's [Info] section, the last visible folder from the
        // extra line in [Options].
        QCOMPARE(f.document.profile().runCount, u"4"_qs);
        QCOMPARE(f.document.profile().lastVisibleFolder, u"/tmp"_qs);
        QCOMPARE(f.startFolders, 1);
        QCOMPARE(f.document.caption(), u"Sarvento - A.kvx"_qs);
        QCOMPARE(f.document.statusText(), u"Profil: "_qs + a);
        QVERIFY(!f.document.isModified());

        f.dialogs.setNextResult(b);
        QVERIFY(f.document.open().done);
        // The recent list holds the newest file first.
        QCOMPARE(f.document.recent(), (QStringList{b, a}));
        // A again from the list moves it to the front, once.
        QVERIFY(f.document.openRecent(a).done);
        QCOMPARE(f.document.recent(), (QStringList{a, b}));
        QCOMPARE(f.document.profile().destination, u"/ziel-a/"_qs);
        // Nothing was modified, so no open asked a question.
        QVERIFY(f.messages.requests().isEmpty());

        // A cancelled dialog changes nothing.
        f.dialogs.setNextResult(QString());
        QVERIFY(!f.document.open().done);
        QCOMPARE(f.document.path(), a);
    }

    void openOfAFileThatCannotBeLoadedGivesTheError()
    {
        DocumentFixture f;
        const QString gone = f.tree.filePath(u"weg.kvx"_qs);
        f.dialogs.setNextResult(gone);
        const ProfileDocument::Outcome outcome = f.document.open();
        QVERIFY(!outcome.done);
        // A file that is not there comes back as a Missing load error carrying its path, and the
        // document keeps no path and adds nothing to the recent list.
        QCOMPARE(outcome.loadError.kind, ProfileLoadError::Kind::Missing);
        QCOMPARE(outcome.loadError.path, gone);
        QVERIFY(f.document.path().isEmpty());
        QVERIFY(f.document.recent().isEmpty());
        // The document shows no box for it: that is the caller's.
        QVERIFY(f.messages.requests().isEmpty());
    }

    void goneRecentProfileMayLeaveTheList()
    {
        DocumentFixture f;
        const QString kept = f.writeProfile(u"Da.kvx"_qs, u"/ziel/"_qs);
        const QString gone = f.tree.filePath(u"weg.kvx"_qs);
        f.document.setRecent({gone, kept});

        f.messages.setNextAnswer(MessageButton::No);
        // Through the recent list a missing file makes the document ask by itself, in an error
        // box; No keeps the path in the list and the open is not done.
        QVERIFY(!f.document.openRecent(gone).done);
        QCOMPARE(f.messages.last().heading, u"Profildatei nicht vorhanden"_qs);
        QCOMPARE(f.messages.last().text, u"Die Profildatei \""_qs + gone
                                             + u"\" konnte nicht gefunden werden.\r\rSoll das Profil aus der Liste "
                                               "entfernt werden?"_qs);
        QCOMPARE(f.messages.last().kind, MessageKind::Error);
        QCOMPARE(f.document.recent(), (QStringList{gone, kept}));

        f.messages.setNextAnswer(MessageButton::Yes);
        // Yes removes only the missing path, and the current profile is not replaced.
        f.document.openRecent(gone);
        QCOMPARE(f.document.recent(), QStringList{kept});
        QCOMPARE(f.replaced, 0);
    }

    void recentListRules()
    {
        DocumentFixture f;
        QStringList paths;
        // Three more paths than the list holds, plus a case variant of the first, check both the
        // cut and the duplicate rule.
        for (int i = 0; i < ProgramSettingsFile::RecentProfileCapacity + 3; ++i)
            paths << QStringLiteral("/p/%1.kvx").arg(i);
        // The same file in another case counts once, at its most recent place.
        paths.insert(1, QStringLiteral("/P/0.KVX"));
        f.document.setRecent(paths);
        // The duplicate takes no slot: the list is cut to its capacity after it is dropped,
        // keeping the spelling of the first occurrence.
        QCOMPARE(f.document.recent().size(), ProgramSettingsFile::RecentProfileCapacity);
        QCOMPARE(f.document.recent().at(0), u"/p/0.kvx"_qs);
        QCOMPARE(f.document.recent().at(1), u"/p/1.kvx"_qs);
        QCOMPARE(f.document.recent().last(), QStringLiteral("/p/%1.kvx").arg(ProgramSettingsFile::RecentProfileCapacity - 1));
    }

    void saveAsksForANameOnceThenWritesInPlace()
    {
        DocumentFixture f;
        f.document.setWorkDir(f.tree.path() + u"/"_qs);
        f.changeDestination(u"/sicherung/"_qs);
        const QString path = f.tree.filePath(u"Woche.kvx"_qs);
        f.dialogs.setNextResult(path);
        // With no path, Save behaves as Save as: a save dialog in the work folder with "kvx" as
        // default suffix.
        QVERIFY(f.document.save(false).done);
        QCOMPARE(f.dialogs.calls().at(0).kind, FakeFileDialogService::Save);
        QCOMPARE(f.dialogs.calls().at(0).title, u"Sicherungsprofil speichern"_qs);
        QCOMPARE(f.dialogs.calls().at(0).folder, f.tree.path() + u"/"_qs);
        QCOMPARE(f.dialogs.calls().at(0).defaultSuffix, u"kvx"_qs);
        QCOMPARE(f.document.path(), path);
        QVERIFY(!f.document.isModified());
        QCOMPARE(f.document.caption(), u"Sarvento - Woche.kvx"_qs);
        QCOMPARE(f.document.statusText(), u"Profil: "_qs + path);
        // A successful save puts the file into the recent list.
        QCOMPARE(f.document.recent(), QStringList{path});
        QCOMPARE(loadFile(path).destination, u"/sicherung/"_qs);

        f.document.edit([](BackupProfile &p) { p.shutdownAfterRun = true; });
        QVERIFY(f.document.save(false).done);
        // Now that the document has a path, Save writes in place without a second dialog call.
        QCOMPARE(f.dialogs.calls().size(), 1);
        QVERIFY(loadFile(path).shutdownAfterRun);

        // Save as starts at the current file and moves the document to the new one.
        const QString copy = f.tree.filePath(u"Kopie.kvx"_qs);
        f.dialogs.setNextResult(copy);
        QVERIFY(f.document.save(true).done);
        QCOMPARE(f.dialogs.calls().at(1).folder, path);
        QCOMPARE(f.document.path(), copy);
        // The copy goes to the front, with the first file behind it.
        QCOMPARE(f.document.recent(), (QStringList{copy, path}));
        QVERIFY(loadFile(copy).shutdownAfterRun);
    }

    void failedSaveKeepsModifiedAndThePath()
    {
        DocumentFixture f;
        const QString path = f.writeProfile(u"Woche.kvx"_qs, u"/ziel/"_qs);
        QVERIFY(f.document.load(path).done);
        f.document.setRecent({path});
        f.changeDestination(u"/neu/"_qs);

        // Save as into a folder that is not there.
        const QString nowhere = f.tree.filePath(u"fehlt/Neu.kvx"_qs);
        f.dialogs.setNextResult(nowhere);
        // The write fails; the error text names the target path, and the document keeps its path,
        // caption, recent list and modified flag.
        ProfileDocument::Outcome outcome = f.document.save(true);
        QVERIFY(!outcome.done);
        QVERIFY(outcome.saveError);
        QVERIFY2(outcome.saveError->contains(nowhere), qPrintable(*outcome.saveError));
        QVERIFY(f.document.isModified());
        QCOMPARE(f.document.path(), path);
        QCOMPARE(f.document.caption(), u"Sarvento - Woche.kvx"_qs);
        QCOMPARE(f.document.recent(), QStringList{path});
        // The document reports the failure only through the outcome, with no box of its own.
        QVERIFY(f.messages.requests().isEmpty());

        // The file's folder went away: Save fails the same way.
        QVERIFY(QDir(f.tree.path()).removeRecursively());
        // With the folder gone, writing in place also fails and leaves the document modified on
        // its old path.
        outcome = f.document.save(false);
        QVERIFY(outcome.saveError);
        QVERIFY(f.document.isModified());
        QCOMPARE(f.document.path(), path);

        // The close question with Ja stops at the failed save and gives its error.
        f.messages.setNextAnswer(MessageButton::Yes);
        outcome = f.document.confirmChanges(ProfileDocument::Question::Close);
        QVERIFY(!outcome.done);
        QVERIFY(outcome.saveError);
        QCOMPARE(f.messages.requests().size(), 1);
        // The close question has its own text, which differs from New's in the word "Profil".
        QCOMPARE(f.messages.last().text, u"Das Profil wurde geändert. Sollen die Änderungen gespeichert werden?"_qs);
        QVERIFY(f.document.isModified());
    }

    void closeQuestionOnlyWhenModified()
    {
        DocumentFixture f;
        // An unmodified document closes without a question.
        QVERIFY(f.document.confirmChanges(ProfileDocument::Question::Close).done);
        QVERIFY(f.messages.requests().isEmpty());

        const QString path = f.writeProfile(u"Woche.kvx"_qs, u"/ziel/"_qs);
        QVERIFY(f.document.load(path).done);
        f.changeDestination(u"/neu/"_qs);
        // Ja saves in place and lets the close go on.
        f.messages.setNextAnswer(MessageButton::Yes);
        QVERIFY(f.document.confirmChanges(ProfileDocument::Question::Close).done);
        QVERIFY(!f.document.isModified());
        QCOMPARE(loadFile(path).destination, u"/neu/"_qs);
        QCOMPARE(f.dialogs.calls().size(), 0);
    }
};

// Unlike the other test files, this one uses QTEST_MAIN, which builds an application object before
// the tests run.
QTEST_MAIN(TestProfileDocument)
#include "tst_ProfileDocument.moc"
