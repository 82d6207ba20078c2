// The backup program's settings file: defaults, round trip, recent profiles, clamping, location, refused writes.
#include "AppError.h"
#include "ProgramSettingsFile.h"
#include "SystemError.h"
#include "TempTree.h"
#include "TtbxIniFile.h"

#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace backup::profile;
using namespace shared;

namespace {

// A fixed clock handed to every readSettings call, so a defaulted update-check time can be
// compared exactly with QCOMPARE instead of against the wall clock.
const DateTime Now = DateTime::encode(2024, 5, 17, 8, 5, 33);

// True when two times lie less than half a second apart in DateTime's own units; the file keeps
// the update-check time as text with whole seconds, so a read-back value is compared with this
// tolerance rather than for equality.
bool sameSecond(DateTime a, DateTime b)
{
    return qAbs(a.value() - b.value()) < DateTime::OneSecond / 2;
}

} // namespace

// Qt Test calls init before every test slot, so each test starts with no settings file; a slot
// ending in _data supplies the rows its namesake reads with QFETCH.
class TestProgramSettings final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void missingFileReadsAsDefaults();
    void unreadableValuesReadAsDefaults();
    void roundTrip();
    void recentProfilesFromFile_data();
    void recentProfilesFromFile();
    void writingReplacesTheWholeRecentList_data();
    void writingReplacesTheWholeRecentList();
    void addRecentProfileRule();
    void sortValuesAreClamped_data();
    void sortValuesAreClamped();
    void refusedWriteRaisesIniError_data();
    void refusedWriteRaisesIniError();
    void writeProtectedFileIsNotReplaced_data();
    void writeProtectedFileIsNotReplaced();
    void locationAndFolder();

private:
    void writeFile(const QByteArray &content);

    // One temporary tree for the whole test object; all tests share the same Sarvento folder
    // inside it.
    TempTree m_tree;
    // Absolute path of Sarvento/Sarvento.ini inside m_tree, set by init and used by every
    // ProgramSettingsFile under test.
    QString m_path;
};

// Makes the Sarvento folder and deletes any file an earlier test wrote; missingFileReadsAsDefaults
// relies on the file being absent.
void TestProgramSettings::init()
{
    m_path = m_tree.filePath(QStringLiteral("Sarvento/Sarvento.ini"));
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile::remove(m_path);
}

// Writes to the same relative path m_path names, so the bytes given here are what
// ProgramSettingsFile reads.
void TestProgramSettings::writeFile(const QByteArray &content)
{
    m_tree.writeFile(QStringLiteral("Sarvento/Sarvento.ini"), content);
}

void TestProgramSettings::missingFileReadsAsDefaults()
{
    const ProgramSettingsFile file(m_path);
    const auto settings = file.readSettings(Now);
    QVERIFY(settings.recentProfiles.isEmpty());
    // The work folder defaults to the folder holding the settings file, with a trailing slash.
    QCOMPARE(settings.workDir, m_tree.filePath(QStringLiteral("Sarvento/")));
    QCOMPARE(settings.pageIndex, 0);
    QCOMPARE(settings.profileName, QString());
    // No update check at the first start: the last one counts as now.
    QCOMPARE(settings.lastUpdateCheck, Now);

    // Options and layout fall back on what the window currently shows.
    ProgramSettingsFile::Options current{false, 1, 1, QStringLiteral("/usr/share/sounds/ende.wav")};
    // readOptions takes the current values as fallbacks; with no file every field comes back as
    // passed in.
    const auto options = file.readOptions(current);
    QCOMPARE(options.autoCheckUpdates, false);
    QCOMPARE(options.touchMode, 1);
    QCOMPARE(options.ribbonMode, 1);
    QCOMPARE(options.soundFinish, current.soundFinish);

    ProgramSettingsFile::Layout layout;
    layout.navBarWidth = 150;
    layout.columnWidths = {200, 61, 62, 63, 64};
    layout.sortDirection = 1;
    const auto read = file.readLayout(layout);
    QCOMPARE(read.navBarWidth, 150);
    QCOMPARE(read.columnWidths, layout.columnWidths);
    QCOMPARE(read.sortDirection, 1);
    QCOMPARE(read.showTabGroups, true);

    // Only reads happen above, so the file must still be absent afterwards.
    QVERIFY2(!QFile::exists(m_path), "reading must not create the file");
}

