// Reading every file of a level through the level readers: the sample game's
// level and a large one (4,096 × 4,096 background and depth picture, 200
// areas, 500 paths), beside the reference of reading the same files' bytes
// through the same store without parsing them.
#include "bench_folder.h"
#include "fixtures/level_writer.h"
#include "loaders/store/archive.h"
#include "loaders/store/asset_store.h"
#include "loaders/texts/dialog.h"
#include "loaders/levels/level_background.h"
#include "loaders/levels/level_geometry.h"
#include "loaders/texts/scriptlet.h"
#include "platform/files.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Measures what parsing adds to loading a level, by running the level readers and a plain read of
// the same files through the same store and archives. The fixture writes a small and a large level
// to scratch archives once, on first use, and keeps them open until exit. runLevel times the plain
// read first, which also builds the fixture, and then lets the benchmark loop drive the readers.
// Any failed read aborts the program, so a broken fixture cannot pass as a fast result. Further
// benchmarks time the large level's background and geometry apart, and the plain reads by
// themselves.
struct Game {
    // Declared first and so destroyed last: the store and the archives work through a handle to
    // this folder and must go before it.
    qm::files::Dir dat;
    std::unique_ptr<qm::AssetStore> store;
    // The dialog and scriptlet readers take an archive rather than the store, so these two are
    // also opened directly.
    std::unique_ptr<qm::Archive> lang;
    std::unique_ptr<qm::Archive> other;
};

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

Game& game()
{
    static Game made = [] {
        qm::fixtures::SampleArchives archives;
        // The names L01 and BIG are what the benchmarks below pass as the level.
        qm::fixtures::addLevelEntries(archives, "L01", qm::fixtures::sampleLevel());
        qm::fixtures::addLevelEntries(archives, "BIG", qm::fixtures::largeLevel(4096, 200, 500));
        std::vector<qm::fixtures::DialogEntryRows> dialog;
        // 40 entries of two lines each, 14 of them spoken by the Warden (0, 3, up to 39) and 26 by
        // the Traveller.
        for (int i = 0; i < 40; ++i)
            dialog.push_back({i % 3 == 0 ? "Warden" : "Traveller", {"A line of the dialog,", "and its second half."}, {}});
        archives["common/lang.dat"].push_back({"intro.dlg", bytesOf(qm::fixtures::dialogText("intro", dialog))});
        std::vector<qm::fixtures::CommandRows> commands;
        // 60 commands that differ in their last argument. They name the point "gate", which the
        // points below define.
        for (int i = 0; i < 60; ++i) commands.push_back({"WALKTO", {"\"Traveller\"", "gate", std::to_string(i)}});
        const qm::fixtures::PointRows points[] = {{"gate", 520, 180, 90}, {"road", 320, 420, 270}};
        archives["common/other.dat"].push_back({"scriptlets\\intro.scr", bytesOf(qm::fixtures::scriptletText(commands))});
        archives["common/other.dat"].push_back({"scriptlets\\intro.pts", bytesOf(qm::fixtures::pointsText(points))});
        const std::string dat = qm::bench::scratchFolder() + "/dat";
        // The archives have to be complete on disk before the folder is opened and mounted below.
        for (const auto& [path, files] : archives)
            if (!qm::fixtures::writeArchive(dat + "/" + path, files).ok()) std::abort();

        Game g;
        auto opened = qm::files::Dir::open(nullptr, dat);
        if (!opened) std::abort();
        // Moved into place first, because the mount and both archives take their handles from
        // g.dat.
        g.dat = std::move(opened).value();
        g.store = std::make_unique<qm::AssetStore>(qm::systemIo());
        g.store->addMount(qm::Mount::archives(qm::dirHandleOf(g.dat)));
        auto lang = qm::Archive::open(qm::systemIo(), qm::dirHandleOf(g.dat), "common/lang.dat");
        auto other = qm::Archive::open(qm::systemIo(), qm::dirHandleOf(g.dat), "common/other.dat");
        if (!lang || !other) std::abort();
        g.lang = std::make_unique<qm::Archive>(std::move(lang).value());
        g.other = std::make_unique<qm::Archive>(std::move(other).value());
        return g;
    }();
    return made;
}

// Everything a level load asks of the level files, through the readers.
void readLevel(std::string_view level)
{
    Game& g = game();
    // The result is used without a test, so level must be a name that checkName accepts.
    const qm::SafePath name = *qm::SafePath::checkName(level);
    auto background = qm::levelFiles::readBackground(*g.store, name);
    auto size = qm::levelFiles::readBackgroundSize(*g.store, name);
    auto geometry = qm::levelFiles::readGeometry(*g.store, name);
    auto dialog = qm::dialog::readClassic(*g.lang, "intro", 1, qm::DialogQuirks::builtIn());
    auto scriptlet = qm::scriptlets::readClassic(*g.other, "intro");
    // A warning counts as a failure too: the fixture is meant to parse cleanly, and a reader that
    // complains may have done different work from the one being measured.
    if (!background || !size || !geometry || !geometry->warnings.empty() || !dialog || !scriptlet) std::abort();
    benchmark::DoNotOptimize(background->depth->depths.data());
    benchmark::DoNotOptimize(geometry->geometry.paths.data());
}

