// The reader of save thumbnails: files that come from a shared folder, so
// only the one shape the game writes is taken, with every size bounded
// before anything is allocated or inflated.
#pragma once

#include "platform/result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qm::png {

inline constexpr uint32_t kThumbnailWidth = 213;
inline constexpr uint32_t kThumbnailHeight = 160;
inline constexpr size_t kThumbnailFileLimit = size_t{1} << 20;
inline constexpr size_t kThumbnailRowBytes = 1 + kThumbnailWidth * 4; // the filter byte, then the pixels

// The RGBA pixels (213 × 160, rows top to bottom) of a PNG file that is
// exactly a thumbnail: at most 1 MiB, every chunk's CRC right, an IHDR of
// 213 × 160, 8-bit RGBA, no interlacing, IDAT chunks whose zlib stream
// inflates to exactly 160 rows of 853 bytes with filters 0 to 4, then IEND.
// Ancillary chunks are skipped. Errors: StreamTooLong (over 1 MiB), BadMagic
// (no PNG signature), BadHeader (another size or pixel format), BadData (a
// bad CRC, a cut file, a broken or wrongly sized stream, an unknown filter),
// OutOfMemory.
Result<std::vector<uint8_t>> decodeThumbnail(std::span<const uint8_t> file);

} // namespace qm::png
