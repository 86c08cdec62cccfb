// The game data providers beside what they are made of: creating and
// releasing the classic provider of the sample level beside opening and
// closing its four archives; reading an entry from every level folder (no
// folder given) beside opening the same archives; and a project scene of
// 1,000 calls read as a scriptlet beside parsing its source. Each prints its
// ratio.
#include "bench_folder.h"
#include "classic/data/classic_data.h"
#include "classic/scenes/project_blocks.h"
#include "core/catalogue/cp1251.h"
#include "fixtures/level_writer.h"
#include "fixtures/archive_writer.h"
#include "loaders/store/archive.h"
#include "loaders/store/folder_walk.h"
#include "platform/files.h"
#include "script/front/parser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory_resource>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Writes small game folders to disk once, then times the data provider and the scene conversion
// against the plain work beneath them. The benchmarks hand a work function and a reference
// function to runBeside, which runs both in each iteration and prints the ratio of their summed
// times. The functions take no arguments, so they share their folders, provider and parsed scene
// through function-local statics. Since they have no benchmark state to report to, they abort on
// failure.
constexpr int kLevelCount = 100;

struct Games {
    qm::files::Dir sampleDat;
    qm::files::Dir manyDat;
    qm::DialogQuirks quirks = qm::DialogQuirks::builtIn();
    std::vector<std::string> manyArchives;  // in the data folder's listing order
};

Games& games()
{
    // Built on the first call and kept until the process ends, so the folders stay open for the
    // handles that are taken from them on each run.
    static Games made = [] {
        Games g;
        // The sample level's archives (the registered sample game parts are
        // not linked into a benchmark).
        qm::fixtures::SampleArchives archives;
        qm::fixtures::addLevelEntries(archives, "L01", qm::fixtures::sampleLevel());
        // The bare subscripts add an archive without files when the key is absent, so that the
        // loop below writes these two as well. openFourArchives aborts if one of its four is not
        // there.
        archives["common/other.dat"];
        archives["common/lang.dat"];
        const std::string sample = qm::bench::scratchFolder() + "/sample/dat";
        for (const auto& [path, files] : archives)
            if (!qm::fixtures::writeArchive(sample + "/" + path, files).ok()) std::abort();
        g.sampleDat = std::move(qm::files::Dir::open(nullptr, sample)).value();

        const std::string many = qm::bench::scratchFolder() + "/many/dat";
        for (int i = 0; i < kLevelCount; ++i) {
            std::vector<qm::fixtures::ArchiveFile> files;
            // Folder L7 gets L7_0.ar to L7_39.ar, with one byte of content each. None is called
            // "absent", the name that both sides of the lookup benchmark search for.
            for (int k = 0; k < 40; ++k)
                files.push_back(qm::fixtures::archiveFile("L" + std::to_string(i) + "_" + std::to_string(k) + ".ar", "x"));
            if (!qm::fixtures::writeArchive(many + "/L" + std::to_string(i) + "/other.dat", files).ok()) std::abort();
        }
        // What a provider of any level there opens besides.
        for (const char* path : {"/L0/sprite.dat", "/common/other.dat", "/common/lang.dat"})
            if (!qm::fixtures::writeArchive(many + path, {}).ok()) std::abort();
        g.manyDat = std::move(qm::files::Dir::open(nullptr, many)).value();
        // Listed after the writing is done. The folder common is there too and has an other.dat of
        // its own, so the path made from it can be opened like the levels' paths.
        const auto folders = qm::fs::listDirs(qm::systemIo(), qm::dirHandleOf(g.manyDat));
        if (!folders) std::abort();
        for (const std::string& folder : *folders) g.manyArchives.push_back(folder + "/other.dat");
        return g;
    }();
    return made;
}

qm::classic::ClassicDataSources sampleSources()
{
    return {qm::systemIo(), qm::dirHandleOf(games().sampleDat), games().quirks, {}};
}

void openFourArchives()
{
    for (const char* path : {"L01/other.dat", "L01/sprite.dat", "common/other.dat", "common/lang.dat"}) {
        // The archive is closed at the end of each pass, so the reference pays for closing as well
        // as for opening, as the provider's release does.
        auto archive = qm::Archive::open(qm::systemIo(), qm::dirHandleOf(games().sampleDat), path);
        if (!archive) std::abort();
        benchmark::DoNotOptimize(archive->entries().data());
    }
}

void createAndRelease()
{
    // The provider is destroyed when the function returns, which puts its release inside the timed
    // run.
    auto data = qm::classic::createClassicData(sampleSources(), "L01");
    if (!data) std::abort();
    benchmark::DoNotOptimize(data->get());
}

void openManyArchives()
{
    for (const std::string& path : games().manyArchives) {
        auto archive = qm::Archive::open(qm::systemIo(), qm::dirHandleOf(games().manyDat), path);
        if (!archive) std::abort();
        // Looks for the same missing name as readFromEveryFolder, so that the reference includes a
        // search in each archive and not just its opening.
        benchmark::DoNotOptimize(archive->find("absent"));
    }
}

// Any level's provider reads from every folder alike.
std::unique_ptr<qm::GameData>& manyProvider()
{
    // The initialiser calls games(), so the folders are complete before the provider and are
    // destroyed after it.
    static std::unique_ptr<qm::GameData> provider = [] {
        auto made = qm::classic::createClassicData({qm::systemIo(), qm::dirHandleOf(games().manyDat), games().quirks, {}},
                                                   "L0");
        if (!made) std::abort();
        return std::move(*made);
    }();
    return provider;
}

