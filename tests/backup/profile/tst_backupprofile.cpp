// Tests of the profile data object: entry lines, Start and New values, option rules.
#include "BackupProfile.h"

#include <QTest>

using namespace backup::profile;

// Each slot ending in _data fills a table, and QTest runs the slot of the same name once for each
// row of that table.
class TestBackupProfile final : public QObject
{
    Q_OBJECT

private slots:
    void entryFromLine_data();
    void entryFromLine();
    void entryLineRoundTrip_data();
    void entryLineRoundTrip();
    void separatorInValues_data();
    void separatorInValues();
    void includesSubfolders_data();
    void includesSubfolders();

    void startValues();
    void newResetsOptionsButKeepsDateSuffixesAndFolder();
    void newFromStartValues();

    void radioGroup_data();
    void radioGroup();

    void lastXDays_data();
    void lastXDays();

    void dateFiltersExcludeEachOther_data();
    void dateFiltersExcludeEachOther();
    void onlyOneDestinationSuffix_data();
    void onlyOneDestinationSuffix();
};

// Each row gives a stored entry line and the five values expected from it. The line is split at
// "|": missing fields stay empty, fields after the fifth are dropped, and blanks around values are
// kept, not trimmed.
void TestBackupProfile::entryFromLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("values"); // Pfad, Auswahl, Ausnahme, Untervz., Bemerkung

    QTest::newRow("all five") << u"/home/anna/Daten/|*.*|*.tmp;*.bak|Ja|Wichtig"_qs
                              << QStringList{u"/home/anna/Daten/"_qs, u"*.*"_qs, u"*.tmp;*.bak"_qs, u"Ja"_qs, u"Wichtig"_qs};
    QTest::newRow("empty exclusion and remark") << u"/daten/|*.*||Ja|"_qs
                                                << QStringList{u"/daten/"_qs, u"*.*"_qs, {}, u"Ja"_qs, {}};
    QTest::newRow("no separator: path only") << u"/home/anna"_qs
                                             << QStringList{u"/home/anna"_qs, {}, {}, {}, {}};
    QTest::newRow("two fields") << u"/a/|*.doc"_qs << QStringList{u"/a/"_qs, u"*.doc"_qs, {}, {}, {}};
    QTest::newRow("extra fields dropped") << u"/a/|*.*||Nein|Bem|überzählig|noch"_qs
                                          << QStringList{u"/a/"_qs, u"*.*"_qs, {}, u"Nein"_qs, u"Bem"_qs};
    QTest::newRow("empty line") << QString() << QStringList{{}, {}, {}, {}, {}};
    QTest::newRow("only separators") << u"||||"_qs << QStringList{{}, {}, {}, {}, {}};
    QTest::newRow("umlauts and blanks kept") << u"/Fotos Ärger/ | *.jpg |  | ja | Größe "_qs
                                             << QStringList{u"/Fotos Ärger/ "_qs, u" *.jpg "_qs, u"  "_qs, u" ja "_qs, u" Größe "_qs};
}

void TestBackupProfile::entryFromLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, values);

    // fromLine never fails: an empty line, or one made only of separators, gives five empty
    // fields.
    const BackupEntry entry = BackupEntry::fromLine(line);
    QCOMPARE(entry.Pfad, values.at(0));
    QCOMPARE(entry.Auswahl, values.at(1));
    QCOMPARE(entry.Ausnahme, values.at(2));
    QCOMPARE(entry.Untervz, values.at(3));
    QCOMPARE(entry.Bemerkung, values.at(4));
}

// toLine always writes all five fields joined by four "|", even when every field is empty, so an
// empty entry becomes "||||" and reads back as the same empty entry.
void TestBackupProfile::entryLineRoundTrip_data()
{
    QTest::addColumn<BackupEntry>("entry");
    QTest::addColumn<QString>("line");

    QTest::newRow("folder with everything") << BackupEntry{u"/home/anna/"_qs, u"*.*"_qs, {}, u"Ja"_qs, {}}
                                            << u"/home/anna/|*.*||Ja|"_qs;
    QTest::newRow("all values") << BackupEntry{u"/srv/Büro/"_qs, u"*.doc;*.xls"_qs, u"~*"_qs, u"Nein"_qs, u"Kunden"_qs}
                                << u"/srv/Büro/|*.doc;*.xls|~*|Nein|Kunden"_qs;
    QTest::newRow("all empty") << BackupEntry{} << u"||||"_qs;
}

