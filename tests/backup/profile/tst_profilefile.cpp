// Tests of loading, saving and updating profile files on real files.
#include "AppError.h"
#include "ProfileFile.h"
#include "ProfileLoadMessage.h"
#include "ProfileStatistics.h"
#include "SystemError.h"
#include "RecordingMessageService.h"
#include "TempTree.h"
#include "TtbxIniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace backup::profile;
using namespace platform;
using namespace shared;

namespace {

// One fixed day for every test, so the dates taken by the Start and New values, and the dates a
// save writes, are known in advance.
const QDate Today(2024, 5, 17);

// Flags are shown as "1" and "0", the same text the profile file stores.
QString flag(bool on)
{
    return on ? u"1"_qs : u"0"_qs;
}

// Every field of a profile as "name=value" lines, so one QCOMPARE shows
// exactly which values differ.
QStringList describe(const BackupProfile &p)
{
    // The line names follow the file's keys, but dates appear in ISO form, so a comparison checks
    // the parsed day rather than the stored text. List items carry their index, so a missing or
    // reordered item shows as a changed line.
    QStringList d;
    d << u"BackupDir="_qs + p.destination
      << u"ChkDate="_qs + flag(p.appendDate)
      << u"ChkDateTime="_qs + flag(p.appendDateTime)
      << u"ChkDeleteDestination="_qs + flag(p.deleteInDestination)
      << u"ChkCopyFullPathName="_qs + flag(p.copyFullPath)
      << u"ChkIncludeSysFiles="_qs + flag(p.includeSystemFiles)
      << u"ChkIncludeHiddenFiles="_qs + flag(p.includeHiddenFiles)
      << u"CbxShowProt="_qs + QString::number(int(p.showReport))
      << u"CbxSaveProt="_qs + QString::number(int(p.saveReport))
      << u"CbxOpenProt="_qs + QString::number(int(p.openReport))
      << u"ChkProtForCopiedFiles="_qs + flag(p.reportCopiedFiles)
      << u"RadProtDstPath="_qs + flag(p.reportInDestination)
      << u"RadProtUserPath="_qs + flag(p.reportInUserFolder)
      << u"CbxProtPath="_qs + p.reportFolder
      << u"ChkArchiveOnly="_qs + flag(p.archiveOnly)
      << u"ChkResetArchive="_qs + flag(p.resetArchive)
      << u"ChkFromDate="_qs + flag(p.fromDateOn)
      << u"ChkToDate="_qs + flag(p.toDateOn)
      << u"EdtFromDate="_qs + p.fromDate.toString(Qt::ISODate)
      << u"EdtToDate="_qs + p.toDate.toString(Qt::ISODate)
      << u"ChkLastXDays="_qs + flag(p.lastDaysOn)
      << u"EdtLastXDays="_qs + p.lastDaysText
      << u"LastVisibleFolder="_qs + p.lastVisibleFolder
      << u"ChkShutdown="_qs + flag(p.shutdownAfterRun)
      << u"ChkCreateEmptyDirs="_qs + flag(p.createEmptyFolders)
      << u"ChkVerifyCopies="_qs + flag(p.verifyCopies)
      << u"LblLastDate="_qs + p.lastRunText
      << u"LblCount="_qs + p.runCount;
    for (qsizetype i = 0; i < p.entries.size(); ++i)
        d << u"Backup.%1="_qs.arg(i) + p.entries.at(i).toLine();
    for (qsizetype i = 0; i < p.ignoredFileMasks.size(); ++i)
        d << u"Ignore.%1="_qs.arg(i) + p.ignoredFileMasks.at(i);
    for (qsizetype i = 0; i < p.ignoredFolders.size(); ++i)
        d << u"IgnoreFolders.%1="_qs.arg(i) + p.ignoredFolders.at(i);
    return d;
}

// A profile whose options are all away from their Start and New values.
BackupProfile busyProfile()
{
    // Built on the Start values, so every field not set here keeps its Start value and the file
    // written from this profile is known byte for byte.
    BackupProfile p = BackupProfile::startValues(Today);
    p.entries = {BackupEntry{u"/home/anna/Daten/"_qs, u"*.*"_qs, {}, u"Ja"_qs, {}},
                 BackupEntry{u"/srv/Büro/"_qs, u"*.doc;*.xls"_qs, u"~*"_qs, u"Nein"_qs, u"Kunden = wichtig"_qs}};
    p.ignoredFileMasks = {u"*.bak"_qs, u"*.tmp"_qs};
    p.ignoredFolders = {u"cache"_qs};
    p.destination = u"/media/anna/Stick/"_qs;
    p.appendDate = true;
    p.deleteInDestination = true;
    p.copyFullPath = false;
    p.includeSystemFiles = true;
    p.archiveOnly = true;
    p.fromDateOn = true;
    p.fromDate = QDate(2020, 1, 2);
    p.lastDaysText = u"14"_qs;
    p.createEmptyFolders = true;
    p.showReport = ReportChoice::OnErrors;
    p.saveReport = ReportChoice::Always;
    // The setter also clears the destination switch, so the radio pair stays consistent.
    p.setReportInUserFolder(true);
    p.reportFolder = u"/home/anna/Berichte"_qs;
    p.lastRunText = u"17.05.2024 08:05:33"_qs;
    p.runCount = u"42"_qs;
    p.lastVisibleFolder = u"/home/anna/Bilder"_qs;
    return p;
}

// Every flag and choice flipped from busyProfile(), for tests that must see
// whether a value came from the file or stayed from before.
BackupProfile otherBusyProfile()
{
    // Starts from busyProfile and changes the other fields. The three lists are emptied, so any
    // list item present after a load must have come from the file.
    BackupProfile p = busyProfile();
    p.destination = u"/mnt/alt/"_qs;
    p.appendDate = false;
    p.appendDateTime = true;
    p.deleteInDestination = false;
    p.copyFullPath = true;
    p.includeSystemFiles = false;
    p.includeHiddenFiles = true;
    p.archiveOnly = false;
    p.resetArchive = true;
    p.fromDateOn = true;
    p.toDateOn = true;
    p.fromDate = QDate(2019, 9, 9);
    p.toDate = QDate(2019, 10, 10);
    p.lastDaysOn = true;
    p.lastDaysText = u"3"_qs;
    p.createEmptyFolders = false;
    p.reportCopiedFiles = false;
    p.showReport = ReportChoice::Never;
    p.saveReport = ReportChoice::OnErrors;
    p.openReport = ReportChoice::OnErrors;
    // Uses the setter, so the user-folder switch that busyProfile had on is cleared.
    p.setReportInDestination(true);
    p.reportFolder = u"/var/tmp"_qs;
    p.shutdownAfterRun = true;
    p.verifyCopies = true;
    p.lastRunText = u"01.01.2001 01:01:01"_qs;
    p.runCount = u"7"_qs;
    p.lastVisibleFolder = u"/opt"_qs;
    p.entries.clear();
    p.ignoredFileMasks.clear();
    p.ignoredFolders.clear();
    return p;
}

// The New values as a window would hold them after New, with both date-suffix switches off as in
// the Start values.
BackupProfile newProfile()
{
    BackupProfile p = BackupProfile::startValues(Today);
    p.resetToNew(Today);
    return p;
}

// Any name other than "start" or "new", such as "other", gives otherBusyProfile.
BackupProfile profileByName(const QString &name)
{
    if (name == u"start"_qs)
        return BackupProfile::startValues(Today);
    if (name == u"new"_qs)
        return newProfile();
    return otherBusyProfile();
}

// A byte literal with embedded NUL bytes, taken whole.
template<qsizetype N>
QByteArray rawBytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

QByteArray readBytes(const QString &path)
{
    // A missing or unreadable file gives an empty array, so a comparison against expected bytes
    // fails instead of ending the test.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// init gives each test function a new temporary tree and ProfileFile. cleanup undoes the tmpfs
// mount that fullDiskKeepsOldFile may have made, then drops both.
class TestProfileFile final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newFileHasFixedKeyOrder();
    void fileWithEveryKeyLoadsAndSavesToTheSameBytes_data();
    void fileWithEveryKeyLoadsAndSavesToTheSameBytes();
    void saveThenLoadRestoresEveryField_data();
    void saveThenLoadRestoresEveryField();
    void copyCheckSwitchedOffStaysInItsFile();
    void missingFileShowsErrorAndChangesNothing_data();
    void missingFileShowsErrorAndChangesNothing();
    void unreadableFileIsNotLoaded_data();
    void unreadableFileIsNotLoaded();
    void readErrorIsNeverTheEndOfTheFile_data();
    void readErrorIsNeverTheEndOfTheFile();
    void loadReportsWindowTexts_data();
    void loadReportsWindowTexts();

    void missingKeysKeepCurrentValues_data();
    void missingKeysKeepCurrentValues();
    void storedValues_data();
    void storedValues();
    void saveChoiceAndLegacyKey_data();
    void saveChoiceAndLegacyKey();
    void radioGroupOnLoad_data();
    void radioGroupOnLoad();
    void lists_data();
    void lists();

    void saveUpdatesExistingFileInPlace();
    void emptyListsRemoveTheirSections();
    void lineBreaksInValuesCannotAddKeys();

    void writeStatisticsChangesOnlyInfoKeys_data();
    void writeStatisticsChangesOnlyInfoKeys();
    void writeStatisticsWithoutProfileNameWritesNothing();

    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void writeProtectedFileIsNotReplaced_data();
    void writeProtectedFileIsNotReplaced();
    void fullDiskKeepsOldFile();
    void concurrentRunsAllCount();
    void statisticsNeverCreateOrEmptyAProfile_data();
    void statisticsNeverCreateOrEmptyAProfile();

    void badInputLoadsAndLaterSaveKeepsData_data();
    void badInputLoadsAndLaterSaveKeepsData();
    void hundredThousandEntries();

private:
    QString write(const QString &name, const QByteArray &contents);

    std::unique_ptr<TempTree> m_tree;
    std::unique_ptr<ProfileFile> m_file;
    // Set only after a tmpfs was mounted, so cleanup unmounts exactly that folder, and only once.
    QString m_mountPoint;
};

void TestProfileFile::init()
{
    m_tree = std::make_unique<TempTree>();
    QVERIFY(m_tree->isValid());
    m_file = std::make_unique<ProfileFile>(u"Sarvento"_qs);
}

void TestProfileFile::cleanup()
{
    // The mount sits inside the temporary folder, so it is undone before the folder is removed.
    if (!m_mountPoint.isEmpty()) {
        QProcess::execute(u"umount"_qs, {m_mountPoint});
        m_mountPoint.clear();
    }
    m_file.reset();
    m_tree.reset();
}

QString TestProfileFile::write(const QString &name, const QByteArray &contents)
{
    return m_tree->writeFile(name, contents);
}

void TestProfileFile::newFileHasFixedKeyOrder()
{
    const QString path = m_tree->filePath(u"Woche.kvx"_qs);
    // Saving to a path that does not exist yet writes the sections in a fixed order (Options,
    // Info, Backup, Ignore, IgnoreFolders), and the Options keys in a fixed order too.
    const ProfileLoadResult result = m_file->SaveProfile(path, busyProfile());

    // The bytes follow from busyProfile. Choices are stored as numbers (Never 0, Always 1,
    // OnErrors 2), so showReport OnErrors gives CbxShowProt=2 and saveReport Always gives
    // CbxSaveProt=1. Dates are written day.month.year. ChkVerifyCopies is absent because the copy
    // check is off and no earlier file held it.
    QCOMPARE(readBytes(path),
             QByteArray("[Options]\n"
                        "BackupDir=/media/anna/Stick/\n"
                        "ChkDate=1\n"
                        "ChkDateTime=0\n"
                        "ChkDeleteDestination=1\n"
                        "ChkCopyFullPathName=0\n"
                        "ChkIncludeSysFiles=1\n"
                        "ChkIncludeHiddenFiles=0\n"
                        "CbxShowProt=2\n"
                        "CbxSaveProt=1\n"
                        "CbxOpenProt=0\n"
                        "ChkProtForCopiedFiles=1\n"
                        "RadProtDstPath=0\n"
                        "RadProtUserPath=1\n"
                        "CbxProtPath=/home/anna/Berichte\n"
                        "ChkArchiveOnly=1\n"
                        "ChkResetArchive=0\n"
                        "ChkFromDate=1\n"
                        "ChkToDate=0\n"
                        "EdtFromDate=02.01.2020\n"
                        "EdtToDate=17.05.2024\n"
                        "ChkLastXDays=0\n"
                        "EdtLastXDays=14\n"
                        "LastVisibleFolder=/home/anna/Bilder\n"
                        "ChkShutdown=0\n"
                        "ChkCreateEmptyDirs=1\n"
                        "[Info]\n"
                        "LblLastDate=17.05.2024 08:05:33\n"
                        "LblCount=42\n"
                        "[Backup]\n"
                        "0=/home/anna/Daten/|*.*||Ja|\n"
                        "1=/srv/B\xc3\xbcro/|*.doc;*.xls|~*|Nein|Kunden = wichtig\n"
                        "[Ignore]\n"
                        "0=*.bak\n"
                        "1=*.tmp\n"
                        "[IgnoreFolders]\n"
                        "0=cache\n"));
    // The caption uses the file name alone, while the status text and the profile name carry the
    // full path.
    QCOMPARE(result.caption, u"Sarvento - Woche.kvx"_qs);
    QCOMPARE(result.statusText, u"Profil: "_qs + path);
    QCOMPARE(result.profileName, path);
}

// A file with every key: loading it and saving the profile into a new file
// gives the same bytes, so every key reaches its own member and comes back
// from it. The texts, dates and choices differ from each other and from a
// new profile's values.
void TestProfileFile::fileWithEveryKeyLoadsAndSavesToTheSameBytes_data()
{
    QTest::addColumn<QByteArray>("contents");

    // Every value in the busy row differs from the New values that the load starts from, so any
    // key that is not read keeps a New value and changes the saved bytes.
    QTest::newRow("busy") << QByteArray("[Options]\nBackupDir=/media/anna/Stick/\nChkDate=1\nChkDateTime=0\n"
                                        "ChkDeleteDestination=1\nChkCopyFullPathName=0\nChkIncludeSysFiles=0\n"
                                        "ChkIncludeHiddenFiles=0\nCbxShowProt=2\nCbxSaveProt=1\nCbxOpenProt=0\n"
                                        "ChkProtForCopiedFiles=1\nRadProtDstPath=0\nRadProtUserPath=1\n"
                                        "CbxProtPath=/home/anna/Berichte\nChkArchiveOnly=1\nChkResetArchive=1\n"
                                        "ChkFromDate=1\nChkToDate=1\nEdtFromDate=02.01.2020\nEdtToDate=03.04.2021\n"
                                        "ChkLastXDays=0\nEdtLastXDays=14\nLastVisibleFolder=/home/anna/Bilder\n"
                                        "ChkShutdown=1\nChkCreateEmptyDirs=0\n"
                                        "[Info]\nLblLastDate=17.05.2024 08:05:33\nLblCount=42\n"
                                        "[Backup]\n0=/home/anna/Daten/|*.*||Ja|\n1=/srv/B\xc3\xbcro/|*.doc|~*|Nein|x\n"
                                        "[Ignore]\n0=*.bak\n1=*.tmp\n"
                                        "[IgnoreFolders]\n0=cache\n1=/home/anna/.cache\n");
    // Besides having every flag off, this file holds texts that a load must keep unparsed: a
    // last-days text that is not a number, a run count that is not a number, an empty report
    // folder, and a folder name with a blank. The dates include a leap day.
    const QByteArray allOff("[Options]\nBackupDir=/ziel/\nChkDate=0\nChkDateTime=0\n"
                            "ChkDeleteDestination=0\nChkCopyFullPathName=0\nChkIncludeSysFiles=0\n"
                            "ChkIncludeHiddenFiles=0\nCbxShowProt=0\nCbxSaveProt=2\nCbxOpenProt=1\n"
                            "ChkProtForCopiedFiles=0\nRadProtDstPath=1\nRadProtUserPath=0\n"
                            "CbxProtPath=\nChkArchiveOnly=0\nChkResetArchive=0\n"
                            "ChkFromDate=0\nChkToDate=0\nEdtFromDate=29.02.2024\nEdtToDate=31.12.2023\n"
                            "ChkLastXDays=0\nEdtLastXDays=x7\nLastVisibleFolder=/tmp/a b\n"
                            "ChkShutdown=0\nChkCreateEmptyDirs=0\n"
                            "[Info]\nLblLastDate=keine\nLblCount=kein Wert\n"
                            "[Backup]\n0=/a/|*.*||Ja|\n");
    QTest::newRow("all flags off") << allOff;
    // One flag on at a time: a flag read into or written from another
    // member shows as a second changed line.
    for (const char *flag : {"ChkDate", "ChkDateTime", "ChkDeleteDestination", "ChkCopyFullPathName",
                             "ChkIncludeSysFiles", "ChkIncludeHiddenFiles", "ChkProtForCopiedFiles", "ChkArchiveOnly",
                             "ChkResetArchive", "ChkFromDate", "ChkToDate", "ChkLastXDays", "ChkShutdown",
                             "ChkCreateEmptyDirs"}) {
        // The key is matched together with the line break before it and the value and line break
        // after it, so "\nChkDate=0\n" cannot match inside "ChkDateTime=0".
        const QByteArray off = "\n" + QByteArray(flag) + "=0\n";
        QTest::newRow(flag) << QByteArray(allOff).replace(off, "\n" + QByteArray(flag) + "=1\n");
    }
    // The copy check is written only when on (or held by the file saved
    // over): every row above has it off and keeps its bytes.
    const QByteArray lastFlag("\nChkCreateEmptyDirs=0\n");
    // ChkVerifyCopies goes right after the last Options key, where a save appends it when it is
    // on.
    QTest::newRow("ChkVerifyCopies") << QByteArray(allOff).replace(lastFlag, lastFlag + "ChkVerifyCopies=1\n");
}

// A file that holds the copy check keeps the key when it is switched off,
// so that switching it off takes effect; switched on again, the key is
// rewritten in its place.
void TestProfileFile::copyCheckSwitchedOffStaysInItsFile()
{
    // A minimal file holding the copy check switched on, plus one Info key.
    const QByteArray on("[Options]\nBackupDir=/ziel/\nChkVerifyCopies=1\n[Info]\nLblCount=3\n");
    const QString path = write(u"p.kvx"_qs, on);
    BackupProfile profile = BackupProfile::startValues(Today);
    QVERIFY(m_file->LoadProfile(path, profile).loaded);
    QVERIFY(profile.verifyCopies);

    profile.verifyCopies = false;
    m_file->SaveProfile(path, profile);
    const QByteArray off = readBytes(path);
    QVERIFY2(off.contains("\nChkVerifyCopies=0\n"), off.constData());
    BackupProfile reloaded = BackupProfile::startValues(Today);
    // The reloaded profile starts with the check on, so the false seen after loading must come
    // from the stored 0.
    reloaded.verifyCopies = true;
    QVERIFY(m_file->LoadProfile(path, reloaded).loaded);
    QVERIFY(!reloaded.verifyCopies);

    reloaded.verifyCopies = true;
    m_file->SaveProfile(path, reloaded);
    // Changing the 1 back to 0 must give exactly the earlier bytes, so switching on again rewrote
    // only that value, in the same line.
    QCOMPARE(QByteArray(readBytes(path)).replace("ChkVerifyCopies=1", "ChkVerifyCopies=0"), off);
}

void TestProfileFile::fileWithEveryKeyLoadsAndSavesToTheSameBytes()
{
    QFETCH(QByteArray, contents);
    const QString source = write(u"quelle.kvx"_qs, contents);
    BackupProfile profile = BackupProfile::startValues(Today);
    // The load starts from the New values, so a key that loading skips would show up as a
    // difference in the saved copy.
    profile.resetToNew(Today);
    QVERIFY(m_file->LoadProfile(source, profile).loaded);

    // The copy goes to a new file, so its bytes come only from the profile and not from the source
    // file.
    const QString copy = m_tree->filePath(u"kopie.kvx"_qs);
    m_file->SaveProfile(copy, profile);
    QCOMPARE(readBytes(copy), contents);
}

void TestProfileFile::saveThenLoadRestoresEveryField_data()
{
    // Each row saves one profile and loads it into a different one, so every field must come from
    // the file: busy into start, new and the other profile, and start and new into the other
    // profile.
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("loadedInto");

    QTest::newRow("busy into start values") << u"busy"_qs << u"start"_qs;
    QTest::newRow("busy into new values") << u"busy"_qs << u"new"_qs;
    QTest::newRow("busy into other profile") << u"busy"_qs << u"other"_qs;
    QTest::newRow("start values into busy") << u"start"_qs << u"other"_qs;
    QTest::newRow("new values into busy") << u"new"_qs << u"other"_qs;
}

void TestProfileFile::saveThenLoadRestoresEveryField()
{
    QFETCH(QString, saved);
    QFETCH(QString, loadedInto);

    BackupProfile original = saved == u"busy"_qs ? busyProfile() : profileByName(saved);
    // An explorer folder is always known when saving from the window.
    if (original.lastVisibleFolder.isEmpty())
        original.lastVisibleFolder = u"/home"_qs;
    const QString path = m_tree->filePath(u"p.kvx"_qs);
    m_file->SaveProfile(path, original);

    BackupProfile loaded = profileByName(loadedInto);
    // The lists are emptied before loading, so the result does not depend on any items the target
    // held.
    loaded.entries.clear();
    loaded.ignoredFileMasks.clear();
    loaded.ignoredFolders.clear();
    const ProfileLoadResult result = m_file->LoadProfile(path, loaded);
    QVERIFY(result.loaded);
    QCOMPARE(describe(loaded), describe(original));
    // A successful load also reports no error kind.
    QCOMPARE(result.error.kind, ProfileLoadError::Kind::None);
}

void TestProfileFile::missingFileShowsErrorAndChangesNothing_data()
{
    QTest::addColumn<QString>("relativePath");
    // Three ways to miss a file, all reported as Missing: the file is absent, its folder is
    // absent, or a folder stands at the path.
    QTest::newRow("no such file") << u"fehlt.kvx"_qs;
    QTest::newRow("no such folder") << u"weg/fehlt.kvx"_qs;
    QTest::newRow("a folder") << u"Ordner.kvx"_qs;
}

void TestProfileFile::missingFileShowsErrorAndChangesNothing()
{
    QFETCH(QString, relativePath);
    // The folder is created in every row, but only the third row's path points at it.
    m_tree->makeFolder(u"Ordner.kvx"_qs);
    const QString path = m_tree->filePath(relativePath);

    BackupProfile profile = busyProfile();
    const QStringList before = describe(profile);
    const ProfileLoadResult result = m_file->LoadProfile(path, profile);

    QVERIFY(!result.loaded);
    // A failed load hands back no profile name and no caption.
    QVERIFY(result.profileName.isEmpty());
    QVERIFY(result.caption.isEmpty());
    // The profile is untouched: describe gives the same lines as before the failed load.
    QCOMPARE(describe(profile), before);
    QCOMPARE(result.error.kind, ProfileLoadError::Kind::Missing);
    // The recording service stands in for real message boxes and answers the next box with Ok.
    RecordingMessageService messages;
    messages.setNextAnswer(MessageButton::Ok);
    showProfileLoadError(messages, result);
    // Exactly one box is shown, with a heading, the full path quoted in the text, the error kind,
    // and only an Ok button.
    QCOMPARE(messages.requests().size(), 1);
    const MessageRequest box = messages.last();
    QCOMPARE(box.heading, u"Profildatei nicht vorhanden"_qs);
    QCOMPARE(box.text, u"Die Profildatei \""_qs + path + u"\" konnte nicht gefunden werden."_qs);
    QCOMPARE(box.kind, MessageKind::Error);
    QCOMPARE(box.buttons, MessageButtons(MessageButton::Ok));
    // Nothing was created on the way.
    QCOMPARE(QFileInfo(path).isFile(), false);
}

void TestProfileFile::unreadableFileIsNotLoaded_data()
{
    // Each row gives the file mode and the exact text the load probe prints. A file readable by
    // all loads and shows its destination. An owner-only file is refused with the not-readable
    // heading, and the probe's destination stays /vorher/.
    QTest::addColumn<QFileDevice::Permissions>("permissions");
    QTest::addColumn<QString>("output");

    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QTest::newRow("readable by all") << (ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther)
                                     << u"loaded=1\nBackupDir=/ziel/\n"_qs;
    QTest::newRow("readable by owner only")
        << ownerOnly << u"heading=Profildatei nicht lesbar\nloaded=0\nBackupDir=/vorher/\n"_qs;
}

void TestProfileFile::unreadableFileIsNotLoaded()
{
    QFETCH(QFileDevice::Permissions, permissions);
    QFETCH(QString, output);

    // Root reads every file, so the probe loads the file as user "nobody".
    if (geteuid() != 0)
        QSKIP("needs root to run the probe as another user");
    // Everyone may pass through the folder but only the owner may list it, so the probe reaches
    // the file by path and the file's own mode alone decides.
    const auto traversable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                             | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(m_tree->path(), traversable));
    const QString path = write(u"p.kvx"_qs, "[Options]\nBackupDir=/ziel/\n");
    QVERIFY(QFile::setPermissions(path, permissions));

