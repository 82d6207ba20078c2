// The ini file: private-profile rules, UTF-8 values, typed values, batches and refused writes.
#include "AppError.h"
#include "SystemError.h"
#include "TtbxIniFile.h"

#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <sys/mount.h>

using namespace shared;

class TestIniFile final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsByPrivateProfileRules_data();
    void readsByPrivateProfileRules();
    void writesInPlaceKeepingUnknownLines();
    void eraseSectionMovesRewrittenListToTheEnd();
    void utf8Values();
    void namesThatAreNotUtf8AreFoundAgain();
    void longValuesAreCutAt2047Bytes();
    void typedValues_data();
    void typedValues();
    void batchWritesOnceAtTheEnd();
    void refusedWriteKeepsOldFileAndRaises();
    void fullDiskKeepsOldFile();
    void garbageFilesReadWithDefaults();

private:
    QString write(const QByteArray &content);
    QByteArray contents() const;

    QTemporaryDir m_dir;
    QString m_path;
};

// Runs before every test function and removes the file, so each test starts without one.
void TestIniFile::init()
{
    m_path = m_dir.filePath(QStringLiteral("test.ini"));
    QFile::remove(m_path);
}

// WriteOnly truncates any earlier fixture. The file is closed when `file` goes out of scope, so
// the returned path can be opened at once.
QString TestIniFile::write(const QByteArray &content)
{
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write fixture");
    file.write(content);
    return m_path;
}

// A missing or unreadable file reads as empty.
QByteArray TestIniFile::contents() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestIniFile::readsByPrivateProfileRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("[A]\nk=v\n") << "A" << "k" << "v";
    // Section and key names match regardless of case.
    QTest::newRow("section case") << QByteArray("[Options]\nk=v\n") << "OPTIONS" << "k" << "v";
    QTest::newRow("key case") << QByteArray("[A]\nBackupDir=/x\n") << "a" << "backupdir" << "/x";
    // Blanks around the key and the value are dropped, but the blank inside the value is kept.
    QTest::newRow("blanks dropped") << QByteArray("[A]\n  k  =   v w  \n") << "A" << "k" << "v w";
    QTest::newRow("first key wins") << QByteArray("[A]\nk=1\nk=2\n") << "A" << "k" << "1";
    // Only the first section named A is searched, even though a later [a] holds the key j, so the
    // key counts as absent.
    QTest::newRow("first section wins") << QByteArray("[A]\nk=1\n[B]\n[a]\nk=2\nj=3\n") << "A" << "j" << "<none>";
    // A value enclosed in double quotes is returned without them.
    QTest::newRow("quotes removed") << QByteArray("[A]\nk=\"quoted\"\n") << "A" << "k" << "quoted";
    QTest::newRow("crlf") << QByteArray("[A]\r\nk=v\r\n") << "A" << "k" << "v";
    QTest::newRow("empty value") << QByteArray("[A]\nk=\n") << "A" << "k" << "";
    QTest::newRow("missing key") << QByteArray("[A]\nk=v\n") << "A" << "x" << "<none>";
    // A line without an equals sign is not a key.
    QTest::newRow("line without equals") << QByteArray("[A]\nk\n") << "A" << "k" << "<none>";
    // A leading UTF-8 byte-order mark does not hide the first section.
    QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBF[A]\nk=v\n") << "A" << "k" << "v";
}

void TestIniFile::readsByPrivateProfileRules()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    TtbxIniFile ini(write(file));
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("<none>")), expected);
}