// The same files' bytes, read whole and not parsed.
void readBytes(std::string_view level)
{
    Game& g = game();
    const std::string prefix = "levels/" + std::string(level) + "/";
    // This list has to follow what the readers load. A file missing here would make the reference
    // too cheap and the ratio too high.
    for (const char* file : {"lights.lts", "background.cfg", "background.zbf", "areas.ar", "grid.cm", "walk.wm",
                             "walk2.wm2", "paths.ap"}) {
        auto bytes = g.store->readFile(prefix + file);
        if (!bytes) std::abort();
        benchmark::DoNotOptimize(bytes->data());
    }
    uint8_t head[20];
    // Just the first 20 bytes of this file are read, not the whole picture. A shorter result means
    // that the file is missing or cut off, and aborts.
    if (g.store->readPrefix(prefix + "background.bkg", head) != sizeof(head)) std::abort();
    // These names, like intro.dlg below, are the ones game() put into the archives, so the lookups
    // are used without a null test.
    for (const char* entry : {"scriptlets\\intro.scr", "scriptlets\\intro.pts"}) {
        auto bytes = g.other->readEntry(*g.other->find(entry));
        benchmark::DoNotOptimize(bytes->data());
    }
    auto bytes = g.lang->readEntry(*g.lang->find("intro.dlg"));
    benchmark::DoNotOptimize(bytes->data());
}

double secondsPer(void (*read)(std::string_view), std::string_view level, int rounds)
{
    // One untimed read first. It builds the fixture if nothing has yet, and lets the system cache
    // the files, so the timed rounds do not pay for either. rounds must be above 0, as it divides
    // the total.
    read(level);
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) read(level);
    return std::chrono::duration<double>(Clock::now() - start).count() / rounds;
}

void runLevel(benchmark::State& state, std::string_view level, int referenceRounds)
{
    // Must come before the clock starts: the first read through it may have to write and open the
    // archives.
    const double reference = secondsPer(readBytes, level, referenceRounds);
    const auto start = Clock::now();
    for (auto _ : state) readLevel(level);
    const double spent = std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
    state.counters["bytes_only_ms"] = reference * 1000;
    // 1 would mean that parsing costs nothing; 3 means that the readers take three times as long
    // as fetching the bytes.
    state.counters["readers_over_bytes"] = spent / reference;
}

// 50 reference rounds here against 5 for the large level, where each round reads far more and a
// few are enough.
void BM_ReadSampleLevel(benchmark::State& state) { runLevel(state, "L01", 50); }
BENCHMARK(BM_ReadSampleLevel)->Unit(benchmark::kMillisecond);

void BM_ReadLargeLevel(benchmark::State& state) { runLevel(state, "BIG", 5); }
BENCHMARK(BM_ReadLargeLevel)->Unit(benchmark::kMillisecond);

// The large level's share of the two level readers.
void BM_ReadLargeBackground(benchmark::State& state)
{
    const qm::SafePath name = *qm::SafePath::checkName("BIG");
    for (auto _ : state) {
        auto background = qm::levelFiles::readBackground(*game().store, name);
        if (!background) std::abort();
        benchmark::DoNotOptimize(background->depth->depths.data());
    }
}
BENCHMARK(BM_ReadLargeBackground)->Unit(benchmark::kMillisecond);

// The counterpart for the geometry. Together the two show which reader a change in the large
// level's time comes from.
void BM_ReadLargeGeometry(benchmark::State& state)
{
    const qm::SafePath name = *qm::SafePath::checkName("BIG");
    for (auto _ : state) {
        auto geometry = qm::levelFiles::readGeometry(*game().store, name);
        if (!geometry) std::abort();
        benchmark::DoNotOptimize(geometry->geometry.paths.data());
    }
}
BENCHMARK(BM_ReadLargeGeometry)->Unit(benchmark::kMillisecond);

// The reference as a benchmark of its own, so its absolute time appears beside that of the
// readers.
void BM_ReadSampleLevelBytesOnly(benchmark::State& state)
{
    for (auto _ : state) readBytes("L01");
}
BENCHMARK(BM_ReadSampleLevelBytesOnly)->Unit(benchmark::kMillisecond);

void BM_ReadLargeLevelBytesOnly(benchmark::State& state)
{
    for (auto _ : state) readBytes("BIG");
}
BENCHMARK(BM_ReadLargeLevelBytesOnly)->Unit(benchmark::kMillisecond);

} // namespace
