// The classic entity scan of a common/other.dat of 3,000 class scripts that
// include three others each, beside a memchr line scan of the same archive's
// bytes (goal: 3 times the line scan at most).
#include "classic/data/entity_scan.h"
#include "bench_folder.h"
#include "bench_rounds.h"
#include "fixtures/archive_writer.h"
#include "fixtures/large_game.h"
#include "platform/files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory_resource>
#include <string>
#include <vector>

namespace {

using namespace qm;

const std::string& dataFolder()
{
    static const std::string path = [] {
        const std::string folder = bench::scratchFolder() + "/scan";
        if (!fixtures::writeArchive(folder + "/common/other.dat", fixtures::includingClassScripts(3000))) std::abort();
        return folder;
    }();
    return path;
}

size_t scanOnce(DirHandle data)
{
    std::pmr::monotonic_buffer_resource arena;
    const std::string_view folders[] = {"common"};
    auto found = classic::scanEntities(systemIo(), data, folders, arena, false);
    return found ? found->size() : 0;
}

// The reference: the archive read whole and its lines counted with memchr.
size_t lineScanOnce(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t lines = 0;
    for (const char* at = bytes.data(), *end = at + bytes.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)))) != nullptr; ++at)
        ++lines;
    return lines;
}

void EntityScan(benchmark::State& state)
{
    auto dir = files::Dir::open(nullptr, dataFolder());
    if (!dir) {
        state.SkipWithError("no folder");
        return;
    }
    const DirHandle data = dirHandleOf(*dir);
    if (scanOnce(data) != 3000) state.SkipWithError("not every script was found");
    const std::string archive = dataFolder() + "/common/other.dat";
    const double reference = bench::secondsPerRound([&] { benchmark::DoNotOptimize(lineScanOnce(archive)); }, 20);
    double best = 1e300;
    for (auto _ : state) best = std::min(best, bench::secondsOfOne([&] { benchmark::DoNotOptimize(scanOnce(data)); }));
    state.counters["x_memchr_line_scan"] = best / reference;
}
BENCHMARK(EntityScan)->Unit(benchmark::kMillisecond);

} // namespace