void TestIniFile::writesInPlaceKeepingUnknownLines()
{
    // The fixture has a comment, a blank line and a section the writer does not know, with blanks
    // around its key and value.
    write("; comment\n[Options]\nLegacy=1\nBackupDir=/alt\n\n[Fremd]\nx = y \n");
    TtbxIniFile ini(m_path);
    // The existing line is matched regardless of case, and it is rewritten with the spelling
    // passed here, as the expected bytes show.
    ini.WriteString(QStringLiteral("options"), QStringLiteral("BACKUPDIR"), QStringLiteral("/neu"));
    // The new key is inserted right after the section's last key line, ahead of the blank line
    // that follows it.
    ini.WriteString(QStringLiteral("Options"), QStringLiteral("ChkDate"), QStringLiteral("1"));
    // An unknown section is appended at the end of the file, with no blank line before it.
    ini.WriteString(QStringLiteral("Info"), QStringLiteral("LblCount"), QStringLiteral("3"));
    // The key keeps its spelling, new keys follow the last line of their
    // section, new sections go to the end; foreign lines stay byte for byte.
    QCOMPARE(contents(), QByteArray("; comment\n[Options]\nLegacy=1\nBACKUPDIR=/neu\nChkDate=1\n\n[Fremd]\nx = y \n"
                                    "[Info]\nLblCount=3\n"));
}

void TestIniFile::eraseSectionMovesRewrittenListToTheEnd()
{
    // The fixture holds two sections whose names differ only in case.
    write("[Options]\na=1\n[Backup]\n0=x\n[backup]\n0=dup\n[Info]\nb=2\n");
    TtbxIniFile ini(m_path);
    QVERIFY(ini.SectionExists(QStringLiteral("BACKUP")));
    // Erasing removes both case variants, and the later check finds neither.
    ini.EraseSection(QStringLiteral("Backup"));
    QVERIFY(!ini.SectionExists(QStringLiteral("Backup")));
    // The section written again goes to the end of the file, not back to its old place.
    ini.WriteString(QStringLiteral("Backup"), QStringLiteral("0"), QStringLiteral("y"));
    QCOMPARE(contents(), QByteArray("[Options]\na=1\n[Info]\nb=2\n[Backup]\n0=y\n"));
    // Sections are listed in file order, spelled as in their headers.
    QCOMPARE(ini.ReadSections(), QStringList({"Options", "Info", "Backup"}));
    QCOMPARE(ini.ReadSection(QStringLiteral("options")), QStringList({"a"}));

    // Erasing a section that is not there writes nothing, not even a new file.
    const QString missing = m_dir.filePath(QStringLiteral("nie-angelegt.ini"));
    // A temporary object is used, and no file is created for it.
    TtbxIniFile(missing).EraseSection(QStringLiteral("Backup"));
    QVERIFY(!QFile::exists(missing));
}

void TestIniFile::utf8Values()
{
    const QString value = QStringLiteral("Größe – Ärger €");
    {
        TtbxIniFile ini(m_path);
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), value);
    }
    // The value is stored as raw UTF-8 bytes right after the equals sign.
    QCOMPARE(contents(), QByteArray("[A]\nk=") + value.toUtf8() + "\n");
    QCOMPARE(TtbxIniFile(m_path).ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), value);

    // The same text typed in a single-byte code page: each umlaut reads as U+FFFD.
    write("[A]\nk=Gr\xF6\xDF" "e\n");
    QCOMPARE(TtbxIniFile(m_path).ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()),
             QStringLiteral("Gr\uFFFD\uFFFDe"));

    // A line break in a value would split the key line: it is stored as a blank.
    TtbxIniFile ini(m_path);
    // The line break is stored as a blank, so the value stays on one line.
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("eins\nzwei"));
    QCOMPARE(TtbxIniFile(m_path).ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()),
             QStringLiteral("eins zwei"));
}

// A name typed in a single-byte code page is listed, and the listed name
// finds its section and key again (found by the ini fuzz target).
void TestIniFile::namesThatAreNotUtf8AreFoundAgain()
{
    // Both names contain bytes that are not valid UTF-8.
    write("[Opti\xF6n]\nSchl\xFC" "ssel=Wert\n[B]\nk=v\n");
    const TtbxIniFile ini(m_path);
    const QStringList sections = ini.ReadSections();
    QCOMPARE(sections.size(), 2);
    // The strings returned by ReadSections and ReadSection must find their section, key and value
    // again.
    QVERIFY(ini.SectionExists(sections.first()));
    const QStringList keys = ini.ReadSection(sections.first());
    QCOMPARE(keys.size(), 1);
    QVERIFY(ini.ValueExists(sections.first(), keys.first()));
    QCOMPARE(ini.ReadString(sections.first(), keys.first(), QString()), QStringLiteral("Wert"));

    // Written back through the listed names, the bytes stay as they were.
    TtbxIniFile writer(m_path);
    writer.WriteString(sections.first(), keys.first(), QStringLiteral("neu"));
    // Only the value changes; the header and key bytes are written back as they were.
    QCOMPARE(contents(), QByteArray("[Opti\xF6n]\nSchl\xFC" "ssel=neu\n[B]\nk=v\n"));
}

