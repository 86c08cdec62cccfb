// The PNG writer: encodes an 8-bit RGBA picture held in memory (screenshots,
// frame dumps, save thumbnails) as a non-interlaced PNG into any byte sink.
#pragma once

#include "platform/byte_sink.h"
#include "platform/result.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm::png {

// Borrowed pixels: rows top to bottom, each `width` × 4 bytes R, G, B, A,
// each row directly after the previous one. Bytes past the last row are ignored.
struct Image {
    std::span<const uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
};

// One chunk: big-endian data length, the 4-byte type, the data, and the CRC-32
// of type and data. Data longer than a chunk can declare is Overflow.
Status writeChunk(ByteSink& sink, const char (&type)[5], std::span<const uint8_t> data);

// The whole file: signature, IHDR, one IDAT holding the zlib stream of every
// row behind its filter byte (none, the pixel to the left or the pixel above:
// whichever leaves the row the smallest residuals), IEND. The sink's error is passed up at once.
// Fails before writing anything with BadData for an empty picture, Overflow for
// a side beyond 2^31 - 1 or a size that does not fit, Truncated when the pixels
// are fewer than the sides declare, OutOfMemory when the encoder cannot allocate.
Status write(ByteSink& sink, const Image& image);

// The file's bytes in memory.
Result<std::vector<uint8_t>> encode(const Image& image);

// Encodes and writes the file through files::writeAtomic: a failed write
// leaves an existing file at the path as it was.
Status writeFile(std::string_view path, const Image& image);

} // namespace qm::png