void TestBackupProfile::entryLineRoundTrip()
{
    QFETCH(BackupEntry, entry);
    QFETCH(QString, line);

    QCOMPARE(entry.toLine(), line);
    // Comparing whole entries relies on BackupEntry's equality operator.
    QCOMPARE(BackupEntry::fromLine(line), entry);
}

void TestBackupProfile::separatorInValues_data()
{
    QTest::addColumn<BackupEntry>("entry");
    QTest::addColumn<bool>("contains");

    // A "|" in any field counts, even in the subfolder flag.
    QTest::newRow("none") << BackupEntry{u"/a/"_qs, u"*.*"_qs, {}, u"Ja"_qs, u"Bem"_qs} << false;
    QTest::newRow("in folder name") << BackupEntry{u"/daten/a|b/"_qs, u"*.*"_qs, {}, u"Ja"_qs, {}} << true;
    QTest::newRow("in mask") << BackupEntry{u"/a/"_qs, u"x|y.txt"_qs, {}, u"Ja"_qs, {}} << true;
    QTest::newRow("in exclusion") << BackupEntry{u"/a/"_qs, u"*.*"_qs, u"|"_qs, u"Ja"_qs, {}} << true;
    QTest::newRow("in remark") << BackupEntry{u"/a/"_qs, u"*.*"_qs, {}, u"Ja"_qs, u"a|b"_qs} << true;
    QTest::newRow("in subfolder flag") << BackupEntry{{}, {}, {}, u"Ja|"_qs, {}} << true;
}

void TestBackupProfile::separatorInValues()
{
    QFETCH(BackupEntry, entry);
    QFETCH(bool, contains);

    // Example for the folder row: toLine gives "/daten/a|b/|*.*||Ja|", which splits into
    // "/daten/a", "b/", "*.*", "", "Ja" and drops the trailing empty field. Every value after the
    // folder moves one place, so the entry no longer matches.
    QCOMPARE(entry.containsFieldSeparator(), contains);
    // The check is exactly "would not survive being stored".
    QCOMPARE(BackupEntry::fromLine(entry.toLine()) == entry, !contains);
}

// Only the two letters "ja", in any letter case, count as yes. Other words, a single letter,
// longer text and surrounding blanks are all rejected, and an empty flag means no.
void TestBackupProfile::includesSubfolders_data()
{
    QTest::addColumn<QString>("untervz");
    QTest::addColumn<bool>("expected");

    QTest::newRow("Ja") << u"Ja"_qs << true;
    QTest::newRow("ja") << u"ja"_qs << true;
    QTest::newRow("JA") << u"JA"_qs << true;
    QTest::newRow("jA") << u"jA"_qs << true;
    QTest::newRow("Nein") << u"Nein"_qs << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("yes") << u"yes"_qs << false;
    QTest::newRow("J") << u"J"_qs << false;
    QTest::newRow("Jaa") << u"Jaa"_qs << false;
    QTest::newRow("with blank") << u"Ja "_qs << false;
}

void TestBackupProfile::includesSubfolders()
{
    QFETCH(QString, untervz);
    QFETCH(bool, expected);

    BackupEntry entry;
    entry.Untervz = untervz;
    QCOMPARE(entry.includesSubfolders(), expected);
}

