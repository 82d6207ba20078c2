// Pasted entries: any clipboard text parses without a crash or a hang, and the entries it gives survive a copy and paste unchanged.
#include "FuzzInput.h"
#include "EntryClipboardText.h"

using namespace backup::profile;

namespace {

bool holdsLineOrFieldBreak(const QString &value)
{
    return value.contains(u'\t') || value.contains(u'\r') || value.contains(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startQt();
    const QString text = QString::fromUtf8(bytesOf(data, size));
    const QList<BackupEntry> entries = EntryClipboardText::parse(text);
    // The first line is the header: every entry needs a line break before it.
    FUZZ_REQUIRE(entries.size() <= text.count(u'\n') + text.count(u'\r'));
    for (const BackupEntry &entry : entries) {
        // A profile could not store it; a copy could not give it back.
        FUZZ_REQUIRE(!entry.containsFieldSeparator());
        for (const QString &value : {entry.Pfad, entry.Auswahl, entry.Ausnahme, entry.Untervz, entry.Bemerkung})
            FUZZ_REQUIRE(!holdsLineOrFieldBreak(value));
    }
    // Copying the entries and pasting them again gives the same entries.
    FUZZ_REQUIRE(EntryClipboardText::parse(EntryClipboardText::format(entries)) == entries);
    return 0;
}
