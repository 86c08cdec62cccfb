// The save thumbnail reader on arbitrary bytes: it never reads past the
// file, and a picture it accepts is exactly 213 × 160 RGBA.
#include "platform/png_thumbnail.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const qm::Result<std::vector<uint8_t>> pixels = qm::png::decodeThumbnail(std::span(data, size));
    if (pixels.ok() && pixels->size() != size_t{qm::png::kThumbnailWidth} * qm::png::kThumbnailHeight * 4)
        std::abort();
    return 0;
}