void TestProgramSettings::unreadableValuesReadAsDefaults()
{
    // Almost every value is in the wrong form: a date without seconds in ISO order (roundTrip
    // shows the stored form DD.MM.YYYY hh:mm:ss), a page number of 9, words where numbers or 0/1
    // are expected, an empty touch mode; ShowTabGroups=0 is readable and proves the bad values do
    // not stop the rest from being read.
    writeFile("[FrmMain]\r\nDatLastUpdateCheck=2024-05-17 08:05\r\nPC=9\r\nNavBar=breit\r\n"
              "[Options]\r\nChkAutoCheckUpdates=ja\r\nRadTouchMode=\r\n[Ribbon]\r\nShowTabGroups=0\r\n");
    const ProgramSettingsFile file(m_path);
    const auto settings = file.readSettings(Now);
    QCOMPARE(settings.lastUpdateCheck, Now);
    // PC=9 is a valid integer but reads as 0, so the page number is range-checked, not only
    // parsed.
    QCOMPARE(settings.pageIndex, 0);
    // ChkAutoCheckUpdates=ja and the empty RadTouchMode both fall back on the passed true and 1.
    const auto options = file.readOptions({true, 1, 0, QString()});
    QCOMPARE(options.autoCheckUpdates, true);
    QCOMPARE(options.touchMode, 1);
    const auto layout = file.readLayout({});
    // The unreadable NavBar width falls back on the passed layout, here a default-constructed one.
    QCOMPARE(layout.navBarWidth, 133);
    QCOMPARE(layout.showTabGroups, false);
}

void TestProgramSettings::roundTrip()
{
    ProgramSettingsFile file(m_path);
    ProgramSettingsFile::Settings settings;
    // A path with a space and a non-ASCII letter checks that values are stored and read back
    // unchanged.
    settings.recentProfiles = {QStringLiteral("/home/anna/Sicherung Woche.kvx"), QStringLiteral("/home/anna/Übung.kvx")};
    settings.workDir = QStringLiteral("/home/anna/Profile/");
    settings.pageIndex = 2;
    settings.profileName = QStringLiteral("/home/anna/Übung.kvx");
    settings.lastUpdateCheck = DateTime::encode(2024, 3, 31, 2, 30, 15); // in the spring gap
    file.writeSettings(settings);

    ProgramSettingsFile::Options options{false, 1, 1, QStringLiteral("/home/anna/Klänge/fertig.wav")};
    file.writeOptions(options);

    // Field order, as the compares below confirm: showTabGroups, navBarWidth, filesOkHeight,
    // leftPaneWidth, optionsLeftWidth, columnWidths, sortColumnIndex, sortDirection.
    ProgramSettingsFile::Layout layout{false, 140, 210, 300, 290, {220, 70, 71, 72, 130}, 3, 1};
    // Stored alongside the layout; the byte check below expects Left=10 and WindowState=0 for
    // fwsNormal.
    const FormPlacement placement{10, 20, 1000, 700, fwsNormal};
    file.writeLayout(layout, &placement);

    const auto read = file.readSettings(Now);
    QCOMPARE(read.recentProfiles, settings.recentProfiles);
    QCOMPARE(read.workDir, settings.workDir);
    QCOMPARE(read.pageIndex, 2);
    QCOMPARE(read.profileName, settings.profileName);
    // Checked with tolerance because the time passes through its text form with whole seconds.
    QVERIFY(sameSecond(read.lastUpdateCheck, settings.lastUpdateCheck));

    const auto readOptions = file.readOptions({});
    QCOMPARE(readOptions.autoCheckUpdates, false);
    QCOMPARE(readOptions.touchMode, 1);
    QCOMPARE(readOptions.ribbonMode, 1);
    QCOMPARE(readOptions.soundFinish, options.soundFinish);

    const auto readLayout = file.readLayout({});
    QCOMPARE(readLayout.showTabGroups, false);
    QCOMPARE(readLayout.navBarWidth, 140);
    QCOMPARE(readLayout.filesOkHeight, 210);
    QCOMPARE(readLayout.leftPaneWidth, 300);
    QCOMPARE(readLayout.optionsLeftWidth, 290);
    QCOMPARE(readLayout.columnWidths, layout.columnWidths);
    QCOMPARE(readLayout.sortColumnIndex, 3);
    QCOMPARE(readLayout.sortDirection, 1);

    // The stored forms other programs and older versions read.
    const QByteArray bytes = m_tree.readFile(QStringLiteral("Sarvento/Sarvento.ini"));
    // Exact stored lines: the list as numbered keys, the non-ASCII letter as its UTF-8 bytes, the
    // date in day.month.year order, booleans as 0/1, and column width index 4 (the fifth width,
    // 130) under [ListView].
    for (const char *line : {"[MRU]", "0=/home/anna/Sicherung Woche.kvx", "1=/home/anna/\xc3\x9c" "bung.kvx",
                             "Profil=/home/anna/\xc3\x9c" "bung.kvx", "DatLastUpdateCheck=31.03.2024 02:30:15",
                             "PC=2", "ChkAutoCheckUpdates=0", "[Ribbon]", "ShowTabGroups=0", "Left=10",
                             "WindowState=0", "[ListView]", "4=130", "SortColumnIndex=3", "SortDirection=1"})
        QVERIFY2(bytes.contains(line), line);
}

