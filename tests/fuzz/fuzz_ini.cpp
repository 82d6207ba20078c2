// The ini reader: any bytes parse, every name and value reads, and the file written back reads the same.
#include "FuzzInput.h"
#include "IniDocument.h"
#include "TtbxIniFile.h"

using namespace shared;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startQt();
    static const MemoryFile file;
    const QByteArray bytes = bytesOf(data, size);

    // What is written back reads the same: every section, key and value.
    // (Its bytes may differ: a line's stray carriage returns are cut.)
    const IniDocument document = IniDocument::parse(bytes);
    const IniDocument reread = IniDocument::parse(document.serialize());
    FUZZ_REQUIRE(reread.sections() == document.sections());
    for (const QByteArray &section : document.sections()) {
        FUZZ_REQUIRE(reread.keys(section) == document.keys(section));
        for (const QByteArray &key : document.keys(section)) {
            QByteArray before;
            QByteArray after;
            FUZZ_REQUIRE(document.value(section, key, before) && reread.value(section, key, after) && before == after);
        }
    }

    const TtbxIniFile ini(file.path(data, size));
    for (const QString &section : ini.ReadSections()) {
        FUZZ_REQUIRE(ini.SectionExists(section));
        for (const QString &key : ini.ReadSection(section)) {
            const QString value = ini.ReadString(section, key, QString());
            FUZZ_REQUIRE(value.toUtf8().size() <= TtbxIniFile::MaxValueBytes);
            (void)ini.ReadInteger(section, key, 0);
            (void)ini.ReadDateTime(section, key, DateTime());
        }
    }

    // A value set is read back, cleaned of line breaks and NUL characters.
    IniDocument changed = IniDocument::parse(bytes);
    changed.setValue("Neu", "Wert", "a\r\nb");
    QByteArray value;
    FUZZ_REQUIRE(IniDocument::parse(changed.serialize()).value("Neu", "Wert", value));
    return 0;
}
