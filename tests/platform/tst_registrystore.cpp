// Tests of the per-user registry store: typed values, sections, batches, crash safety.
#include "RegistryStore.h"
#include "RegistryStoreError.h"
#include "RegistryStoreIniFile.h"
#include "TempTree.h"

#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

using namespace platform;
using namespace shared;

namespace {

// Registry-style key path with backslash separators that every store object in these tests opens;
// valueOrderAndNamesIgnoreCase opens it again in other letter case with extra leading and trailing
// backslashes and still finds the same data.
const QString Key = QStringLiteral("Software\\Tembrix\\TembrixScheduler");

// Returns the whole file, or an empty array when it cannot be opened, so in the comparisons below
// a missing file reads the same as an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRegistryStore final : public QObject
{
    Q_OBJECT

private slots:
    void valuesSurviveAReopen_data();
    void valuesSurviveAReopen();
    void integerReadsFromTextAndFallsBack_data();
    void integerReadsFromTextAndFallsBack();
    void integerStoredAsTextStaysText();
    void dateTimeOfWrongTypeOrSizeFails_data();
    void dateTimeOfWrongTypeOrSizeFails();
    void valueOrderAndNamesIgnoreCase();
    void eraseSectionRemovesOnlyItsValues();
    void keysExistOnlyOnceWritten();
    void writesOfAnotherObjectAreNotLost();
    void longLivedWriterFollowsTheFile_data();
    void longLivedWriterFollowsTheFile();
    void cancelledBatchIsDroppedAndUnlocked();
    void batchReplacesTheFileOnce();
    void damagedFileIsReportedAndKept();
    void failedSaveOnFullDiskKeepsOldStore();
    void defaultPathFollowsXdgConfigHome();
    void fileIsIndentedJsonAsBefore();
};

// Rows cover text with quotes, backslashes, a semicolon, non-ASCII letters and a character outside
// the Basic Multilingual Plane, the three kinds of line break, the DWord limits 0 and 0xffffffff,
// binary with zero and high bytes, and empty text and empty binary, which must not turn into each
// other.
void TestRegistryStore::valuesSurviveAReopen_data()
{
    QTest::addColumn<RegistryStoreValue>("value");
    QTest::newRow("text") << RegistryStoreValue::fromString(QStringLiteral("Wöchentliche Sicherung \"D:\\\" ; ä€😀"));
    QTest::newRow("text with line breaks") << RegistryStoreValue::fromString(QStringLiteral("Zeile 1\r\nZeile 2\rZeile 3\n"));
    QTest::newRow("empty text") << RegistryStoreValue::fromString(QString());
    QTest::newRow("number 0") << RegistryStoreValue::fromDWord(0);
    QTest::newRow("number max") << RegistryStoreValue::fromDWord(0xffffffffu);
    // The length 7 is passed because the data starts with a zero byte, which the constructor
    // taking only a C string would read as the end.
    QTest::newRow("binary") << RegistryStoreValue::fromBinary(QByteArray("\x00\xff\x10\x80 ab", 7));
    QTest::newRow("empty binary") << RegistryStoreValue::fromBinary(QByteArray());
}

void TestRegistryStore::valuesSurviveAReopen()
{
    QFETCH(RegistryStoreValue, value);
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("config/Tembrix/registry.json"));
    {
        // The writer lives in its own scope so it is destroyed before the file is opened again,
        // and the read below comes from what reached the file.
        RegistryStoreIniFile ini(file, Key);
        ini.WriteValue(QStringLiteral("Task0"), QStringLiteral("Wert"), value);
    }
    RegistryStoreIniFile reopened(file, Key);
    const auto read = reopened.ReadValue(QStringLiteral("Task0"), QStringLiteral("Wert"));
    QVERIFY(read.has_value());
    QCOMPARE(read->type(), value.type());
    QVERIFY(*read == value);
}

