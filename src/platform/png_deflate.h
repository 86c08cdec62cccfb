// The PNG writer's compressor: a zlib stream made for filtered picture rows,
// which are mostly small residuals with long stretches of one repeated pixel.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <span>

namespace qm::png {

// A compressed stream in a buffer sized once for the worst case.
struct Compressed {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;

    std::span<const uint8_t> span() const { return {bytes.get(), size}; }
};

// The zlib stream of `bytes`: the header, dynamic-Huffman deflate blocks whose
// only matches repeat the 4 bytes before them (the pixel to the left in the
// filtered rows, or a run of one byte), and the Adler-32 of `bytes`. Any
// inflater reads it. OutOfMemory when the buffers cannot be had.
Result<Compressed> compressRows(std::span<const uint8_t> bytes);

} // namespace qm::png