    QProcess probe;
    // setpriv runs the probe with real and effective user and group 65534 and no supplementary
    // groups. The probe's path comes from PROFILE_LOAD_PROBE at build time.
    probe.start(u"setpriv"_qs, {u"--reuid=65534"_qs, u"--regid=65534"_qs, u"--clear-groups"_qs,
                                QStringLiteral(PROFILE_LOAD_PROBE), path});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 0);
    // The whole output must match, so the probe may print nothing beyond the lines given in the
    // row.
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()), output);
}

// A bad block inside the file is no end of it: a load refuses the whole
// file (a run of its first entries only would count as a success), and no
// save or statistics update writes back what was read before it.
void TestProfileFile::readErrorIsNeverTheEndOfTheFile_data()
{
    QTest::addColumn<QString>("probe");     // profile_load_probe, or the write probe's mode
    QTest::addColumn<QString>("badBlockAt"); // the text at whose offset reads fail ("" = offset 0)
    QTest::addColumn<QString>("output");    // the probe's output begins with this

    // The load shows the same result as for a file without read permission, and the probe's
    // destination stays unchanged.
    const QString notReadable = u"heading=Profildatei nicht lesbar\nloaded=0\nBackupDir=/vorher/\n"_qs;
    // Save and settings both refuse with this text. %1 is replaced by the file path before
    // comparing, and the system text for EIO ends the line.
    const QString refusedSave = u"error=In %1 kann nicht geschrieben werden, weil die Datei nicht gelesen werden "
                                "kann: "_qs + SystemErrorText(EIO);
    QTest::newRow("load, at the start") << u"load"_qs << QString() << notReadable;
    QTest::newRow("load, after the first entry") << u"load"_qs << u"1="_qs << notReadable;
    QTest::newRow("save, after the first entry") << u"save"_qs << u"1="_qs << refusedSave;
    QTest::newRow("settings, after the first entry") << u"settings"_qs << u"1="_qs << refusedSave;
    // A statistics update reports that the profile could not be read, not that it could not be
    // written.
    QTest::newRow("statistics, after the first entry")
        << u"statistics"_qs << u"1="_qs << u"error=Die Profildatei \"%1\" konnte nicht gelesen werden: "_qs + SystemErrorText(EIO);
}

