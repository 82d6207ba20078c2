// Speed of saving and loading large backup profiles (thousands of entries).
#include "ProfileFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace backup::profile;

namespace {

// Builds a profile of `count` entries that differ only in their path and description, each with
// include and exclude masks, plus global ignored masks and folders, so the saved file grows with
// `count`.
BackupProfile profileWithEntries(int count)
{
    BackupProfile profile = BackupProfile::startValues(QDate(2024, 5, 17));
    profile.destination = QStringLiteral("/media/anna/Sicherung/");
    profile.entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        profile.entries.append(BackupEntry{QStringLiteral("/home/anna/Projekte/Kunde %1/Daten/").arg(i),
                                           QStringLiteral("*.*"), QStringLiteral("*.tmp;*.bak"),
                                           QStringLiteral("Ja"), QStringLiteral("Eintrag %1").arg(i)});
    }
    profile.ignoredFileMasks = {QStringLiteral("*.bak"), QStringLiteral("~*")};
    profile.ignoredFolders = {QStringLiteral("cache"), QStringLiteral("node_modules")};
    return profile;
}

// A save into a file that does not exist yet.
void BM_SaveNewProfile(benchmark::State &state)
{
    QTemporaryDir dir;
    const ProfileFile file(QStringLiteral("Sarvento"));
    const BackupProfile profile = profileWithEntries(int(state.range(0)));
    const QString path = dir.filePath(QStringLiteral("neu.kvx"));
    for (auto _ : state) {
        // Removing the file with timing paused makes every timed save one into a missing file;
        // without it, every save after the first would write over the previous one, which is what
        // BM_SaveExistingProfile measures.
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        file.SaveProfile(path, profile);
    }
    // Items are entries, so the reported rate is entries per second and comparable between 1,000
    // and 10,000 entries.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveNewProfile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A save over an existing file of the same size: in-place update, lists rewritten.
void BM_SaveExistingProfile(benchmark::State &state)
{
    QTemporaryDir dir;
    const ProfileFile file(QStringLiteral("Sarvento"));
    const BackupProfile profile = profileWithEntries(int(state.range(0)));
    const QString path = dir.filePath(QStringLiteral("alt.kvx"));
    // This untimed first save creates the file, so every timed save writes over a file that
    // already holds the same profile.
    file.SaveProfile(path, profile);
    for (auto _ : state)
        file.SaveProfile(path, profile);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveExistingProfile)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadProfile(benchmark::State &state)
{
    QTemporaryDir dir;
    const ProfileFile file(QStringLiteral("Sarvento"));
    const QString path = dir.filePath(QStringLiteral("gross.kvx"));
    file.SaveProfile(path, profileWithEntries(int(state.range(0))));
    for (auto _ : state) {
        // A fresh profile each iteration means no load starts from entries left by the previous
        // one; building it counts toward the timing.
        BackupProfile loaded = BackupProfile::startValues(QDate(2024, 5, 17));
        file.LoadProfile(path, loaded);
        // Reading the entry count keeps the loaded result in use, so the load cannot be dropped as
        // unused work.
        benchmark::DoNotOptimize(loaded.entries.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadProfile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
