// The older ini file of the scheduler: any bytes load into tasks or are refused with a message; planning ends.
#include "FuzzInput.h"
#include "AppError.h"
#include "SchedulerState.h"
#include "TaskListStore.h"

using namespace scheduler::app;
using namespace shared;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startQt();
    static const MemoryFile file;
    SchedulerState state;
    const FuzzClock clock;
    try {
        TaskListStore(state, clock, QStringLiteral("/nonexistent/registry.json"))
            .LoadTaskList(TaskListStore::MainKey, false, file.path(data, size));
    } catch (const AppError &error) {
        FUZZ_REQUIRE(!error.message().isEmpty());
    }
    return 0;
}