void TestProfileFile::readErrorIsNeverTheEndOfTheFile()
{
    QFETCH(QString, probe);
    QFETCH(QString, badBlockAt);
    QFETCH(QString, output);
    // The test runs only when the build provides the preloadable library named by
    // FAULTINJECT_LIBRARY.
    const QByteArray library = qgetenv("FAULTINJECT_LIBRARY");
    if (library.isEmpty())
        QSKIP("the fault-injection library is not built");
    const QByteArray contents = "[Options]\nBackupDir=/ziel/\n[Info]\nLblCount=3\n[Backup]\n"
                                "0=/home/anna/eins/|*.*||Ja|\n1=/home/anna/zwei/|*.*||Ja|\n[Eigenes]\nBleibt=1\n";
    const QString path = write(u"p.kvx"_qs, contents);
    // The first "1=" in the contents is the second entry's key, so the first entry lies entirely
    // before the bad block. An empty text puts the bad block at offset 0.
    const qsizetype badBlock = badBlockAt.isEmpty() ? 0 : contents.indexOf(badBlockAt.toUtf8());
    QVERIFY(badBlock >= 0);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the library preloaded, reads of this one path fail with EIO from the given byte offset
    // onward, while reads before that offset succeed.
    environment.insert(u"LD_PRELOAD"_qs, QString::fromLocal8Bit(library));
    environment.insert(u"FAULTINJECT_READ_EIO"_qs, path);
    environment.insert(u"FAULTINJECT_READ_EIO_AT"_qs, QString::number(badBlock));
    child.setProcessEnvironment(environment);
    // Loading uses its own probe; every other row runs the write probe in the row's mode.
    if (probe == u"load")
        child.start(QStringLiteral(PROFILE_LOAD_PROBE), {path});
    else
        child.start(QStringLiteral(PROFILE_WRITE_PROBE), {probe, path});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QString printed = QString::fromUtf8(child.readAllStandardOutput());
    // Only the start of the output is compared, since the probe may print more after the error
    // line.
    QVERIFY2(printed.startsWith(output.contains(u"%1"_qs) ? output.arg(path) : output), qPrintable(printed));
    // The file keeps all its bytes, including the foreign [Eigenes] section that follows the bad
    // block.
    QCOMPARE(readBytes(path), contents);
    // Hidden files are listed as well, so any leftover file next to the profile would show.
    QCOMPARE(QDir(m_tree->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"p.kvx"_qs});
}