void TestRegistryStore::integerReadsFromTextAndFallsBack_data()
{
    QTest::addColumn<RegistryStoreValue>("stored");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("expectedBool");
    QTest::newRow("number") << RegistryStoreValue::fromDWord(1) << 1 << true;
    // 0xffffffff read as a signed 32-bit integer gives -1 by two's complement, and -1 is non-zero,
    // so ReadBool gives true.
    QTest::newRow("negative number") << RegistryStoreValue::fromDWord(0xffffffffu) << -1 << true;
    QTest::newRow("decimal text") << RegistryStoreValue::fromString(QStringLiteral("42")) << 42 << true;
    QTest::newRow("negative text") << RegistryStoreValue::fromString(QStringLiteral("-1")) << -1 << true;
    // Only a zero reading gives false; the fallback rows below give true only because the default
    // passed to ReadBool is true.
    QTest::newRow("zero text") << RegistryStoreValue::fromString(QStringLiteral("0")) << 0 << false;
    QTest::newRow("no number") << RegistryStoreValue::fromString(QStringLiteral("ja")) << 7 << true;
    // Text is read as a decimal number only: "0x10" counts as no number and yields the default 7,
    // not 16.
    QTest::newRow("hex text is no decimal") << RegistryStoreValue::fromString(QStringLiteral("0x10")) << 7 << true;
    QTest::newRow("empty text") << RegistryStoreValue::fromString(QString()) << 7 << true;
    // Binary of four bytes, the size of a DWord, is still not read as a number, so the default 7
    // comes back.
    QTest::newRow("binary") << RegistryStoreValue::fromBinary(QByteArray(4, '\1')) << 7 << true;
}

void TestRegistryStore::integerReadsFromTextAndFallsBack()
{
    QFETCH(RegistryStoreValue, stored);
    QFETCH(int, expected);
    QFETCH(bool, expectedBool);
    TempTree tree;
    RegistryStoreIniFile ini(tree.filePath(QStringLiteral("registry.json")), Key);
    ini.WriteValue(QStringLiteral("Common"), QStringLiteral("Paused"), stored);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Common"), QStringLiteral("Paused"), 7), expected);
    QCOMPARE(ini.ReadBool(QStringLiteral("Common"), QStringLiteral("Paused"), true), expectedBool);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Common"), QStringLiteral("Fehlt"), 7), 7);
}

void TestRegistryStore::integerStoredAsTextStaysText()
{
    TempTree tree;
    RegistryStoreIniFile ini(tree.filePath(QStringLiteral("registry.json")), Key);
    ini.WriteString(QStringLiteral("TaskList"), QStringLiteral("Count"), QStringLiteral("3"));
    // Writing an integer over a value stored as text keeps the String type and stores the decimal
    // text "5", as the checks below show, while the new value ColWidth0 is stored as a DWord.
    ini.WriteInteger(QStringLiteral("TaskList"), QStringLiteral("Count"), 5);
    ini.WriteInteger(QStringLiteral("TaskList"), QStringLiteral("ColWidth0"), -1);

    const auto count = ini.ReadValue(QStringLiteral("TaskList"), QStringLiteral("Count"));
    QCOMPARE(count->type(), RegistryStoreValue::Type::String);
    QCOMPARE(count->text(), QStringLiteral("5"));
    const auto width = ini.ReadValue(QStringLiteral("TaskList"), QStringLiteral("ColWidth0"));
    QCOMPARE(width->type(), RegistryStoreValue::Type::DWord);
    // -1 is kept as the unsigned bit pattern 0xffffffff, and ReadInteger turns it back into -1.
    QCOMPARE(width->number(), 0xffffffffu);
    QCOMPARE(ini.ReadInteger(QStringLiteral("TaskList"), QStringLiteral("ColWidth0"), 0), -1);
}

void TestRegistryStore::dateTimeOfWrongTypeOrSizeFails_data()
{
    QTest::addColumn<RegistryStoreValue>("stored");
    // None of the rows is an 8-byte binary value: text, a DWord, and binary one byte too short and
    // one byte too long.
    QTest::newRow("text") << RegistryStoreValue::fromString(QStringLiteral("2024-05-17"));
    QTest::newRow("number") << RegistryStoreValue::fromDWord(45429);
    QTest::newRow("7 bytes") << RegistryStoreValue::fromBinary(QByteArray(7, '\0'));
    QTest::newRow("9 bytes") << RegistryStoreValue::fromBinary(QByteArray(9, '\0'));
}