void TestIniFile::longValuesAreCutAt2047Bytes()
{
    TtbxIniFile ini(m_path);
    ini.WriteString(QStringLiteral("A"), QStringLiteral("ascii"), QString(3000, QLatin1Char('x')));
    // 1000 two-byte characters: the cut at byte 2047 splits the last one.
    ini.WriteString(QStringLiteral("A"), QStringLiteral("umlaut"), QString(1100, QChar(0x00E4)));
    TtbxIniFile reader(m_path);
    // Reading returns at most 2047 bytes of a value.
    QCOMPARE(reader.ReadString(QStringLiteral("A"), QStringLiteral("ascii"), QString()).size(), 2047);
    const QString umlaut = reader.ReadString(QStringLiteral("A"), QStringLiteral("umlaut"), QString());
    QCOMPARE(umlaut.size(), 1024);
    QCOMPARE(umlaut.back(), QChar(0xFFFD));
    // Nothing stored is lost: the file keeps the whole value.
    QVERIFY(contents().contains(QByteArray(3000, 'x')));
}

void TestIniFile::typedValues_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("boolean");

    // ReadInteger accepts decimal, negative and 0x hex values. Text, an empty value or a number
    // beyond the int range gives the default -99. ReadBool is false only for the stored "0"; every
    // other row gives true, which equals the default passed.
    QTest::newRow("decimal") << QByteArray("42") << 42 << true;
    QTest::newRow("negative") << QByteArray("-7") << -7 << true;
    QTest::newRow("hex") << QByteArray("0x1F") << 31 << true;
    QTest::newRow("zero") << QByteArray("0") << 0 << false;
    QTest::newRow("text") << QByteArray("ja") << -99 << true;    // default -99 is non-zero
    QTest::newRow("empty") << QByteArray("") << -99 << true;
    QTest::newRow("overflow") << QByteArray("99999999999") << -99 << true;
}

void TestIniFile::typedValues()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, integer);
    QFETCH(bool, boolean);

    TtbxIniFile ini(write("[A]\nk=" + stored + "\n"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("k"), -99), integer);
    QCOMPARE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("k"), true), boolean);
}