void TestProfileFile::loadReportsWindowTexts_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("explorerFolder");
    QTest::addColumn<QString>("lastVisibleFolder");

    // Each row gives the stored folder, then the explorer folder and the profile folder expected
    // after loading.
    QTest::newRow("folder stored") << QByteArray("[Options]\nLastVisibleFolder=/home/anna/Musik\n")
                                   << u"/home/anna/Musik"_qs << u"/home/anna/Musik"_qs;
    // An empty or missing LastVisibleFolder gives no explorer folder and leaves the profile's own
    // folder in place, "/opt" from otherBusyProfile.
    QTest::newRow("folder empty") << QByteArray("[Options]\nLastVisibleFolder=\n")
                                  << QString() << u"/opt"_qs;
    QTest::newRow("folder missing") << QByteArray("[Options]\nBackupDir=/x/\n") << QString() << u"/opt"_qs;
}

void TestProfileFile::loadReportsWindowTexts()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, explorerFolder);
    QFETCH(QString, lastVisibleFolder);

    // The name contains a blank and two dots; the caption shows it whole, not cut at the first
    // dot.
    const QString path = write(u"Mein Profil.v2.kvx"_qs, contents);
    BackupProfile profile = otherBusyProfile(); // explorer at "/opt"
    const ProfileLoadResult result = m_file->LoadProfile(path, profile);

    QVERIFY(result.loaded);
    QCOMPARE(result.caption, u"Sarvento - Mein Profil.v2.kvx"_qs);
    QCOMPARE(result.statusText, u"Profil: "_qs + path);
    QCOMPARE(result.profileName, path);
    QCOMPARE(result.explorerFolder, explorerFolder);
    QCOMPARE(profile.lastVisibleFolder, lastVisibleFolder);
}

void TestProfileFile::missingKeysKeepCurrentValues_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QByteArray>("contents");

    // Three files without any readable Options key: an empty file, one with only an unknown key,
    // and one with known keys in a foreign section, where they are not read.
    const QList<QPair<const char *, QByteArray>> files = {
        {"empty file", QByteArray()},
        {"unknown key only", QByteArray("[Options]\nUnbekannt=1\n")},
        {"other sections only", QByteArray("[Fremd]\nBackupDir=/nicht/hier/\nChkFromDate=1\n")},
    };
    // Each file is loaded over each of the three base profiles, nine rows in all.
    for (const char *base : {"start", "new", "other"}) {
        for (const auto &[name, contents] : files)
            QTest::addRow("%s, %s", base, name) << QString::fromLatin1(base) << contents;
    }
}

void TestProfileFile::missingKeysKeepCurrentValues()
{
    QFETCH(QString, base);
    QFETCH(QByteArray, contents);

    const QString path = write(u"p.kvx"_qs, contents);
    BackupProfile profile = profileByName(base);
    BackupProfile expected = profile;
    // The keys whose absence does not mean "keep the current value".
    expected.destination.clear();
    expected.fromDateOn = false;
    expected.toDateOn = false;
    // A missing choice takes its default: the report is shown always, and saved and opened never.
    expected.showReport = ReportChoice::Always;
    expected.saveReport = ReportChoice::Never;
    expected.openReport = ReportChoice::Never;
    expected.verifyCopies = false; // files from before the copy check have it off

    // Every other field keeps the value of the base profile it was loaded into.
    QVERIFY(m_file->LoadProfile(path, profile).loaded);
    QCOMPARE(describe(profile), describe(expected));
}

void TestProfileFile::storedValues_data()
{
    // The Options lines of a file loaded over otherBusyProfile(), and the
    // describe() lines expected afterwards.
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("flag 0") << QByteArray("ChkShutdown=0") << QStringList{u"ChkShutdown=0"_qs};
    // Any non-zero integer, negative ones too, reads as on.
    QTest::newRow("flag any non-zero") << QByteArray("ChkShutdown=5\nChkDate=-1") << QStringList{u"ChkShutdown=1"_qs, u"ChkDate=1"_qs};
    // A hexadecimal number with 0x is read as a number: 0x10 is non-zero and so on, 0x0 is off.
    QTest::newRow("flag hex") << QByteArray("ChkDate=0x10\nChkShutdown=0x0") << QStringList{u"ChkDate=1"_qs, u"ChkShutdown=0"_qs};
    // Text that is not a number leaves the flag as it was: otherBusyProfile has shutdown on and
    // the date suffix off, and both stay that way.
    QTest::newRow("flag not a number keeps value") << QByteArray("ChkShutdown=ja\nChkDate=wahr")
                                                   << QStringList{u"ChkShutdown=1"_qs, u"ChkDate=0"_qs};
    // An empty value also keeps the flag, here shutdown on.
    QTest::newRow("flag empty keeps value") << QByteArray("ChkShutdown=") << QStringList{u"ChkShutdown=1"_qs};
    // Blanks around the key and around the value are dropped.
    QTest::newRow("flag with blanks") << QByteArray("  ChkDate  =  1  ") << QStringList{u"ChkDate=1"_qs};
    // Key names match in any letter case, and the value keeps its case.
    QTest::newRow("key names ignore case") << QByteArray("chkdate=1\nBACKUPDIR=/groß/") << QStringList{u"ChkDate=1"_qs, u"BackupDir=/groß/"_qs};
    // A choice that is not a number, or is out of range, falls back to its default, not to the
    // previous value. otherBusyProfile shows never (0) and opens on errors (2), yet the results
    // are always (1) and never (0).
    QTest::newRow("choice not a number is default") << QByteArray("CbxShowProt=immer\nCbxOpenProt=x")
                                                    << QStringList{u"CbxShowProt=1"_qs, u"CbxOpenProt=0"_qs};
    QTest::newRow("choice out of range is default") << QByteArray("CbxShowProt=9\nCbxOpenProt=-3")
                                                    << QStringList{u"CbxShowProt=1"_qs, u"CbxOpenProt=0"_qs};
    QTest::newRow("choice values") << QByteArray("CbxShowProt=0\nCbxOpenProt=2") << QStringList{u"CbxShowProt=0"_qs, u"CbxOpenProt=2"_qs};
    // Dates are read only in the day.month.year form.
    QTest::newRow("date in locale format") << QByteArray("EdtFromDate=29.02.2024\nEdtToDate=31.12.2025")
                                           << QStringList{u"EdtFromDate=2024-02-29"_qs, u"EdtToDate=2025-12-31"_qs};
    // A date in any other form keeps the dates that otherBusyProfile set.
    QTest::newRow("date of another locale keeps value") << QByteArray("EdtFromDate=2024-05-17\nEdtToDate=05/17/2024")
                                                        << QStringList{u"EdtFromDate=2019-09-09"_qs, u"EdtToDate=2019-10-10"_qs};
    // A day that does not exist, and an empty date, also keep the previous dates.
    QTest::newRow("impossible date keeps value") << QByteArray("EdtFromDate=31.02.2024\nEdtToDate=")
                                                 << QStringList{u"EdtFromDate=2019-09-09"_qs, u"EdtToDate=2019-10-10"_qs};
    // Loading does not apply the date filter rule: both kinds of date switch can come on together.
    QTest::newRow("from-date and last days both on") << QByteArray("ChkFromDate=1\nChkLastXDays=1\nEdtLastXDays=10")
                                                     << QStringList{u"ChkFromDate=1"_qs, u"ChkLastXDays=1"_qs, u"EdtLastXDays=10"_qs};
    // The last-days text is stored as text; only lastXDays turns it into a number.
    QTest::newRow("last days text kept as it is") << QByteArray("EdtLastXDays=zehn") << QStringList{u"EdtLastXDays=zehn"_qs};
    QTest::newRow("empty destination") << QByteArray("BackupDir=") << QStringList{u"BackupDir="_qs};
    QTest::newRow("utf-8 text") << QByteArray("CbxProtPath=/home/j\xc3\xbcrgen/Berichte \xe2\x82\xac")
                                << QStringList{u"CbxProtPath=/home/jürgen/Berichte €"_qs};
    // Only the first "=" separates the key from the value.
    QTest::newRow("value with equals sign") << QByteArray("BackupDir=/a=b/") << QStringList{u"BackupDir=/a=b/"_qs};
}