void TestRegistryStore::dateTimeOfWrongTypeOrSizeFails()
{
    QFETCH(RegistryStoreValue, stored);
    TempTree tree;
    RegistryStoreIniFile ini(tree.filePath(QStringLiteral("registry.json")), Key);
    // A moment with hours, minutes, seconds and milliseconds, so the round trip must keep the time
    // of day, not only the date.
    const DateTime moment = DateTime::encode(2024, 5, 17, 8, 5, 33, 250);
    ini.WriteDateTime(QStringLiteral("Task0"), QStringLiteral("DatErst"), moment);
    QCOMPARE(ini.ReadDateTime(QStringLiteral("Task0"), QStringLiteral("DatErst"), DateTime()), moment);
    // Little-endian IEEE-754 double, as other tools reading the export expect.
    double days = moment.value();
    QCOMPARE(ini.ReadValue(QStringLiteral("Task0"), QStringLiteral("DatErst"))->bytes(),
             QByteArray(reinterpret_cast<const char *>(&days), 8));
    QCOMPARE(ini.ReadDateTime(QStringLiteral("Task0"), QStringLiteral("Fehlt"), DateTime(3.5)), DateTime(3.5));

    ini.WriteValue(QStringLiteral("Task0"), QStringLiteral("DatAend"), stored);
    // Unlike ReadInteger, which falls back to its default, a value of the wrong type or size makes
    // ReadDateTime throw RegistryStoreError.
    QVERIFY_THROWS_EXCEPTION(RegistryStoreError,
                             ini.ReadDateTime(QStringLiteral("Task0"), QStringLiteral("DatAend"), DateTime()));
}

void TestRegistryStore::valueOrderAndNamesIgnoreCase()
{
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("registry.json"));
    {
        RegistryStoreIniFile ini(file, Key);
        ini.WriteString(QStringLiteral("Task0"), QStringLiteral("Name"), QStringLiteral("a"));
        ini.WriteString(QStringLiteral("Task0"), QStringLiteral("Cmd"), QStringLiteral("b"));
        ini.WriteString(QStringLiteral("Task0"), QStringLiteral("Params"), QStringLiteral("c"));
        // Same section and name in upper case: this overwrites the existing value instead of
        // adding one, keeping the spelling Name and its first place, as the checks below require.
        ini.WriteString(QStringLiteral("TASK0"), QStringLiteral("NAME"), QStringLiteral("neu"));
        // Empty strings still create the sections Task10 and Task2.
        ini.WriteString(QStringLiteral("Task10"), QStringLiteral("Name"), QString());
        ini.WriteString(QStringLiteral("Task2"), QStringLiteral("Name"), QString());
    }
    RegistryStoreIniFile ini(file, QStringLiteral("\\software\\TEMBRIX\\TembrixScheduler\\"));
    // Values come back in the order written, Name, Cmd, Params, not sorted by name, and the
    // section is found by its name in lower case.
    QCOMPARE(ini.ReadSection(QStringLiteral("task0")),
             QStringList({QStringLiteral("Name"), QStringLiteral("Cmd"), QStringLiteral("Params")}));
    QCOMPARE(ini.ReadString(QStringLiteral("Task0"), QStringLiteral("name"), QString()), QStringLiteral("neu"));
    // Task10 before Task2 shows that the digits in section names are not compared as numbers.
    QCOMPARE(ini.ReadSections(),
             QStringList({QStringLiteral("Task0"), QStringLiteral("Task10"), QStringLiteral("Task2")}));
}

