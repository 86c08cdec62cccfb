/*
 * Compresses byte patterns with the PNG deflate code and unpacks them with zlib, an independent
 * decoder, so an encoder mistake cannot be hidden by a matching one in the reader. The helpers
 * build inputs that strain different parts: noise, long runs, a mix of both and very uneven byte
 * counts. They use fixed seeds, so a failure repeats. A second test bounds the size, since a
 * stream can be correct without being small.
 */
#include "platform/png_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {
namespace {

// zlib's inflate of the whole stream, which also checks the Adler-32.
std::vector<uint8_t> inflateAll(std::span<const uint8_t> stream, size_t expectedSize)
{
    // The 16 spare bytes let a stream that unpacks slightly too long show up as a wrong result
    // instead of a full buffer.
    std::vector<uint8_t> out(expectedSize + 16);
    // Goes in as the room available and comes back as the number of bytes written.
    uLongf outSize = out.size();
    const int rc = uncompress(out.data(), &outSize, stream.data(), stream.size());
    EXPECT_EQ(rc, Z_OK);
    out.resize(rc == Z_OK ? outSize : 0);
    return out;
}

std::vector<uint8_t> noise(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        // Takes the top byte, because the low bits of this kind of generator repeat after short
        // periods.
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

// Byte counts that grow like the Fibonacci numbers give a Huffman tree far
// deeper than the 15 bits deflate allows, so the code lengths must be limited.
std::vector<uint8_t> fibonacciBytes()
{
    std::vector<uint8_t> bytes;
    uint32_t previous = 1;
    uint32_t current = 1;
    for (uint8_t symbol = 0; symbol < 24; ++symbol) {
        // The counts run 1, 2, 3, 5, 8 and so on for 24 symbols, 196416 bytes in all.
        bytes.insert(bytes.end(), current, symbol);
        const uint32_t sum = previous + current;
        previous = current;
        current = sum;
    }
    // Spread out, so that runs do not swallow them.
    uint32_t seed = 7;
    // Swaps each position with a random one at or before it, which changes the order but keeps the
    // counts.
    for (size_t i = bytes.size() - 1; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(bytes[i], bytes[(seed >> 8) % (i + 1)]);
    }
    return bytes;
}

std::vector<uint8_t> repeatedPixel(size_t pixels)
{
    std::vector<uint8_t> bytes;
    for (size_t k = 0; k < pixels; ++k) bytes.insert(bytes.end(), {1, 2, 3, 4});
    return bytes;
}

std::vector<uint8_t> runsBetweenNoise()
{
    std::vector<uint8_t> bytes;
    for (uint32_t k = 0; k < 300; ++k) {
        const std::vector<uint8_t> some = noise(k % 37, k);
        bytes.insert(bytes.end(), some.begin(), some.end());
        // Runs are 3 to 302 bytes long, from deflate's shortest match to beyond its longest, 258,
        // so some must be split.
        bytes.insert(bytes.end(), 3 + k % 600, static_cast<uint8_t>(k));
    }
    return bytes;
}

TEST(PngDeflate, EveryStreamInflatesToItsBytes)
{
    struct Case {
        std::string what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"one byte", {42}},
        {"five bytes", {0, 10, 200, 30, 0}},
        {"zeros over several blocks", std::vector<uint8_t>(1'000'003, 0)},
        {"one pixel repeated", repeatedPixel(70'000)},
        {"noise over several blocks", noise(400'001, 3)},
        {"runs between noise", runsBetweenNoise()},
        {"skewed counts", fibonacciBytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto stream = png::compressRows(c.bytes);
        ASSERT_TRUE(stream.ok()) << errorName(stream.error());
        EXPECT_EQ(inflateAll(stream->span(), c.bytes.size()), c.bytes);
    }
}

TEST(PngDeflate, RunsOfOnePixelShrinkToAFewBytes)
{
    const std::vector<uint8_t> bytes = repeatedPixel(100'000);
    const auto stream = png::compressRows(bytes);
    ASSERT_TRUE(stream.ok());
    // The 400,000 input bytes must shrink to fewer than 4,000.
    EXPECT_LT(stream->size, bytes.size() / 100);
}

} // namespace
} // namespace qm