void TestProgramSettings::recentProfilesFromFile_data()
{
    QTest::addColumn<QByteArray>("mru");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("in key order") << QByteArray("0=/a.kvx\r\n1=/b.kvx\r\n2=/c.kvx\r\n")
                                  << QStringList{"/a.kvx", "/b.kvx", "/c.kvx"};
    QTest::newRow("file order does not matter") << QByteArray("2=/c.kvx\r\n0=/a.kvx\r\n1=/b.kvx\r\n")
                                                << QStringList{"/a.kvx", "/b.kvx", "/c.kvx"};
    // Key 1 is empty and skipped; the remaining entries keep their key order without renumbering
    // gaps.
    QTest::newRow("gaps and empty values") << QByteArray("0=/a.kvx\r\n1=\r\n7=/h.kvx\r\n14=/o.kvx\r\n")
                                           << QStringList{"/a.kvx", "/h.kvx", "/o.kvx"};
    // Only keys 0 through 14 count; 15 and the non-numeric X are dropped.
    QTest::newRow("keys past 14 ignored") << QByteArray("0=/a.kvx\r\n15=/p.kvx\r\nX=/x.kvx\r\n")
                                          << QStringList{"/a.kvx"};
    // One entry, at the place and in the spelling of the lower key number.
    QTest::newRow("same path in another case") << QByteArray("0=/a.kvx\r\n1=/Home/B.kvx\r\n2=/c.kvx\r\n3=/home/b.KVX\r\n")
                                               << QStringList{"/a.kvx", "/Home/B.kvx", "/c.kvx"};
    // Duplicates are found case-insensitively beyond ASCII too: the upper and lower umlaut
    // spellings collapse to the key-0 entry.
    QTest::newRow("umlaut case folded") << QByteArray("0=/\xc3\x9c" "bung.kvx\r\n1=/\xc3\xbc" "bung.kvx\r\n")
                                        << QStringList{QStringLiteral("/Übung.kvx")};
    QTest::newRow("no section") << QByteArray() << QStringList{};
}