void TestRegistryStore::eraseSectionRemovesOnlyItsValues()
{
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("registry.json"));
    RegistryStoreIniFile ini(file, Key);
    ini.WriteInteger(QStringLiteral("Task0"), QStringLiteral("ItvCount"), 15);
    ini.WriteString(QStringLiteral("Task0"), QStringLiteral("ExecItv"), QStringLiteral("M"));
    ini.WriteString(QStringLiteral("Task1"), QStringLiteral("ExecItv"), QStringLiteral("D"));
    // Erasing removes the values but, as the reopen shows, leaves the section itself in place with
    // no values.
    ini.EraseSection(QStringLiteral("Task0"));
    // Erasing a section that does not exist throws nothing and, as checked below, does not create
    // it.
    ini.EraseSection(QStringLiteral("GibtEsNicht"));

    RegistryStoreIniFile reopened(file, Key);
    QVERIFY(reopened.SectionExists(QStringLiteral("Task0")));
    QVERIFY(reopened.ReadSection(QStringLiteral("Task0")).isEmpty());
    QVERIFY(!reopened.ValueExists(QStringLiteral("Task0"), QStringLiteral("ItvCount")));
    QCOMPARE(reopened.ReadString(QStringLiteral("Task1"), QStringLiteral("ExecItv"), QString()), QStringLiteral("D"));
    QVERIFY(!reopened.SectionExists(QStringLiteral("GibtEsNicht")));
}

void TestRegistryStore::keysExistOnlyOnceWritten()
{
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("registry.json"));
    {
        RegistryStoreIniFile ini(file, Key);
        QVERIFY(!ini.KeyExists());
        QCOMPARE(ini.ReadString(QStringLiteral("Form"), QStringLiteral("Left"), QStringLiteral("x")), QStringLiteral("x"));
        QVERIFY(!QFile::exists(file)); // reading creates nothing
        ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), 10);
        QVERIFY(ini.KeyExists());
    }
    RegistryStore store(file);
    QVERIFY(store.keyExists(Key));
    // The parent key counts as existing once a key below it was written.
    QVERIFY(store.keyExists(QStringLiteral("Software\\Tembrix")));
    QVERIFY(!store.keyExists(Key + QStringLiteral("\\Backup")));
    // ensureKey creates the subkey, and keyExists then finds it in other letter case.
    store.ensureKey(Key + QStringLiteral("\\Backup"));
    QVERIFY(store.keyExists(Key + QStringLiteral("\\backup")));
    // deleteKey reports success with true, and the key is gone afterwards.
    QVERIFY(store.deleteKey(Key + QStringLiteral("\\Backup")));
    QVERIFY(!store.keyExists(Key + QStringLiteral("\\Backup")));
}

void TestRegistryStore::writesOfAnotherObjectAreNotLost()
{
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("registry.json"));
    RegistryStoreIniFile first(file, Key);
    RegistryStoreIniFile second(file, Key);
    second.WriteString(QStringLiteral("Common"), QStringLiteral("Paused"), QStringLiteral("1"));
    // `first` read the store before that write; its own write must not undo it.
    first.WriteString(QStringLiteral("FrmInfo"), QStringLiteral("EdtLogfilePath"), QStringLiteral("/tmp/log.csv"));

    RegistryStoreIniFile check(file, Key);
    QCOMPARE(check.ReadString(QStringLiteral("Common"), QStringLiteral("Paused"), QString()), QStringLiteral("1"));
    QCOMPARE(check.ReadString(QStringLiteral("FrmInfo"), QStringLiteral("EdtLogfilePath"), QString()),
             QStringLiteral("/tmp/log.csv"));
}

// A writer that lives on keeps its tree between saves; whatever happened to
// the file in between must still be what its next save builds on.
void TestRegistryStore::longLivedWriterFollowsTheFile_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<QString>("otherValue"); // "Common/Paused" afterwards; empty: absent
    QTest::addColumn<bool>("throws");
    // In this row a separate object saves Common/Paused in between, and the writer's next save
    // must keep it.
    QTest::newRow("another object saves") << QStringLiteral("other") << QStringLiteral("1") << false;
    // Here the file is deleted and written again with identical bytes, so Common/Paused is never
    // set and stays absent.
    QTest::newRow("same bytes written anew") << QStringLiteral("rewrite") << QString() << false;
    QTest::newRow("file removed") << QStringLiteral("remove") << QString() << false;
    // Here the file is replaced by JSON cut off after its first key, so the next save must throw
    // and leave those bytes alone.
    QTest::newRow("file damaged") << QStringLiteral("damage") << QString() << true;
}

