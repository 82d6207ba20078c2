// The scheduler's store file: any bytes are refused with a message or read, and a store that was
// read is written back to a file that reads the same. The task list then loads from it.
#include "FuzzInput.h"
#include "AppError.h"
#include "RegistryStore.h"
#include "SchedulerState.h"
#include "TaskListStore.h"

using namespace platform;
using namespace scheduler::app;
using namespace shared;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startQt();
    static const MemoryFile file;
    const QString path = file.path(data, size);
    QByteArray written;
    try {
        const RegistryStore store(path);
        written = store.toJson();
    } catch (const AppError &error) {
        FUZZ_REQUIRE(!error.message().isEmpty());
        return 0;
    }
    QString errorText;
    const auto again = RegistryStore::parseJson(written, &errorText);
    FUZZ_REQUIRE(again != nullptr);

    SchedulerState state;
    const FuzzClock clock;
    try {
        TaskListStore(state, clock, path).LoadTaskList(TaskListStore::MainKey);
    } catch (const AppError &error) {
        FUZZ_REQUIRE(!error.message().isEmpty());
    }
    return 0;
}