void readFromEveryFolder()
{
    // A missing name leaves no early hit to stop at. The answer has two layers: a failed read
    // aborts, and so does a found entry; just a successful read with nothing in it is right.
    auto bytes = manyProvider()->readFromArchive(std::nullopt, "absent");
    if (!bytes || bytes->has_value()) std::abort();
}

// Both run in turns, each first every other round, so that a busy machine
// and the work one leaves behind (closed files) weigh on each alike.
void runBeside(benchmark::State& state, void (*work)(), void (*reference)(), const char* ratio)
{
    // One untimed run of each builds the statics they use and brings the files into the system's
    // cache before the first measured round.
    work();
    reference();
    Clock::duration spent{}, referenceSpent{};
    const auto timed = [](void (*run)(), Clock::duration& total) {
        const auto start = Clock::now();
        run();
        total += Clock::now() - start;
    };
    bool workFirst = true;
    for (auto _ : state) {
        // Round 1 runs the work and then the reference, round 2 the reference and then the work,
        // round 3 as round 1 again.
        if (workFirst) timed(work, spent);
        timed(reference, referenceSpent);
        if (!workFirst) timed(work, spent);
        workFirst = !workFirst;
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["reference_us"] = std::chrono::duration<double, std::micro>(referenceSpent).count() / rounds;
    // The ratio is taken from the sums over the rounds: 300 ms of work beside 200 ms of reference
    // gives 1.5. The library's own time column covers both together, because nothing pauses it.
    state.counters[ratio] = std::chrono::duration<double>(spent) / std::chrono::duration<double>(referenceSpent);
}

void BM_ClassicDataCreateAndRelease(benchmark::State& state)
{
    runBeside(state, createAndRelease, openFourArchives, "over_four_opens");
}
BENCHMARK(BM_ClassicDataCreateAndRelease)->Unit(benchmark::kMicrosecond);

void BM_ReadFromArchiveWithoutFolder(benchmark::State& state)
{
    manyProvider();
    runBeside(state, readFromEveryFolder, openManyArchives, "over_opening_them");
}
BENCHMARK(BM_ReadFromArchiveWithoutFolder)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// A scene of 1,000 calls of every argument form, and its source parsed.
std::string sceneSource()
{
    std::string source = "scene big {\n";
    const char* calls[] = {
        "    actor::WalkTo(@hero::selected, \"gate\");\n", "    scene::Wait(0.5);\n", "    camera::Zoom(1.5, 2);\n",
        "    dialog::Open(intro);\n", "    gui::Input(false);\n", "    object::Enable(@door, true);\n",
        "    actor::Weapon(@warden, \"axe\", true);\n", "    sound::Play(\"\u0417\u0432\u0443\u043a.wav\");\n",
    };
    // The eight forms take turns, 125 calls of each. The sound's name has Cyrillic letters, so the
    // conversion to the code page also meets text that is not ASCII.
    for (int i = 0; i < 1000; ++i) source += calls[i % 8];
    return source + "}\n";
}

const std::string& bigScene()
{
    static const std::string source = sceneSource();
    return source;
}

const qm::Block& parsedScene()
{
    // The returned block lies in the tree inside this arena, so the arena is static too, and it is
    // declared first so that it exists before the block and outlasts it.
    static std::pmr::monotonic_buffer_resource arena;
    static const qm::Block* block = [] {
        qm::ParseDiagnostic diagnostic;
        auto module = qm::parseModule(arena, bigScene(), "big.qms", diagnostic);
        if (!module) std::abort();
        return &*(*module)->decls.begin()[0].blocks.begin();
    }();
    return *block;
}

void parseScene()
{
    // A new arena without a buffer of its own, so that each parse also pays for getting its memory
    // and giving it back.
    std::pmr::monotonic_buffer_resource arena;
    qm::ParseDiagnostic diagnostic;
    auto module = qm::parseModule(arena, bigScene(), "big.qms", diagnostic);
    if (!module) std::abort();
    benchmark::DoNotOptimize(*module);
}

void convertScene()
{
    const auto toCodePage = [](std::string_view text) -> qm::Result<std::string> {
        std::pmr::monotonic_buffer_resource arena;
        QM_TRY_ASSIGN(const std::string_view converted, qm::core::utf8ToCp1251(arena, text));
        // Copied into a string because the converted view may point into the arena, which ends
        // with this call.
        return std::string(converted);
    };
    auto scene = qm::classic::sceneFromBlock(parsedScene(), toCodePage);
    // One command must come out for each of the 1,000 calls, so a conversion that drops some
    // cannot pass as a quick one.
    if (!scene || scene->commands.size() != 1000) std::abort();
    benchmark::DoNotOptimize(scene->commands.data());
}

void BM_ProjectSceneBesideItsParse(benchmark::State& state)
{
    // The first conversion, which also parses the scene it reads, falls into the untimed run, so
    // the measured ones work on a tree that is ready.
    runBeside(state, convertScene, parseScene, "over_the_parse");
}
BENCHMARK(BM_ProjectSceneBesideItsParse)->Unit(benchmark::kMicrosecond);

} // namespace