void TestRegistryStore::longLivedWriterFollowsTheFile()
{
    QFETCH(QString, between);
    QFETCH(QString, otherValue);
    QFETCH(bool, throws);
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("registry.json"));
    RegistryStoreIniFile writer(file, Key);
    writer.WriteString(QStringLiteral("Task0"), QStringLiteral("Name"), QStringLiteral("eins"));
    const QByteArray damaged("{\"format\": ");
    if (between == QStringLiteral("other")) {
        RegistryStoreIniFile(file, Key).WriteString(QStringLiteral("Common"), QStringLiteral("Paused"),
                                                    QStringLiteral("1"));
    } else if (between == QStringLiteral("rewrite")) {
        const QByteArray bytes = readAll(file);
        QVERIFY(QFile::remove(file));
        tree.writeFile(QStringLiteral("registry.json"), bytes);
    } else if (between == QStringLiteral("remove")) {
        QVERIFY(QFile::remove(file));
    } else {
        tree.writeFile(QStringLiteral("registry.json"), damaged);
    }

    const auto write = [&] { writer.WriteString(QStringLiteral("Task1"), QStringLiteral("Name"), QStringLiteral("zwei")); };
    if (throws) {
        // On failure the file must still hold exactly the damaged bytes, and no other check
        // applies, so the row ends here.
        QVERIFY_THROWS_EXCEPTION(RegistryStoreError, write());
        QCOMPARE(readAll(file), damaged);
        return;
    }
    write();
    RegistryStoreIniFile check(file, Key);
    QCOMPARE(check.ReadString(QStringLiteral("Common"), QStringLiteral("Paused"), QString()), otherValue);
    QCOMPARE(check.ReadString(QStringLiteral("Task1"), QStringLiteral("Name"), QString()), QStringLiteral("zwei"));
    // A removed file took the first write with it; otherwise it is kept.
    QCOMPARE(check.ReadString(QStringLiteral("Task0"), QStringLiteral("Name"), QString()),
             between == QStringLiteral("remove") ? QString() : QStringLiteral("eins"));
}

void TestRegistryStore::cancelledBatchIsDroppedAndUnlocked()
{
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("registry.json"));
    RegistryStoreIniFile writer(file, Key);
    writer.WriteString(QStringLiteral("Task0"), QStringLiteral("Name"), QStringLiteral("eins"));
    // beginUpdate starts a batch, which holds the lock file beside the store, as
    // batchReplacesTheFileOnce checks.
    writer.beginUpdate();
    writer.WriteString(QStringLiteral("Task0"), QStringLiteral("Name"), QStringLiteral("verworfen"));
    // cancelUpdate drops the batched change and must also release the lock.
    writer.cancelUpdate();

    // A second QLockFile on the same lock path; tryLock(0) tries once without waiting, so it
    // succeeds only when the writer no longer holds the lock.
    QLockFile other(file + QStringLiteral(".lock"));
    QVERIFY(other.tryLock(0));
    other.unlock();
    QCOMPARE(writer.ReadString(QStringLiteral("Task0"), QStringLiteral("Name"), QString()), QStringLiteral("eins"));
    // The next save builds on the file, not on the dropped change.
    writer.WriteString(QStringLiteral("Task1"), QStringLiteral("Name"), QStringLiteral("zwei"));
    QCOMPARE(RegistryStoreIniFile(file, Key).ReadString(QStringLiteral("Task0"), QStringLiteral("Name"), QString()),
             QStringLiteral("eins"));
}