void TestProfileFile::storedValues()
{
    QFETCH(QByteArray, options);
    QFETCH(QStringList, expected);

    const QString path = write(u"p.kvx"_qs, "[Options]\n" + options + "\n");
    BackupProfile profile = otherBusyProfile();
    QVERIFY(m_file->LoadProfile(path, profile).loaded);
    const QStringList actual = describe(profile);
    // Each expected line must appear among describe's lines; no other line is checked.
    for (const QString &line : expected) {
        if (!actual.contains(line))
            QFAIL(qPrintable(u"missing \""_qs + line + u"\" in: "_qs + actual.join(u"; "_qs)));
    }
}

void TestProfileFile::saveChoiceAndLegacyKey_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<int>("saveChoice");

    // The legacy ChkSaveBericht flag maps any non-zero value to always and 0 to never.
    QTest::newRow("legacy on") << QByteArray("ChkSaveBericht=1") << int(ReportChoice::Always);
    QTest::newRow("legacy off") << QByteArray("ChkSaveBericht=0") << int(ReportChoice::Never);
    QTest::newRow("legacy non-zero") << QByteArray("ChkSaveBericht=3") << int(ReportChoice::Always);
    // Without either key the choice becomes never, not the profile's previous errors-only.
    QTest::newRow("neither key") << QByteArray() << int(ReportChoice::Never);
    // A valid CbxSaveProt wins over the legacy flag, in either order in the file and even when its
    // value is 0.
    QTest::newRow("choice wins over legacy") << QByteArray("ChkSaveBericht=1\nCbxSaveProt=2") << int(ReportChoice::OnErrors);
    QTest::newRow("choice 0 wins over legacy") << QByteArray("CbxSaveProt=0\nChkSaveBericht=1") << int(ReportChoice::Never);
    // -1, a non-number or an out-of-range value counts as no choice, and the legacy flag decides.
    QTest::newRow("choice -1 asks legacy") << QByteArray("CbxSaveProt=-1\nChkSaveBericht=1") << int(ReportChoice::Always);
    QTest::newRow("choice not a number asks legacy") << QByteArray("CbxSaveProt=immer\nChkSaveBericht=1") << int(ReportChoice::Always);
    QTest::newRow("choice out of range asks legacy") << QByteArray("CbxSaveProt=5\nChkSaveBericht=0") << int(ReportChoice::Never);
}

void TestProfileFile::saveChoiceAndLegacyKey()
{
    QFETCH(QByteArray, options);
    QFETCH(int, saveChoice);

    const QString path = write(u"alt.kvx"_qs, "[Options]\n" + options + "\n");
    BackupProfile profile = otherBusyProfile(); // CbxSaveProt 2 before
    // The profile's previous choice is errors-only. For the one row that expects errors-only, it
    // is set to never first, so that result must come from the file.
    if (saveChoice == int(ReportChoice::OnErrors))
        profile.saveReport = ReportChoice::Never;
    QVERIFY(m_file->LoadProfile(path, profile).loaded);
    QCOMPARE(int(profile.saveReport), saveChoice);
}

void TestProfileFile::radioGroupOnLoad_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<bool>("dstBefore");
    QTest::addColumn<bool>("dstAfter");
    QTest::addColumn<bool>("userAfter");

    // With both switches on, the user folder wins whatever their order in the file.
    QTest::newRow("both on: user wins") << QByteArray("RadProtDstPath=1\nRadProtUserPath=1") << true << false << true;
    QTest::newRow("both on, user first in file") << QByteArray("RadProtUserPath=1\nRadProtDstPath=1") << true << false << true;
    QTest::newRow("both off stay off") << QByteArray("RadProtDstPath=0\nRadProtUserPath=0") << true << false << false;
    // A single stored switch that is on turns the other one off, even though the other key is
    // missing.
    QTest::newRow("dst on, user missing") << QByteArray("RadProtDstPath=1") << false << true << false;
    QTest::newRow("user on, dst missing") << QByteArray("RadProtUserPath=1") << true << false << true;
    QTest::newRow("dst off, user missing") << QByteArray("RadProtDstPath=0") << true << false << false;
    // With neither key stored, the pair stays as it was, whichever switch was on.
    QTest::newRow("neither stored, dst kept") << QByteArray() << true << true << false;
    QTest::newRow("neither stored, user kept") << QByteArray() << false << false << true;
}

void TestProfileFile::radioGroupOnLoad()
{
    QFETCH(QByteArray, options);
    QFETCH(bool, dstBefore);
    QFETCH(bool, dstAfter);
    QFETCH(bool, userAfter);

    const QString path = write(u"p.kvx"_qs, "[Options]\n" + options + "\n");
    BackupProfile profile = BackupProfile::startValues(Today);
    // Set through the setters, so exactly one switch is on before loading.
    profile.setReportInDestination(dstBefore);
    profile.setReportInUserFolder(!dstBefore);
    QVERIFY(m_file->LoadProfile(path, profile).loaded);
    QCOMPARE(profile.reportInDestination, dstAfter);
    QCOMPARE(profile.reportInUserFolder, userAfter);
}

void TestProfileFile::lists_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("ignore");
    QTest::addColumn<QStringList>("ignoreFolders");

    // List keys are read from 0 upward and reading stops at the first missing number, so entry 3,
    // after the gap at 2, is never read.
    QTest::newRow("gap ends the list")
        << QByteArray("[Backup]\n0=/a/|*.*||Ja|\n1=/b/|*.*||Ja|\n3=/d/|*.*||Ja|\n")
        << QStringList{u"/a/|*.*||Ja|"_qs, u"/b/|*.*||Ja|"_qs} << QStringList() << QStringList();
    // The value "~~~" also ends a list, in [Backup] and [Ignore] alike, even when items follow it.
    QTest::newRow("marker value ends the list")
        << QByteArray("[Backup]\n0=/a/|*.*||Ja|\n1=~~~\n2=/c/|*.*||Ja|\n[Ignore]\n0=*.bak\n1=~~~\n2=*.tmp\n")
        << QStringList{u"/a/|*.*||Ja|"_qs} << QStringList{u"*.bak"_qs} << QStringList();
    // Without a key 0, a list stays empty.
    QTest::newRow("no index 0") << QByteArray("[Backup]\n1=/b/|*.*||Ja|\n[IgnoreFolders]\n1=tmp\n")
                                << QStringList() << QStringList() << QStringList();
    // Entries go through fromLine, so when shown with toLine a short line gains empty fields and a
    // long one loses the fields after the fifth.
    QTest::newRow("line without separator")
        << QByteArray("[Backup]\n0=/home/anna\n") << QStringList{u"/home/anna||||"_qs} << QStringList() << QStringList();
    QTest::newRow("short and long lines")
        << QByteArray("[Backup]\n0=/a/|*.txt\n1=/b/|*.*||Ja|Bem|zuviel\n")
        << QStringList{u"/a/|*.txt|||"_qs, u"/b/|*.*||Ja|Bem"_qs} << QStringList() << QStringList();
    // Keys are looked up by number, so their order in the file does not matter.
    QTest::newRow("keys in any order")
        << QByteArray("[Ignore]\n2=*.c\n0=*.a\n1=*.b\n") << QStringList() << QStringList{u"*.a"_qs, u"*.b"_qs, u"*.c"_qs}
        << QStringList();
    // An empty value is an empty item, not the end of the list.
    QTest::newRow("empty values are lines")
        << QByteArray("[Ignore]\n0=\n1=*.b\n[IgnoreFolders]\n0=/var/cache\n1=node_modules\n")
        << QStringList() << QStringList{QString(), u"*.b"_qs} << QStringList{u"/var/cache"_qs, u"node_modules"_qs};
    // Section names match in any letter case.
    QTest::newRow("section names ignore case")
        << QByteArray("[backup]\n0=/a/|*.*||Ja|\n[IGNOREFOLDERS]\n0=tmp\n")
        << QStringList{u"/a/|*.*||Ja|"_qs} << QStringList() << QStringList{u"tmp"_qs};
    QTest::newRow("no list sections") << QByteArray("[Options]\nBackupDir=/x/\n") << QStringList() << QStringList()
                                      << QStringList();
}