// startValues sets both filter dates to the day it is given and leaves every filter switch off.
// Copying with the full path, listing copied files in the report and keeping the report in the
// destination are on. The report is always shown and never saved or opened. Last run and run count
// are texts, "keine" and "0", not numbers.
void TestBackupProfile::startValues()
{
    const QDate today(2024, 5, 17);
    const BackupProfile p = BackupProfile::startValues(today);

    QVERIFY(p.entries.isEmpty());
    QVERIFY(p.ignoredFileMasks.isEmpty());
    QVERIFY(p.ignoredFolders.isEmpty());
    QCOMPARE(p.destination, QString());
    QCOMPARE(p.appendDate, false);
    QCOMPARE(p.appendDateTime, false);
    QCOMPARE(p.deleteInDestination, false);
    QCOMPARE(p.copyFullPath, true);
    QCOMPARE(p.includeSystemFiles, false);
    QCOMPARE(p.includeHiddenFiles, false);
    QCOMPARE(p.archiveOnly, false);
    QCOMPARE(p.resetArchive, false);
    QCOMPARE(p.fromDateOn, false);
    QCOMPARE(p.fromDate, today);
    QCOMPARE(p.toDateOn, false);
    QCOMPARE(p.toDate, today);
    QCOMPARE(p.lastDaysOn, false);
    QCOMPARE(p.lastDaysText, QString());
    QCOMPARE(p.createEmptyFolders, false);
    QCOMPARE(p.reportCopiedFiles, true);
    QCOMPARE(p.showReport, ReportChoice::Always);
    QCOMPARE(p.saveReport, ReportChoice::Never);
    QCOMPARE(p.openReport, ReportChoice::Never);
    QCOMPARE(p.reportInDestination, true);
    QCOMPARE(p.reportInUserFolder, false);
    QCOMPARE(p.reportFolder, QString());
    QCOMPARE(p.shutdownAfterRun, false);
    QCOMPARE(p.lastRunText, u"keine"_qs);
    QCOMPARE(p.runCount, u"0"_qs);
    QCOMPARE(p.lastVisibleFolder, QString());
}

// A profile with every field away from both its Start and its New value.
static BackupProfile busyProfile()
{
    BackupProfile p;
    p.entries = {BackupEntry{u"/a/"_qs, u"*.*"_qs, {}, u"Ja"_qs, {}}};
    p.ignoredFileMasks = {u"*.bak"_qs};
    p.ignoredFolders = {u"cache"_qs};
    p.destination = u"/media/anna/Stick/"_qs;
    p.appendDate = true;
    p.appendDateTime = true;
    p.deleteInDestination = true;
    p.copyFullPath = false;
    p.includeSystemFiles = false;
    p.includeHiddenFiles = false;
    p.archiveOnly = true;
    p.resetArchive = true;
    p.fromDateOn = true;
    p.fromDate = QDate(2020, 1, 2);
    p.toDateOn = true;
    p.toDate = QDate(2021, 3, 4);
    p.lastDaysOn = true;
    p.lastDaysText = u"14"_qs;
    p.createEmptyFolders = false;
    p.reportCopiedFiles = true;
    p.showReport = ReportChoice::OnErrors;
    p.saveReport = ReportChoice::OnErrors;
    p.openReport = ReportChoice::Always;
    p.reportInDestination = false;
    p.reportInUserFolder = true;
    p.reportFolder = u"/home/anna/Berichte"_qs;
    p.shutdownAfterRun = true;
    p.lastRunText = u"17.05.2024 08:05:33"_qs;
    p.runCount = u"42"_qs;
    p.lastVisibleFolder = u"/home/anna/Bilder"_qs;
    return p;
}