void TestRegistryStore::batchReplacesTheFileOnce()
{
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("registry.json"));
    RegistryStoreIniFile ini(file, Key);
    ini.WriteString(QStringLiteral("Task0"), QStringLiteral("Name"), QStringLiteral("alt"));
    const QByteArray before = readAll(file);

    ini.beginUpdate();
    // 200 writes into Task0 to Task199, each of which would save on its own outside a batch.
    for (int i = 0; i < 200; ++i)
        ini.WriteInteger(QStringLiteral("Task%1").arg(i), QStringLiteral("CountExec"), i);
    ini.WriteString(QStringLiteral("Task0"), QStringLiteral("Name"), QStringLiteral("neu"));
    QCOMPARE(readAll(file), before);
    // The lock is held for the whole batch.
    QLockFile other(file + QStringLiteral(".lock"));
    QVERIFY(!other.tryLock(0));
    // endUpdate saves the whole batch and releases the lock, so the second tryLock below succeeds.
    ini.endUpdate();

    QVERIFY(other.tryLock(0));
    other.unlock();
    RegistryStoreIniFile reopened(file, Key);
    // 199 is the last loop index, so the reopened file holds the last of the batched values as
    // well as the changed Name.
    QCOMPARE(reopened.ReadInteger(QStringLiteral("Task199"), QStringLiteral("CountExec"), 0), 199);
    QCOMPARE(reopened.ReadString(QStringLiteral("Task0"), QStringLiteral("Name"), QString()), QStringLiteral("neu"));
}

void TestRegistryStore::damagedFileIsReportedAndKept()
{
    TempTree tree;
    // Valid JSON up to an opening brace that is never closed.
    const QByteArray damaged("{\"format\": \"Tembrix registry store\", \"version\": 1, \"HKEY_CURRENT_USER\": {");
    const QString file = tree.writeFile(QStringLiteral("registry.json"), damaged);
    // The constructor does not throw on the damaged file; the error comes with the first read or
    // write.
    RegistryStoreIniFile ini(file, Key);
    QVERIFY_THROWS_EXCEPTION(RegistryStoreError, ini.ReadInteger(QStringLiteral("TaskList"), QStringLiteral("Count"), 0));
    QVERIFY_THROWS_EXCEPTION(RegistryStoreError, ini.WriteInteger(QStringLiteral("TaskList"), QStringLiteral("Count"), 0));
    QCOMPARE(readAll(file), damaged);

    // Well-formed JSON whose single value claims the dword type but carries the text "x" as data.
    const QByteArray wrongType(R"({"format": "Tembrix registry store", "version": 1, "HKEY_CURRENT_USER":
        {"name": "HKEY_CURRENT_USER", "keys": [], "values": [{"name": "a", "type": "dword", "data": "x"}]}})");
    tree.writeFile(QStringLiteral("registry.json"), wrongType);
    // Unlike RegistryStoreIniFile, the RegistryStore constructor already throws, so it checks the
    // file while it is built.
    QVERIFY_THROWS_EXCEPTION(RegistryStoreError, RegistryStore store(file));
    QCOMPARE(readAll(file), wrongType);
}

void TestRegistryStore::failedSaveOnFullDiskKeepsOldStore()
{
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    const QByteArray target = QFile::encodeName(mountPoint.path());
    // A tmpfs limited to 64 KiB, too small for the 200000-character value below; mounting needs
    // root, so elsewhere the test is skipped.
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("a small tmpfs cannot be mounted here (needs root)");
    // Detaches the mount in its destructor, so the tmpfs goes away on every way out of the test,
    // including a failing check that returns early.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{target};

    const QString file = mountPoint.path() + QStringLiteral("/Tembrix/registry.json");
    RegistryStoreIniFile ini(file, Key);
    ini.WriteString(QStringLiteral("Task0"), QStringLiteral("Name"), QStringLiteral("Sicherung"));
    const QByteArray good = readAll(file);
    QVERIFY(!good.isEmpty());

    ini.beginUpdate();
    // 200000 characters need at least 200000 bytes in the file, about three times the 64 KiB
    // limit.
    ini.WriteString(QStringLiteral("Task0"), QStringLiteral("Remark"), QString(200000, QLatin1Char('x')));
    // The failed save throws at endUpdate, where the batch is written, not at the WriteString
    // before it.
    QVERIFY_THROWS_EXCEPTION(RegistryStoreError, ini.endUpdate());
    QCOMPARE(readAll(file), good);
    // The object shows what is stored, not the change that failed.
    QVERIFY(!ini.ValueExists(QStringLiteral("Task0"), QStringLiteral("Remark")));
    // A single write outside a batch fails the same way and also leaves the file as it was.
    QVERIFY_THROWS_EXCEPTION(RegistryStoreError,
                             ini.WriteString(QStringLiteral("Task0"), QStringLiteral("Remark"),
                                             QString(200000, QLatin1Char('y'))));
    QCOMPARE(readAll(file), good);
    // Nothing left behind that fills the disk.
    QCOMPARE(QDir(mountPoint.path() + QStringLiteral("/Tembrix")).entryList(QDir::Files),
             QStringList({QStringLiteral("registry.json")}));
}

