// The profile loader: any bytes in a ".kvx" file load without a crash or a hang.
#include "FuzzInput.h"
#include "BackupProfile.h"
#include "ProfileFile.h"

#include <QDate>

using namespace backup::profile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startQt();
    static const MemoryFile file;
    BackupProfile profile = BackupProfile::startValues(QDate(2024, 5, 17));
    const ProfileLoadResult result = ProfileFile(QStringLiteral("Sarvento")).LoadProfile(file.path(data, size), profile);
    if (result.loaded) {
        // Each entry is one stored line: its fields never hold the separator.
        for (const BackupEntry &entry : profile.entries)
            FUZZ_REQUIRE(!entry.Pfad.contains(BackupEntry::FieldSeparator));
    }
    return 0;
}