// resetToNew keeps the two date-suffix switches and the explorer folder. All other checked fields
// go to the New values, which differ from the Start values in four places: system files, hidden
// files and empty folders are on, and the copied-files report is off.
void TestBackupProfile::newResetsOptionsButKeepsDateSuffixesAndFolder()
{
    const QDate today(2024, 5, 17);
    // The busy profile differs from the New values in every field that is reset, so any field that
    // resetToNew left alone would show up here.
    BackupProfile p = busyProfile();
    p.resetToNew(today);

    // Kept from before New.
    QCOMPARE(p.appendDate, true);
    QCOMPARE(p.appendDateTime, true);
    QCOMPARE(p.lastVisibleFolder, u"/home/anna/Bilder"_qs);

    QVERIFY(p.entries.isEmpty());
    QVERIFY(p.ignoredFileMasks.isEmpty());
    QVERIFY(p.ignoredFolders.isEmpty());
    QCOMPARE(p.destination, QString());
    QCOMPARE(p.deleteInDestination, false);
    QCOMPARE(p.copyFullPath, true);
    QCOMPARE(p.includeSystemFiles, true);
    QCOMPARE(p.includeHiddenFiles, true);
    QCOMPARE(p.archiveOnly, false);
    QCOMPARE(p.resetArchive, false);
    QCOMPARE(p.fromDateOn, false);
    // Both New filter dates are the day passed to resetToNew.
    QCOMPARE(p.fromDate, today);
    QCOMPARE(p.toDateOn, false);
    QCOMPARE(p.toDate, today);
    QCOMPARE(p.lastDaysOn, false);
    QCOMPARE(p.lastDaysText, QString());
    QCOMPARE(p.createEmptyFolders, true);
    QCOMPARE(p.reportCopiedFiles, false);
    QCOMPARE(p.showReport, ReportChoice::Always);
    QCOMPARE(p.saveReport, ReportChoice::Never);
    QCOMPARE(p.openReport, ReportChoice::Never);
    QCOMPARE(p.reportInDestination, true);
    QCOMPARE(p.reportInUserFolder, false);
    QCOMPARE(p.reportFolder, QString());
    QCOMPARE(p.shutdownAfterRun, false);
    QCOMPARE(p.lastRunText, u"keine"_qs);
    QCOMPARE(p.runCount, u"0"_qs);
}

void TestBackupProfile::newFromStartValues()
{
    // The date-suffix flags keep "off" as well, not only "on".
    BackupProfile p = BackupProfile::startValues(QDate(2024, 1, 1));
    // Clearing the folder makes the kept value empty, so the check below shows that an empty
    // folder is carried over as empty and not replaced.
    p.lastVisibleFolder.clear();
    p.resetToNew(QDate(2024, 1, 2));
    QCOMPARE(p.appendDate, false);
    QCOMPARE(p.appendDateTime, false);
    QCOMPARE(p.lastVisibleFolder, QString());
    // The expected date is the one from the resetToNew call, a day after the Start date, so a kept
    // Start date would fail here.
    QCOMPARE(p.fromDate, QDate(2024, 1, 2));
    QCOMPARE(p.includeSystemFiles, true);
}

// Through their setters the two report-location switches act as a radio pair. Switching one on
// clears the other. Switching one off never switches the other on, so both can end up off.
void TestBackupProfile::radioGroup_data()
{
    QTest::addColumn<bool>("dstBefore");
    QTest::addColumn<bool>("userBefore");
    QTest::addColumn<QString>("button");   // "dst" or "user"
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("dstAfter");
    QTest::addColumn<bool>("userAfter");

    QTest::newRow("user on clears dst") << true << false << u"user"_qs << true << false << true;
    QTest::newRow("dst on clears user") << false << true << u"dst"_qs << true << true << false;
    QTest::newRow("dst off leaves user off") << true << false << u"dst"_qs << false << false << false;
    QTest::newRow("user off leaves dst on") << true << false << u"user"_qs << false << true << false;
    QTest::newRow("user off leaves dst off") << false << true << u"user"_qs << false << false << false;
    QTest::newRow("dst on again") << true << false << u"dst"_qs << true << true << false;
}

void TestBackupProfile::radioGroup()
{
    QFETCH(bool, dstBefore);
    QFETCH(bool, userBefore);
    QFETCH(QString, button);
    QFETCH(bool, on);
    QFETCH(bool, dstAfter);
    QFETCH(bool, userAfter);

    // The starting state is written to the fields directly, bypassing the setters, so a row can
    // begin from any pair of values.
    BackupProfile p;
    p.reportInDestination = dstBefore;
    p.reportInUserFolder = userBefore;
    if (button == u"dst"_qs)
        p.setReportInDestination(on);
    else
        p.setReportInUserFolder(on);
    QCOMPARE(p.reportInDestination, dstAfter);
    QCOMPARE(p.reportInUserFolder, userAfter);
}

