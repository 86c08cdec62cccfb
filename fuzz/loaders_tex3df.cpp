// The 3df texture decoder on arbitrary bytes: the largest level and the mip
// chain, whose levels halve down from the head's size.
#include "loaders/graphics/tex3df.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const auto largest = qm::tex3df::decodeLargest(bytes);
    if (largest && largest->pixels.size() != uint64_t{largest->width} * largest->height * 4) std::abort();

    const auto levels = qm::tex3df::decodeMips(bytes);
    if (levels.ok() != largest.ok()) std::abort();
    if (!levels) return 0;
    uint32_t width = largest->width, height = largest->height;
    for (const qm::RgbaImage& level : *levels) {
        if (level.width != width || level.height != height) std::abort();
        if (level.pixels.size() != uint64_t{width} * height * 4) std::abort();
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return 0;
}
