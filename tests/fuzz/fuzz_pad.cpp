// Update information from the network: any bytes parse without a crash or a
// hang, and a file that is accepted gives a valid date and a trimmed address.
#include "FuzzInput.h"
#include "PadFile.h"

using namespace shared;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startQt();
    PadFile::Info info;
    const QString error = PadFile::parse(bytesOf(data, size), info);
    if (error.isEmpty()) {
        FUZZ_REQUIRE(info.releaseDate.isValid());
        FUZZ_REQUIRE(info.downloadUrl == info.downloadUrl.trimmed());
    }
    return 0;
}