// lastXDays accepts only plain ASCII decimal digits that fit in an int, leading zeros included,
// and returns that number, zero as well. Any other text gives 1: empty text, a sign, an inner
// blank, a value above the int range, or digits of another script.
void TestBackupProfile::lastXDays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("days");

    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("7") << u"7"_qs << 7;
    QTest::newRow("365") << u"365"_qs << 365;
    QTest::newRow("leading zeros") << u"007"_qs << 7;
    QTest::newRow("zero") << u"0"_qs << 0;
    QTest::newRow("letters") << u"abc"_qs << 1;
    QTest::newRow("digits then letters") << u"3x"_qs << 1;
    QTest::newRow("negative") << u"-5"_qs << 1;
    QTest::newRow("plus sign") << u"+5"_qs << 1;
    QTest::newRow("blank inside") << u"1 0"_qs << 1;
    QTest::newRow("overflow") << u"99999999999"_qs << 1;
    QTest::newRow("arabic-indic digits") << u"\u0663"_qs << 1;
}

void TestBackupProfile::lastXDays()
{
    QFETCH(QString, text);
    QFETCH(int, days);

    BackupProfile p;
    p.lastDaysText = text;
    QCOMPARE(p.lastXDays(), days);
}

// A fixed range (from/to) and "the last N days" exclude each other: a switch
// of one kind that is on locks the switches of the other kind.
void TestBackupProfile::dateFiltersExcludeEachOther_data()
{
    QTest::addColumn<bool>("fromOn");
    QTest::addColumn<bool>("toOn");
    QTest::addColumn<bool>("lastDaysOn");
    QTest::addColumn<bool>("rangeAllowed");
    QTest::addColumn<bool>("lastDaysAllowed");

    QTest::newRow("none on") << false << false << false << true << true;
    QTest::newRow("from on") << true << false << false << true << false;
    QTest::newRow("to on") << false << true << false << true << false;
    QTest::newRow("range on") << true << true << false << true << false;
    QTest::newRow("last days on") << false << false << true << false << true;
    QTest::newRow("all on (older file)") << true << true << true << false << false;
}

void TestBackupProfile::dateFiltersExcludeEachOther()
{
    QFETCH(bool, fromOn);
    QFETCH(bool, toOn);
    QFETCH(bool, lastDaysOn);
    BackupProfile p;
    p.fromDateOn = fromOn;
    p.toDateOn = toOn;
    p.lastDaysOn = lastDaysOn;
    // rangeAllowed is false exactly when the last-days switch is on. lastDaysAllowed is false when
    // either range switch is on. With all three on, both kinds are locked.
    const BackupProfile::DateFilterRule rule = p.dateFilterRule();
    QTEST(rule.rangeAllowed, "rangeAllowed");
    QTEST(rule.lastDaysAllowed, "lastDaysAllowed");
}

// Date or date with time: a suffix that is on can be switched off, the other
// one cannot be switched on.
void TestBackupProfile::onlyOneDestinationSuffix_data()
{
    QTest::addColumn<bool>("dateOn");
    QTest::addColumn<bool>("dateTimeOn");
    QTest::addColumn<bool>("dateAllowed");
    QTest::addColumn<bool>("dateTimeAllowed");

    QTest::newRow("none on") << false << false << true << true;
    QTest::newRow("date on") << true << false << true << false;
    QTest::newRow("date and time on") << false << true << false << true;
    QTest::newRow("both on (older file)") << true << true << false << true;
}

void TestBackupProfile::onlyOneDestinationSuffix()
{
    QFETCH(bool, dateOn);
    QFETCH(bool, dateTimeOn);
    BackupProfile p;
    p.appendDate = dateOn;
    p.appendDateTime = dateTimeOn;
    // dateAllowed is false whenever the date-with-time suffix is on. dateTimeAllowed is false only
    // when the date suffix is on by itself. With both on, only the date-with-time switch stays
    // free, and switching it off frees the date switch again.
    const BackupProfile::SuffixRule rule = p.suffixRule();
    QTEST(rule.dateAllowed, "dateAllowed");
    QTEST(rule.dateTimeAllowed, "dateTimeAllowed");
}

// Unlike the unattended-call test, this test creates a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestBackupProfile)
#include "tst_backupprofile.moc"
