// Tests of the registry-editor export of a store key: exact bytes of the file.
#include "RegExport.h"
#include "RegistryStore.h"
#include "RegistryStoreIniFile.h"
#include "TempTree.h"

#include <QFile>
#include <QTest>

using namespace platform;
using namespace shared;

namespace {

// Key path below HKEY_CURRENT_USER that the store is written under and the export reads back.
const QString Key = QStringLiteral("Software\\Tembrix\\TembrixScheduler");

// Writes each UTF-16 code unit low byte first, without a byte-order mark, matching the body of an
// exported file; 'A' (0x41) becomes 41 00.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString decode(const QByteArray &bytes)
{
    // Skips the two-byte mark and reads the rest as QChar units, so a failed compare shows
    // readable text; an odd trailing byte is dropped by the integer division.
    return QString(reinterpret_cast<const QChar *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

} // namespace

class TestRegistryExport final : public QObject
{
    Q_OBJECT

private slots:
    void wholeKeyWithSubKeys();
    void hexWrapping_data();
    void hexWrapping();
    void missingKeyGivesHeaderOnly();
    void writeFileReplacesTarget();
};

void TestRegistryExport::wholeKeyWithSubKeys()
{
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("registry.json"));
    {
        // The block scope ends both writers before RegistryStore opens the same file.
        RegistryStoreIniFile ini(file, Key);
        ini.beginUpdate();
        ini.WriteString(QStringLiteral("Task0"), QStringLiteral("Name"), QStringLiteral("Büro \"Woche\""));
        ini.WriteString(QStringLiteral("Task0"), QStringLiteral("Cmd"), QStringLiteral("C:\\Prog\\a.exe"));
        ini.WriteBool(QStringLiteral("Task0"), QStringLiteral("Active"), true);
        ini.WriteString(QStringLiteral("Task0"), QStringLiteral("Remark"), QStringLiteral("a\r\nb"));
        ini.WriteInteger(QStringLiteral("Task0"), QStringLiteral("ItvCount"), -1);
        ini.WriteDateTime(QStringLiteral("Task0"), QStringLiteral("DatErst"), DateTime(45429.5));
        ini.WriteInteger(QStringLiteral("TaskList"), QStringLiteral("Count"), 1);
        ini.endUpdate();
        // A second writer on Key\Backup creates sub keys; the expected text lists every key,
        // including empty ones, with each key's sub keys coming before its next sibling: Backup,
        // Task0, TaskList.
        RegistryStoreIniFile backup(file, Key + QStringLiteral("\\Backup"));
        backup.WriteInteger(QStringLiteral("TaskList"), QStringLiteral("Count"), 10);
    }
    RegistryStore store(file);
    const QByteArray bytes = RegExport::exportKey(store, Key);

    // Quotes and backslashes in strings are escaped with a backslash, true exports as the string
    // 1, and integers export as eight hex digits, so 10 gives 0000000a and -1 gives ffffffff; the
    // string with a line break comes out as hex(1) bytes instead of a quoted string.
    const QString expected = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tembrix\\TembrixScheduler]\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tembrix\\TembrixScheduler\\Backup]\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tembrix\\TembrixScheduler\\Backup\\TaskList]\r\n"
        "\"Count\"=dword:0000000a\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tembrix\\TembrixScheduler\\Task0]\r\n"
        "\"Name\"=\"Büro \\\"Woche\\\"\"\r\n"
        "\"Cmd\"=\"C:\\\\Prog\\\\a.exe\"\r\n"
        "\"Active\"=\"1\"\r\n"
        "\"Remark\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\r\n"
        "\"ItvCount\"=dword:ffffffff\r\n"
        "\"DatErst\"=hex:00,00,00,00,b0,2e,e6,40\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tembrix\\TembrixScheduler\\TaskList]\r\n"
        "\"Count\"=dword:00000001\r\n"
        "\r\n");
    QCOMPARE(bytes.left(2), QByteArray("\xff\xfe"));
    // Compared as text first so that a mismatch shows readable lines; the byte compare after it
    // pins down the exact encoding.
    QCOMPARE(decode(bytes), expected);
    QCOMPARE(bytes.mid(2), utf16le(expected));
}