void TestProgramSettings::recentProfilesFromFile()
{
    QFETCH(QByteArray, mru);
    QFETCH(QStringList, expected);
    // The empty row still writes a file, with other content and no [MRU] section, so it differs
    // from the missing-file case.
    writeFile(mru.isEmpty() ? QByteArray("[Options]\r\nWorkDir=/x\r\n") : "[MRU]\r\n" + mru);
    QCOMPARE(ProgramSettingsFile(m_path).readSettings(Now).recentProfiles, expected);
}

void TestProgramSettings::writingReplacesTheWholeRecentList_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("expectedKeys");
    QTest::newRow("empty list") << QStringList{} << QStringList{};
    QTest::newRow("shorter list") << QStringList{"/a.kvx", "/b.kvx"} << QStringList{"0", "1"};
    QStringList sixteen;
    QStringList fifteenKeys;
    for (int index = 0; index < 16; ++index) {
        sixteen.append(QStringLiteral("/p%1.kvx").arg(index));
        if (index < 15)
            fifteenKeys.append(QString::number(index));
    }
    QTest::newRow("never more than 15") << sixteen << fifteenKeys;
}

void TestProgramSettings::writingReplacesTheWholeRecentList()
{
    QFETCH(QStringList, list);
    QFETCH(QStringList, expectedKeys);
    QByteArray stale = "[MRU]\r\n";
    for (int key = 0; key < 15; ++key)
        stale += QByteArray::number(key) + "=/alt" + QByteArray::number(key) + ".kvx\r\n";
    // Fifteen stale entries plus a foreign key Fremd fill [MRU]; the [Options] section is there to
    // show that unrelated sections survive the write.
    writeFile(stale + "Fremd=1\r\n[Options]\r\nWorkDir=/w\r\n");

    ProgramSettingsFile file(m_path);
    ProgramSettingsFile::Settings settings = file.readSettings(Now);
    settings.recentProfiles = list;
    file.writeSettings(settings);

    const TtbxIniFile ini(m_path);
    // ReadSection lists the keys left in [MRU]; Fremd and stale keys past the new list's length
    // must all be gone, so the section is rewritten rather than merged.
    QCOMPARE(ini.ReadSection(QStringLiteral("MRU")), expectedKeys);
    // Of sixteen paths only the first fifteen are kept, keys 0 to 14.
    QCOMPARE(file.readSettings(Now).recentProfiles, list.mid(0, 15));
    QCOMPARE(ini.ReadString(QStringLiteral("Options"), QStringLiteral("WorkDir"), QString()), QStringLiteral("/w"));
}

void TestProgramSettings::addRecentProfileRule()
{
    QStringList list;
    // Each call puts the new path first, so after adding p0 to p14 the list runs p14 down to p0.
    for (int index = 0; index < 15; ++index)
        ProgramSettingsFile::addRecentProfile(list, QStringLiteral("/p%1.kvx").arg(index));
    QCOMPARE(list.size(), 15);
    QCOMPARE(list.first(), QStringLiteral("/p14.kvx"));

    // Present already (other case): moves to the top in the new spelling.
    ProgramSettingsFile::addRecentProfile(list, QStringLiteral("/P3.KVX"));
    QCOMPARE(list.size(), 15);
    QCOMPARE(list.first(), QStringLiteral("/P3.KVX"));
    QCOMPARE(list.count(QStringLiteral("/p3.kvx")), 0);
    // The moved entry left a hole instead of pushing one out, so p0, the oldest, is still last.
    QCOMPARE(list.last(), QStringLiteral("/p0.kvx"));

    // A new one pushes the oldest out.
    ProgramSettingsFile::addRecentProfile(list, QStringLiteral("/neu.kvx"));
    QCOMPARE(list.size(), 15);
    QCOMPARE(list.first(), QStringLiteral("/neu.kvx"));
    // With fifteen distinct entries the new one pushes out p0, leaving p1 last.
    QCOMPARE(list.last(), QStringLiteral("/p1.kvx"));
}