void TestProfileFile::lists()
{
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, ignore);
    QFETCH(QStringList, ignoreFolders);

    const QString path = write(u"p.kvx"_qs, contents);
    // Loaded into the New values, whose lists are empty.
    BackupProfile profile = newProfile();
    QVERIFY(m_file->LoadProfile(path, profile).loaded);

    QStringList lines;
    for (const BackupEntry &entry : std::as_const(profile.entries))
        lines << entry.toLine();
    QCOMPARE(lines, entries);
    QCOMPARE(profile.ignoredFileMasks, ignore);
    QCOMPARE(profile.ignoredFolders, ignoreFolders);
}

void TestProfileFile::saveUpdatesExistingFileInPlace()
{
    // An older file: legacy report key, a key of another tool, a comment,
    // lists in the middle, statistics last.
    const QString path = write(u"alt.kvx"_qs,
                               "; Sicherungsprofil\n"
                               "[Options]\n"
                               "ChkSaveBericht=1\n"
                               "BackupDir=/alt/\n"
                               "Fremd=behalten\n"
                               "ChkShutdown=1\n"
                               "\n"
                               "[Backup]\n"
                               "0=/a/|*.*||Ja|\n"
                               "1=/b/|*.*||Ja|\n"
                               "2=/c/|*.*||Ja|\n"
                               "[Extra]\n"
                               "Wert=\xc3\xa4 \xc3\xb6\n"
                               "[Ignore]\n"
                               "0=*.old\n"
                               "[Info]\n"
                               "LblCount=3\n"
                               "Notiz=frei\n");

    BackupProfile profile = newProfile();
    QVERIFY(m_file->LoadProfile(path, profile).loaded);
    // The legacy flag alone gives saveReport always, which the save later writes as CbxSaveProt=1
    // while keeping ChkSaveBericht.
    QCOMPARE(profile.saveReport, ReportChoice::Always);
    QCOMPARE(profile.entries.size(), 3);

    profile.destination = u"/neu/"_qs;
    profile.shutdownAfterRun = false;
    profile.entries = {BackupEntry{u"/x/"_qs, u"*.*"_qs, {}, u"Ja"_qs, {}}};
    profile.ignoredFileMasks.clear();
    profile.ignoredFolders = {u"cache"_qs};
    profile.lastVisibleFolder = u"/home"_qs;
    m_file->SaveProfile(path, profile);

    // Saving over an existing file keeps its comment line, foreign keys, foreign sections and
    // blank line. Existing keys change in place, and missing Options keys are added after the
    // section's last key, before its blank line. LblLastDate is added at the end of [Info]. The
    // list sections are removed and written anew at the end of the file; the empty [Ignore] list
    // is not written at all.
    QCOMPARE(readBytes(path),
             QByteArray("; Sicherungsprofil\n"
                        "[Options]\n"
                        "ChkSaveBericht=1\n"
                        "BackupDir=/neu/\n"
                        "Fremd=behalten\n"
                        "ChkShutdown=0\n"
                        "ChkDate=0\n"
                        "ChkDateTime=0\n"
                        "ChkDeleteDestination=0\n"
                        "ChkCopyFullPathName=1\n"
                        "ChkIncludeSysFiles=1\n"
                        "ChkIncludeHiddenFiles=1\n"
                        "CbxShowProt=1\n"
                        "CbxSaveProt=1\n"
                        "CbxOpenProt=0\n"
                        "ChkProtForCopiedFiles=0\n"
                        "RadProtDstPath=1\n"
                        "RadProtUserPath=0\n"
                        "CbxProtPath=\n"
                        "ChkArchiveOnly=0\n"
                        "ChkResetArchive=0\n"
                        "ChkFromDate=0\n"
                        "ChkToDate=0\n"
                        "EdtFromDate=17.05.2024\n"
                        "EdtToDate=17.05.2024\n"
                        "ChkLastXDays=0\n"
                        "EdtLastXDays=\n"
                        "LastVisibleFolder=/home\n"
                        "ChkCreateEmptyDirs=1\n"
                        "\n"
                        "[Extra]\n"
                        "Wert=\xc3\xa4 \xc3\xb6\n"
                        "[Info]\n"
                        "LblCount=3\n"
                        "Notiz=frei\n"
                        "LblLastDate=keine\n"
                        "[Backup]\n"
                        "0=/x/|*.*||Ja|\n"
                        "[IgnoreFolders]\n"
                        "0=cache\n"));

    // A second save with the same profile moves nothing and changes nothing.
    const QByteArray once = readBytes(path);
    m_file->SaveProfile(path, profile);
    QCOMPARE(readBytes(path), once);
}

void TestProfileFile::emptyListsRemoveTheirSections()
{
    const QString path = m_tree->filePath(u"p.kvx"_qs);
    m_file->SaveProfile(path, busyProfile());
    BackupProfile emptied = busyProfile();
    emptied.entries.clear();
    emptied.ignoredFileMasks.clear();
    emptied.ignoredFolders.clear();
    // The second save over the same file empties all three lists.
    m_file->SaveProfile(path, emptied);

    const TtbxIniFile ini(path);
    // Only Options and Info remain, and their other values are still present.
    QCOMPARE(ini.ReadSections(), (QStringList{u"Options"_qs, u"Info"_qs}));
    QCOMPARE(ini.ReadString(u"Options"_qs, u"BackupDir"_qs, QString()), u"/media/anna/Stick/"_qs);
}

void TestProfileFile::lineBreaksInValuesCannotAddKeys()
{
    BackupProfile profile = busyProfile();
    // The remark, a file mask and the report folder contain line breaks and text shaped like a
    // section header or a key.
    profile.entries = {BackupEntry{u"/a/"_qs, u"*.*"_qs, {}, u"Ja"_qs, u"Zeile 1\nZeile 2\r\n[Options]"_qs}};
    profile.ignoredFileMasks = {u"*.bak\n2=*.evil"_qs};
    profile.reportFolder = u"/tmp\nBackupDir=/falsch/"_qs;
    const QString path = m_tree->filePath(u"p.kvx"_qs);
    m_file->SaveProfile(path, profile);

    BackupProfile loaded = newProfile();
    // After loading, the destination is the real one, each list has one item, and the file holds
    // no section beyond the five known ones, so no value produced a line of its own.
    QVERIFY(m_file->LoadProfile(path, loaded).loaded);
    QCOMPARE(loaded.destination, profile.destination);
    QCOMPARE(loaded.entries.size(), 1);
    QCOMPARE(loaded.entries.at(0).Pfad, u"/a/"_qs);
    QCOMPARE(loaded.ignoredFileMasks.size(), 1);
    // Only the start of the mask is checked; how the line break itself is stored is left open.
    QVERIFY(loaded.ignoredFileMasks.at(0).startsWith(u"*.bak"_qs));
    QCOMPARE(TtbxIniFile(path).ReadSections(), (QStringList{u"Options"_qs, u"Info"_qs, u"Backup"_qs, u"Ignore"_qs, u"IgnoreFolders"_qs}));
}

void TestProfileFile::writeStatisticsChangesOnlyInfoKeys_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // A value of 1 MiB.
    const QByteArray big(1 << 20, 'x');
    // Both keys are updated in place, and the run count goes from 0 to 1.
    QTest::newRow("both keys present")
        << QByteArray("[Options]\nBackupDir=/ziel/\nChkDate=1\n[Info]\nLblLastDate=keine\nLblCount=0\n[Backup]\n0=/a/|*.*||Ja|\n")
        << QByteArray("[Options]\nBackupDir=/ziel/\nChkDate=1\n[Info]\nLblLastDate=17.05.2024 08:05:33\nLblCount=1\n[Backup]\n0=/a/|*.*||Ja|\n");
    // Carriage-return line ends, comments, an unknown key and the large value are all kept. The
    // count goes from 7 to 8, and LblLastDate, missing before, is added after the section's last
    // key, with a carriage-return line end and before the blank line.
    QTest::newRow("crlf, comments, unknown keys, big value")
        << QByteArray("; Kopf\r\n[Options]\r\nFremd=" + big + "\r\n\r\n[Info]\r\n; Kommentar\r\nLblCount=7\r\nNotiz=a\r\n\r\n[Ignore]\r\n0=*.bak\r\n")
        << QByteArray("; Kopf\r\n[Options]\r\nFremd=" + big + "\r\n\r\n[Info]\r\n; Kommentar\r\nLblCount=8\r\nNotiz=a\r\nLblLastDate=17.05.2024 08:05:33\r\n\r\n[Ignore]\r\n0=*.bak\r\n");
    // Without an Info section, one is appended at the end, and the count 44 is the profile's own
    // 43 plus one.
    QTest::newRow("no info section")
        << QByteArray("[Options]\nBackupDir=/ziel/\n[Backup]\n0=/a/|*.*||Ja|\n")
        << QByteArray("[Options]\nBackupDir=/ziel/\n[Backup]\n0=/a/|*.*||Ja|\n[Info]\nLblLastDate=17.05.2024 08:05:33\nLblCount=44\n");
}