void TestIniFile::batchWritesOnceAtTheEnd()
{
    write("[A]\nk=alt\n");
    TtbxIniFile ini(m_path);
    // beginUpdate holds back every write until endUpdate, which the check below relies on after
    // more than 10000 writes.
    ini.beginUpdate();
    ini.WriteBool(QStringLiteral("A"), QStringLiteral("flag"), true);
    ini.WriteInteger(QStringLiteral("A"), QStringLiteral("n"), -5);
    // In the file, a date and time is stored as day, month and four-digit year separated by dots,
    // followed by the time with colons; a date alone is stored without the time.
    ini.WriteDateTime(QStringLiteral("A"), QStringLiteral("when"), DateTime::encode(2024, 5, 17, 8, 5, 33));
    ini.WriteDate(QStringLiteral("A"), QStringLiteral("day"), QDate(2024, 12, 24));
    for (int i = 0; i < 10000; ++i)
        ini.WriteString(QStringLiteral("Backup"), QString::number(i), QStringLiteral("/home/a|*.*||Ja|"));
    QCOMPARE(contents(), QByteArray("[A]\nk=alt\n")); // nothing written yet
    ini.endUpdate();

    TtbxIniFile reader(m_path);
    QCOMPARE(reader.ReadString(QStringLiteral("A"), QStringLiteral("when"), QString()), QStringLiteral("17.05.2024 08:05:33"));
    QCOMPARE(reader.ReadDateTime(QStringLiteral("A"), QStringLiteral("when"), DateTime()), DateTime::encode(2024, 5, 17, 8, 5, 33));
    QCOMPARE(reader.ReadString(QStringLiteral("A"), QStringLiteral("day"), QString()), QStringLiteral("24.12.2024"));
    QCOMPARE(reader.ReadDate(QStringLiteral("A"), QStringLiteral("day"), QDate()), QDate(2024, 12, 24));
    // A value that is not a date gives the default.
    QCOMPARE(reader.ReadDate(QStringLiteral("A"), QStringLiteral("k"), QDate(2000, 1, 1)), QDate(2000, 1, 1));
    QCOMPARE(reader.ReadInteger(QStringLiteral("A"), QStringLiteral("n"), 0), -5);
    QCOMPARE(reader.ReadSection(QStringLiteral("Backup")).size(), 10000);
    QCOMPARE(reader.ReadString(QStringLiteral("Backup"), QStringLiteral("9999"), QString()), QStringLiteral("/home/a|*.*||Ja|"));
}

void TestIniFile::refusedWriteKeepsOldFileAndRaises()
{
    // The folder does not exist, so the write must fail.
    const QString path = m_dir.filePath(QStringLiteral("fehlt/test.ini"));
    TtbxIniFile ini(path);
    try {
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
        QFAIL("the write into a missing folder succeeded");
    } catch (const IniFileError &error) {
        // The reason is the system's: the folder is missing.
        QCOMPARE(error.message(), QStringLiteral("In %1 kann nicht geschrieben werden: %2").arg(path, SystemErrorText(ENOENT)));
    }

    // A write-protected folder, as an ordinary user (root ignores permission bits).
    const QString folder = m_dir.filePath(QStringLiteral("geschuetzt"));
    QVERIFY(QDir().mkpath(folder));
    // The folder gets read and search bits for everyone, but no write bit.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                                      | QFile::ReadGroup | QFile::ExeGroup);
    // The temporary folder is opened to others so that the unprivileged child can reach `folder`.
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther | QFile::ReadOther);
    QFile fixture(folder + QStringLiteral("/p.ini"));
    // The owner's write bit is given back just long enough to create the fixture, then removed
    // again at the end of this block.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOwner);
    QVERIFY(fixture.open(QIODevice::WriteOnly));
    fixture.write("[A]\nk=alt\n");
    fixture.close();
    // The file itself is writable for others, so only the folder can refuse the write.
    QFile::setPermissions(fixture.fileName(), QFile::permissions(fixture.fileName()) | QFile::WriteOther);
    QFile::setPermissions(folder, QFile::permissions(folder) & ~QFile::WriteOwner);

    // Root ignores permission bits, so the write has to run as uid and gid 65534 in a child.
    if (::geteuid() == 0) {
        // Run the same write as "nobody" in a child: the folder refuses the temporary file.
        const QString helper = QCoreApplication::applicationFilePath();
        QProcess child;
        child.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", helper,
                                                QStringLiteral("--write-as-child"), fixture.fileName()});
        QVERIFY(child.waitForFinished(20000));
        // Exit 3 means the write was refused with the expected message, 2 means some other error,
        // and 0 means it succeeded.
        QCOMPARE(child.exitCode(), 3);
    } else {
        TtbxIniFile protectedIni(fixture.fileName());
        QVERIFY_THROWS_EXCEPTION(IniFileError, protectedIni.WriteString("A", "k", "neu"));
    }
    QFile check(fixture.fileName());
    QVERIFY(check.open(QIODevice::ReadOnly));
    // A refused write leaves the old content intact.
    QCOMPARE(check.readAll(), QByteArray("[A]\nk=alt\n"));
    // No temporary file is left beside the original.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestIniFile::fullDiskKeepsOldFile()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small tmpfs needs root");
    const QString mountPoint = m_dir.filePath(QStringLiteral("klein"));
    QVERIFY(QDir().mkpath(mountPoint));
    // A 64k tmpfs fills up long before the batch below is written in full.
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("tmpfs cannot be mounted here");
    const QString path = mountPoint + QStringLiteral("/voll.ini");
    {
        // This first small write fits and becomes the content that must survive.
        TtbxIniFile ini(path);
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("gut"));
    }
    TtbxIniFile ini(path);
    ini.beginUpdate();
    // 2000 keys with 100-byte values need far more than the 64k available.
    for (int i = 0; i < 2000; ++i)
        ini.WriteString(QStringLiteral("Backup"), QString::number(i), QString(100, QLatin1Char('x')));
    bool raised = false;
    try {
        // The whole batch is written only here, so this is where the full disk must raise.
        ini.endUpdate();
    } catch (const IniFileError &) {
        raised = true;
    }
    // The listing and the file content are taken before unmounting, and the checks come after
    // umount, so the mount is removed even when a check fails.
    const QStringList left = QDir(mountPoint).entryList(QDir::Files | QDir::Hidden);
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray content = file.readAll();
    file.close();
    ::umount(QFile::encodeName(mountPoint).constData());
    QVERIFY(raised);
    QVERIFY(opened);
    // The file keeps its old content after the failed batch.
    QCOMPARE(content, QByteArray("[A]\nk=gut\n"));
    // No temporary file is left behind.
    QCOMPARE(left, QStringList({"voll.ini"}));
}