void TestRegistryExport::hexWrapping_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("lines");
    // Builds the expected hex for the byte values from..from+count-1 as two lower-case digits
    // joined by commas, ending in a comma and a backslash when another line follows.
    const auto bytes = [](int from, int count, bool more) {
        QStringList parts;
        for (int i = from; i < from + count; ++i)
            parts << QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0'));
        return parts.join(QLatin1Char(',')) + (more ? QStringLiteral(",\\") : QString());
    };
    // "Data"=hex: is 11 characters: 22 bytes fill the first line to 77, then
    // each continuation line holds 25 bytes after its two blanks.
    QTest::newRow("fits on one line") << QStringLiteral("Data") << 22 << QStringList{QStringLiteral("\"Data\"=hex:") + bytes(0, 22, false)};
    QTest::newRow("one byte more") << QStringLiteral("Data") << 23
                                   << QStringList{QStringLiteral("\"Data\"=hex:") + bytes(0, 22, true),
                                                  QStringLiteral("  ") + bytes(22, 1, false)};
    QTest::newRow("three lines") << QStringLiteral("Data") << 60
                                 << QStringList{QStringLiteral("\"Data\"=hex:") + bytes(0, 22, true),
                                                QStringLiteral("  ") + bytes(22, 25, true),
                                                QStringLiteral("  ") + bytes(47, 13, false)};
    QTest::newRow("longer name") << QStringLiteral("Langer Name") << 30
                                 << QStringList{QStringLiteral("\"Langer Name\"=hex:") + bytes(0, 19, true),
                                                QStringLiteral("  ") + bytes(19, 11, false)};
    // Empty data still gives the hex: prefix, with nothing after it.
    QTest::newRow("empty") << QStringLiteral("Data") << 0 << QStringList{QStringLiteral("\"Data\"=hex:")};
}

void TestRegistryExport::hexWrapping()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QStringList, lines);
    // The key is built in memory, so exportText needs no store file; its second argument is the
    // path printed in the bracketed header.
    RegistryStoreKey key(QStringLiteral("K"));
    QByteArray data;
    // Byte i holds the value i, so the expected digits are simply the running index used in the
    // data rows.
    for (int i = 0; i < size; ++i)
        data.append(char(i));
    key.setValue(name, RegistryStoreValue::fromBinary(data));
    const QString text = RegExport::exportText(key, QStringLiteral("HKEY_CURRENT_USER\\K"));
    const QString expected = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n")
                             + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n");
    QCOMPARE(text, expected);
    // Every line, continuation lines included, must stay within 78 characters.
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        QVERIFY2(line.size() <= 78, qPrintable(line));
}

// With no such key in an empty store, the export still holds the mark and the version header, but
// no key sections.
void TestRegistryExport::missingKeyGivesHeaderOnly()
{
    TempTree tree;
    RegistryStore store(tree.filePath(QStringLiteral("registry.json")));
    QCOMPARE(RegExport::exportKey(store, Key),
             QByteArray("\xff\xfe") + utf16le(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n")));
}

void TestRegistryExport::writeFileReplacesTarget()
{
    TempTree tree;
    const QString storeFile = tree.filePath(QStringLiteral("registry.json"));
    RegistryStoreIniFile(storeFile, Key).WriteString(QStringLiteral("Form"), QStringLiteral("Left"), QStringLiteral("5"));
    // The target already holds 5000 bytes, more than the export, so the whole-file compare shows
    // that the file was replaced and not overwritten in place with an old tail left behind.
    const QString target = tree.writeFile(QStringLiteral("Export/aufgaben.reg"), QByteArray(5000, 'x'));
    RegistryStore store(storeFile);
    QString error;
    QVERIFY2(RegExport::writeFile(store, Key, target, &error), qPrintable(error));
    QCOMPARE(tree.readFile(QStringLiteral("Export/aufgaben.reg")), RegExport::exportKey(store, Key));

    // A target inside a missing folder must fail and fill in the error text.
    QVERIFY(!RegExport::writeFile(store, Key, tree.filePath(QStringLiteral("fehlt/a.reg")), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestRegistryExport)
#include "tst_registryexport.moc"