void TestProgramSettings::sortValuesAreClamped_data()
{
    QTest::addColumn<QByteArray>("column");
    QTest::addColumn<QByteArray>("direction");
    QTest::addColumn<int>("expectedColumn");
    QTest::addColumn<int>("expectedDirection");
    // Column index is held to 0..4 and direction to 0..1.
    QTest::newRow("valid") << QByteArray("4") << QByteArray("1") << 4 << 1;
    QTest::newRow("too large") << QByteArray("5") << QByteArray("2") << 4 << 1;
    QTest::newRow("negative") << QByteArray("-1") << QByteArray("-7") << 0 << 0;
    // 0x7fffffff yields 4, not the fallback 2, so hexadecimal text is read and then clamped.
    QTest::newRow("huge") << QByteArray("0x7fffffff") << QByteArray("99") << 4 << 1;
    // Unreadable text falls back on the current 2 and 1, unlike out-of-range numbers, which are
    // clamped.
    QTest::newRow("unreadable gives the current value") << QByteArray("Pfad") << QByteArray("ab") << 2 << 1;
}

void TestProgramSettings::sortValuesAreClamped()
{
    QFETCH(QByteArray, column);
    QFETCH(QByteArray, direction);
    QFETCH(int, expectedColumn);
    QFETCH(int, expectedDirection);
    writeFile("[ListView]\r\nSortColumnIndex=" + column + "\r\nSortDirection=" + direction + "\r\n");
    ProgramSettingsFile::Layout current;
    current.sortColumnIndex = 2;
    current.sortDirection = 1;
    const auto layout = ProgramSettingsFile(m_path).readLayout(current);
    QCOMPARE(layout.sortColumnIndex, expectedColumn);
    QCOMPARE(layout.sortDirection, expectedDirection);
}

void TestProgramSettings::refusedWriteRaisesIniError_data()
{
    QTest::addColumn<int>("group");
    QTest::newRow("settings") << 0;
    QTest::newRow("options") << 1;
    QTest::newRow("layout") << 2;
}

void TestProgramSettings::refusedWriteRaisesIniError()
{
    QFETCH(int, group);
    const QByteArray original = "[Options]\r\nWorkDir=/alt\r\n[MRU]\r\n0=/a.kvx\r\n";
    writeFile(original);
    // Root ignores permission bits, not the immutable flag.
    ImmutableFlag locked(QFileInfo(m_path).absolutePath());
    if (!locked.isSet())
        QSKIP("chattr +i is not supported on this file system");

    ProgramSettingsFile file(m_path);
    // The folder refuses the temporary file, and the message says why.
    const auto expectedMessage = QStringLiteral("In %1 kann nicht geschrieben werden: %2").arg(m_path, SystemErrorText(EPERM));
    try {
        if (group == 0)
            file.writeSettings({});
        else if (group == 1)
            file.writeOptions({});
        else
            file.writeLayout({});
        // Reached only when none of the three writes threw.
        QFAIL("the write was not refused");
    } catch (const IniFileError &error) {
        QCOMPARE(error.message(), expectedMessage);
    }
    // The refused write must leave the old file byte for byte as it was.
    QCOMPARE(m_tree.readFile(QStringLiteral("Sarvento/Sarvento.ini")), original);
}

void TestProgramSettings::writeProtectedFileIsNotReplaced_data()
{
    QTest::addColumn<int>("permissions");
    QTest::addColumn<bool>("refused");
    // 0444 lets the owner only read, 0644 lets the owner write.
    QTest::newRow("read-only file") << 0444 << true;
    QTest::newRow("writable file") << 0644 << false;
}

