// Runs the backup engine once over a source folder into a destination, for bench/engine_bench.sh.
#include "BackupEngine.h"
#include "SilentCopyProgress.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

using namespace backup::engine;
using namespace backup::profile;
using namespace shared;

// Usage: engine_bench [--no-copied-list] <source folder> <destination folder>
// Prints: seconds of the run, seconds of the final syncfs, files copied new and updated, errors, peak memory in KiB.
// --no-copied-list: the profile does not log copied files (the list holds one full path per copied file,
// so in a deep tree its own size grows with depth times files).
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool copiedList = !(argc == 4 && std::strcmp(argv[1], "--no-copied-list") == 0);
    if (argc != (copiedList ? 3 : 4)) {
        std::fprintf(stderr, "usage: %s [--no-copied-list] <source> <destination>\n", argv[0]);
        return 2;
    }
    const char *source = argv[argc - 2];
    const char *destination = argv[argc - 1];
    BackupProfile profile;
    profile.copyFullPath = false;
    profile.reportCopiedFiles = copiedList;
    profile.entries = {BackupEntry{QString::fromLocal8Bit(source), QStringLiteral("*.*"), QString(),
                                   QStringLiteral("Ja"), QString()}};
    SilentCopyProgress progress;
    QElapsedTimer timer;
    timer.start();
    BackupEngine engine(profile, SystemClock::instance(), progress);
    QStringList errors;
    shared::SpooledLines copied;
    engine.RunEntries(QString(), errors, copied, QString::fromLocal8Bit(destination));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    engine.SyncDestination();
    const double syncSeconds = double(timer.nsecsElapsed()) / 1e9;
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("seconds=%.3f sync_seconds=%.3f selected=%zu new=%d updated=%d errors=%lld peak_kib=%ld\n", seconds, syncSeconds,
                engine.selection().fileList().size(), engine.counters().FFileCountNew,
                engine.counters().FFileCountUpdated, static_cast<long long>(errors.size()), usage.ru_maxrss);
    return errors.isEmpty() ? 0 : 1;
}
