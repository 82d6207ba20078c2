// Parameter texts (a task's parameters, a second start's arguments): split and parsed without a crash or a hang.
#include "FuzzInput.h"
#include "CommandLine.h"
#include "CommandLineSplitter.h"

using namespace platform;
using namespace scheduler::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startQt();
    const QString text = QString::fromUtf8(bytesOf(data, size));
    const QStringList arguments = CommandLineSplitter::split(text);
    // Splitting only ever removes characters: quotes, backslashes before quotes, blanks.
    qsizetype total = 0;
    for (const QString &argument : arguments)
        total += argument.size();
    FUZZ_REQUIRE(total <= text.size());
    (void)CommandLine::parse(QStringList{QStringLiteral("TbxScheduler")} + arguments);
    return 0;
}