void TestRegistryStore::defaultPathFollowsXdgConfigHome()
{
    TempTree tree;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is set to the temporary tree only around the call and restored before the
    // comparison, so a failing check leaves the old value in place.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tree.path()));
    const QString path = RegistryStore::defaultFilePath();
    qputenv("XDG_CONFIG_HOME", old);
    QCOMPARE(path, tree.path() + QStringLiteral("/Tembrix/registry.json"));
}

// The store writes its JSON itself; it must stay valid JSON in the layout
// that QJsonDocument writes (and that files of earlier versions have).
void TestRegistryStore::fileIsIndentedJsonAsBefore()
{
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("config/Tembrix/registry.json"));
    {
        RegistryStoreIniFile ini(file, Key);
        ini.beginUpdate();
        // The text needs JSON escapes for the quote, backslashes, tab, backspace, form feed,
        // control characters and line breaks, and also holds DEL, a slash and characters beyond
        // ASCII.
        ini.WriteString(QStringLiteral("Task0"), QStringLiteral("Name"),
                        QStringLiteral("\"Sicherung\" C:\\Daten\\ ä€😀 /\t\b\f\x01\x1f\x7f\r\n"));
        ini.WriteInteger(QStringLiteral("Task0"), QStringLiteral("ItvCount"), -1);
        ini.WriteValue(QStringLiteral("Task0"), QStringLiteral("Bytes"),
                       RegistryStoreValue::fromBinary(QByteArray("\x00\xff", 2)));
        // Task1 is created and then erased in the same batch, so the file holds it as a section
        // without values.
        ini.WriteValue(QStringLiteral("Task1"), QStringLiteral("Leer"), RegistryStoreValue::fromBinary({}));
        ini.EraseSection(QStringLiteral("Task1"));
        ini.endUpdate();
    }
    const QByteArray written = readAll(file);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(written, &error);
    QVERIFY2(!document.isNull(), qPrintable(error.errorString()));
    // Parsing and writing again with Indented gives the layout QJsonDocument itself would write;
    // the file must match it byte for byte.
    const QByteArray expected = document.toJson(QJsonDocument::Indented);
    // at stops at the first byte where the two differ, and the failure message shows 80 bytes of
    // each from 40 before it.
    qsizetype at = 0;
    while (at < written.size() && at < expected.size() && written.at(at) == expected.at(at))
        ++at;
    QVERIFY2(written == expected, (written.mid(at - 40, 80) + "\n---\n" + expected.mid(at - 40, 80)).constData());
    RegistryStoreIniFile reopened(file, Key);
    QCOMPARE(reopened.ReadString(QStringLiteral("Task0"), QStringLiteral("Name"), QString()),
             QStringLiteral("\"Sicherung\" C:\\Daten\\ ä€😀 /\t\b\f\x01\x1f\x7f\r\n"));
    QCOMPARE(reopened.ReadInteger(QStringLiteral("Task0"), QStringLiteral("ItvCount"), 0), -1);
}

QTEST_GUILESS_MAIN(TestRegistryStore)
#include "tst_registrystore.moc"