void TestProfileFile::writeStatisticsChangesOnlyInfoKeys()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    const QString path = write(u"p.kvx"_qs, before);
    // The run's profile differs in every other value: none of them may be
    // written. The count is the file's plus one; the profile's own count
    // only counts when the file has none.
    BackupProfile profile = otherBusyProfile();
    profile.lastRunText = u"17.05.2024 08:05:33"_qs;
    profile.runCount = u"43"_qs;
    // WriteStatistics is static and takes the run time and count from the profile, while the count
    // it writes builds on the file's own count.
    ProfileFile::WriteStatistics(path, profile);
    QCOMPARE(readBytes(path), after);
}

void TestProfileFile::writeStatisticsWithoutProfileNameWritesNothing()
{
    // An unsaved profile has no file: the statistics stay in memory only.
    const QString previous = QDir::currentPath();
    // The working folder is set to the temporary folder, so a file created under an empty or
    // relative name would show up there.
    QVERIFY(QDir::setCurrent(m_tree->path()));
    BackupProfile profile = busyProfile();
    ProfileFile::WriteStatistics(QString(), profile);
    // The run is still counted in memory: busyProfile's 42 becomes 43.
    QCOMPARE(profile.runCount, u"43"_qs);
    const QStringList left = QDir(m_tree->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The working folder is restored before the check, because a failing QCOMPARE returns at once.
    QDir::setCurrent(previous);
    QCOMPARE(left, QStringList());
}

void TestProfileFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("protectFolder");
    QTest::addColumn<bool>("statisticsOnly");

    // The write fails because either the profile file itself or its folder is immutable, for a
    // full save and for a statistics update.
    QTest::newRow("protected file, save") << false << false;
    QTest::newRow("protected folder, save") << true << false;
    QTest::newRow("protected file, statistics") << false << true;
    QTest::newRow("protected folder, statistics") << true << true;
}

void TestProfileFile::failedWriteKeepsOldFile()
{
    QFETCH(bool, protectFolder);
    QFETCH(bool, statisticsOnly);

    const QString folder = m_tree->makeFolder(u"schutz"_qs);
    const QString path = m_tree->filePath(u"schutz/p.kvx"_qs);
    // The file first holds otherBusyProfile, so writing busyProfile would change its bytes.
    m_file->SaveProfile(path, otherBusyProfile());
    const QByteArray before = readBytes(path);

    // Root ignores permission bits but not the immutable flag.
    ImmutableFlag immutable(protectFolder ? folder : path);
    // Some file systems do not support the immutable flag.
    if (!immutable.isSet())
        QSKIP("chattr +i is not supported on this file system");

    QString message;
    BackupProfile profile = busyProfile();
    try {
        if (statisticsOnly)
            ProfileFile::WriteStatistics(path, profile);
        else
            m_file->SaveProfile(path, profile);
    } catch (const AppError &error) {
        // The failure arrives as an AppError, whose message is then checked.
        message = error.message();
    }
    // Every failed write says why: the immutable flag refuses it.
    QCOMPARE(message, u"In "_qs + path + u" kann nicht geschrieben werden: "_qs + SystemErrorText(EPERM));
    // The old bytes remain, and no other file appears in the folder.
    QCOMPARE(readBytes(path), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"p.kvx"_qs});
}

void TestProfileFile::writeProtectedFileIsNotReplaced_data()
{
    // The probe writes as "nobody", who owns the file and may write into its
    // folder: only the file's own mode can stop the write.
    QTest::addColumn<QString>("mode");
    // The mode is an octal number applied with chmod.
    QTest::addColumn<int>("permissions");
    QTest::addColumn<QByteArray>("written"); // a line the write leaves; empty: refused

    QTest::newRow("read-only file, save") << u"save"_qs << 0444 << QByteArray();
    QTest::newRow("read-only file, statistics") << u"statistics"_qs << 0444 << QByteArray();
    QTest::newRow("writable file, save") << u"save"_qs << 0644 << QByteArray("BackupDir=/neu/\n");
    // A statistics update raises the stored count from 5 to 6.
    QTest::newRow("writable file, statistics") << u"statistics"_qs << 0644 << QByteArray("LblCount=6\n");
}

void TestProfileFile::writeProtectedFileIsNotReplaced()
{
    QFETCH(QString, mode);
    QFETCH(int, permissions);
    QFETCH(QByteArray, written);

    if (geteuid() != 0)
        QSKIP("needs root to run the probe as another user");
    // Mode 0777 gives the probe's user write access to the folder.
    QVERIFY(::chmod(QFile::encodeName(m_tree->path()).constData(), 0777) == 0);
    const QByteArray before = "[Options]\nBackupDir=/alt/\n[Info]\nLblCount=5\n";
    const QString path = write(u"p.kvx"_qs, before);
    // User 65534 owns the file, so as owner it could change the file's mode itself.
    QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(permissions)) == 0);

    QProcess probe;
    probe.start(u"setpriv"_qs, {u"--reuid=65534"_qs, u"--regid=65534"_qs, u"--clear-groups"_qs,
                                QStringLiteral(PROFILE_WRITE_PROBE), mode, path});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 0);
    const QString output = QString::fromUtf8(probe.readAllStandardOutput());
    if (written.isEmpty()) {
        // The refusal names the path, followed by the system's permission-denied text.
        QVERIFY2(output.startsWith(u"error=In "_qs + path + u" kann nicht geschrieben werden: Keine Berechtigung"_qs),
                 qPrintable(output));
        QCOMPARE(readBytes(path), before);
        // The owner-write bit is still off, so the write did not change the file's mode to get
        // through.
        QCOMPARE(QFileInfo(path).permissions() & QFileDevice::WriteOwner, QFileDevice::Permissions());
    } else {
        // A successful write prints exactly "written".
        QCOMPARE(output, u"written"_qs);
        QVERIFY2(readBytes(path).contains(written), readBytes(path).constData());
    }
    // Either way, no second file remains in the folder.
    QCOMPARE(QDir(m_tree->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"p.kvx"_qs});
}

void TestProfileFile::fullDiskKeepsOldFile()
{
    const QString mountPoint = m_tree->makeFolder(u"voll"_qs);
    // Mounting a 1 MB tmpfs needs root; otherwise the test is skipped.
    if (QProcess::execute(u"mount"_qs, {u"-t"_qs, u"tmpfs"_qs, u"-o"_qs, u"size=1m"_qs, u"tmpfs"_qs, mountPoint}) != 0)
        QSKIP("cannot mount a small tmpfs here (needs root)");
    // Remembered so that cleanup unmounts it.
    m_mountPoint = mountPoint;

    const QString path = mountPoint + u"/p.kvx"_qs;
    // The small busy profile still fits.
    m_file->SaveProfile(path, busyProfile());
    const QByteArray before = readBytes(path);
    QVERIFY(!before.isEmpty());

    // About 2 MB of entries cannot fit on a 1 MB disk.
    BackupProfile big = busyProfile();
    // Each line is at least 116 bytes: 102 for the fixed folder part, plus the number, a slash,
    // "|*.*||Ja|" and the key. So 20000 lines need more than 2.3 MB.
    const QString longFolder = u"/home/anna/"_qs + QString(90, u'd') + u'/';
    for (int i = 0; i < 20000; ++i)
        big.entries.append(BackupEntry{longFolder + QString::number(i) + u'/', u"*.*"_qs, {}, u"Ja"_qs, {}});

    bool thrown = false;
    try {
        m_file->SaveProfile(path, big);
    } catch (const IniFileError &) {
        thrown = true;
    }
    QVERIFY(thrown);
    // The file keeps the bytes of the last good save.
    QCOMPARE(readBytes(path), before);

    BackupProfile loaded = newProfile();
    QVERIFY(m_file->LoadProfile(path, loaded).loaded);
    // The old file still loads into the full busy profile.
    QCOMPARE(describe(loaded), describe(busyProfile()));
}

// Two processes count runs into one profile at the same time: the read,
// increment and write happen under the file's lock, so no run is lost.
void TestProfileFile::concurrentRunsAllCount()
{
    const QString path = write(u"p.kvx"_qs, "[Options]\nBackupDir=/ziel/\n[Info]\nLblCount=0\n[Backup]\n0=/a/|*.*||Ja|\n");
    QProcess first;
    QProcess second;
    for (QProcess *probe : {&first, &second})
        probe->start(QStringLiteral(PROFILE_WRITE_PROBE), {u"count200"_qs, path});
    for (QProcess *probe : {&first, &second}) {
        QVERIFY(probe->waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(probe->readAllStandardOutput()), u"written"_qs);
    }
    // Starting from 0, two runs of 200 give 400 only if no update was lost.
    QVERIFY2(readBytes(path).contains("\nLblCount=400\n"), readBytes(path).constData());
    // No temporary file remains next to the profile.
    QCOMPARE(QDir(m_tree->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"p.kvx"_qs});
}