void TestProgramSettings::writeProtectedFileIsNotReplaced()
{
    QFETCH(int, permissions);
    QFETCH(bool, refused);

    // The write runs as "nobody", who owns the file and may write into its
    // folder: only the file's own mode can stop it (root ignores the mode).
    if (::geteuid() != 0)
        QSKIP("needs root to run the probe as another user");
    const QByteArray original = "[Options]\r\nWorkDir=/alt\r\n[MRU]\r\n0=/a.kvx\r\n";
    writeFile(original);
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const QByteArray file = QFile::encodeName(m_path);
    // Opens the tree's root to others so the unprivileged probe can reach the Sarvento folder.
    QVERIFY(::chmod(QFile::encodeName(m_tree.path()).constData(), 0755) == 0);
    // Folder and file belong to uid and gid 65534, the user the probe runs as.
    QVERIFY(::chown(folder.constData(), 65534, 65534) == 0);
    QVERIFY(::chown(file.constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(file.constData(), mode_t(permissions)) == 0);

    QProcess probe;
    // setpriv drops the real and effective uid and gid to 65534 and clears supplementary groups
    // before starting the probe, which writes the settings group to m_path and prints the outcome.
    probe.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                 QStringLiteral(PROFILE_WRITE_PROBE), QStringLiteral("settings"), m_path});
    // Waits at most 30 seconds; a hung probe fails the test here.
    QVERIFY(probe.waitForFinished(30000));
    const QString output = QString::fromUtf8(probe.readAllStandardOutput());
    if (refused) {
        QCOMPARE(output, QStringLiteral("error=In %1 kann nicht geschrieben werden: Keine Berechtigung").arg(m_path));
        QCOMPARE(m_tree.readFile(QStringLiteral("Sarvento/Sarvento.ini")), original);
    } else {
        QCOMPARE(output, QStringLiteral("written"));
        // The recent list was erased by the write.
        QVERIFY(!m_tree.readFile(QStringLiteral("Sarvento/Sarvento.ini")).contains("/a.kvx"));
    }
    // Later tests write here as root again.
    QVERIFY(::chmod(file.constData(), 0644) == 0);
}

void TestProgramSettings::locationAndFolder()
{
    const QString appData = m_tree.makeFolder(QStringLiteral("config"));
    const QString exeFolder = m_tree.makeFolder(QStringLiteral("prog"));

    // Default: <app data>/Sarvento/Sarvento.ini, its folder created.
    const QString standard = ProgramSettingsFile::locate(appData, QStringLiteral("Sarvento"), exeFolder);
    // With no Pfad.ini beside the program, locate puts the file under the app data folder in a
    // folder named after the program.
    QCOMPARE(standard, appData + QStringLiteral("/Sarvento/Sarvento.ini"));
    QVERIFY(QFileInfo(appData + QStringLiteral("/Sarvento")).isDir());
    QCOMPARE(ProgramSettingsFile(standard).dataFolder(), appData + QStringLiteral("/Sarvento/"));

    // A portable installation keeps it beside the program.
    m_tree.writeFile(QStringLiteral("prog/Pfad.ini"), "[Pfad]\r\nIni=*Daten\r\n");
    const QString portable = ProgramSettingsFile::locate(appData, QStringLiteral("Sarvento"), exeFolder);
    QCOMPARE(portable, exeFolder + QStringLiteral("/Daten/Sarvento.ini"));
    QVERIFY(QFileInfo(exeFolder + QStringLiteral("/Daten")).isDir());

    // Only one level is created; the missing folder shows as a write error.
    m_tree.writeFile(QStringLiteral("prog/Pfad.ini"), "[Pfad]\r\nIni=*Tief/Daten\r\n");
    const QString deep = ProgramSettingsFile::locate(appData, QStringLiteral("Sarvento"), exeFolder);
    QCOMPARE(deep, exeFolder + QStringLiteral("/Tief/Daten/Sarvento.ini"));
    // locate made neither Tief nor Tief/Daten, so writing there must raise IniFileError.
    QVERIFY(!QFileInfo::exists(exeFolder + QStringLiteral("/Tief")));
    QVERIFY_THROWS_EXCEPTION(IniFileError, ProgramSettingsFile(deep).writeOptions({}));
}

// Builds a main without a GUI application for the test class; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestProgramSettings)
#include "tst_programsettings.moc"
