// Scheduler start-up with 1,000 tasks (load, made-up runs pass, first determination) and one save of the list.
#include "Clock.h"
#include "MessageService.h"
#include "SchedulingLoop.h"
#include "TLogger.h"
#include "TaskExecutor.h"
#include "TaskListStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace platform;
using namespace scheduler::app;
using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace shared;

namespace {

constexpr int TaskCount = 1000;

// Answers every message request with No and shows nothing, so a run never stops for a dialog.
class NoMessages final : public MessageService
{
public:
    MessageButton show(const MessageRequest &) override { return MessageButton::No; }
};

// Tasks of every planned kind; none due, so the made-up runs pass only looks.
QString writeStore(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("registry.json"));
    SchedulerState state;
    const TExecItv kinds[] = {eiMinutely, eiDaily, eiWeekly, eiMonthly, eiOnce};
    for (int i = 0; i < TaskCount; ++i) {
        auto task = std::make_unique<TTask>(SystemClock::instance());
        task->SetName(QStringLiteral("Aufgabe %1").arg(i));
        task->SetCmd(QStringLiteral("/usr/bin/Sarvento"));
        task->SetParams(QStringLiteral("\"/P:/home/anna/Meine Daten/Woche %1.kvx\" /S /X").arg(i));
        // Kinds are cycled with i % 5, so each of the five kinds gets 200 of the 1,000 tasks;
        // monthly tasks get an interval count of 15, the others 30.
        task->SetExecItv(kinds[i % 5]);
        task->SetItvCount(kinds[i % 5] == eiMonthly ? 15 : 30);
        // Starting 30 days from now, after Reset(), no task is due, so ExecuteMissedTasks only
        // checks each task and runs none.
        task->SetStartDate(SystemClock::instance().now().addDays(30));
        task->Reset();
        state.tasks.append(std::move(task));
    }
    // The file is written once under the main key; both benchmarks read it from there.
    TaskListStore(state, SystemClock::instance(), file).SaveTaskList(TaskListStore::MainKey);
    return file;
}

void BM_StartUp(benchmark::State &bench)
{
    QTemporaryDir dir;
    const QString file = writeStore(dir);
    NoMessages messages;
    TLogger logger;
    TaskExecutor executor(messages, logger);
    // Each iteration builds its own state, store and loop, so every load starts empty;
    // ForgetNextTask clears the chosen task before the state and loop go out of scope.
    for (auto _ : bench) {
        SchedulerState state;
        TaskListStore store(state, SystemClock::instance(), file);
        SchedulingLoop loop(state, executor, logger, SystemClock::instance(), {});
        store.LoadTaskList(TaskListStore::MainKey);
        loop.ExecuteMissedTasks();
        loop.DetermineNextTask(false);
        benchmark::DoNotOptimize(loop.NextTask());
        loop.ForgetNextTask();
    }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State &bench)
{
    QTemporaryDir dir;
    const QString file = writeStore(dir);
    SchedulerState state;
    TaskListStore store(state, SystemClock::instance(), file);
    // Loaded once before timing, so each timed iteration measures only the save of the same 1,000
    // tasks.
    store.LoadTaskList(TaskListStore::MainKey);
    for (auto _ : bench)
        store.SaveTaskList(TaskListStore::MainKey);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
