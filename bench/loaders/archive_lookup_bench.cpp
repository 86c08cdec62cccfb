// Entry lookups in a 20,000-entry archive through the archive's name index and
// through the asset store, beside the linear scan of the directory that the
// index replaces.
#include "bench_folder.h"
#include "loaders/store/archive.h"
#include "loaders/store/asset_store.h"
#include "platform/files.h"
#include "platform/text.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes one synthetic archive to the scratch folder and looks up the same scattered names in it
// by linear scan, by the archive's own find and through an asset store. The file, the folder
// handle, the opened archive, the queries and the scan's time are function statics, each made on
// first use and kept until exit. archive() has the file written before it opens it, so a benchmark
// that needs the file calls archive() first. The two faster lookups report how many times longer a
// scan takes than they do.
constexpr uint32_t kEntries = 20000;

// Entry 40 becomes Wall_00040.3DF in Set_03, as 40 % 37 is 3. The running number keeps names
// distinct, and for these entries a name is 37 characters long, which fits both this buffer and
// the 112 bytes left for it in a directory record.
std::string entryName(uint32_t i)
{
    char name[64];
    std::snprintf(name, sizeof(name), "gfx_3d\\Textures\\Set_%02u\\Wall_%05u.3DF", i % 37, i);
    return name;
}

// The same names as a level load asks for them: lower case, in a scattered order.
const std::vector<std::string>& queries()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        uint32_t state = 1;
        for (uint32_t i = 0; i < 4096; ++i) {
            // A linear congruential step that wraps at 32 bits. The fixed seed gives the same
            // queries on each run.
            state = state * 214013u + 2531011u;
            // The low bits of such a generator repeat after short cycles, so the lowest eight are
            // dropped. The first state is 2,745,024, which shifted gives 10,722: the first query
            // is wall_10722.3df in set_29. An entry may be drawn more than once.
            out.push_back(qm::text::toLower(entryName((state >> 8) % kEntries)));
        }
        return out;
    }();
    return names;
}

// The archive file, written once: header, directory, one byte per entry.
const std::string& archivePath()
{
    static const std::string path = [] {
        // 32 + 2,560,000 + 20,000 = 2,580,032 bytes. The zero fill also ends and pads the names,
        // which are copied in without a terminator.
        std::vector<uint8_t> bytes(32 + 128 * size_t{kEntries} + kEntries, 0);
        std::memcpy(bytes.data(), &kEntries, 4);
        for (uint32_t i = 0; i < kEntries; ++i) {
            uint8_t* record = bytes.data() + 32 + 128 * size_t{i};
            // Data starts right after the directory: entry 0 lies at 2,560,032 and the last entry
            // at 2,580,031, the file's last byte.
            const uint32_t offset = 32 + 128 * kEntries + i;
            const uint32_t size = 1;
            std::memcpy(record, &offset, 4);
            std::memcpy(record + 4, &size, 4);
            const std::string name = entryName(i);
            std::memcpy(record + 16, name.data(), name.size());
        }
        // archive() opens this file as common/other.dat below scratchDir(), so the two paths must
        // change together.
        const std::string file = qm::bench::scratchFolder() + "/common/other.dat";
        if (!qm::files::makePath(qm::bench::scratchFolder() + "/common").ok()) std::abort();
        if (!qm::files::writeWhole(file, bytes).ok()) std::abort();
        return file;
    }();
    return path;
}

qm::DirHandle scratchDir()
{
    // The folder stays open until exit, so handles taken from it remain usable by the archive and
    // the store.
    static const qm::files::Dir folder = [] {
        auto opened = qm::files::Dir::open(nullptr, qm::bench::scratchFolder());
        if (!opened) std::abort();
        return std::move(opened).value();
    }();
    return qm::dirHandleOf(folder);
}

const qm::Archive& archive()
{
    static const qm::Archive opened = [] {
        // Called for its effect: the file must be on disk before the open below.
        archivePath();
        auto result = qm::Archive::open(qm::systemIo(), scratchDir(), "common/other.dat");
        if (!result) std::abort();
        return std::move(result).value();
    }();
    return opened;
}

// Returns a pointer into the archive's own entries, or null when no name matches. A match at
// position n costs n + 1 comparisons, so the time depends on where the queries fall.
const qm::ArchiveEntry* linearFind(const qm::Archive& archive, std::string_view name)
{
    for (const qm::ArchiveEntry& entry : archive.entries())
        if (qm::text::equalsIgnoreCase(entry.name, name)) return &entry;
    return nullptr;
}

// Seconds per linear lookup, measured once for the ratio.
double linearSeconds()
{
    static const double seconds = [] {
        const qm::Archive& a = archive();
        // Far fewer rounds than there are queries, since one lookup may compare thousands of
        // names.
        constexpr size_t kRounds = 200;
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kRounds; ++i) benchmark::DoNotOptimize(linearFind(a, queries()[i]));
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        return spent.count() / kRounds;
    }();
    return seconds;
}

void BM_ArchiveLinearScan(benchmark::State& state)
{
    const qm::Archive& a = archive();
    size_t i = 0;
    // The list holds 4,096 names, a power of two, so the mask wraps the index back to 0. A new
    // list length needs a new mask here and in the loops below.
    for (auto _ : state) benchmark::DoNotOptimize(linearFind(a, queries()[i++ & 4095]));
}
BENCHMARK(BM_ArchiveLinearScan);

void BM_ArchiveIndexedFind(benchmark::State& state)
{
    const qm::Archive& a = archive();
    // Taken before the clock starts, so the scan is not counted in the indexed time.
    const double reference = linearSeconds();
    size_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(a.find(queries()[i++ & 4095]));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // Above 1 the index is faster; 100 means that a scan takes as long as 100 indexed lookups.
    state.counters["scan_over_index"] = reference / (spent.count() / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ArchiveIndexedFind);

// The whole engine-path lookup: mapping to the classic name, the mount's
// archive cache and the index.
void BM_StoreResolveEnginePath(benchmark::State& state)
{
    // Makes sure that the archive file exists before the store looks for it.
    archive();
    qm::AssetStore store(qm::systemIo());
    store.addMount(qm::Mount::archives(scratchDir()));
    std::vector<std::string> paths;
    // Swaps the archive's prefix for the engine's, and the loop below turns the separators: the
    // first query ends up as textures/set_29/wall_10722.3df. Converting up front keeps this work
    // out of the timed loop.
    for (const std::string& query : queries()) paths.push_back("textures/" + query.substr(std::strlen("gfx_3d\\textures\\")));
    for (std::string& path : paths)
        for (char& c : path)
            if (c == '\\') c = '/';
    const double reference = linearSeconds();
    size_t i = 0;
    qm::PathBuffer buffer;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const qm::ResolvedAsset found = store.resolve(paths[i++ & 4095], buffer);
        // A failed lookup could be quicker than a real one and flatter the ratio, so it marks the
        // run as an error.
        if (!found.found) state.SkipWithError("an engine path did not resolve");
        benchmark::DoNotOptimize(found.archiveEntry);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["scan_over_resolve"] = reference / (spent.count() / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StoreResolveEnginePath);

} // namespace
