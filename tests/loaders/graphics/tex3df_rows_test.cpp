#include "loaders/graphics/tex3df_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qm {
namespace {

using tex3df::ByteTable;
using tex3df::Kernels;

constexpr Tex3dfFormat kFormats[] = {
    Tex3dfFormat::P8,       Tex3dfFormat::Argb4444, Tex3dfFormat::Yiq,  Tex3dfFormat::Rgb565,   Tex3dfFormat::Argb1555,
    Tex3dfFormat::I8,       Tex3dfFormat::A8,       Tex3dfFormat::Ai88, Tex3dfFormat::Argb8888,
};

uint32_t nextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Every texel value the format has (all 65,536 words of the two-byte
// formats, in big-endian order), then scattered bytes, so that the vector
// blocks and the texels after them both see every kind of input.
std::vector<uint8_t> texelsOf(Tex3dfFormat format)
{
    const uint32_t perTexel = tex3df::bytesPerTexel(format);
    std::vector<uint8_t> bytes;
    if (perTexel == 2) {
        for (uint32_t word = 0; word < 65536; ++word) {
            bytes.push_back(static_cast<uint8_t>(word >> 8));
            bytes.push_back(static_cast<uint8_t>(word));
        }
    } else {
        for (uint32_t value = 0; value < 256 * perTexel; ++value) bytes.push_back(static_cast<uint8_t>(value));
    }
    uint32_t state = 7;
    for (uint32_t extra = 0; extra < 4099 * perTexel; ++extra) bytes.push_back(static_cast<uint8_t>(nextRandom(state)));
    return bytes;
}

std::vector<uint8_t> convert(Kernels kernels, Tex3dfFormat format, const ByteTable& table,
                             const std::vector<uint8_t>& texels, size_t first, size_t count)
{
    // Exactly sized, so that the sanitizer sees a read or write past either end.
    const size_t perTexel = tex3df::bytesPerTexel(format);
    const std::vector<uint8_t> in(texels.begin() + static_cast<ptrdiff_t>(first * perTexel),
                                  texels.begin() + static_cast<ptrdiff_t>((first + count) * perTexel));
    std::vector<uint8_t> out(4 * count);
    tex3df::convertTexels(kernels, format, table, in.data(), out.data(), count);
    return out;
}

TEST(Tex3dfRows, EveryKernelSetGivesThePortablePixels)
{
    ByteTable table{};
    uint32_t state = 99;
    for (uint32_t& entry : table) entry = nextRandom(state) ^ (nextRandom(state) << 24);

    const auto kernels = tex3df::supportedKernels();
    ASSERT_FALSE(kernels.empty());
    EXPECT_EQ(kernels.front(), Kernels::Portable);
    for (const Tex3dfFormat format : kFormats) {
        const std::vector<uint8_t> texels = texelsOf(format);
        const size_t total = texels.size() / tex3df::bytesPerTexel(format);
        // Whole runs, runs that start off the block grid, and runs shorter than one block.
        const std::pair<size_t, size_t> runs[] = {{0, total}, {1, total - 1}, {3, total - 70}, {5, 63}, {9, 7}, {0, 1}};
        for (const auto& [first, count] : runs) {
            const std::vector<uint8_t> expected = convert(Kernels::Portable, format, table, texels, first, count);
            for (const Kernels set : kernels) {
                SCOPED_TRACE(::testing::Message() << "format " << int(format) << " kernels " << int(set) << " run "
                                                << first << "+" << count);
                EXPECT_EQ(convert(set, format, table, texels, first, count), expected);
            }
        }
    }
}

TEST(Tex3dfRows, TableFormatsTakeEveryChannelFromTheTable)
{
    // The table's alpha byte is passed on too, though the decoder's tables
    // are always opaque: the kernels copy pixels, they do not make them.
    ByteTable table{};
    for (uint32_t t = 0; t < 256; ++t) table[t] = t | (255 - t) << 8 | (t ^ 0x5A) << 16 | (t * 7 & 0xFF) << 24;
    std::vector<uint8_t> texels(256 + 64 + 13);
    for (size_t k = 0; k < texels.size(); ++k) texels[k] = static_cast<uint8_t>(k * 37 + 11);
    for (const Kernels set : tex3df::supportedKernels()) {
        const std::vector<uint8_t> out = convert(set, Tex3dfFormat::P8, table, texels, 0, texels.size());
        for (size_t k = 0; k < texels.size(); ++k) {
            const uint32_t entry = table[texels[k]];
            const uint32_t got = out[4 * k] | out[4 * k + 1] << 8 | out[4 * k + 2] << 16 | uint32_t{out[4 * k + 3]} << 24;
            ASSERT_EQ(got, entry) << "kernels " << int(set) << " texel " << k;
        }
    }
}

} // namespace
} // namespace qm