void TestIniFile::garbageFilesReadWithDefaults()
{
    // 64 KiB of scattered byte values, from i * 7919 taken modulo 256.
    QByteArray binary;
    for (int i = 0; i < 65536; ++i)
        binary.append(char((i * 7919) & 0xFF));
    QByteArray big = "[A]\nbig=" + QByteArray(1024 * 1024, 'y') + "\nnul=ab\0cd\n";
    big.replace(QByteArray("ab\\0cd"), QByteArray("ab\0cd", 5));
    // Each case is read and then written once more, using the same file path.
    for (const QByteArray &content : {binary, big, QByteArray("[[[]]]==\n=\n[\n"), QByteArray("\0\0\0", 3)}) {
        write(content);
        TtbxIniFile ini(m_path);
        // Nothing in the garbage is read as the key, so the default comes back.
        QCOMPARE(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("ChkDate"), 7), 7);
        // The section list only has to come back without failing; it is not checked.
        ini.ReadSections();
        // A later write keeps everything that was there.
        ini.WriteString(QStringLiteral("Neu"), QStringLiteral("k"), QStringLiteral("v"));
        // The new section is appended, so the old bytes stay in front unchanged.
        QVERIFY(contents().startsWith(content));
        QCOMPARE(TtbxIniFile(m_path).ReadString(QStringLiteral("Neu"), QStringLiteral("k"), QString()), QStringLiteral("v"));
    }
    write(big);
    // The 1 MiB value is read back cut to 2047 characters.
    QCOMPARE(TtbxIniFile(m_path).ReadString(QStringLiteral("A"), QStringLiteral("big"), QString()).size(), 2047);
}

// Child mode for the permission test: exit 3 when the write was refused with the right error.
static int writeAsChild(const QString &path)
{
    // The exit code tells the parent whether the write succeeded (0), was refused with the
    // expected message (3), or failed otherwise (2).
    try {
        TtbxIniFile ini(path);
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("neu"));
        return 0;
    } catch (const IniFileError &error) {
        // The folder refuses the temporary file.
        return error.message() == QStringLiteral("In %1 kann nicht geschrieben werden: Keine Berechtigung").arg(path)
            ? 3
            : 2;
    }
}

int main(int argc, char **argv)
{
    // The child mode is handled before any application object or test is created.
    if (argc == 3 && qstrcmp(argv[1], "--write-as-child") == 0)
        return writeAsChild(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestIniFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_inifile.moc"
