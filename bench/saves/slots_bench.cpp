// The slot list over 30 slots of 3 MB saves, each with its thumbnail,
// beside its limit: one pread of the first 1,024 bytes of each save and
// zlib inflating each thumbnail's pixels alone (the files read from memory).
// The ratio to the reference is the counter x_reference (goal: 1.5).
#include "bench_rounds.h"
#include "fixtures/save_slots.h"
#include "fixtures/whole_files.h"
#include "platform/files.h"
#include "saves/slots.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace qm;

#ifdef QM_BENCH_ONCE
constexpr size_t kSlotSaveBytes = 64 << 10;
#else
constexpr size_t kSlotSaveBytes = 3 << 20;
#endif

// Drops the pixels and only counts deliveries. The count grows over all iterations, and zero at
// the end shows that no thumbnail was delivered.
class CountingThumbnails final : public saves::SlotThumbnails {
public:
    void set(uint32_t, std::span<const uint8_t>) override { ++shown; }
    void clear(uint32_t) override {}
    uint32_t shown = 0;
};

// Owns a temporary folder with a save and a thumbnail for each slot, and removes it when
// destroyed.
struct SlotFolder {
    std::string path;
    std::vector<uint8_t> idat; // the thumbnail's zlib stream, joined

    SlotFolder()
    {
        // mkdtemp replaces the X characters in place, so the name must be a writable array and not
        // a string literal.
        char name[] = "/tmp/qm-slots-bench-XXXXXX";
        path = mkdtemp(name);
        const std::string text = fixtures::slotSaveText("L03", "bench", kSlotSaveBytes);
        const std::vector<uint8_t> thumbnail = fixtures::thumbnailFile(fixtures::ThumbnailKind::Good);
        for (uint32_t i = 0; i < saves::kSlotCount; ++i) {
            (void)fixtures::writeSlot(path, i, text, int64_t{1700000000} * 1000000000 + i);
            (void)fixtures::writeFileMakingFolders(path + "/slot" + std::to_string(i + 1) + ".qmsave.png", thumbnail);
        }
        // PNG chunks start after the 8-byte signature. Each has a 4-byte length, a 4-byte type,
        // its data and a 4-byte checksum, so a first chunk with 13 data bytes puts the next at 8 +
        // 12 + 13 = 33.
        size_t at = 8;
        while (at + 12 <= thumbnail.size()) {
            // The length is big-endian: bytes 0, 0, 1, 2 mean 258.
            const uint32_t length = (uint32_t{thumbnail[at]} << 24) | (uint32_t{thumbnail[at + 1]} << 16) |
                                    (uint32_t{thumbnail[at + 2]} << 8) | uint32_t{thumbnail[at + 3]};
            // PNG may split one zlib stream over several IDAT chunks, so their data is joined in
            // file order before inflating.
            if (std::string_view(reinterpret_cast<const char*>(thumbnail.data() + at + 4), 4) == "IDAT")
                idat.insert(idat.end(), thumbnail.begin() + static_cast<std::ptrdiff_t>(at + 8),
                            thumbnail.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
            at += 12 + size_t{length};
        }
    }
    ~SlotFolder()
    {
        // rmdir removes only an empty folder, so both files of each slot go first.
        for (uint32_t i = 0; i < saves::kSlotCount; ++i) {
            const std::string slot = path + "/slot" + std::to_string(i + 1) + ".qmsave";
            (void)files::remove(slot);
            (void)files::remove(slot + ".png");
        }
        ::rmdir(path.c_str());
    }
};

const SlotFolder& slotFolder()
{
    static const SlotFolder folder;
    return folder;
}

// The limit: the first bytes of each save and the pixels of each thumbnail.
size_t readHeadsAndInflate(const SlotFolder& folder)
{
    std::array<char, 1024> head;
    // Each of the 160 rows has one filter byte before 213 pixels of 4 bytes: 160 * 853 = 136,480
    // bytes.
    std::vector<uint8_t> rows(size_t{160} * (1 + 213 * 4));
    size_t total = 0;
    for (uint32_t i = 0; i < saves::kSlotCount; ++i) {
        const std::string slot = folder.path + "/slot" + std::to_string(i + 1) + ".qmsave";
        const int fd = ::open(slot.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            // A failed pread returns -1. The clamp makes it count as 0, where the cast alone would
            // turn it into a huge size.
            total += static_cast<size_t>(std::max<ssize_t>(::pread(fd, head.data(), head.size(), 0), 0));
            ::close(fd);
        }
        // uncompress reads the capacity from size and writes the inflated length back, so it is
        // set again for each slot.
        uLongf size = rows.size();
        if (uncompress(rows.data(), &size, folder.idat.data(), folder.idat.size()) == Z_OK) total += size;
    }
    return total;
}

void BM_ScanSlots(benchmark::State& state)
{
    // Creating the folder and timing the reference both come before the clock starts.
    const SlotFolder& folder = slotFolder();
    const double reference =
        qm::bench::secondsPerRound([&] { benchmark::DoNotOptimize(readHeadsAndInflate(folder)); }, 20);
    ui::MenuState menu;
    CountingThumbnails thumbnails;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        saves::scanSlots(folder.path, menu, thumbnails);
        benchmark::DoNotOptimize(menu.slotNames);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (thumbnails.shown == 0 || menu.slotNames[0] != "bench") state.SkipWithError("the slots do not scan");
    // Mean seconds per scan over seconds per reference round: 100 scans in 0.6 s are 6 ms each,
    // and beside 4 ms that gives 1.5.
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_reference"] = spent.count() / static_cast<double>(state.iterations()) / reference;
}

BENCHMARK(BM_ScanSlots)->Unit(benchmark::kMillisecond);

} // namespace