// A profile that is gone or empty when the run ends is not written: the
// statistics alone would make a profile that every later run "succeeds" with.
void TestProfileFile::statisticsNeverCreateOrEmptyAProfile_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    // The message names the system reason for a missing file or a folder, and says so when the
    // file is empty; every message ends with the same closing sentence.
    QTest::newRow("moved away") << u"missing"_qs << u"konnte nicht gelesen werden: "_qs + SystemErrorText(ENOENT);
    QTest::newRow("a folder now") << u"folder"_qs << u"konnte nicht gelesen werden: "_qs + SystemErrorText(EISDIR);
    QTest::newRow("emptied") << u"empty"_qs << u"ist leer."_qs;
}

void TestProfileFile::statisticsNeverCreateOrEmptyAProfile()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    const QString path = m_tree->filePath(u"p.kvx"_qs);
    if (situation == u"folder")
        m_tree->makeFolder(u"p.kvx"_qs);
    if (situation == u"empty")
        write(u"p.kvx"_qs, QByteArray());
    BackupProfile profile = busyProfile();
    QString error;
    try {
        // The failure arrives as a StatisticsError.
        ProfileFile::WriteStatistics(path, profile);
    } catch (const StatisticsError &thrown) {
        error = thrown.message();
    }
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.endsWith(u"Die Statistik der Sicherung wurde nicht gespeichert."_qs), qPrintable(error));
    // A missing profile is not created, and a folder stays a folder.
    QCOMPARE(QFileInfo(path).exists(), situation != u"missing");
    // An empty file stays empty.
    if (situation == u"empty")
        QCOMPARE(readBytes(path), QByteArray());
    // Only the empty row leaves a file; in the folder row p.kvx is a folder, which the Files
    // filter does not list.
    QCOMPARE(QDir(m_tree->path()).entryList(QDir::Files | QDir::Hidden), situation == u"empty" ? QStringList{u"p.kvx"_qs} : QStringList());
}

void TestProfileFile::badInputLoadsAndLaterSaveKeepsData_data()
{
    // contents: the file; expected: describe() lines after loading it over
    // the Start values; kept: bytes that must still be in the file after
    // the loaded profile was saved back into it.
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QByteArrayList>("kept");

    // 64 KiB of random bytes from a fixed seed, so every run sees the same bytes.
    QByteArray binary(64 * 1024, Qt::Uninitialized);
    QRandomGenerator random(4711);
    for (char &c : binary)
        c = char(random.bounded(256));
    // Garbage yields no value, so the destination, the show choice and the count keep their Start
    // values.
    QTest::newRow("binary garbage")
        << binary << QStringList{u"BackupDir="_qs, u"CbxShowProt=1"_qs, u"LblCount=0"_qs} << QByteArrayList();
    // Garbage before the first section does not stop the sections after it from being read.
    QTest::newRow("binary garbage before the profile")
        << rawBytes("\x00\x01\xff\xfe[\x80\x81]\n\x7f\x00=\x00\n") + "[Options]\nBackupDir=/ziel/\nChkShutdown=1\n"
        << QStringList{u"BackupDir=/ziel/"_qs, u"ChkShutdown=1"_qs} << QByteArrayList();

    // Invalid UTF-8 in a value that is read becomes replacement characters, while the raw bytes of
    // the foreign section are written back unchanged.
    QTest::newRow("invalid utf-8")
        << QByteArray("[Options]\nBackupDir=/daten/\xff\xfe/\n[Fremd]\nRoh=\xe4\xf6\xfc\n")
        << QStringList{u"BackupDir=/daten/\uFFFD\uFFFD/"_qs} << QByteArrayList{"Roh=\xe4\xf6\xfc\n"};

    // A NUL byte ends the value it appears in; the foreign section containing NULs is written back
    // byte for byte.
    QTest::newRow("nul bytes")
        << rawBytes("[Options]\nBackupDir=/a\0b\nChkShutdown=1\n[Fremd]\nX=\0\0\0\n")
        << QStringList{u"BackupDir=/a"_qs, u"ChkShutdown=1"_qs} << QByteArrayList{rawBytes("[Fremd]\nX=\0\0\0\n")};

    // A value that is read is cut to 2047 characters, and a cut entry line is padded with empty
    // fields. The foreign key keeps its full megabyte in the file.
    const QByteArray mega(1 << 20, 'm');
    QTest::newRow("1 MB values")
        << QByteArray("[Options]\nBackupDir=" + mega + "\nGross=" + mega + "\nChkShutdown=1\n[Backup]\n0=" + mega + "\n")
        << QStringList{u"BackupDir="_qs + QString(2047, u'm'), u"ChkShutdown=1"_qs,
                       u"Backup.0="_qs + QString(2047, u'm') + u"||||"_qs}
        << QByteArrayList{"\nGross=" + mega + "\n"};

    // Of duplicate keys, the first is read. A second section with the same name is not read, so
    // shutdown keeps its Start value, off. Both the duplicate key and the second section stay in
    // the saved file.
    QTest::newRow("duplicate keys and sections")
        << QByteArray("[Options]\nBackupDir=/erst/\nBackupDir=/zweit/\n[Backup]\n0=/a/|*.*||Ja|\n0=/b/|*.*||Ja|\n"
                      "[Options]\nChkShutdown=1\n")
        << QStringList{u"BackupDir=/erst/"_qs, u"ChkShutdown=0"_qs, u"Backup.0=/a/|*.*||Ja|"_qs}
        << QByteArrayList{"BackupDir=/zweit/\n", "[Options]\nChkShutdown=1\n"};

    // Lines with no key or no "=" are kept when saving, and the count after a header missing its
    // closing bracket is still read.
    QTest::newRow("lines without equals sign")
        << QByteArray("[Options]\nirgendwas\n=ohne Schluessel\nBackupDir=/ziel/\n[Info\nLblCount=5\n")
        << QStringList{u"BackupDir=/ziel/"_qs, u"LblCount=5"_qs} << QByteArrayList{"irgendwas\n=ohne Schluessel\n"};

    // A leading byte-order mark does not hide the first section, and a save keeps it in front of
    // that section.
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf[Options]\nBackupDir=/ziel/\n")
                                     << QStringList{u"BackupDir=/ziel/"_qs} << QByteArrayList{"\xef\xbb\xbf[Options]\n"};
}

void TestProfileFile::badInputLoadsAndLaterSaveKeepsData()
{
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, expected);
    QFETCH(QByteArrayList, kept);

    const QString path = write(u"p.kvx"_qs, contents);
    BackupProfile profile = BackupProfile::startValues(Today);
    QVERIFY(m_file->LoadProfile(path, profile).loaded);
    const QStringList loaded = describe(profile);
    for (const QString &line : expected) {
        if (!loaded.contains(line))
            QFAIL(qPrintable(u"missing \""_qs + line.left(80) + u"\""_qs));
    }

    // Saving the loaded profile back over the bad file must not drop the listed bytes.
    m_file->SaveProfile(path, profile);
    const QByteArray saved = readBytes(path);
    for (const QByteArray &bytes : kept)
        QVERIFY2(saved.contains(bytes), bytes.left(40).toHex().constData());

    // What was read is what is now stored.
    BackupProfile reloaded = BackupProfile::startValues(Today);
    QVERIFY(m_file->LoadProfile(path, reloaded).loaded);
    QCOMPARE(describe(reloaded), loaded);
}

void TestProfileFile::hundredThousandEntries()
{
    constexpr int Count = 100000;
    // Each entry's folder and remark carry its own number, so the first and last entries can be
    // told apart.
    QByteArray contents = "[Options]\nBackupDir=/ziel/\n[Backup]\n";
    for (int i = 0; i < Count; ++i)
        contents += QByteArray::number(i) + "=/daten/" + QByteArray::number(i) + "/|*.*||Ja|Nr. " + QByteArray::number(i) + "\n";
    contents += "[Ignore]\n0=*.bak\n";
    const QString path = write(u"gross.kvx"_qs, contents);

    BackupProfile profile = newProfile();
    QVERIFY(m_file->LoadProfile(path, profile).loaded);
    // All 100000 entries load in index order, and the Ignore section after them is still read.
    QCOMPARE(profile.entries.size(), Count);
    QCOMPARE(profile.entries.first().toLine(), u"/daten/0/|*.*||Ja|Nr. 0"_qs);
    QCOMPARE(profile.entries.last().toLine(), u"/daten/99999/|*.*||Ja|Nr. 99999"_qs);
    QCOMPARE(profile.ignoredFileMasks, QStringList{u"*.bak"_qs});

    m_file->SaveProfile(path, profile);
    BackupProfile reloaded = newProfile();
    QVERIFY(m_file->LoadProfile(path, reloaded).loaded);
    // After saving and reloading, every field and every list item is the same.
    QCOMPARE(describe(reloaded), describe(profile));
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
